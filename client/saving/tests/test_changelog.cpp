// The change log of the purchase order (201, whose rights row monitors):
// what a user changed in the monitored tax rate, line quantities, material
// codes and units of the demo order 1, as ss_monitor rows.

#include "savefixture.h"

using namespace kt::saving;
using namespace kt::saving::testing;
using kt::dataset::TClientDataSet;

namespace {

// Picks which components of order type 201 are monitored and reads the ss_monitor rows left for
// demo order 1, so that each test can compare the logged text with the edits it saved.
class ChangeLogSaving : public SaveFixture {
protected:
    // Only these components of the order are monitored.
    void monitor(std::initializer_list<const char *> components)
    {
        // The walk goes through a cloned cursor over the component rows. Every monitored component
        // of type 201 is cleared first, so only the listed ones stay monitored.
        TClientDataSet walk;
        walk.cloneCursor(dm.kt_component, true);
        for (walk.first(); !walk.eof(); walk.next())
            if (walk.fieldByName(QStringLiteral("order_type_number"))->asInteger() == 201
                && walk.fieldByName(QStringLiteral("f_monitor_modify"))->asInteger() > 0)
                set(walk, {{QStringLiteral("f_monitor_modify"), 0}});
        for (const char *name : components) {
            // Each name must exist as a component of type 201; a failed locate stops the test and
            // names the component.
            ASSERT_TRUE(dm.kt_component.locate(QStringLiteral("order_type_number;component_name"), QVariantList{201, QLatin1String(name)})) << name;
            set(dm.kt_component, {{QStringLiteral("f_monitor_modify"), 1}});
        }
    }

    // "table|item|text" per log row, in the order written.
    QStringList log()
    {
        QStringList out;
        // Five columns are selected, but section keeps only the first three. Head rows have a null
        // item_number, which coalesce shows as 0.
        for (const QString &r : rows(QStringLiteral("select table_number, coalesce(item_number, 0), monitor_str, operator_number, order_type_number "
                                                    "from ss_monitor where order_number=1 order by operate_datetime, item_number")))
            out << r.section(QLatin1Char('|'), 0, 2);
        return out;
    }
};

} // namespace

TEST_F(ChangeLogSaving, EditsOfMonitoredFieldsAreLoggedAsTheUserSawThem)
{
    monitor({"edt_tax_rate", "col_material_id", "col_unit", "col_order_quantity"});
    DocumentModel *w = openExisting(201, 1);
    ASSERT_TRUE(w);
    set(table(*w, "head"), {{QStringLiteral("tax_rate"), 6.0}});
    TClientDataSet &items = table(*w, "item");
    ASSERT_TRUE(items.locate(QStringLiteral("item_number"), 1));
    set(items, {{QStringLiteral("material_number"), 2}, {QStringLiteral("material_id"), QStringLiteral("M002")}, {QStringLiteral("order_unit_number"), 2}});
    ASSERT_TRUE(items.locate(QStringLiteral("item_number"), 2));
    // The deleted line is logged with the values it had, 200 pieces of M002.
    items.deleteRecord();
    // The added line is expected to become item 4, after the three existing lines.
    addLine(*w, {{QStringLiteral("material_number"), 3}, {QStringLiteral("material_id"), QStringLiteral("M003")}, {QStringLiteral("order_quantity"), 5.0},
                 {QStringLiteral("unit_number"), 2}, {QStringLiteral("order_unit_number"), 2}, {QStringLiteral("order_factor1"), 1.0},
                 {QStringLiteral("order_factor2"), 1.0}});
    ASSERT_EQ(saveData(*w), 1) << messages().toStdString();
    // The head, the items and then the log are the first tables of the last write.
    EXPECT_EQ(saving->writes.last().tables.mid(0, 3), (QStringList{QStringLiteral("im_order_head"), QStringLiteral("im_order_item"), QStringLiteral("ss_monitor")}));
    const QStringList logged = log();
    EXPECT_TRUE(logged.contains(QStringLiteral("1|0|税率% 由：  13 改为：  6;"))) << logged.join('\n').toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("2|1|由：   物料编码:M001 单位:个 \r\n改为:  物料编码:M002 单位:箱 "))) << logged.join('\n').toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("2|4|添加行 物料编码:M003 单位:箱 数量:5 "))) << logged.join('\n').toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("2|2|删除行 物料编码:M002 单位:个 数量:200 "))) << logged.join('\n').toStdString();
    // One row each for the head, the changed line, the added line and the deleted line.
    EXPECT_EQ(logged.size(), 4);
    // Every row carries operator 1, type 201 and doc_stat 2.
    EXPECT_EQ(rows(QStringLiteral("select distinct operator_number, order_type_number, doc_stat from ss_monitor")), QStringList{QStringLiteral("1|201|2")});

    // Saved again without a change of a monitored field: nothing more.
    set(table(*w, "head"), {{QStringLiteral("remark"), QStringLiteral("备注改了")}});
    ASSERT_EQ(saveData(*w), 1) << messages().toStdString();
    EXPECT_EQ(log().size(), 4);
}

TEST_F(ChangeLogSaving, AChangedLineShowsItsOwnMaterialWhenAnotherLinesKeyBeginsWithItsKey)
{
    monitor({"col_material_id", "col_order_quantity"});
    // Line 1 holds material 12, line 3 material 1: the key "1" begins "12".
    sql(QStringLiteral("insert into dd_material_master (material_number, material_id, material_name, unit_number) values (12, 'M012', '长螺栓', 1);"
                       "update im_order_item set material_number=12 where order_number=1 and item_number=1;"
                       "update im_order_item set material_number=1 where order_number=1 and item_number=3"));
    DocumentModel *w = openExisting(201, 1);
    ASSERT_TRUE(w);
    TClientDataSet &items = table(*w, "item");
    ASSERT_TRUE(items.locate(QStringLiteral("item_number"), 3));
    set(items, {{QStringLiteral("order_quantity"), 7.0}});
    ASSERT_EQ(saveData(*w), 1) << messages().toStdString();
    const QStringList logged = log();
    ASSERT_EQ(logged.size(), 1) << logged.join('\n').toStdString();
    EXPECT_TRUE(logged[0].startsWith(QStringLiteral("2|3|"))) << logged[0].toStdString();
    EXPECT_TRUE(logged[0].contains(QStringLiteral("数量:2")) && logged[0].contains(QStringLiteral("数量:7"))) << logged[0].toStdString();
    EXPECT_FALSE(logged[0].contains(QStringLiteral("物料编码"))) << "the material stayed M001: " << logged[0].toStdString();
}

TEST_F(ChangeLogSaving, DeletingTheDocumentLogsEveryLineAndTheMasterWhenItHoldsAValue)
{
    monitor({"edt_tax_rate", "col_order_quantity"});
    DocumentModel *w = openExisting(201, 1);
    ASSERT_TRUE(w);
    // A delete logs the whole document: one head row, because the tax rate holds 13, and one row
    // per line with its quantity.
    ASSERT_EQ(saveData(*w, SaveRequest::Delete), 1) << messages().toStdString();
    EXPECT_EQ(log(), (QStringList{QStringLiteral("1|0|整单删除 采购订单\r\n税率%：13;"), QStringLiteral("2|1|整单删除 采购订单\r\n数量:100 "),
                                  QStringLiteral("2|2|整单删除 采购订单\r\n数量:200 "), QStringLiteral("2|3|整单删除 采购订单\r\n数量:2 ")}));
}

TEST_F(ChangeLogSaving, NothingIsLoggedWhereTheRightsRowDoesNotMonitor)
{
    monitor({"edt_tax_rate"});
    // The rights row's f_monitor switched off means no rows are logged, even for a monitored
    // component.
    changeRights(QStringLiteral("update ss_order_type_company set f_monitor=0 where order_type_number=201"));
    DocumentModel *w = openExisting(201, 1);
    ASSERT_TRUE(w);
    set(table(*w, "head"), {{QStringLiteral("tax_rate"), 6.0}});
    ASSERT_EQ(saveData(*w), 1) << messages().toStdString();
    EXPECT_TRUE(log().isEmpty());
}
