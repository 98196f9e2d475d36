/*
 * These tests run the save pipeline end to end against the SaveFixture database: new and existing
 * purchase orders, verification levels, deletion, rights, list tables, document codes, save
 * messages, the operation log and script functions. Each test opens or creates a DocumentModel
 * through the fixture, edits its tables, calls saveData with a SaveRequest, and then checks four
 * things: the result (1 saved, -1 refused), the last presenter message, the writes recorded in
 * saving->writes, and the stored rows. rows() reads those rows with columns joined by '|' and a
 * missing value shown as null. Fixture controls such as changeRights, saving->refuseWrites and
 * saving->clock change the conditions between steps.
 */
#include "savefixture.h"

#include "client/saving/docnumbering.h"

#include <QDate>

using namespace kt::saving;
using namespace kt::saving::testing;
using kt::dataset::TClientDataSet;

namespace {

// Codes of new orders carry the save day as yyyyMMdd, so the first order of a day reads "CG" +
// kToday + "0001".
const QString kToday = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));

class Saving : public SaveFixture {};

} // namespace

// ------------------------------------------------------------ documents

TEST_F(Saving, ANewOrderGetsItsNumberCodeStampsAndLinesInOneWrite)
{
    // newOrder(3) makes an unsaved order with three lines for materials 1, 2 and 3, each with
    // quantity 10, as the item query below shows.
    DocumentModel *w = newOrder(3);
    ASSERT_TRUE(w);
    ASSERT_EQ(saveData(*w), 1) << messages().toStdString();
    EXPECT_TRUE(presenter.messages.isEmpty()) << messages().toStdString();
    ASSERT_EQ(saving->writes.size(), 1);
    // A write lists its tables in fixed slots. Here the head and the lines fill the first two, and
    // the third slot is an empty name because nothing else changed.
    EXPECT_EQ(saving->writes.first().tables.mid(0, 3), (QStringList{QStringLiteral("im_order_head"), QStringLiteral("im_order_item"), QString()}));

    // Order 1 already exists in the fixture data, so the new order becomes number 2.
    // main_item_count is 3 for the three lines, and f_verify is still null before any
    // verification.
    EXPECT_EQ(rows(QStringLiteral("select order_number, order_id, order_type_number, operator_number, main_item_count, main_item_first_number, "
                                  "main_item_value_er, f_verify from im_order_head where order_number=2")),
              QStringList{QStringLiteral("2|CG") + kToday + QStringLiteral("0001|201|1|3|1|45|null")});
    EXPECT_EQ(rows(QStringLiteral("select order_number, item_number, material_number, quantity, order_type_number from im_order_item "
                                  "where order_number=2 order by item_number")),
              (QStringList{QStringLiteral("2|1|1|10|201"), QStringLiteral("2|2|2|10|201"), QStringLiteral("2|3|3|10|201")}));

    // The window now shows the stored document and nothing is pending.
    EXPECT_EQ(w->iDocStat, 2);
    EXPECT_EQ(w->iOrder_number, 2);
    // iSave_Type_number records the last action. It is 1 after a new save, and the later tests
    // check 3 after a delete, 4 after a verification and 5 after a cancelled verification.
    EXPECT_EQ(w->iSave_Type_number, 1);
    EXPECT_EQ(table(*w, "head").fieldByName(QStringLiteral("order_id"))->asString(), QStringLiteral("CG") + kToday + QStringLiteral("0001"));
    EXPECT_EQ(table(*w, "head").fieldByName(QStringLiteral("operator_number"))->asInteger(), 1);
    // No pending change may remain in either table, otherwise the next save would write the same
    // rows again.
    for (const char *name : {"head", "item"})
        EXPECT_EQ(table(*w, name).changeCount(), 0) << name;
    EXPECT_TRUE(w->bOrderStartScroll && w->bOrderEditValueChanged);
    EXPECT_EQ(w->caption(), QStringLiteral("采购订单【未审核】"));

    // A second order of the day takes the next code; a change of the first keeps its code.
    DocumentModel *second = newOrder(1);
    ASSERT_EQ(saveData(*second), 1) << messages().toStdString();
    EXPECT_EQ(table(*second, "head").fieldByName(QStringLiteral("order_id"))->asString(), QStringLiteral("CG") + kToday + QStringLiteral("0002"));
    set(table(*w, "head"), {{QStringLiteral("remark"), QStringLiteral("改过")}});
    TClientDataSet &items = table(*w, "item");
    items.last();
    items.deleteRecord();
    ASSERT_EQ(saveData(*w), 1) << messages().toStdString();
    // The second save of the order keeps its code CG…0001 and raises modify_number from 0 to 1.
    EXPECT_EQ(rows(QStringLiteral("select order_id, remark, modify_number, main_item_count from im_order_head where order_number=2")),
              QStringList{QStringLiteral("CG") + kToday + QStringLiteral("0001|改过|1|2")});
    EXPECT_EQ(rows(QStringLiteral("select item_number from im_order_item where order_number=2 order by item_number")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

TEST_F(Saving, AnUnchangedDocumentIsNotWritten)
{
    // An order opened and saved without edits is refused before any write, with 未作修改 as the
    // message.
    DocumentModel *w = openExisting(201, 1);
    ASSERT_TRUE(w);
    EXPECT_EQ(saveData(*w), -1);
    EXPECT_EQ(lastMessage(), QStringLiteral("未作修改"));
    EXPECT_TRUE(saving->writes.isEmpty());
    // The flag must stay set after the refusal, otherwise the window would stop taking edits.
    EXPECT_TRUE(w->bOrderEditValueChanged) << "the user can edit and save again";
}

TEST_F(Saving, RequiredValuesStopTheSaveWithTheComponentCaption)
{
    // The line grid of the order asks for at least one line.
    ASSERT_TRUE(dm.kt_component.locate(QStringLiteral("order_type_number;component_number"), QVariantList{201, 14}));
    // In the component row 201/14 (the line grid), save_check_str 非空 makes an empty grid a refusal
    // reason. caption_name becomes the name used in the message.
    dm.kt_component.edit();
    dm.kt_component.fieldByName(QStringLiteral("save_check_str"))->setValue(QStringLiteral("非空"));
    dm.kt_component.fieldByName(QStringLiteral("caption_name"))->setValue(QStringLiteral("订单明细"));
    dm.kt_component.post();

    // An order with no lines meets the new rule: "订单明细 不能为空".
    DocumentModel *empty = newOrder(0);
    ASSERT_TRUE(empty);
    EXPECT_EQ(saveData(*empty), -1);
    EXPECT_EQ(lastMessage(), QStringLiteral("订单明细 不能为空"));

    DocumentModel *noMaterial = newOrder(2);
    ASSERT_TRUE(noMaterial);
    TClientDataSet &items = table(*noMaterial, "item");
    items.last();
    set(items, {{QStringLiteral("material_number"), QVariant()}});
    items.first();
    EXPECT_EQ(saveData(*noMaterial), -1);
    EXPECT_EQ(lastMessage(), QStringLiteral("物料编码 不能为空"));
    EXPECT_EQ(items.fieldByName(QStringLiteral("item_number"))->asInteger(), 2) << "the grid moves to the line without a value";
    EXPECT_TRUE(saving->writes.isEmpty());
    // The counter for im_order_head stays at 2, the value it had before these refused saves.
    EXPECT_EQ(rows(QStringLiteral("select max_number from ss_number where table_name='im_order_head'")), QStringList{QStringLiteral("2")})
        << "no document number is taken for a refused save";
}

TEST_F(Saving, QuantitiesInStockUnitsFollowTheUnitFactors)
{
    struct Case {
        int unit, orderUnit;
        QVariant factor1, factor2;
        QString stored; // order_factor1|order_factor2|quantity
    };
    const Case cases[] = {
        {2, 1, 3.0, 1.0, QStringLiteral("3|1|3.333333")},
        {1, 1, 3.0, 2.0, QStringLiteral("1|1|10")},       // one unit: the factors become 1
        {2, 1, 2.0, 5.0, QStringLiteral("2|5|25")},
        {2, 1, QVariant(), 1.0, QStringLiteral("null|1|null")}, // no stock unit conversion: no quantity
    };
    DocumentModel *w = newOrder(0);
    ASSERT_TRUE(w);
    for (const Case &c : cases)
        addLine(*w, {{QStringLiteral("material_number"), 1}, {QStringLiteral("order_quantity"), 10.0}, {QStringLiteral("unit_number"), c.unit},
                     {QStringLiteral("order_unit_number"), c.orderUnit}, {QStringLiteral("order_factor1"), c.factor1},
                     {QStringLiteral("order_factor2"), c.factor2}, {QStringLiteral("quantity"), 99.0}});
    ASSERT_EQ(saveData(*w), 1) << messages().toStdString();
    QStringList expected;
    for (const Case &c : cases)
        expected << c.stored;
    EXPECT_EQ(rows(QStringLiteral("select order_factor1, order_factor2, quantity from im_order_item where order_number=2 order by item_number")),
              expected);
}

TEST_F(Saving, VerifyRaisesTheLevelTheUserHolds)
{
    struct Case {
        const char *name;
        QString grants;  // pv_order_verify rows of role 1 for the purchase order: "level:over" …
        int otherRoleLevel; // a level only another role holds (raises the highest level), 0: none
        int from;
        int to;          // expected level; 0 when refused
        int fVerify;
        QString message;
    };
    // Verification moves one level at a time unless the held grant has the over flag. Roles 1 and
    // 2 together define the highest level, and f_verify becomes 1 only when that level is reached.
    // Example: role 1 holds 2 and 3, role 2 also holds 3, and from 1 the save stops at 2 with
    // f_verify 0. With "3:1" the save jumps from 1 to 3 and sets f_verify 1. From 0 with only
    // level 2 held, the save is refused. From 2, the top of "1:0 2:0", the save is refused as
    // already verified.
    const Case cases[] = {
        {"next level", QStringLiteral("1:0 2:0"), 0, 0, 1, 0, {}},
        {"last level is final", QStringLiteral("1:0 2:0"), 0, 1, 2, 1, {}},
        {"levels 2 and 3 held at level 1", QStringLiteral("2:0 3:0"), 3, 1, 2, 0, {}},
        {"over-verify to the top", QStringLiteral("3:1"), 3, 1, 3, 1, {}},
        {"next level not held", QStringLiteral("2:0"), 0, 0, 0, 0, QStringLiteral("没有该级审核权限")},
        {"already at the top", QStringLiteral("1:0 2:0"), 0, 2, 0, 1, QStringLiteral("该单据已经审核，不能再次审核")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case first removes every grant for order type 201, so no grant leaks from the
        // previous case.
        QString grants = QStringLiteral("delete from pv_order_verify where order_type_number=201");
        for (const QString &g : c.grants.split(QLatin1Char(' ')))
            grants += QStringLiteral(";insert into pv_order_verify (order_type_number, role_number, verify_class_number, f_over_verify) "
                                     "values (201, 1, %1, %2)")
                          .arg(g.section(QLatin1Char(':'), 0, 0), g.section(QLatin1Char(':'), 1));
        if (c.otherRoleLevel > 0)
            grants += QStringLiteral(";insert into pv_order_verify (order_type_number, role_number, verify_class_number, f_over_verify) "
                                     "values (201, 2, %1, 0)")
                          .arg(c.otherRoleLevel);
        changeRights(grants);
        // The stored head starts at level from. f_verify is preset to the case's value only for
        // refused cases, which lets "already at the top" start as fully verified. Accepted cases
        // start unverified.
        sql(QStringLiteral("update im_order_head set verify_class_number=%1, f_verify=%2 where order_number=1")
                .arg(c.from)
                .arg(c.to == 0 ? c.fVerify : 0));
        // Clearing the messages makes lastMessage refer to this case alone.
        presenter.messages.clear();
        DocumentModel *w = openExisting(201, 1);
        ASSERT_TRUE(w) << messages().toStdString();
        const int result = saveData(*w, SaveRequest::Verify);
        if (c.to == 0) {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(lastMessage(), c.message);
            EXPECT_EQ(rows(QStringLiteral("select verify_class_number from im_order_head where order_number=1")), QStringList{QString::number(c.from)});
        } else {
            EXPECT_EQ(result, 1) << messages().toStdString();
            EXPECT_EQ(rows(QStringLiteral("select verify_class_number, f_verify, verify_number from im_order_head where order_number=1")),
                      QStringList{QStringLiteral("%1|%2|1").arg(c.to).arg(c.fVerify)});
            EXPECT_EQ(w->iSave_Type_number, 4);
        }
        // Each case closes its window so that the next case opens the head with its freshly
        // written level.
        close(w);
    }
}

TEST_F(Saving, CancellingAVerificationWithdrawsEveryLevel)
{
    DocumentModel *unverified = openExisting(201, 1);
    ASSERT_TRUE(unverified);
    // An order with verify_class_number 0 cannot have its verification cancelled.
    EXPECT_EQ(saveData(*unverified, SaveRequest::CancelVerify), -1);
    EXPECT_EQ(lastMessage(), QStringLiteral("该单据尚未审核"));
    close(unverified);

    // The order is made fully verified at level 2 with a verifier and a time. The cancel must
    // clear all four columns, not only step back one level.
    sql(QStringLiteral("update im_order_head set verify_class_number=2, f_verify=1, verify_number=1, "
                       "verify_datetime='2024-06-04 10:00:00' where order_number=1"));
    DocumentModel *w = openExisting(201, 1);
    ASSERT_TRUE(w);
    ASSERT_EQ(saveData(*w, SaveRequest::CancelVerify), 1) << messages().toStdString();
    EXPECT_EQ(rows(QStringLiteral("select verify_class_number, f_verify, verify_number, verify_datetime from im_order_head where order_number=1")),
              QStringList{QStringLiteral("0|0|null|null")});
    EXPECT_EQ(w->iSave_Type_number, 5);
    EXPECT_EQ(table(*w, "head").fieldByName(QStringLiteral("f_verify"))->asInteger(), 0);
}

TEST_F(Saving, DeletingMarksRowsThatHaveFDeleteAndRemovesOthers)
{
    DocumentModel *fresh = newOrder(1);
    ASSERT_TRUE(fresh);
    // An order that was never saved has nothing to delete, and it is refused with 尚未创建，不能删除.
    EXPECT_EQ(saveData(*fresh, SaveRequest::Delete), -1);
    EXPECT_EQ(lastMessage(), QStringLiteral("尚未创建，不能删除"));

    DocumentModel *w = openExisting(201, 1);
    ASSERT_TRUE(w);
    // The presenter answers the confirmation with cancel. The save then ends at the question
    // itself, and no write happens.
    presenter.answer = kt::foundation::IDCANCEL;
    EXPECT_EQ(saveData(*w, SaveRequest::Delete), -1);
    EXPECT_EQ(lastMessage(), QStringLiteral("确定要删除吗？"));
    EXPECT_TRUE(saving->writes.isEmpty());

    presenter.answer = kt::foundation::IDOK;
    ASSERT_EQ(saveData(*w, SaveRequest::Delete), 1) << messages().toStdString();
    EXPECT_TRUE(w->bDelete);
    EXPECT_EQ(w->iSave_Type_number, 3);
    // With the confirmation accepted, the head is marked rather than removed: f_delete 1, and
    // delete_number 1 for the user who deleted it. Each of the three lines is marked as well.
    EXPECT_EQ(rows(QStringLiteral("select f_delete, delete_number from im_order_head where order_number=1")), QStringList{QStringLiteral("1|1")});
    EXPECT_EQ(rows(QStringLiteral("select f_delete from im_order_item where order_number=1")),
              (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}));
}

TEST_F(Saving, DeletingRemovesLinesOfATableWithoutFDelete)
{
    // The lines' stored copy is read without the column.
    ASSERT_TRUE(dm.kt_table.locate(QStringLiteral("order_type_number;table_number"), QVariantList{201, 2}));
    set(dm.kt_table, {{QStringLiteral("save_sql"),
                       QStringLiteral(" select a.order_number, a.item_number, a.material_number from im_order_item as a where 1=1 [search_condition]")}});
    // The head's stored copy still has f_delete, so only the lines are removed, while the head is
    // marked as in the previous test.
    DocumentModel *w = openExisting(201, 1);
    ASSERT_TRUE(w);
    ASSERT_EQ(saveData(*w, SaveRequest::Delete), 1) << messages().toStdString();
    EXPECT_TRUE(rows(QStringLiteral("select item_number from im_order_item where order_number=1")).isEmpty());
    EXPECT_EQ(rows(QStringLiteral("select f_delete from im_order_head where order_number=1")), QStringList{QStringLiteral("1")});
}

// ------------------------------------------------------------ the write

namespace {

// ChangeSets adds 10 or 11 direct tables beside the head and lines, so that one order changes 12
// or 13 tables in a single save.
class ChangeSets : public SaveFixture, public ::testing::WithParamInterface<int> {
protected:
    // Direct tables beside the order, each with one new row to write.
    void addDirectTables(int count)
    {
        for (int i = 1; i <= count; ++i) {
            const QString name = QStringLiteral("scratch_%1").arg(i);
            sql(QStringLiteral("create table %1 (k integer, v varchar(20))").arg(name));
            // Each direct table gets a kt_table row of order type 201 with table_number 10 + i and
            // save mode 4. Its select_sql reads k and v with the [search_condition] placeholder.
            dm.kt_table.append();
            set(dm.kt_table, {{QStringLiteral("order_type_number"), 201}, {QStringLiteral("table_number"), 10 + i},
                              {QStringLiteral("table_name"), name}, {QStringLiteral("table_formula_name"), name},
                              {QStringLiteral("table_save_mode_number"), 4},
                              {QStringLiteral("select_sql"), QStringLiteral(" select k, v from %1 where 1=1 [search_condition]").arg(name)}});
        }
    }
};

} // namespace

TEST_P(ChangeSets, TwelveSetsGoInOneWriteAndAThirteenthRefuses)
{
    const int direct = GetParam();
    addDirectTables(direct);
    DocumentModel *w = newOrder(1);
    ASSERT_TRUE(w);
    for (int i = 1; i <= direct; ++i) {
        TClientDataSet &ds = table(*w, QStringLiteral("scratch_%1").arg(i).toLatin1().constData());
        ds.append();
        set(ds, {{QStringLiteral("k"), i}, {QStringLiteral("v"), QStringLiteral("行%1").arg(i)}});
    }
    // sets counts the head, the lines and the direct tables. With 10 direct tables the 12 slots of
    // one write are full and no slot is empty. With 11 the thirteenth set has no slot and the save
    // is refused.
    const int sets = 2 + direct;
    if (sets <= 12) {
        ASSERT_EQ(saveData(*w), 1) << messages().toStdString();
        ASSERT_EQ(saving->writes.size(), 1);
        EXPECT_EQ(saving->writes.first().tables.count(QString()), 12 - sets);
        EXPECT_EQ(rows(QStringLiteral("select v from scratch_%1").arg(direct)), QStringList{QStringLiteral("行%1").arg(direct)});
    } else {
        EXPECT_EQ(saveData(*w), -1);
        EXPECT_EQ(lastMessage(), QStringLiteral("保存表太多，无法保存"));
        EXPECT_TRUE(saving->writes.isEmpty());
        // The refusal comes before anything is stored: besides order 1 no head exists, so no
        // partial order was written.
        EXPECT_TRUE(rows(QStringLiteral("select order_number from im_order_head where order_number>1")).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Saving, ChangeSets, ::testing::Values(10, 11));

TEST_F(Saving, ThreeRefusedWritesThenTheFourthCarriesTheSameRows)
{
    DocumentModel *w = newOrder(2);
    ASSERT_TRUE(w);
    // refuseWrites makes the fixture refuse that many write attempts. Here three refusals are
    // followed by a fourth attempt that is accepted.
    saving->refuseWrites = 3;
    ASSERT_EQ(saveData(*w), 1) << messages().toStdString();
    ASSERT_EQ(saving->writes.size(), 4);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(saving->writes[i].tables, saving->writes[0].tables);
        // Each retry sends the same table list and the same deltas as the first attempt, so a
        // retried write does not rebuild or lose rows.
        EXPECT_EQ(saving->writes[i].deltas, saving->writes[0].deltas) << "attempt " << i + 1;
    }
    // The one recorded pause, 1000 ms, comes after the third write.
    EXPECT_EQ(pauses, QStringList{QStringLiteral("1000 ms after 3 writes")});
    EXPECT_EQ(rows(QStringLiteral("select count(*) from im_order_item where order_number=2")), QStringList{QStringLiteral("2")});
}

TEST_F(Saving, FourRefusedWritesKeepTheEditsForTheNextTry)
{
    DocumentModel *w = openExisting(201, 1);
    ASSERT_TRUE(w);
    set(table(*w, "head"), {{QStringLiteral("remark"), QStringLiteral("第二批")}});
    // Four refusals use up every attempt of one save. The save then returns -1 with the
    // busy-or-concurrent-edit message.
    saving->refuseWrites = 4;
    EXPECT_EQ(saveData(*w), -1);
    EXPECT_EQ(lastMessage(), QStringLiteral("无法保存，可能服务器忙或同时有其他人编辑此记录，请稍候再试"));
    // The head's edit stays pending (one change) and the stored remark is untouched, so the
    // following saveData can write the same edit.
    EXPECT_EQ(table(*w, "head").changeCount(), 1);
    EXPECT_EQ(rows(QStringLiteral("select remark from im_order_head where order_number=1")), QStringList{QStringLiteral("首批五金件")});

    ASSERT_EQ(saveData(*w), 1) << messages().toStdString();
    EXPECT_EQ(rows(QStringLiteral("select remark from im_order_head where order_number=1")), QStringList{QStringLiteral("第二批")});
}

TEST_F(Saving, TheSecondOfTwoUsersOnOneDocumentIsRefused)
{
    DocumentModel *first = openExisting(201, 1);
    DocumentModel *second = openExisting(201, 1);
    ASSERT_TRUE(first && second);
    set(table(*first, "head"), {{QStringLiteral("remark"), QStringLiteral("甲改的")}});
    set(table(*second, "head"), {{QStringLiteral("tax_rate"), 6.0}});
    TClientDataSet &items = table(*first, "item");
    items.first();
    set(items, {{QStringLiteral("order_quantity"), 120.0}});

    ASSERT_EQ(saveData(*first), 1) << messages().toStdString();
    EXPECT_EQ(saveData(*second), -1);
    EXPECT_EQ(lastMessage(), QStringLiteral("本单据刚被修改，请重新打开此单据"));
    // The second user's tax rate 6 was not written: the head keeps the first user's remark and its
    // tax rate of 13.
    EXPECT_EQ(rows(QStringLiteral("select remark, tax_rate from im_order_head where order_number=1")), QStringList{QStringLiteral("甲改的|13")});
    EXPECT_EQ(rows(QStringLiteral("select order_quantity, quantity from im_order_item where order_number=1 and item_number=1")),
              QStringList{QStringLiteral("120|120")});
    EXPECT_EQ(table(*second, "head").changeCount(), 1) << "the refused user's edit stays in the window";

    // The first user saves again: its window carries the stamps of its own save.
    set(table(*first, "head"), {{QStringLiteral("remark"), QStringLiteral("甲又改")}});
    ASSERT_EQ(saveData(*first), 1) << messages().toStdString();
}

// ------------------------------------------------------------ list tables

namespace {

// CustomerList opens list query 102 and keeps its customer table. update_flag marks rows as new
// (2), changed (1) or removed (-1), and update_index identifies new rows.
class CustomerList : public SaveFixture {
protected:
    void SetUp() override
    {
        SaveFixture::SetUp();
        w = openQuery(102);
        ASSERT_TRUE(w) << messages().toStdString();
        list = &table(*w, "customer");
    }

    // A row appended the way the list's append action does.
    void addCustomer(int index, const QString &id, const QString &name)
    {
        list->append();
        set(*list, {{QStringLiteral("update_flag"), 2}, {QStringLiteral("update_index"), index}, {QStringLiteral("customer_id"), id},
                    {QStringLiteral("customer_name"), name}});
    }

    // removeCustomer asserts that the row exists before flagging it. A missing customer number
    // fails the test instead of flagging another row.
    void removeCustomer(int number)
    {
        ASSERT_TRUE(list->locate(QStringLiteral("customer_number"), number));
        set(*list, {{QStringLiteral("update_flag"), -1}});
    }

    DocumentModel *w = nullptr;
    TClientDataSet *list = nullptr;
};

} // namespace

TEST_F(CustomerList, NewRowsAreNumberedFromOneReservedBlock)
{
    // With the counter at 500 and three new rows, the block gives 500, 501 and 502 in update_index
    // order, and the counter reads 503 afterwards.
    sql(QStringLiteral("update ss_number set max_number=500 where table_name='dd_customer'"));
    // iStart_Update_index is set below the update_index values 11 to 13 given to the new rows.
    w->iStart_Update_index = 10;
    addCustomer(11, QStringLiteral("C011"), QStringLiteral("甲"));
    addCustomer(12, QStringLiteral("C012"), QStringLiteral("乙"));
    addCustomer(13, QStringLiteral("C013"), QStringLiteral("丙"));
    ASSERT_EQ(saveData(*w), 1) << messages().toStdString();
    EXPECT_EQ(rows(QStringLiteral("select customer_number, customer_id from dd_customer where customer_number>=500 order by customer_number")),
              (QStringList{QStringLiteral("500|C011"), QStringLiteral("501|C012"), QStringLiteral("502|C013")}));
    EXPECT_EQ(rows(QStringLiteral("select max_number from ss_number where table_name='dd_customer'")), QStringList{QStringLiteral("503")});
    EXPECT_EQ(list->changeCount(), 0);
    TClientDataSet all;
    // The cloned cursor walks every row of the list without moving the list's own cursor. Every
    // row, old and new, must have update_flag 0 again after the save.
    all.cloneCursor(*list, true);
    for (all.first(); !all.eof(); all.next())
        EXPECT_EQ(all.fieldByName(QStringLiteral("update_flag"))->asInteger(), 0);
}

TEST_F(CustomerList, ChangedAndRemovedRowsReachTheirStoredRows)
{
    ASSERT_TRUE(list->locate(QStringLiteral("customer_number"), 2));
    set(*list, {{QStringLiteral("update_flag"), 1}, {QStringLiteral("phone"), QStringLiteral("021-1")}});
    removeCustomer(1);
    ASSERT_EQ(saveData(*w), 1) << messages().toStdString();
    // Customer 2 keeps its new phone and modify_number 1, and customer 1 is gone from the table.
    EXPECT_EQ(rows(QStringLiteral("select customer_number, phone, modify_number from dd_customer order by customer_number")),
              QStringList{QStringLiteral("2|021-1|1")});
}

TEST_F(CustomerList, ACustomerThatAnOrderNamesStaysInTheList)
{
    // Order 1 now names customer 1, so removing that customer is refused. The message names the
    // customer and the order's code.
    sql(QStringLiteral("update im_order_head set customer_number=1 where order_number=1"));
    removeCustomer(1);
    EXPECT_EQ(saveData(*w), -1);
    EXPECT_EQ(lastMessage(), QStringLiteral("东方机械厂 在 单据  PO-2024-0001  中已被使用，不能删除"));
    // After the refusal the list shows row 1 again, with its flag back at 0, and both stored
    // customers remain.
    EXPECT_EQ(list->fieldByName(QStringLiteral("customer_number"))->asInteger(), 1) << "the list shows the row again";
    EXPECT_EQ(list->fieldByName(QStringLiteral("update_flag"))->asInteger(), 0);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from dd_customer")), QStringList{QStringLiteral("2")});
}

TEST_F(CustomerList, RepeatedCodesAreRefused)
{
    struct Case {
        const char *name;
        QStringList ids;
    };
    // The code C001 is already stored. C100 appears only in the edit, but twice. Both cases are
    // refused with 编码 不能重复.
    const Case cases[] = {
        {"a stored code", {QStringLiteral("C001")}},
        {"twice in the edit", {QStringLiteral("C100"), QStringLiteral("C100")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int index = 20;
        for (const QString &id : c.ids)
            addCustomer(++index, id, QStringLiteral("新客户"));
        EXPECT_EQ(saveData(*w), -1);
        EXPECT_EQ(lastMessage(), QStringLiteral("编码 不能重复"));
        // cancelUpdates drops this case's new rows, so the second case starts from the stored
        // list.
        list->cancelUpdates();
    }
    EXPECT_EQ(rows(QStringLiteral("select count(*) from dd_customer")), QStringList{QStringLiteral("2")});
}

// ------------------------------------------------------------ document codes

TEST(DocumentCodes, RulesGiveCountersAndDateParts)
{
    struct Case {
        QString rule;
        int counter;
        QDate date;
        QString code, period;
    };
    // The last run of 0s takes the counter, zero-padded to the run's length. 年, 月 and 日 take the
    // date digits from the right, one per character. Examples: 42 under 年年月月000 on 2013-12-04
    // gives 131204042. 年-月-日0 on 2013-10-09 with counter 3 gives 3-0-93. The period is the date
    // down to the smallest unit the rule names, or empty when the rule has no date part. In A0B00
    // only the final 00 takes the counter, which gives A0B07, and a counter of 10000 under X0000
    // gives X0000.
    const Case cases[] = {
        {QStringLiteral("年年年年月月日日0000"), 13, {2013, 5, 7}, QStringLiteral("201305070013"), QStringLiteral("2013-05-07")},
        {QStringLiteral("年年月月000"), 42, {2013, 12, 4}, QStringLiteral("1312042"), QStringLiteral("2013-12")},
        {QStringLiteral("年年年年月月"), 8, {2013, 5, 7}, QStringLiteral("201305"), QStringLiteral("2013-05")},
        {QStringLiteral("X0000"), 10000, {2013, 5, 7}, QStringLiteral("X0000"), QString()},
        {QStringLiteral("A0B00"), 7, {2013, 5, 7}, QStringLiteral("A0B07"), QString()},
        {QStringLiteral("年-月-日0"), 3, {2013, 10, 9}, QStringLiteral("3-0-93"), QStringLiteral("2013-10-09")},
        {QStringLiteral("CG年年年年月月日日0000"), 1, {2013, 5, 8}, QStringLiteral("CG201305080001"), QStringLiteral("2013-05-08")},
        {QStringLiteral("年年年0"), 5, {2013, 5, 7}, QStringLiteral("0135"), QStringLiteral("2013")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(formatDocumentCode(c.rule, c.counter, c.date), c.code) << c.rule.toStdString();
        EXPECT_EQ(documentCodePeriod(c.rule, c.date), c.period) << c.rule.toStdString();
    }
}

TEST_F(Saving, TheDailyCounterRestartsOnANewDay)
{
    // The counter row says 12 codes were drawn on 2013-05-07. A save that day takes 13, and the
    // first save on 2013-05-08 starts again at 1 and rewrites the row's date.
    sql(QStringLiteral("update ss_num set date_str='2013-05-07', max_number=12 where num_rule_number=1"));
    saving->clock = QDateTime(QDate(2013, 5, 7), QTime(17, 30));
    DocumentModel *late = newOrder(1);
    ASSERT_EQ(saveData(*late), 1) << messages().toStdString();
    EXPECT_EQ(table(*late, "head").fieldByName(QStringLiteral("order_id"))->asString(), QStringLiteral("CG201305070013"));

    saving->clock = QDateTime(QDate(2013, 5, 8), QTime(8, 0));
    DocumentModel *early = newOrder(1);
    ASSERT_EQ(saveData(*early), 1) << messages().toStdString();
    EXPECT_EQ(table(*early, "head").fieldByName(QStringLiteral("order_id"))->asString(), QStringLiteral("CG201305080001"));
    EXPECT_EQ(rows(QStringLiteral("select date_str, max_number from ss_num where num_rule_number=1")), QStringList{QStringLiteral("2013-05-08|1")});
    EXPECT_EQ(rows(QStringLiteral("select order_id from im_order_head where order_number>1 order by order_number")),
              (QStringList{QStringLiteral("CG201305070013"), QStringLiteral("CG201305080001")}));
}

// ------------------------------------------------------------ rights

TEST_F(Saving, RightsDecideWhoMaySaveAndDelete)
{
    struct Case {
        const char *name;
        QString rights;      // assignments to pv_order_type of role 1 for the purchase order
        int operatorNumber;  // of the stored order
        int verifyLevel;
        bool remove;
        QString sharing;     // "modify" or "delete": employee 2 shares with the user
        bool sameDept;       // employee 2's department is one the user administers
        QString message;     // "" when allowed
    };
    const Case cases[] = {
        {"own order, own-only right", QStringLiteral("f_modify=0, f_modify_self=1"), 1, 0, false, {}, false, {}},
        {"another's order, own-only right", QStringLiteral("f_modify=0, f_modify_self=1"), 2, 0, false, {}, false, QStringLiteral("没有修改权限")},
        {"another's order, own-department right", QStringLiteral("f_modify=0, f_modify_self_dept=1"), 2, 0, false, {}, true, {}},
        {"another department", QStringLiteral("f_modify=0, f_modify_self_dept=1"), 2, 0, false, {}, false, QStringLiteral("没有修改权限")},
        {"shared for changes", QStringLiteral("f_modify=0"), 2, 0, false, QStringLiteral("modify"), false, {}},
        {"no operator yet", QStringLiteral("f_modify=0"), 0, 0, false, {}, false, {}},
        {"partly verified", QStringLiteral("f_modify=1"), 1, 1, false, {}, false, QStringLiteral("已经审核，不能修改")},
        {"delete another's, own-only", QStringLiteral("f_delete=0, f_delete_self=1"), 2, 0, true, {}, false, QStringLiteral("没有删除权限")},
        {"delete shared for deleting", QStringLiteral("f_delete=0"), 2, 0, true, QStringLiteral("delete"), false, {}},
        {"delete a verified order", QStringLiteral("f_delete=1"), 1, 1, true, {}, false, QStringLiteral("已经审核，不能删除")},
    };
    // Employee 2 (the starter company's purchaser) as a colleague of another department in role 1.
    sql(QStringLiteral("update dd_employee set employee_name='乙', dept_number=7, role_number=1 where employee_number=2"));
    // share and depts are the main window's tables of shared employees and administered
    // departments. Each case refills them after opening the order, just before the save.
    TClientDataSet &share = kt::sessiondata::MainDataSets->cds_main_share;
    TClientDataSet &depts = kt::sessiondata::MainDataSets->cds_main_dept;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case first resets every modify and delete right of role 1 for the purchase order,
        // then applies its own assignment.
        changeRights(QStringLiteral("update pv_order_type set f_modify=1, f_modify_self=0, f_modify_self_dept=0, f_delete=1, f_delete_self=0, "
                                    "f_delete_self_dept=0 where role_number=1 and order_type_number=201;"
                                    "update pv_order_type set %1 where role_number=1 and order_type_number=201")
                         .arg(c.rights));
        // The head is rewritten each case with the case's operator and verification level and an
        // unchanged remark, so a refused case can be checked against 首批五金件|0.
        sql(QStringLiteral("update im_order_head set operator_number=%1, verify_class_number=%2, remark='首批五金件', f_delete=0 where order_number=1")
                .arg(c.operatorNumber)
                .arg(c.verifyLevel));
        presenter.messages.clear();
        DocumentModel *w = openExisting(201, 1);
        ASSERT_TRUE(w) << messages().toStdString();
        // Sharing and administered departments as the main window loaded them.
        share.emptyDataSet();
        if (!c.sharing.isEmpty()) {
            share.append();
            set(share, {{QStringLiteral("share_employee_number"), 2}, {QStringLiteral("receipt_employee_number"), 1},
                        {QStringLiteral("f_share_modify"), c.sharing == QLatin1String("modify") ? 1 : 0},
                        {QStringLiteral("f_share_delete"), c.sharing == QLatin1String("delete") ? 1 : 0}});
        }
        depts.emptyDataSet();
        if (c.sameDept) {
            depts.append();
            set(depts, {{QStringLiteral("dept_number"), 7}});
        }
        set(table(*w, "head"), {{QStringLiteral("remark"), QStringLiteral("改")}});
        // Every case edits the remark first. A delete case therefore also carries a pending edit,
        // and the rights checked are the delete rights.
        const int result = saveData(*w, c.remove ? SaveRequest::Delete : SaveRequest::Save);
        if (c.message.isEmpty()) {
            EXPECT_EQ(result, 1) << messages().toStdString();
        } else {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(lastMessage(), c.message);
            EXPECT_EQ(rows(QStringLiteral("select remark, f_delete from im_order_head where order_number=1")), QStringList{QStringLiteral("首批五金件|0")});
        }
        close(w);
    }
}

// ------------------------------------------------------------ steps that other parts fill in

// ------------------------------------------------------------ save messages

TEST_F(Saving, ANewOrderTellsTheNotifiedRolesAndAVerificationTellsItsAuthor)
{
    // Employees 2 and 3 are in the two notified roles, 4 in another one;
    // admin (1) saves and is in role 1 as well.
    sql(QStringLiteral("update dd_employee set employee_name='采购员甲', role_number=1 where employee_number=2;"
                       "insert into dd_employee (employee_number, employee_name, role_number) values (3, '采购经理', 2);"
                       "insert into dd_employee (employee_number, employee_name, role_number) values (4, '仓管员', 3);"
                       "update pv_order_verify set f_verify_message=1 where order_type_number=201 and verify_class_number=1;"
                       "insert into pv_order_verify (order_type_number, role_number, verify_class_number, f_verify_message) values (201, 2, 1, 1)"));
    // The messages are sorted by send time and then by receiver, so earlier saves come first and a
    // message to several receivers lists them in number order.
    const QString messagesSql = QStringLiteral("select receipt_employee_number, send_employee_number, message, order_type_number, message_type_number, "
                                               "f_receipt, send_order_type_number, send_order_number, f_send_link from me_message order by send_datetime, receipt_employee_number");
    DocumentModel *w = newOrder(1);
    ASSERT_TRUE(w);
    ASSERT_EQ(saveData(*w), 1) << messages().toStdString();
    const QString code = table(*w, "head").fieldByName(QStringLiteral("order_id"))->asString();
    const QString waiting = QStringLiteral("|1|系统管理员 创建了采购订单：%1，等待审核。|269|3|0|201|%2|1").arg(code).arg(w->iOrder_number);
    // The new order tells employees 2 and 3, whose roles get messages at level 1. It does not tell
    // employee 4, nor admin, who sent it. Both rows share one message_id.
    EXPECT_EQ(rows(messagesSql), (QStringList{QStringLiteral("2") + waiting, QStringLiteral("3") + waiting}));
    EXPECT_EQ(rows(QStringLiteral("select count(distinct message_id) from me_message")), QStringList{QStringLiteral("1")});

    ASSERT_EQ(saveData(*w, SaveRequest::Verify), 1) << messages().toStdString();
    // value(2) is the third row, the verification notice, sent back to the order's author,
    // employee 1.
    EXPECT_EQ(rows(messagesSql).value(2), QStringLiteral("1|1|系统管理员 审核了采购订单：%1|269|3|0|201|%2|1").arg(code).arg(w->iOrder_number));
    ASSERT_EQ(saveData(*w, SaveRequest::CancelVerify), 1) << messages().toStdString();
    EXPECT_EQ(rows(messagesSql).value(3), QStringLiteral("1|1|系统管理员 取消审核采购订单：%1|269|3|0|201|%2|1").arg(code).arg(w->iOrder_number));

    // A change of the order tells nobody.
    set(table(*w, "head"), {{QStringLiteral("remark"), QStringLiteral("改")}});
    ASSERT_EQ(saveData(*w), 1) << messages().toStdString();
    // The remark change adds no row, so the four rows from creation, verification and cancellation
    // remain.
    EXPECT_EQ(rows(messagesSql).size(), 4);
}

TEST_F(Saving, MessagesThatCannotBeStoredAreReportedAndTheSaveStaysDone)
{
    sql(QStringLiteral("update dd_employee set employee_name='采购员甲', role_number=1 where employee_number=2;"
                       "update pv_order_verify set f_verify_message=1 where order_type_number=201;"
                       "drop table me_message"));
    DocumentModel *w = newOrder(1);
    ASSERT_TRUE(w);
    // Removing me_message makes the message step fail. The save still returns 1, reports 消息发送失败,
    // and the order's head is stored.
    EXPECT_EQ(saveData(*w), 1);
    EXPECT_EQ(lastMessage(), QStringLiteral("消息发送失败"));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from im_order_head where order_number=%1").arg(w->iOrder_number)), QStringList{QStringLiteral("1")});
}

// ------------------------------------------------------------ operation log

TEST_F(Saving, EverySaveActionAddsAnOperationLogRow)
{
    sql(QStringLiteral("create table op_log (order_number integer, item_number integer, item_index integer, employee_number integer, "
                       "employee_name varchar(50), operate_datetime timestamp, f_delete integer, operate_type_number integer, "
                       "operate_type_name varchar(20), verify_class_number integer)"));
    // kt_table row 9 with save mode 8 makes op_log the order's operation log. Its select_sql reads
    // every column.
    dm.kt_table.append();
    set(dm.kt_table, {{QStringLiteral("order_type_number"), 201}, {QStringLiteral("table_number"), 9}, {QStringLiteral("table_name"), QStringLiteral("op_log")},
                      {QStringLiteral("table_formula_name"), QStringLiteral("oplog")}, {QStringLiteral("table_save_mode_number"), 8},
                      {QStringLiteral("select_sql"), QStringLiteral(" select a.* from op_log as a where 1=1 [search_condition]")}});
    DocumentModel *w = newOrder(1);
    ASSERT_TRUE(w);
    ASSERT_EQ(saveData(*w), 1) << messages().toStdString();
    ASSERT_EQ(saveData(*w, SaveRequest::Verify), 1) << messages().toStdString();
    // After the saves the per-save counter is back at 0.
    EXPECT_EQ(w->iThis_time_operator_item_number, 0);
    // Each action adds one row: 10 新建 with no level, then 30 审核 at level 1. item_number counts 1
    // and 2 for the order.
    EXPECT_EQ(rows(QStringLiteral("select order_number, item_number, employee_number, f_delete, operate_type_number, operate_type_name, "
                                  "verify_class_number from op_log order by item_number")),
              (QStringList{QStringLiteral("2|1|1|0|10|新建|null"), QStringLiteral("2|2|1|0|30|审核|1")}));
}

// ------------------------------------------------------------ script functions

TEST_F(Saving, ScriptsReserveNumbersWriteTablesAndDrawCodes)
{
    DocumentModel *w = newOrder(1);
    ASSERT_TRUE(w);
    // Reserving three unit numbers returns 4 as the first of the block, and the dd_unit counter
    // reads 7 afterwards.
    EXPECT_EQ(w->makeFormula(QStringLiteral("result := XGetMaxNumber('dd_unit', 'unit_number', 3);"), false).toInt(), 4);
    EXPECT_EQ(rows(QStringLiteral("select max_number from ss_number where table_name='dd_unit'")), QStringList{QStringLiteral("7")});

    // XSaveDelta returns 0 when the unit table has no pending change. After one field is set and
    // posted it writes and returns 1.
    EXPECT_EQ(w->makeFormula(QStringLiteral("result := XSaveDelta('unit','','','','','dd_unit','','','','','');"), false).toInt(), 0)
        << "nothing changed: no call";
    EXPECT_EQ(w->makeFormula(QStringLiteral("XFirst('unit'); XSetValue('unit', 'unit_name', '只'); XPost('unit');"
                                            "result := XSaveDelta('unit','','','','','dd_unit','','','','','');"),
                             false)
                  .toInt(),
              1);
    EXPECT_EQ(rows(QStringLiteral("select unit_name from dd_unit where unit_number=1")), QStringList{QStringLiteral("只")});

    // The rule PO-年年年年-000 fills order_id with the current year and counter 1. The save below
    // keeps that code instead of drawing the CG code.
    EXPECT_EQ(w->makeFormula(QStringLiteral("result := XFunction('get_order_num', '1', 'PO-年年年年-000', 'order_id', 0, 0);"), false).toInt(), 1);
    EXPECT_EQ(table(*w, "head").fieldByName(QStringLiteral("order_id"))->asString(),
              QStringLiteral("PO-") + QDate::currentDate().toString(QStringLiteral("yyyy")) + QStringLiteral("-001"));

    // A code drawn by a script is kept by the save.
    ASSERT_EQ(saveData(*w), 1) << messages().toStdString();
    EXPECT_EQ(rows(QStringLiteral("select order_id from im_order_head where order_number=2")),
              QStringList{QStringLiteral("PO-") + QDate::currentDate().toString(QStringLiteral("yyyy")) + QStringLiteral("-001")});

    // XCheckRepeat returns 0 when called from an ordinary formula rather than from a list's repeat
    // check.
    EXPECT_EQ(w->makeFormula(QStringLiteral("result := XCheckRepeat('customer_id', 'dd_customer', 'customer_number', '');"), false).toInt(), 0)
        << "outside a list check there is no walk";
}

// ------------------------------------------------------------ dictionary entries made from lines

TEST_F(Saving, LinesWithoutAMaterialCreateTheirMaterialEntries)
{
    // The material cell takes a typed code; a line whose code names no material makes one.
    ASSERT_TRUE(dm.kt_component.locate(QStringLiteral("order_type_number;component_number"), QVariantList{201, 18}));
    set(dm.kt_component, {{QStringLiteral("f_search_and_edit"), 1}});
    // kt_table row 9 with save mode 7 builds new dd_material_master entries. Its three kt_save_dd
    // rows copy material_id, material_name and unit_number from the line, and the new number goes
    // back into the line's material_number.
    dm.kt_table.append();
    set(dm.kt_table, {{QStringLiteral("order_type_number"), 201}, {QStringLiteral("table_number"), 9},
                      {QStringLiteral("table_name"), QStringLiteral("dd_material_master")}, {QStringLiteral("table_formula_name"), QStringLiteral("new_material")},
                      {QStringLiteral("table_save_mode_number"), 7}, {QStringLiteral("save_dd_table_number"), 2},
                      {QStringLiteral("save_dd_master_field"), QStringLiteral("material_number")}});
    int mapping = 0;
    for (const char *column : {"material_id", "material_name", "unit_number"}) {
        dm.kt_save_dd.append();
        set(dm.kt_save_dd, {{QStringLiteral("order_type_number"), 201}, {QStringLiteral("table_number"), 9}, {QStringLiteral("item_index"), ++mapping},
                            {QStringLiteral("save_field_name"), QLatin1String(column)}, {QStringLiteral("field_name"), QLatin1String(column)}});
    }

    DocumentModel *w = newOrder(1);
    ASSERT_TRUE(w);
    TClientDataSet &lines = table(*w, "item");
    lines.first();
    set(lines, {{QStringLiteral("material_id"), QStringLiteral("M001")}});
    addLine(*w, {{QStringLiteral("material_id"), QStringLiteral("M-NEW")}, {QStringLiteral("material_name"), QStringLiteral("新物料")},
                 {QStringLiteral("unit_number"), 2}, {QStringLiteral("order_unit_number"), 2}, {QStringLiteral("order_quantity"), 4.0},
                 {QStringLiteral("order_factor1"), 1.0}, {QStringLiteral("order_factor2"), 1.0}});
    ASSERT_EQ(saveData(*w), 1) << messages().toStdString();
    EXPECT_EQ(rows(QStringLiteral("select material_number, material_id, material_name, unit_number from dd_material_master where material_number>=7")),
              QStringList{QStringLiteral("7|M-NEW|新物料|2")});
    EXPECT_EQ(rows(QStringLiteral("select item_number, material_number from im_order_item where order_number=2 order by item_number")),
              (QStringList{QStringLiteral("1|1"), QStringLiteral("2|7")}));
    EXPECT_TRUE(table(*w, "new_material").isEmpty()) << "the entries are made afresh by the next save";
}

TEST_F(Saving, OpenSearchResultsMustBeChosenFirst)
{
    DocumentModel *w = openExisting(201, 1);
    ASSERT_TRUE(w);
    set(table(*w, "head"), {{QStringLiteral("remark"), QStringLiteral("改")}});
    // While search results are open, the save is refused with 请先选择或取消搜索结果. Closing them lets the
    // same edit save.
    viewOf(*w).resultsOpen = true;
    EXPECT_EQ(saveData(*w), -1);
    EXPECT_EQ(lastMessage(), QStringLiteral("请先选择或取消搜索结果"));
    viewOf(*w).resultsOpen = false;
    EXPECT_EQ(saveData(*w), 1) << messages().toStdString();
}

TEST_F(Saving, AnOrderDeletedMeanwhileIsNotWrittenAgain)
{
    DocumentModel *deleting = openExisting(201, 1);
    DocumentModel *editing = openExisting(201, 1);
    DocumentModel *late = openExisting(201, 1);
    ASSERT_TRUE(deleting && editing && late);
    // The delete marks order 1 and changes its stamps. The two windows still hold the heads they
    // read before it.
    ASSERT_EQ(saveData(*deleting, SaveRequest::Delete), 1) << messages().toStdString();

    set(table(*editing, "head"), {{QStringLiteral("remark"), QStringLiteral("还在改")}});
    // The delete counts as a change: the edit is refused, and the head stays marked with its old
    // remark.
    EXPECT_EQ(saveData(*editing), -1);
    EXPECT_EQ(lastMessage(), QStringLiteral("本单据刚被修改，请重新打开此单据"));
    EXPECT_EQ(rows(QStringLiteral("select remark, f_delete from im_order_head where order_number=1")), QStringList{QStringLiteral("首批五金件|1")});

    // Removed for good by someone else: the order is not written back.
    sql(QStringLiteral("delete from im_order_item where order_number=1;delete from im_order_head where order_number=1"));
    set(table(*late, "head"), {{QStringLiteral("remark"), QStringLiteral("又来改")}});
    // Once the rows are gone, the save is refused with the same message and does not recreate
    // order 1.
    EXPECT_EQ(saveData(*late), -1);
    EXPECT_EQ(lastMessage(), QStringLiteral("本单据刚被修改，请重新打开此单据"));
    EXPECT_TRUE(rows(QStringLiteral("select order_number from im_order_head where order_number=1")).isEmpty());
}

TEST_F(Saving, ContactRowsOfTheCustomerListTakeTheirCustomerAndItemNumbers)
{
    sql(QStringLiteral("create table dd_customer_contact (customer_number integer, item_number integer, contact_name varchar(50))"));
    sql(QStringLiteral("insert into ss_number (table_name, field_name, max_number) values ('dd_customer_contact', 'item_number', 100);"
                       "update ss_number set max_number=500 where table_name='dd_customer'"));
    // kt_table row 2 of list 102 with save mode 6 stores contact rows. master_update_index ties a
    // contact to a customer row.
    dm.kt_table.append();
    set(dm.kt_table, {{QStringLiteral("order_type_number"), 102}, {QStringLiteral("table_number"), 2},
                      {QStringLiteral("table_name"), QStringLiteral("dd_customer_contact")}, {QStringLiteral("table_formula_name"), QStringLiteral("contact")},
                      {QStringLiteral("table_save_mode_number"), 6}});
    DocumentModel *w = openQuery(102);
    ASSERT_TRUE(w) << messages().toStdString();
    TClientDataSet &customers = table(*w, "customer");
    TClientDataSet &contacts = table(*w, "contact");
    w->iStart_Update_index = 10;
    customers.append();
    set(customers, {{QStringLiteral("update_flag"), 2}, {QStringLiteral("update_index"), 11}, {QStringLiteral("customer_id"), QStringLiteral("C011")},
                    {QStringLiteral("customer_name"), QStringLiteral("新客户")}});
    // The first contact points at stored customer 1. The second points at the new customer with
    // update_index 11, which is numbered 500 by the save.
    contacts.append();
    set(contacts, {{QStringLiteral("update_flag"), 2}, {QStringLiteral("customer_number"), 1}, {QStringLiteral("master_update_index"), 1},
                   {QStringLiteral("contact_name"), QStringLiteral("张")}});
    contacts.append();
    set(contacts, {{QStringLiteral("update_flag"), 2}, {QStringLiteral("master_update_index"), 11}, {QStringLiteral("contact_name"), QStringLiteral("李")}});
    ASSERT_EQ(saveData(*w), 1) << messages().toStdString();
    // With the contact counter at 100, the contacts get item numbers 101 and 102 in order, and the
    // new customer's contact takes customer_number 500.
    EXPECT_EQ(rows(QStringLiteral("select customer_number, item_number, contact_name from dd_customer_contact order by item_number")),
              (QStringList{QStringLiteral("1|101|张"), QStringLiteral("500|102|李")}));
    EXPECT_EQ(rows(QStringLiteral("select customer_number from dd_customer where customer_id='C011'")), QStringList{QStringLiteral("500")});
}

TEST_F(Saving, AnEnterprisesFirstCodeCreatesItsCounter)
{
    // xb_web with enterprise number 7 makes code counters separate per enterprise, kept in
    // ss_num_enterprise instead of ss_num.
    Session().xb_web = true;
    Session().enterprise_number = 7;
    saving->clock = QDateTime(QDate(2013, 5, 7), QTime(9, 0));
    DocumentModel *w = newOrder(0);
    ASSERT_TRUE(w);
    // Each pass empties order_id and draws again. Two draws on 2013-05-07 give 0001 and then 0002
    // from the one enterprise counter, which is created by the first draw.
    for (const char *expected : {"CG201305070001", "CG201305070002"}) {
        EXPECT_EQ(w->makeFormula(QStringLiteral("XSetValue('head', 'order_id', ''); "
                                                "result := XFunction('get_order_num', '1', 'CG年年年年月月日日0000', 'order_id', 0, 0);"),
                                 false)
                      .toInt(),
                  1);
        EXPECT_EQ(table(*w, "head").fieldByName(QStringLiteral("order_id"))->asString(), QLatin1String(expected));
    }
    EXPECT_EQ(rows(QStringLiteral("select enterprise_number, num_rule_number, date_str, max_number from ss_num_enterprise")),
              QStringList{QStringLiteral("7|1|2013-05-07|2")});
    EXPECT_EQ(rows(QStringLiteral("select max_number from ss_num where num_rule_number=1")), QStringList{QStringLiteral("0")})
        << "the company's own counter is left alone";
}
