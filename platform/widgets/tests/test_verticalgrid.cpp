/*
 * Tests VerticalGrid against a goods dataset bound through a data source. In single-record mode
 * column 0 holds the row captions and column 1 the current record; in multi-record mode each
 * record gets its own column. The fixture builds the grid with a category of two text rows, a
 * plain quantity row and a button-edit row. It then shows the grid so the view and editors exist
 * before each test drives them with keys, mouse clicks and dataset calls.
 */
#include "fixtures.h"

#include "platform/widgets/properties.h"
#include "platform/widgets/verticalgrid.h"

#include <QLineEdit>
#include <QTreeView>

using namespace kt::widgets;
using namespace kt::widgets::testing;
using kt::dataset::DataSetState;

namespace {

class VerticalGridTest : public ::testing::Test {
protected:
    // The grid is shown and events are processed so that visualRect, focus and key clicks act on a
    // laid-out view.
    void SetUp() override
    {
        makeGoods(goods);
        fillGoods(goods);
        source.setDataSet(&goods);
        VerticalGridRow *basics = grid.addCategory(QStringLiteral("基本信息"));
        code = grid.addRow(QStringLiteral("code"), QStringLiteral("编码"), EditorProperties::of(EditorKind::Text), basics);
        name = grid.addRow(QStringLiteral("name"), QStringLiteral("名称"), EditorProperties::of(EditorKind::Text), basics);
        qty = grid.addRow(QStringLiteral("qty"), QStringLiteral("数量"));
        EditorProperties search = EditorProperties::of(EditorKind::ButtonEdit);
        search.setIdentity(QStringLiteral("31"));
        category = grid.addRow(QStringLiteral("category"), QStringLiteral("类别"), search);
        grid.setDataSource(&source);
        grid.resize(400, 300);
        grid.show();
        QApplication::processEvents();
    }
    // Column defaults to 1, the value column of the current record; column 0 holds the caption.
    QModelIndex cell(VerticalGridRow *row, int column = 1) const { return grid.model()->indexOfRow(row, column); }

    // Members are destroyed in reverse order, so the grid goes before the source, and the source
    // before the dataset it points at.
    TClientDataSet goods;
    TDataSource source;
    VerticalGrid grid;
    VerticalGridRow *code = nullptr, *name = nullptr, *qty = nullptr, *category = nullptr;
};

TEST_F(VerticalGridTest, OneRecordFollowsTheCursorAndEditsPost)
{
    EXPECT_EQ(cell(name).data().toString(), QStringLiteral("螺丝"));
    EXPECT_EQ(cell(name, 0).data().toString(), QStringLiteral("名称"));
    goods.setRecNo(4);
    EXPECT_EQ(grid.displayText(name), QStringLiteral("开关"));
    EXPECT_EQ(controlProperty(name, QStringLiteral("text")).toString(), QStringLiteral("开关"));

    // F2 opens the editor on the current cell, and the focused widget is then the editor's
    // QLineEdit.
    grid.view()->setCurrentIndex(cell(name));
    QTest::keyClick(grid.view(), Qt::Key_F2);
    auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(line, nullptr);
    line->selectAll();
    typeText(line, QStringLiteral("按钮开关"));
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(fieldValue(goods, "name").toString(), QStringLiteral("按钮开关"));
    EXPECT_EQ(grid.focusedRow(), qty) << "Enter goes on to the next row";
    EXPECT_EQ(goods.state(), DataSetState::Edit) << "the row is posted when the cursor moves";
    goods.next();
    EXPECT_EQ(goods.state(), DataSetState::Browse);
    EXPECT_EQ(goods.changeCount(), 1);
}

TEST_F(VerticalGridTest, RowsHideTurnReadOnlyAndShowTheirButtons)
{
    code->setVisible(false);
    EXPECT_TRUE(grid.view()->isRowHidden(cell(code).row(), cell(code).parent()));
    EXPECT_TRUE(cell(qty).flags() & Qt::ItemIsEditable);
    setControlProperty(qty, QStringLiteral("enabled"), false);
    EXPECT_FALSE(cell(qty).flags() & Qt::ItemIsEditable);
    grid.setEditing(false);
    EXPECT_FALSE(cell(name).flags() & Qt::ItemIsEditable);

    grid.setButtonsAlwaysShown(true);
    QSignalSpy clicks(&grid, &VerticalGrid::editButtonClicked);
    const QRect rect = grid.view()->visualRect(cell(category));
    // The click lands 4 pixels inside the cell's right edge, where the row's shown button sits.
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, QPoint(rect.right() - 4, rect.center().y()));
    ASSERT_EQ(clicks.count(), 1) << "a shown button works without opening the editor";
    EXPECT_EQ(clicks.at(0).at(0).value<VerticalGridRow *>(), category);
    // The second argument is the index of the clicked button among the row's buttons.
    EXPECT_EQ(clicks.at(0).at(1).toInt(), 0);
    EXPECT_EQ(category->identity(), QStringLiteral("31"));
}

TEST_F(VerticalGridTest, MultiRecordShowsRecordsSideBySide)
{
    // Six columns are the caption column plus one per record, so column n shows record n; the
    // recNo 5 and column 2 checks below rely on this.
    grid.setMultiRecord(true);
    ASSERT_EQ(grid.model()->columnCount(), 6);
    EXPECT_EQ(cell(name, 3).data().toString(), QStringLiteral("电线"));
    grid.view()->setCurrentIndex(cell(name, 5));
    EXPECT_EQ(goods.recNo(), 5) << "choosing a record moves the cursor";
    goods.setRecNo(2);
    EXPECT_EQ(grid.view()->currentIndex().column(), 2);
    goods.append();
    EXPECT_EQ(grid.model()->columnCount(), 7) << "a new record gets a column";
    goods.cancel();
    EXPECT_EQ(grid.model()->columnCount(), 6);
}

} // namespace
