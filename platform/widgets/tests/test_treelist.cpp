/*
 * Builds a TreeList on a departments dataset whose rows link through id and parent_id, and checks
 * the tree it grows. The data includes a row whose parent is missing and two rows that are each
 * other's parent. Further tests check that cursor and current node follow each other, that footers
 * sum and count over all nodes, and that reparenting edits move nodes while closed nodes stay
 * closed.
 */
#include "fixtures.h"

#include "platform/widgets/properties.h"
#include "platform/widgets/treelist.h"

#include <QTreeView>

using namespace kt::widgets;
using namespace kt::widgets::testing;

namespace {

// Departments: id, parent id, name, head count.
void makeDepartments(TClientDataSet &ds)
{
    // Replaces any field definitions before createDataSet builds the empty dataset.
    ds.fieldDefs() = {
        {QStringLiteral("id"), FieldType::Integer},
        {QStringLiteral("parent_id"), FieldType::Integer},
        {QStringLiteral("name"), FieldType::String, 20},
        {QStringLiteral("staff"), FieldType::Integer},
    };
    ds.createDataSet();
    struct Row {
        int id;
        QVariant parent;
        const char *name;
        int staff;
    };
    // Row 5 names parent 9, which does not exist. Rows 6 and 7 name each other as parent, forming
    // a loop.
    for (const Row &r : {Row{1, QVariant(), "总部", 5}, Row{2, 1, "销售部", 12}, Row{3, 1, "生产部", 30},
                         Row{4, 3, "一车间", 18}, Row{5, 9, "无上级", 2}, Row{6, 7, "甲", 1}, Row{7, 6, "乙", 1}}) {
        ds.append();
        ds.fieldByName(QStringLiteral("id"))->setValue(r.id);
        ds.fieldByName(QStringLiteral("parent_id"))->setValue(r.parent);
        ds.fieldByName(QStringLiteral("name"))->setValue(QString::fromUtf8(r.name));
        ds.fieldByName(QStringLiteral("staff"))->setValue(r.staff);
        ds.post();
    }
    // Leaves the cursor on record 1.
    ds.first();
}

class TreeListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        makeDepartments(departments);
        source.setDataSet(&departments);
        name = tree.addColumn(QStringLiteral("name"), QStringLiteral("部门"));
        staff = tree.addColumn(QStringLiteral("staff"), QStringLiteral("人数"));
        // The key and parent fields are set before the data source, so the tree is built with both
        // known.
        tree.setKeyField(QStringLiteral("id"));
        tree.setParentField(QStringLiteral("parent_id"));
        tree.setDataSource(&source);
        tree.resize(400, 300);
        tree.show();
        QApplication::processEvents();
    }
    TreeListModel *model() const { return tree.treeModel(); }

    TClientDataSet departments;
    TDataSource source;
    TreeList tree;
    ViewColumn *name = nullptr, *staff = nullptr;
};

TEST_F(TreeListTest, RowsHangUnderTheirParentsAndLoopsAreCut)
{
    // Roots: 总部, 无上级 (its parent is missing) and one row of the 甲/乙 loop.
    ASSERT_EQ(model()->rowCount(), 3);
    // 总部 has 销售部 and 生产部 as children, in data order. 一车间 hangs under 生产部 at level 2, with roots at
    // level 0.
    const QModelIndex head = model()->index(0, 0);
    EXPECT_EQ(head.data().toString(), QStringLiteral("总部"));
    ASSERT_EQ(model()->rowCount(head), 2);
    const QModelIndex production = model()->index(1, 0, head);
    EXPECT_EQ(production.data().toString(), QStringLiteral("生产部"));
    EXPECT_EQ(model()->index(0, 0, production).data().toString(), QStringLiteral("一车间"));
    EXPECT_EQ(model()->level(model()->index(0, 0, production)), 2);
    EXPECT_EQ(model()->index(1, 0).data().toString(), QStringLiteral("无上级"));
    // The loop is cut at 甲, which becomes a root with 乙 beneath it.
    const QModelIndex loop = model()->index(2, 0);
    EXPECT_EQ(loop.data().toString(), QStringLiteral("甲"));
    EXPECT_EQ(model()->index(0, 0, loop).data().toString(), QStringLiteral("乙"));
}

TEST_F(TreeListTest, CursorFollowsNodesAndNodesFollowTheCursor)
{
    // Record 4 is 一车间 (data row 3). Its parent node must be expanded so that the current node can
    // be seen.
    departments.setRecNo(4);
    EXPECT_EQ(tree.focusedDataRow(), 3);
    EXPECT_TRUE(tree.view()->isExpanded(tree.view()->currentIndex().parent()));
    EXPECT_EQ(tree.focusedText(), QStringLiteral("一车间"));

    // The first child of 总部 is 销售部, record 2. The "text" property gives the focused node's text.
    tree.view()->setCurrentIndex(model()->index(0, 0, model()->index(0, 0)));
    EXPECT_EQ(departments.recNo(), 2);
    EXPECT_EQ(controlProperty(&tree, QStringLiteral("text")).toString(), QStringLiteral("销售部"));
}

TEST_F(TreeListTest, FooterSumAndCountAndEditsThatMoveNodes)
{
    staff->setSummary(SummaryKind::Sum, SummaryKind::None);
    name->setSummary(SummaryKind::Count, SummaryKind::None);
    tree.setShowFooter(true);
    // 5 + 12 + 30 + 18 + 2 + 1 + 1 = 69 staff, and Count over names gives all 7 rows.
    EXPECT_EQ(tree.footerText(staff), QStringLiteral("69"));
    EXPECT_EQ(tree.footerText(name), QStringLiteral("7"));

    // 销售部 goes from 12 to 20 staff, so the sum rises by 8 to 77 and the field is posted.
    ASSERT_TRUE(model()->setData(model()->indexOfDataRow(1, tree.columnIndex(staff)), 20));
    EXPECT_EQ(tree.footerText(staff), QStringLiteral("77"));
    EXPECT_EQ(departments.fieldByName(QStringLiteral("staff"))->asInteger(), 20);

    // A new parent moves the node once it is posted.
    departments.setRecNo(4);
    departments.edit();
    departments.fieldByName(QStringLiteral("parent_id"))->setValue(2);
    departments.post();
    // After the post, 一车间 is the only child of 销售部, and it stays the current node at data row 3.
    const QModelIndex sales = model()->index(0, 0, model()->index(0, 0));
    ASSERT_EQ(model()->rowCount(sales), 1);
    EXPECT_EQ(model()->index(0, 0, sales).data().toString(), QStringLiteral("一车间"));
    EXPECT_EQ(tree.focusedDataRow(), 3) << "the moved node stays the current one";
}

TEST_F(TreeListTest, ClosedNodesStayClosedAfterARebuild)
{
    const QModelIndex head = model()->index(0, 0);
    // Closes 总部 before record 7 (乙) is moved under 无上级. The rebuild must keep 总部 closed until
    // setAllExpanded opens everything.
    tree.view()->collapse(head);
    departments.setRecNo(7);
    departments.edit();
    departments.fieldByName(QStringLiteral("parent_id"))->setValue(5);
    departments.post();
    EXPECT_FALSE(tree.view()->isExpanded(model()->index(0, 0)));
    tree.setAllExpanded(true);
    EXPECT_TRUE(tree.view()->isExpanded(model()->index(0, 0)));
}

} // namespace
