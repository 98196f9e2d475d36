/*
 * Drives a shown Grid, bound through a TDataSource to a goods TClientDataSet, and checks that the
 * two stay in step. Clicks, keys and cell editors change the dataset, and dataset moves, edits,
 * inserts, cancels and deletes change the grid. GridTest gives each test the same five columns and
 * reaches cells by dataset row, so the tests still hold when sorting or grouping reorders the
 * view. The tests also cover footer and group summaries, bands and fixed columns, sorting and
 * filtering, check boxes, merging, colour callbacks, lookups, and a grid first shown after its
 * data was loaded. Grid data rows count from 0 and recNo counts from 1, so data row 1 is record 2.
 */
#include "fixtures.h"

#include "platform/widgets/bandedheader.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/lookuplist.h"
#include "platform/widgets/properties.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QTreeView>

using namespace kt::widgets;
using namespace kt::widgets::testing;

namespace {

class GridTest : public ::testing::Test {
protected:
    // Columns are added before the data source is set. processEvents after show lets pending
    // layout run before a test clicks at cell positions.
    void SetUp() override
    {
        makeGoods(goods);
        fillGoods(goods);
        source.setDataSet(&goods);
        code = grid.addColumn(QStringLiteral("code"), QStringLiteral("编码"));
        name = grid.addColumn(QStringLiteral("name"), QStringLiteral("名称"));
        category = grid.addColumn(QStringLiteral("category"), QStringLiteral("类别"));
        qty = grid.addColumn(QStringLiteral("qty"), QStringLiteral("数量"));
        // Only price gets Currency editor properties, and the footer test relies on them for its
        // "12.00" format.
        price = grid.addColumn(QStringLiteral("price"), QStringLiteral("单价"), EditorProperties::of(EditorKind::Currency));
        grid.setDataSource(&source);
        grid.resize(700, 300);
        grid.show();
        QApplication::processEvents();
    }

    // Goes through indexOfDataRow, so the same dataset row finds its cell whether the view is
    // flat, sorted or grouped. For example, cell(1, name) is the name cell of record 2.
    QModelIndex cell(int dataRow, ViewColumn *column) const
    {
        return grid.model()->indexOfDataRow(dataRow, grid.columnIndex(column));
    }
    QTreeView *view() const { return grid.view(); }

    TClientDataSet goods;
    TDataSource source;
    Grid grid;
    // Owned by the grid and set in SetUp, in the order code, name, category, qty, price.
    ViewColumn *code = nullptr, *name = nullptr, *category = nullptr, *qty = nullptr, *price = nullptr;
};

TEST_F(GridTest, EditingACellPostsToTheDataSetAndEnterMovesToTheNextCell)
{
    // Data row 1 is record 2, so the click must move the dataset cursor there.
    clickCell(view(), cell(1, name));
    ASSERT_EQ(goods.recNo(), 2) << "clicking a row moves the cursor";
    QTest::keyClick(view()->viewport(), Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "F2 opens the cell's text editor";
    EXPECT_EQ(editor->text(), QStringLiteral("螺母"));
    // Selecting all first makes the typed text replace "螺母" rather than add to it.
    editor->selectAll();
    typeText(editor, QStringLiteral("六角螺母"));
    QTest::keyClick(editor, Qt::Key_Return);

    // Return both commits the editor and posts, so the dataset is back in Browse with exactly one
    // logged change.
    EXPECT_EQ(goods.state(), kt::dataset::DataSetState::Browse) << "the grid posts at once";
    EXPECT_EQ(goods.recNo(), 2);
    EXPECT_EQ(fieldValue(goods, "name").toString(), QStringLiteral("六角螺母"));
    EXPECT_EQ(goods.changeCount(), 1);
    EXPECT_EQ(grid.displayText(1, name), QStringLiteral("六角螺母"));
    EXPECT_EQ(grid.focusedColumn(), category) << "Enter goes on to the next cell";

    // Enter on the last cell goes to the first cell of the next row.
    grid.focusCell(1, price);
    // Price is the last of the five columns, so Enter wraps to code on data row 2, and the cursor
    // follows to record 3.
    QTest::keyClick(view()->viewport(), Qt::Key_Return);
    EXPECT_EQ(grid.focusedColumn(), code);
    EXPECT_EQ(grid.focusedDataRow(), 2);
    EXPECT_EQ(goods.recNo(), 3);
}

TEST_F(GridTest, CursorAndSelectedRowFollowEachOther)
{
    // Record 4 (1-based) must show as grid row 3 (0-based), both in focusedDataRow and in the
    // view's current index.
    goods.setRecNo(4);
    EXPECT_EQ(grid.focusedDataRow(), 3) << "moving the dataset cursor moves the grid";
    EXPECT_EQ(view()->currentIndex().row(), 3);
    goods.first();
    EXPECT_EQ(grid.focusedDataRow(), 0);

    clickCell(view(), cell(2, code));
    EXPECT_EQ(goods.recNo(), 3) << "selecting a grid row moves the dataset cursor";
    // Setting the view's current index, without any click, also moves the cursor: data row 4 is
    // record 5, whose qty shows as "2".
    view()->setCurrentIndex(cell(4, qty));
    EXPECT_EQ(goods.recNo(), 5);
    EXPECT_EQ(grid.focusedText(), QStringLiteral("2"));
}

TEST_F(GridTest, CtrlAndShiftClicksSelectSeveralRowsAndTheCursorFollowsTheLastClick)
{
    // Switches to whole-row selection with several rows allowed, so selectedDataRows reports rows
    // instead of a single cell.
    grid.setCellSelect(false);
    grid.setMultiSelect(true);
    clickCell(view(), cell(0, code));
    // Ctrl+click adds row 2 to row 0, and the cursor goes to the row clicked last, record 3.
    clickCell(view(), cell(2, code), Qt::ControlModifier);
    EXPECT_EQ(grid.selectedDataRows(), QList<int>({0, 2}));
    EXPECT_EQ(goods.recNo(), 3);
    clickCell(view(), cell(0, code), Qt::ControlModifier);
    EXPECT_EQ(grid.selectedDataRows(), QList<int>({2})) << "a second Ctrl+click takes the row out again";
    clickCell(view(), cell(1, code));
    EXPECT_EQ(grid.selectedDataRows(), QList<int>({1})) << "a plain click selects its row alone";
    // Shift extends from the row of the last plain click (1) to row 3, giving 1, 2 and 3, and the
    // cursor ends on record 4.
    clickCell(view(), cell(3, code), Qt::ShiftModifier);
    EXPECT_EQ(grid.selectedDataRows(), QList<int>({1, 2, 3}));
    EXPECT_EQ(goods.recNo(), 4);
    // A cursor move from the dataset replaces the whole selection with data row 4.
    goods.setRecNo(5);
    EXPECT_EQ(grid.selectedDataRows(), QList<int>({4})) << "moving the dataset selects the row it moved to";
}

TEST_F(GridTest, FooterSumFollowsEditsFromTheGridAndFromCode)
{
    // The first kind is for the grid footer and the second is for group footers. Price shows its
    // maximum in the footer only.
    qty->setSummary(SummaryKind::Sum, SummaryKind::Sum);
    price->setSummary(SummaryKind::Max, SummaryKind::None);
    grid.setShowFooter(true);
    EXPECT_EQ(grid.footerText(qty), QStringLiteral("45"));
    EXPECT_EQ(grid.footerText(price), QStringLiteral("12.00")) << "currency columns use their display format";

    // Writing through the model posts to the dataset. The sum goes from 45 to 145, so row 0's qty
    // was 10 before being set to 110.
    ASSERT_TRUE(grid.model()->setData(cell(0, qty), 110.0));
    EXPECT_EQ(fieldValue(goods, "qty").toDouble(), 110.0);
    EXPECT_EQ(grid.footerText(qty), QStringLiteral("145"));

    // Record 3 held qty 5, so setting it to 0 in a still-open edit already drops the sum from 145
    // to 140.
    goods.setRecNo(3);
    goods.edit();
    goods.fieldByName(QStringLiteral("qty"))->setValue(0);
    EXPECT_EQ(grid.footerText(qty), QStringLiteral("140")) << "an unposted edit already counts";
    goods.post();
    // An appended and posted row with qty 1 adds a sixth model row and brings the sum to 141.
    goods.append();
    goods.fieldByName(QStringLiteral("qty"))->setValue(1);
    goods.post();
    EXPECT_EQ(grid.footerText(qty), QStringLiteral("141"));
    EXPECT_EQ(grid.model()->rowCount(), 6);
}

// The footers of a grid that has shown them, after each kind of change,
// against a grid that adds them up for the first time.
TEST_F(GridTest, FootersAfterEachChangeMatchAFreshSum)
{
    // Adding unit_id here gives the Average kind a numeric column. Count then runs on the code
    // texts and Min on the names.
    ViewColumn *unit = grid.addColumn(QStringLiteral("unit_id"), QStringLiteral("单位"));
    const QList<QPair<ViewColumn *, SummaryKind>> summed{{qty, SummaryKind::Sum},   {price, SummaryKind::Max},
                                                         {name, SummaryKind::Min},  {code, SummaryKind::Count},
                                                         {unit, SummaryKind::Average}};
    for (const auto &[column, kind] : summed)
        column->setSummary(kind, SummaryKind::None);
    grid.setShowFooter(true);
    // Reads the long-lived grid's footers in summed order and joins them into one string, so a
    // single comparison covers every column.
    const auto shown = [&] {
        QStringList texts;
        for (const auto &[column, kind] : summed)
            texts << grid.footerText(column);
        return texts.join(QStringLiteral(" | ")).toStdString();
    };
    // Builds a throwaway Grid with the same fields, captions, editors and summaries on the same
    // source. Its footers are therefore worked out once from the dataset's current state, in the
    // same column order as shown().
    const auto fresh = [&] {
        Grid other;
        QStringList texts;
        for (const auto &[column, kind] : summed)
            other.addColumn(column->dataField(), column->caption(), column->editor())->setSummary(kind, SummaryKind::None);
        other.setDataSource(&source);
        for (ViewColumn *column : other.columns())
            texts << other.footerText(column);
        return texts.join(QStringLiteral(" | ")).toStdString();
    };
    // Moves to the record and opens an edit without posting. A change can then test the unposted
    // state, or add its own post or cancel.
    const auto setField = [&](int recNo, const char *field, const QVariant &value) {
        goods.setRecNo(recNo);
        goods.edit();
        goods.fieldByName(QString::fromLatin1(field))->setValue(value);
    };
    // Changes run in order, and each builds on the dataset state left by the ones before it. "two
    // values of one row" and "a row being inserted" leave an open edit that the next entry posts.
    const struct {
        const char *change;
        std::function<void()> make;
    } changes[] = {
        {"a quantity typed into a cell",
         [&] {
             clickCell(view(), cell(1, qty));
             QTest::keyClick(view()->viewport(), Qt::Key_F2);
             auto *editor = QApplication::focusWidget();
             // Ctrl+A selects the editor's text so that "7.25" replaces it. Return then commits
             // and posts, as in the first test.
             QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
             typeText(editor, QStringLiteral("7.25"));
             QTest::keyClick(editor, Qt::Key_Return);
         }},
        {"two values of one row before the post", [&] { setField(3, "qty", 0.1); goods.fieldByName(QStringLiteral("qty"))->setValue(0.2); }},
        {"the post", [&] { goods.post(); }},
        {"an edit cancelled", [&] { setField(1, "qty", 1000); goods.cancel(); }},
        {"the largest price lowered", [&] { setField(3, "price", 1.0); goods.post(); }},
        {"the smallest name raised", [&] { setField(3, "name", QStringLiteral("铁丝")); goods.post(); }},
        {"values cleared", [&] { setField(2, "qty", QVariant()); goods.fieldByName(QStringLiteral("code"))->setValue(QVariant()); goods.post(); }},
        {"a row appended and posted", [&] { goods.append(); goods.fieldByName(QStringLiteral("qty"))->setValue(3.5); goods.fieldByName(QStringLiteral("unit_id"))->setValue(9); goods.post(); }},
        {"a row being inserted in the middle", [&] { goods.setRecNo(2); goods.insert(); goods.fieldByName(QStringLiteral("qty"))->setValue(4); }},
        {"its post", [&] { goods.post(); }},
        {"a row appended and cancelled", [&] { goods.append(); goods.fieldByName(QStringLiteral("qty"))->setValue(50); goods.cancel(); }},
        {"a row deleted", [&] { goods.setRecNo(1); goods.deleteRecord(); }},
        {"an edit that moves the row in the dataset's index",
         [&] { goods.setIndexFieldNames(QStringLiteral("qty")); setField(1, "qty", 99); goods.post(); }},
        {"an edit in a grid sorted by the edited column", [&] { grid.sortBy(qty, true); setField(2, "qty", 0.3); goods.post(); }},
    };
    // Both grids must agree before any change, so a later failure points at the change named in
    // the message.
    ASSERT_EQ(shown(), fresh());
    for (const auto &c : changes) {
        c.make();
        EXPECT_EQ(shown(), fresh()) << c.change;
    }

    // Clears the qty index order left by an earlier change, so the loop walks records in plain
    // recNo order.
    goods.setIndexFieldNames(QString());
    for (goods.first(); !goods.eof(); goods.next()) {
        goods.edit();
        // Records 1 and 2 get 0.1 and 0.2 and the rest get 0. The sum must read exactly 0.3, which
        // plain double addition of 0.1 and 0.2 does not give.
        goods.fieldByName(QStringLiteral("qty"))->setValue(goods.recNo() <= 2 ? 0.1 * goods.recNo() : 0.0);
        goods.post();
    }
    EXPECT_EQ(grid.footerText(qty), QStringLiteral("0.3")) << "decimals add up without a binary remainder";
}

TEST_F(GridTest, GroupingHidesTheGroupedColumnAndAddsGroupFooters)
{
    qty->setSummary(SummaryKind::Sum, SummaryKind::Sum);
    // Grouping by category hides that column and makes the top level one group row per category:
    // three groups for five goods.
    category->setGroupIndex(0);
    GridRowsModel *model = grid.rowsModel();
    EXPECT_TRUE(view()->isColumnHidden(grid.columnIndex(category)));
    EXPECT_FALSE(grid.visibleColumns().contains(category));
    ASSERT_EQ(model->rowCount(), 3) << "one group row per category";
    // A group row's text is the caption, the value and the count of its goods. Its children are
    // the goods followed by one group footer.
    const QModelIndex first = model->index(0, 0);
    EXPECT_EQ(model->rowKind(first), BandedModel::RowKind::Group);
    EXPECT_EQ(model->groupText(first), QStringLiteral("类别 : 五金 (2)"));
    ASSERT_EQ(model->rowCount(first), 3) << "two goods and the group footer";
    // The footer is the last child of the group. Its qty cell holds the group sum, 30 for the two
    // 五金 goods.
    const QModelIndex footer = model->index(2, grid.columnIndex(qty), first);
    EXPECT_EQ(model->rowKind(footer), BandedModel::RowKind::GroupFooter);
    EXPECT_EQ(footer.data().toString(), QStringLiteral("30"));
    EXPECT_TRUE(view()->isExpanded(first)) << "groups open expanded";

    // Record 4 is data row 3, and its current index sits under the 电料 group row.
    goods.setRecNo(4);
    EXPECT_EQ(grid.focusedDataRow(), 3) << "the cursor still finds its row inside a group";
    EXPECT_EQ(view()->currentIndex().parent().data().toString(), QStringLiteral("类别 : 电料 (2)"));

    // Closed groups stay closed when the rows are arranged anew.
    ASSERT_TRUE(setControlProperty(&grid, QStringLiteral("expand"), false));
    // Turning "expand" off closes every group. Posting a qty edit then rearranges the rows, and
    // the third group must still be closed afterwards.
    EXPECT_FALSE(view()->isExpanded(model->index(0, 0)));
    goods.edit();
    goods.fieldByName(QStringLiteral("qty"))->setValue(9);
    goods.post();
    EXPECT_FALSE(view()->isExpanded(model->index(2, 0)));
    // The group at index 1 holds the edited record 4, and its footer reflects the new qty.
    EXPECT_EQ(model->index(2, grid.columnIndex(qty), model->index(1, 0)).data().toString(), QStringLiteral("14"));
    // A group the user opened survives another rebuild, while the third group stays closed.
    // Turning "expand" back on opens all groups.
    view()->expand(model->index(1, 0));
    goods.first();
    goods.edit();
    goods.fieldByName(QStringLiteral("qty"))->setValue(10);
    goods.post();
    EXPECT_TRUE(view()->isExpanded(model->index(1, 0))) << "a group the user opened stays open";
    EXPECT_FALSE(view()->isExpanded(model->index(2, 0)));
    ASSERT_TRUE(setControlProperty(&grid, QStringLiteral("expand"), true));
    EXPECT_TRUE(view()->isExpanded(model->index(2, 0)));

    // Ungrouping shows the category column again and returns to five flat rows.
    category->setGroupIndex(-1);
    EXPECT_FALSE(view()->isColumnHidden(grid.columnIndex(category)));
    EXPECT_EQ(model->rowCount(), 5);
}

TEST_F(GridTest, HiddenBandHidesItsColumnsAndFixedBandsComeFirst)
{
    // Columns given no band stay in band 0, while qty and price go to band 1. That is why fixing
    // band 0 at the right later puts category last.
    ViewBand *goodsBand = grid.addBand(QStringLiteral("商品"));
    ViewBand *amounts = grid.addBand(QStringLiteral("数量金额"));
    qty->setBandIndex(1);
    price->setBandIndex(1);
    grid.setShowBands(true);
    QApplication::processEvents();
    EXPECT_GT(grid.header()->bandRect(1).width(), 0);
    // A band's header rectangle is as wide as its visible columns together.
    EXPECT_EQ(grid.header()->bandRect(1).width(), qty->width() + price->width());

    // Hiding a band hides exactly its own columns, and showing it brings them back.
    amounts->setVisible(false);
    EXPECT_TRUE(view()->isColumnHidden(grid.columnIndex(qty)));
    EXPECT_TRUE(view()->isColumnHidden(grid.columnIndex(price)));
    EXPECT_FALSE(view()->isColumnHidden(grid.columnIndex(name)));
    amounts->setVisible(true);
    EXPECT_FALSE(view()->isColumnHidden(grid.columnIndex(qty)));

    // Fixing band 1 at the left moves qty first, and the left fixed width becomes qty plus price.
    amounts->setFixed(BandFixed::Left);
    EXPECT_EQ(grid.visibleColumns().first(), qty) << "a band fixed at the left comes first";
    EXPECT_EQ(grid.fixedWidth(BandFixed::Left), qty->width() + price->width());

    // Scrolled sideways, the fixed columns stay where they were.
    grid.resize(260, 300);
    // Narrowing the grid to 260 pixels makes the five columns overflow, so the sideways scroll bar
    // gets a range.
    QApplication::processEvents();
    QScrollBar *sideways = view()->horizontalScrollBar();
    ASSERT_GT(sideways->maximum(), 0);
    sideways->setValue(sideways->maximum());
    EXPECT_LT(grid.header()->sectionViewportPosition(grid.columnIndex(qty)), 0) << "the grid's own copy scrolls away";
    // Where qty stands when nothing is scrolled, in the grid's coordinates.
    const QPoint where = view()->viewport()->mapTo(&grid, QPoint(grid.header()->sectionPosition(grid.columnIndex(qty)) + 5,
                                                                 view()->visualRect(cell(1, qty)).center().y()));
    // childAt returns whatever widget lies on top at qty's unscrolled spot. Requiring it not to be
    // the viewport means a separate widget draws the fixed columns over the scrolled ones.
    QWidget *onTop = grid.childAt(where);
    ASSERT_NE(onTop, nullptr);
    EXPECT_NE(onTop, view()->viewport()) << "the fixed columns lie over the scrolling ones";
    // The grid point is mapped into that widget's own coordinates. The click focuses qty on data
    // row 1 (record 2) without touching the scroll bar.
    QTest::mouseClick(onTop, Qt::LeftButton, {}, onTop->mapFrom(&grid, where));
    EXPECT_EQ(grid.focusedColumn(), qty);
    EXPECT_EQ(goods.recNo(), 2);
    EXPECT_EQ(sideways->value(), sideways->maximum()) << "a fixed cell needs no sideways scroll";
    // Focusing a scrolling cell scrolls it so its left edge clears the fixed columns' width.
    grid.focusCell(1, name);
    EXPECT_GE(view()->visualRect(cell(1, name)).left(), grid.fixedWidth(BandFixed::Left))
        << "a scrolling cell comes out from under the fixed ones";

    // Band 0 fixed at the right puts its last column, category, at the end. Unfixing both bands
    // leaves no left fixed width.
    goodsBand->setFixed(BandFixed::Right);
    EXPECT_EQ(grid.visibleColumns().last(), category);
    EXPECT_GT(grid.fixedWidth(BandFixed::Right), 0);
    amounts->setFixed(BandFixed::None);
    goodsBand->setFixed(BandFixed::None);
    EXPECT_EQ(grid.fixedWidth(BandFixed::Left), 0);
}

TEST_F(GridTest, SortingAndFilteringStayInTheGrid)
{
    // Sorting by qty with true puts data row 1 at the top and gives qty a sort indicator of 2. The
    // dataset itself keeps its own order.
    grid.sortBy(qty, true);
    EXPECT_EQ(grid.model()->dataRow(grid.model()->index(0, 0)), 1) << "the largest quantity first";
    EXPECT_EQ(grid.sortIndicator(grid.columnIndex(qty)), 2);
    goods.first();
    EXPECT_EQ(fieldValue(goods, "id").toInt(), 1) << "the dataset keeps its own order";
    // The top view row is data row 1, so clicking it moves the cursor to the record with id 2.
    clickCell(view(), grid.model()->index(0, grid.columnIndex(code)));
    EXPECT_EQ(fieldValue(goods, "id").toInt(), 2);
    ASSERT_EQ(grid.sortedColumns().size(), 1);
    EXPECT_EQ(grid.sortedColumns().first(), qMakePair(qty, true));

    qty->setSummary(SummaryKind::Sum, SummaryKind::None);
    // Filtering category to 电料 leaves two grid rows, and the footer sums only those (13). The
    // dataset still holds all five records.
    grid.setColumnFilter(category, {QStringLiteral("电料")});
    EXPECT_EQ(grid.model()->rowCount(), 2);
    EXPECT_EQ(grid.footerText(qty), QStringLiteral("13")) << "the footer adds up the rows shown";
    EXPECT_TRUE(grid.isFilterActive(grid.columnIndex(category)));
    EXPECT_EQ(goods.recordCount(), 5);
    // An empty list clears the filter. distinctTexts then lists each category once.
    grid.setColumnFilter(category, {});
    EXPECT_EQ(grid.model()->rowCount(), 5);
    EXPECT_EQ(grid.rowsModel()->distinctTexts(grid.columnIndex(category)),
              (QStringList{QStringLiteral("五金"), QStringLiteral("电料"), QStringLiteral("辅料")}));
}

TEST_F(GridTest, CheckBoxCellsToggleWithAClickAndPostAtOnce)
{
    // The flag column is added after the grid is shown, so processEvents lets it get a place in
    // the view first.
    ViewColumn *flag = grid.addColumn(QStringLiteral("flag"), QStringLiteral("选"), EditorProperties::of(EditorKind::CheckBox));
    QApplication::processEvents();
    // The cell is focused before the click. One click then sets flag to 1 and posts, leaving the
    // dataset in Browse.
    grid.focusCell(1, flag);
    clickCell(view(), cell(1, flag));
    EXPECT_EQ(fieldValue(goods, "flag").toInt(), 1);
    EXPECT_EQ(goods.state(), kt::dataset::DataSetState::Browse);
    // Data row 2 was not focused. The click both moves the cursor to record 3 and checks its null
    // flag.
    clickCell(view(), cell(2, flag));
    EXPECT_EQ(goods.recNo(), 3);
    EXPECT_EQ(fieldValue(goods, "flag").toInt(), 1) << "null shows unchecked; a click checks it";

    // In row-selection mode a click on the check box leaves flag at 1, and cells report no
    // editable flag.
    grid.setCellSelect(false);
    clickCell(view(), cell(2, flag));
    EXPECT_EQ(fieldValue(goods, "flag").toInt(), 1) << "without cell selection nothing is edited";
    EXPECT_FALSE(grid.model()->flags(cell(2, name)) & Qt::ItemIsEditable);
}

TEST_F(GridTest, MergingComparesTextsOrAsksTheCallback)
{
    category->setMerging(true);
    // Reads the MergeRole that the model gives a category cell, as an int so it can be compared
    // with the enum.
    const auto merge = [&](int row) { return cell(row, category).data(BandedModel::MergeRole).toInt(); };
    // Rows 0 and 1 share a category, so row 0 merges below and row 1 above. Row 4 matches no
    // neighbour and gets 0.
    EXPECT_EQ(merge(0), int(BandedModel::MergedBelow));
    EXPECT_EQ(merge(1), int(BandedModel::MergedAbove));
    EXPECT_EQ(merge(4), 0);

    // In callback mode the callback alone decides which neighbours merge. Equal texts no longer
    // merge rows 0 and 1, and the a + b == 7 rule merges row 4 above.
    category->setMergingByCallback(true);
    grid.onCompareForMerging = [](ViewColumn *, int a, int b) { return a + b == 7; }; // rows 3 and 4
    EXPECT_EQ(merge(0), 0);
    EXPECT_EQ(merge(4), int(BandedModel::MergedAbove));
}

TEST_F(GridTest, RowAndCellColoursComeFromTheCallbacks)
{
    // Returning an invalid QColor means no colour for that row or cell.
    grid.onRowColor = [](int row) { return row == 2 ? QColor(Qt::red) : QColor(); };
    grid.onCellColor = [](int, ViewColumn *column, const QString &text) {
        return text == QStringLiteral("开关") ? QColor(Qt::yellow) : QColor();
    };
    // The row callback colours every cell of data row 2. The cell callback colours by text, so row
    // 3's name "开关" is yellow.
    EXPECT_EQ(cell(2, code).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(cell(3, name).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    // When neither callback gives a colour, BackgroundRole holds no value at all.
    EXPECT_FALSE(cell(3, code).data(Qt::BackgroundRole).isValid());
}

TEST_F(GridTest, AnInsertedRowShowsUntilCancelled)
{
    // append adds a sixth row and focuses it at data row 5. Values set before post already show in
    // it.
    goods.append();
    EXPECT_EQ(grid.model()->rowCount(), 6);
    EXPECT_EQ(grid.focusedDataRow(), 5);
    goods.fieldByName(QStringLiteral("code"))->setValue(QStringLiteral("Z9"));
    EXPECT_EQ(grid.displayText(5, code), QStringLiteral("Z9"));
    // Cancelling the append removes the row again.
    goods.cancel();
    EXPECT_EQ(grid.model()->rowCount(), 5);
}

TEST_F(GridTest, LookupColumnsShowTheListField)
{
    TClientDataSet units;
    fillUnits(units);
    TDataSource unitSource;
    unitSource.setDataSet(&units);
    EditorProperties lookup = EditorProperties::of(EditorKind::Lookup);
    // unit_id values are matched against the units' id, and the units' name is shown in their
    // place.
    lookup.setLookup(&unitSource, QStringLiteral("id"), QStringLiteral("name"));
    ViewColumn *unit = grid.addColumn(QStringLiteral("unit_id"), QStringLiteral("单位"), lookup);
    EXPECT_EQ(grid.displayText(2, unit), QStringLiteral("米"));
    // setData writes the key 3 to the dataset, and the shown text follows the new key.
    ASSERT_TRUE(grid.model()->setData(cell(2, unit), 3));
    EXPECT_EQ(fieldValue(goods, "unit_id").toInt(), 3);
    EXPECT_EQ(grid.displayText(2, unit), QStringLiteral("只"));
    // Unbinds the grid, which lives on in the fixture, before the local units and unitSource go
    // out of scope.
    grid.setDataSource(nullptr);
}

} // namespace

TEST_F(GridTest, TabMovesBetweenCellsAndKeysOfAnEditorCanBeTaken)
{
    grid.setEnterMovesToNextCell(true);
    QStringList keys;
    // cellEditorKeyPressed reports each key the open editor receives, with the column and data
    // row. Accepting the event keeps it from the editor.
    QObject::connect(&grid, &BandedView::cellEditorKeyPressed, &grid, [&](ViewColumn *column, int row, QKeyEvent *key) {
        // Logs field, row and key text, with Down named since it has no text.
        keys << QStringLiteral("%1:%2:%3").arg(column->dataField()).arg(row).arg(key->key() == Qt::Key_Down ? QStringLiteral("down") : key->text());
        if (key->key() == Qt::Key_Down)
            key->accept(); // taken: the editor never sees it
    });
    clickCell(view(), cell(1, name));
    QTest::keyClick(view()->viewport(), Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    typeText(editor, QStringLiteral("x"));
    // editorText gives the uncommitted editor text, while the field still holds "螺母".
    EXPECT_EQ(grid.editorText(), QStringLiteral("x")) << "the editor's text before it is committed";
    EXPECT_EQ(fieldValue(goods, "name").toString(), QStringLiteral("螺母"));
    // The accepted Down leaves the grid on data row 1. The log holds exactly the typed "x" and the
    // Down.
    QTest::keyClick(editor, Qt::Key_Down);
    EXPECT_EQ(grid.focusedDataRow(), 1) << "a taken key does not move the grid";
    EXPECT_EQ(keys, (QStringList{QStringLiteral("name:1:x"), QStringLiteral("name:1:down")}));

    // Tab commits and goes to the next cell of the grid, Shift+Tab back.
    QTest::keyClick(editor, Qt::Key_Tab);
    // Tab committed the typed text and moved on to category.
    EXPECT_EQ(fieldValue(goods, "name").toString(), QStringLiteral("x"));
    EXPECT_EQ(grid.focusedColumn(), category);
    EXPECT_TRUE(view()->hasFocus() || grid.isAncestorOf(QApplication::focusWidget())) << "the focus stays in the grid";
    // Tab from the view moves on to qty, and Backtab returns to category, whose cell has a
    // non-empty rectangle.
    QTest::keyClick(view(), Qt::Key_Tab);
    EXPECT_EQ(grid.focusedColumn(), qty);
    QTest::keyClick(view(), Qt::Key_Backtab);
    EXPECT_EQ(grid.focusedColumn(), category);
    EXPECT_FALSE(grid.cellRect(1, category).isEmpty());
}

// A grid loaded while its window is hidden (a form taken from the cache)
// shows the row the cursor is on once the window appears.
TEST(GridHidden, ShowsTheCurrentRowOnceShown)
{
    TClientDataSet goods;
    makeGoods(goods);
    // With 300 rows, record 250 lies far below what a 300-pixel-high view shows.
    for (int id = 1; id <= 300; ++id)
        addGoods(goods, id, QStringLiteral("G%1").arg(id), QStringLiteral("物料 %1").arg(id), QStringLiteral("五金"), id, 1.0, 1);
    // Merges the 300 appends into the base data so that they are no longer pending changes.
    goods.mergeChangeLog();
    TDataSource source;
    Grid grid;
    const ViewColumn *code = grid.addColumn(QStringLiteral("code"), QStringLiteral("编码"));
    grid.resize(500, 300);
    // The cursor is placed on id 250 (data row 249) before the grid is bound and before it is
    // shown.
    goods.locate(QStringLiteral("id"), 250);
    source.setDataSet(&goods);
    grid.setDataSource(&source);
    // The binding is processed while the grid is hidden. The current row must come into sight only
    // after show.
    QApplication::processEvents();
    grid.show();
    QApplication::processEvents();
    QTreeView *view = grid.view();
    const QModelIndex current = view->currentIndex();
    ASSERT_EQ(current, grid.model()->indexOfDataRow(249, grid.columnIndex(code)));
    // The current cell's rectangle must overlap the viewport, not just be the current index.
    EXPECT_TRUE(view->viewport()->rect().intersects(view->visualRect(current))) << "the row the cursor is on is in sight";
}
