// The named operations of XFunction on the window's charts, flow charts,
// spreadsheets, grids and pictures, run as formulas in a window built from
// hand-made component rows.

#include "componentfixture.h"

#include "client/sessiondata/maindata.h"
#include "platform/widgets/barchart.h"
#include "platform/widgets/dbeditor.h"
#include "platform/widgets/flowchart.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/spreadsheet.h"
#include "platform/widgets/styles.h"

#include <QImage>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QTreeView>

using namespace kt::document;
using namespace kt::document::testing;
using namespace kt::widgets;

namespace {

// A grid on the lines (name, qty, kind), a chart, a flow chart, a sheet and
// a picture on the units, whose rows also keep a saved sheet.
class ScriptWidgets : public BuilderTest {
protected:
    // Rebuilds the units table with two blob fields and one unit row. It then describes the window
    // as component rows: a multi-select grid on table 2 with three columns for name, qty and kind,
    // three controls fetched below as the bar chart, flow chart and sheet, and a picture bound to
    // the photo field of table 3.
    void SetUp() override
    {
        BuilderTest::SetUp();
        // The table is closed so its field definitions can take the two blobs; createDataSet then
        // rebuilds it, and the row appended next is the one the sheet and the picture write into.
        units.close();
        units.fieldDefs().append({s("photo"), FieldType::Blob, 0});
        units.fieldDefs().append({s("sheet"), FieldType::Blob, 0});
        units.createDataSet();
        units.append();
        units.fieldByName(s("unit_number"))->setValue(1);
        units.fieldByName(s("unit_name"))->setValue(s("个"));
        units.post();
        // Merging the change log folds the appended unit into the held data before the window is
        // built.
        units.mergeChangeLog();

        // The MultiSelect style lets the grid hold several selected rows for
        // set_multiselect_value; rows 2 to 4 below are fetched later as this grid's view columns.
        component(1, 4, 0, {{s("table_number"), 2}, {s("style_str"), s("MultiSelect")}});
        component(2, 52, 1, {{s("field_name"), s("name")}});
        component(3, 52, 1, {{s("field_name"), s("qty")}});
        component(4, 52, 1, {{s("field_name"), s("kind")}});
        component(5, 68, 0, {});
        component(6, 69, 0, {});
        component(7, 70, 0, {});
        // The picture writes to the photo field of table 3; the CompressJpg test reads its JPEG
        // from the units table's photo field, so table 3 is units here.
        component(8, 9, 0, {{s("table_number"), 3}, {s("field_name"), s("photo")}});
        // build() must answer 1; asserting here stops each test before it touches a half-built
        // window.
        ASSERT_EQ(build(), 1);
    }

    // Hands the formula text to the window model and returns what it leaves in result; tests that
    // only check side effects ignore the value.
    QVariant run(const QString &formula) { return window->model().makeFormula(formula, false); }

    // The lines' item numbers in the order of their cursor.
    QList<int> lineOrder()
    {
        QList<int> order;
        for (lines.first(); !lines.eof(); lines.next())
            order << lines.fieldByName(s("item_number"))->asInteger();
        return order;
    }
};

TEST_F(ScriptWidgets, ChartSeriesAreFilledFromTheTableRows)
{
    auto *chart = com<BarChart>(5);
    ASSERT_TRUE(chart);
    // The cursor is put on the second line first, so the check after the loop shows the fill walks
    // the rows and then puts the cursor back.
    lines.setRecNo(2);
    // Filling twice shows the series is emptied before each fill: a second run that appended would
    // give 6 points instead of 3.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(run(s("XFunction('set_barseries_data', 'c5', 'lines', 0, 'qty', 'name'); result := 1;")).toInt(), 1);
        ASSERT_EQ(chart->pointCount(0), 3) << "the series is cleared first, round " << round;
        EXPECT_EQ(chart->value(0, 1), 20.0);
        EXPECT_EQ(chart->label(0, 2), s("电线"));
    }
    EXPECT_EQ(lines.recNo(), 2) << "the window's cursor stays";
    // An unknown table name shows a message tagged XGetValue, yet the formula still runs on to
    // result := 1.
    EXPECT_EQ(run(s("XFunction('set_barseries_data', 'c5', 'nosuch', 0, 'qty', 'name'); result := 1;")).toInt(), 1);
    EXPECT_EQ(messages.shown, QStringList{s("XGetValue|未找到数据集：nosuch")});
}

TEST_F(ScriptWidgets, FlowChartsAreRebuiltFromNodeAndLinkRows)
{
    TClientDataSet nodes, links;
    for (const auto &[name, type] : {std::pair{"flow_id", FieldType::Integer}, {"flow_text", FieldType::String},
                                     {"flow_color", FieldType::Integer}, {"flow_level", FieldType::Integer},
                                     {"object_index", FieldType::Integer}, {"order_number", FieldType::Integer},
                                     {"order_type_number", FieldType::Integer}})
        nodes.fieldDefs().append({s(name), type, 0});
    nodes.createDataSet();
    // Each row's values are set by field position, so they follow the order of the definitions
    // above: id, text, colour, level, object index, order number, order type.
    const QVariantList rows[] = {{1, s("申请"), 0x0000FF, 0, 0, 11, 201}, {2, s("订单"), 0x00FF00, 1, 0, 12, 201}, {3, s("入库"), 0xFF0000, 1, 1, 13, 301}};
    for (const QVariantList &row : rows) {
        nodes.append();
        for (int i = 0; i < row.size(); ++i)
            nodes.field(i)->setValue(row[i]);
        nodes.post();
    }
    links.fieldDefs().append({s("from_id"), FieldType::Integer, 0});
    links.fieldDefs().append({s("to_id"), FieldType::Integer, 0});
    links.createDataSet();
    // The link from 3 to 9 points at no node, so 3 links go in and 2 arrows come out.
    for (const auto &[from, to] : {std::pair{1, 2}, {1, 3}, {3, 9}}) {
        links.append();
        links.field(0)->setValue(from);
        links.field(1)->setValue(to);
        links.post();
    }
    window->model().addCopiedTable(s("nodes"), nodes);
    window->model().addCopiedTable(s("links"), links);

    auto *flow = com<FlowChart>(6);
    ASSERT_TRUE(flow);
    // Two rounds show the chart is rebuilt rather than added to: the counts stay 3 and 2.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(run(s("XFunction('set_flow_data', 'c6', 'nodes', 'links', 0, 0); result := 1;")).toInt(), 1);
        EXPECT_EQ(flow->nodeCount(), 3) << "round " << round;
        EXPECT_EQ(flow->linkCount(), 2) << "an arrow to a missing node is left out";
    }
    // Node 2 is looked up by flow_id; its tag comes from order_number and its data is
    // order_type_number as text.
    const std::optional<FlowNode> order = flow->node(2);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->text, s("订单"));
    EXPECT_EQ(order->color, QColor(0, 255, 0));
    EXPECT_EQ(order->tag, 12);
    EXPECT_EQ(order->data, s("201")) << "what a double click opens";
    // 0xFF0000 is read with red in the low byte: red 0x00, green 0x00, blue 0xFF, so the third
    // node is blue, while 0x00FF00 is green either way.
    EXPECT_EQ(flow->node(3)->color, QColor(0, 0, 255)) << "a Windows colour value: red in the low byte";
    // Node 3 has level 1 and object index 1, node 1 has level 0 and index 0, so node 3 sits one
    // level spacing to the right and one row spacing lower.
    EXPECT_EQ(flow->nodeRect(3).topLeft() - flow->nodeRect(1).topLeft(), QPointF(FlowChart::kLevelSpacing, FlowChart::kRowSpacing));
}

TEST_F(ScriptWidgets, GridColumnsAreAddedWithBandWidthAndHeaderColour)
{
    auto *grid = com<Grid>(1);
    ASSERT_TRUE(grid);
    // Each case holds the text the formula gets, the band, width and colour word, then what the
    // new column must show. A width of 0 falls back to 80, a header_ prefix still gives the
    // colour, and a word naming no colour leaves the header colour invalid.
    const struct {
        const char *columnText; // grid name, caption and field joined by ";"
        int band, width;
        const char *colour;
        const char *caption, *field;
        int expectedWidth;
        QColor header;
    } cases[] = {
        {"c1;单价;price", 0, 120, "clRed", "单价", "price", 120, colorFromWord(s("red"))},
        {"c1;供应商;supplier_name", 1, 0, "header_clBlue", "供应商", "supplier_name", 80, colorFromWord(s("blue"))},
        {"c1;单位;unit_number", 0, 60, "plain", "单位", "unit_number", 60, QColor()},
    };
    for (const auto &c : cases) {
        const int before = grid->columnCount();
        // The new column is appended, so it is read at the old column count.
        run(QStringLiteral("XFunction('create_grid_column', '%1', %2, %3, '%4', 0);").arg(s(c.columnText)).arg(c.band).arg(c.width).arg(s(c.colour)));
        ASSERT_EQ(grid->columnCount(), before + 1) << c.columnText;
        const ViewColumn *column = grid->column(before);
        EXPECT_EQ(column->caption(), s(c.caption));
        EXPECT_EQ(column->dataField(), s(c.field));
        EXPECT_EQ(column->bandIndex(), c.band);
        EXPECT_EQ(column->width(), c.expectedWidth);
        EXPECT_EQ(column->captionColor(), c.header) << c.colour;
    }
}

TEST_F(ScriptWidgets, SheetsGoIntoFieldsAndComeBackAndLoadTemplates)
{
    auto *sheet = com<SpreadSheet>(7);
    ASSERT_TRUE(sheet);
    sheet->setCellText(0, 0, s("客户"));
    sheet->setCellText(2, 3, s("42"));
    // Writing the sheet into units.sheet posts the record, so the table is back in Browse.
    run(s("XFunction('sheet_to_dataset', 'c7', 'units', 'sheet', 0, 0);"));
    EXPECT_EQ(units.state(), kt::dataset::DataSetState::Browse) << "posted";
    EXPECT_FALSE(units.fieldByName(s("sheet"))->isNull());

    // Clearing the cells first makes the two texts read after the load come only from the saved
    // field.
    sheet->clearContents();
    run(s("XFunction('dataset_to_sheet', 'c7', 'units', 'sheet', 0, 0);"));
    EXPECT_EQ(sheet->cellText(0, 0), s("客户"));
    EXPECT_EQ(sheet->cellText(2, 3), s("42"));
    // Loading from the field also turns off the grid lines and the headers.
    EXPECT_FALSE(sheet->showGrid());
    EXPECT_FALSE(sheet->headersShown());

    SpreadSheet form;
    form.setCellText(1, 1, s("送货单"));
    // A separate main data set holds one template row whose template_file is the saved form; the
    // global MainDataSets pointer points to it only for the one formula and is restored right
    // after.
    kt::sessiondata::MainData main;
    main.cds_main_template.fieldDefs().append({s("template_file_number"), FieldType::Integer, 0});
    main.cds_main_template.fieldDefs().append({s("template_file"), FieldType::Blob, 0});
    main.cds_main_template.createDataSet();
    main.cds_main_template.append();
    main.cds_main_template.fieldByName(s("template_file"))->setValue(form.save());
    main.cds_main_template.post();
    kt::sessiondata::MainData *before = kt::sessiondata::MainDataSets;
    kt::sessiondata::MainDataSets = &main;
    run(s("XFunction('load_sheet_template', 'c7', 'template_file', 0, 0, 0);"));
    kt::sessiondata::MainDataSets = before;
    EXPECT_EQ(sheet->cellText(1, 1), s("送货单"));
    // The template replaces the whole sheet: the cell written earlier is empty after the load.
    EXPECT_EQ(sheet->cellText(0, 0), QString());
    // No statement reaches the backend, so the template is read from the in-memory main data set
    // and not by a query.
    EXPECT_TRUE(backend->statements.isEmpty()) << "the cached templates are not read again: " << backend->log().toStdString();
}

TEST_F(ScriptWidgets, TheTableIsIndexedAsTheGridSorts)
{
    auto *grid = com<Grid>(1);
    ASSERT_TRUE(grid);
    auto *name = com<ViewColumn>(2), *qty = com<ViewColumn>(3), *kind = com<ViewColumn>(4);
    // Each case lists grid sorts as column and descending flag, the index name the lines table
    // must take, and the item numbers in the order the cursor then walks them. With no sort the
    // index name is empty and the table's own order comes back.
    const struct {
        std::vector<std::pair<ViewColumn *, bool>> sorts; // column, descending
        QString index;
        QList<int> order;
    } cases[] = {
        {{{qty, true}}, s("index1"), {2, 1, 3}},
        {{{kind, false}, {qty, true}}, s("index1"), {2, 1, 3}},
        {{{kind, true}, {name, false}}, s("index1"), {3, 1, 2}},
        {{}, QString(), {1, 2, 3}},
    };
    for (const auto &c : cases) {
        // Sorting is cleared between cases; sortBy's third argument adds every column after the
        // first to the sort instead of replacing it.
        grid->clearSorting();
        for (size_t i = 0; i < c.sorts.size(); ++i)
            grid->sortBy(c.sorts[i].first, c.sorts[i].second, i > 0);
        run(s("XFunction('set_index_by_grid', 'lines', 'c1', 0, 0, 0);"));
        EXPECT_EQ(lines.indexName(), c.index);
        EXPECT_EQ(lineOrder(), c.order) << c.sorts.size();
    }
}

TEST_F(ScriptWidgets, MultiSelectWritesEverySelectedRow)
{
    auto *grid = com<Grid>(1);
    ASSERT_TRUE(grid);
    // Sorting by qty descending makes the view order differ from the data order, so the selection
    // below has to be mapped back to data rows.
    grid->sortBy(com<ViewColumn>(3), true); // shown in another order than the table's
    const struct {
        const char *field, *value;
        QStringList after; // the three rows' values
    } cases[] = {
        {"kind", "'选中'", {s("选中"), s("五金"), s("选中")}},
        {"qty", "''", {s("null"), s("20"), s("null")}},
    };
    for (const auto &c : cases) {
        // recNo counts from 1 and data rows from 0, so the cursor on record 1 plus the added data
        // row 2 give the asserted rows 0 and 2.
        lines.setRecNo(1); // the cursor selects its row, the third one is added
        grid->view()->selectionModel()->select(grid->model()->indexOfDataRow(2), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        ASSERT_EQ(grid->selectedDataRows(), (QList<int>{0, 2}));
        // An empty string writes null, as the qty case shows; the unselected middle row keeps its
        // values.
        run(QStringLiteral("XFunction('set_multiselect_value', 'c1', '%1', %2, 0, 0);").arg(s(c.field), s(c.value)));
        EXPECT_EQ(lines.recNo(), 1) << "the cursor comes back";
        EXPECT_EQ(lines.state(), kt::dataset::DataSetState::Browse);
        QStringList after;
        // This walk moves the cursor, so it comes after the recNo check.
        for (lines.first(); !lines.eof(); lines.next()) {
            const kt::dataset::TField *f = lines.fieldByName(s(c.field));
            after << (f->isNull() ? s("null") : f->asString());
        }
        EXPECT_EQ(after, c.after) << c.field;
    }
}

TEST_F(ScriptWidgets, CompressJpgPutsAJpegOfTheAskedSizeIntoThePicture)
{
    // The file has a non-ASCII name in a temporary folder; the varied pixel pattern makes the JPEG
    // size depend on the quality.
    QTemporaryDir folder;
    const QString path = folder.filePath(s("照片.png"));
    QImage photo(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x * 5 + y * 91) % 256));
    ASSERT_TRUE(photo.save(path));
    auto *editor = com<DBEditor>(8);
    ASSERT_TRUE(editor);

    QList<int> sizes;
    for (const int quality : {10, 95}) {
        // After the component come the quality, then 30 and 40. The image comes back 40 wide and
        // 30 high, so the height is given before the width.
        EXPECT_EQ(run(QStringLiteral("result := XCompressJpg('%1', 'c8', %2, 30, 40);").arg(path).arg(quality)).toInt(), 1);
        const QByteArray stored = units.fieldByName(s("photo"))->asBytes();
        // FF D8 is the JPEG start-of-image marker.
        EXPECT_TRUE(stored.startsWith("\xFF\xD8")) << "a JPEG";
        const QImage back = QImage::fromData(stored);
        EXPECT_EQ(back.size(), QSize(40, 30)) << "width × height as asked";
        EXPECT_EQ(editor->value().toByteArray(), stored) << "the control shows what its field holds";
        sizes << int(stored.size());
    }
    // Quality 10 must give fewer bytes than quality 95 for the same picture.
    EXPECT_LT(sizes[0], sizes[1]) << "the quality is the one asked for";

    // A missing file, an unknown component and a component that is not a picture (the chart c5)
    // each return -1 and log their message.
    const struct {
        QString file, com, logged;
    } failures[] = {
        {folder.filePath(s("none.png")), s("c8"), s("无法读取图片")},
        {path, s("c99"), s("未找到图片控件")},
        {path, s("c5"), s("未找到图片控件")},
    };
    for (const auto &f : failures) {
        // Clearing the statements before each run keeps the log check to what that run left
        // behind.
        backend->statements.clear();
        EXPECT_EQ(run(QStringLiteral("result := XCompressJpg('%1', '%2', 80, 30, 40);").arg(f.file, f.com)).toInt(), -1) << f.com.toStdString();
        EXPECT_TRUE(backend->log().contains(f.logged)) << backend->log().toStdString();
    }
}

} // namespace
