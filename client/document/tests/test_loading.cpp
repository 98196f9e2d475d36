/*
 * Tests how a document window loads, using the shared fixture to open new, existing and query
 * windows by order type number. Each test checks the SQL the fake backend received, the rows in
 * each client dataset, the window caption and tab, and that loading leaves nothing marked as
 * changed. The Loading helpers find a dataset by its metadata name, check for pending changes, and
 * edit the session's kt_table metadata. Metadata and rights are read while a window loads, so
 * every change to them is made before the window is opened.
 */
#include "documentfixture.h"

#include "platform/widgets/bandedview.h"
#include "platform/widgets/pagecontrol.h"
#include "platform/widgets/viewcolumns.h"

#include <QAction>
#include <QDate>
#include <QTabWidget>

using namespace kt::document;
using namespace kt::document::testing;
using kt::dataset::TClientDataSet;

namespace {

class Loading : public DocumentFixture {
protected:
    // findTableByName gives table numbers from 1 upward, so a result of 0 or less is a failed
    // lookup. EXPECT_GT only records that failure and lets the test go on, so the index is clamped
    // to 0 rather than used while negative.
    static TClientDataSet &table(TKTOrder &w, const char *name)
    {
        const int t = w.model().findTableByName(QLatin1String(name));
        EXPECT_GT(t, 0) << name;
        return *w.model().aCds_Table[size_t(std::max(t, 0))];
    }


    // Table numbers run from 1 to iTable_count - 1; slot 0 is never checked. Null or inactive
    // datasets are skipped, and every other one must hold no pending changes.
    static void expectUnchanged(TKTOrder &w)
    {
        for (int t = 1; t < w.model().iTable_count; ++t) {
            if (TClientDataSet *ds = w.model().aCds_Table[size_t(t)]; ds && ds->active()) {
                EXPECT_EQ(ds->changeCount(), 0) << "table " << t << " counts as changed after loading";
            }
        }
        // A clear bDirty as well as zero change counts means a freshly loaded window has no edits
        // of its own to ask about when it closes.
        EXPECT_FALSE(w.model().bDirty);
    }

    // Changes a row of the session's metadata set, as a changed installation would deliver it.
    void setTableRow(int type, int table, const char *field, const QString &value)
    {
        // ASSERT_TRUE in a void helper returns from the helper only, so the calling test still
        // opens its window. The key is the pair (order type, table number): for type 201, table 2
        // holds the item lines and table 3 the dd_unit look-up, as the later tests show.
        ASSERT_TRUE(dm.kt_table.locate(QStringLiteral("order_type_number;table_number"), QVariantList{type, table}));
        // The value is posted at once so it is already in the metadata set when the next window
        // reads it.
        dm.kt_table.edit();
        dm.kt_table.fieldByName(QLatin1String(field))->setValue(value);
        dm.kt_table.post();
    }

};

} // namespace

// A new document still runs its load queries. The master query is narrowed with "1=0" so it
// returns nothing, and the window then appends the one master row itself and fills in its
// defaults.
TEST_F(Loading, ANewPurchaseOrderStartsWithOneMasterRowAndEmptyDetails)
{
    TKTOrder *w = openNew(201);
    ASSERT_TRUE(w) << presenter.messages.join('\n').toStdString();

    const QStringList head = backend->queriesOf(QStringLiteral("im_order_head"));
    ASSERT_EQ(head.size(), 1);
    EXPECT_EQ(head.first(), QStringLiteral("select a.*, v.vendor_name from im_order_head as a\nleft join dd_vendor as v on v.vendor_number = a.vendor_number\nwhere 1=1  and 1=0"));
    const QStringList items = backend->queriesOf(QStringLiteral("im_order_item"));
    ASSERT_EQ(items.size(), 1);
    // The detail query is narrowed the same way, so the new order starts with no lines.
    EXPECT_TRUE(items.first().contains(QStringLiteral("where 1=1  and 1=0 order by a.item_index"))) << items.first().toStdString();
    EXPECT_EQ(backend->queriesOf(QStringLiteral("dd_unit")),
              QStringList{QStringLiteral(" select unit_number, unit_name from dd_unit where 1=1  order by unit_number")})
        << "look-up tables load whole";
    // Every query sent must have had its [search_condition] marker replaced, even when no
    // condition was added.
    for (const QString &q : backend->queries)
        EXPECT_FALSE(q.contains(QStringLiteral("[search_condition]"), Qt::CaseInsensitive)) << q.toStdString();

    TClientDataSet &master = table(*w, "head");
    ASSERT_EQ(master.recordCount(), 1);
    // -1 marks an order that has never been saved, and iOrder_number below holds the same value.
    EXPECT_EQ(number(master, "order_number"), -1);
    EXPECT_EQ(number(master, "order_type_number"), 201);
    EXPECT_EQ(number(master, "f_delete"), 0);
    EXPECT_EQ(master.fieldByName(QStringLiteral("order_date"))->asDateTime().date(), QDate::currentDate()) << "init_data_str 当天";
    EXPECT_EQ(text(master, "remark"), QStringLiteral("新采购订单")) << "the after-load formula";
    // A count of 1 shows the before-load formula ran exactly once during the open.
    EXPECT_EQ(w->model().findVarValueByName(QStringLiteral("load_count")).toInt(), 1) << "the before-load formula";
    EXPECT_TRUE(table(*w, "item").isEmpty());
    EXPECT_EQ(w->model().iMaster_table, 1);
    EXPECT_EQ(w->model().iOrder_number, -1);

    EXPECT_EQ(w->windowCaption(), QStringLiteral("采购订单【新建】"));
    QTabWidget *tabs = main->mainPage();
    ASSERT_EQ(tabs->count(), 1);
    // The tab's tag is the window's tag, which is how the main window finds the window hosted on a
    // page.
    EXPECT_EQ(main->pageTag(0), w->windowTag());
    EXPECT_EQ(tabs->tabText(0), w->windowCaption());
    expectUnchanged(*w);
    // Both flags are set only after loading finishes, so formulas and edit reactions stay off
    // while the data arrives.
    EXPECT_TRUE(w->model().bOrderStartScroll && w->model().bOrderEditValueChanged) << "the reaction gate opens after loading";
}

// An existing order narrows the master query by its number instead of "1=0", and its detail rows
// come from the stored lines.
TEST_F(Loading, AnExistingPurchaseOrderLoadsByItsNumber)
{
    TKTOrder *w = openExisting(201, 1);
    ASSERT_TRUE(w) << presenter.messages.join('\n').toStdString();
    EXPECT_EQ(backend->queriesOf(QStringLiteral("im_order_head")),
              QStringList{QStringLiteral("select a.*, v.vendor_name from im_order_head as a\nleft join dd_vendor as v on v.vendor_number = a.vendor_number\nwhere 1=1  and a.order_number=1")});
    TClientDataSet &items = table(*w, "item");
    ASSERT_EQ(items.recordCount(), 3);
    EXPECT_EQ(number(items, "item_index"), 1) << "detail tables start on their first row";
    EXPECT_EQ(text(items, "material_name"), QStringLiteral("六角螺栓 M8"));
    // The maxima are indexed by table number, and 2 is the item table. The three stored lines give
    // 3 for both item_number and item_index.
    EXPECT_EQ(w->model().aMax_item_number[2], 3);
    EXPECT_EQ(w->model().aMax_item_index[2], 3);
    // The after-load formula that writes the new-order note leaves a loaded remark alone.
    EXPECT_EQ(text(table(*w, "head"), "remark"), QStringLiteral("首批五金件")) << "the new-order note is not written over a loaded one";
    EXPECT_EQ(w->model().findVarValueByName(QStringLiteral("line_count")).toInt(), 3);
    // The bracketed part of the caption reflects the loaded verify state; the stored order starts
    // unverified.
    EXPECT_EQ(w->windowCaption(), QStringLiteral("采购订单【未审核】"));
    expectUnchanged(*w);
}

// The shipped metadata for type 201 builds a page control, a banded grid and toolbar actions, each
// with the captions checked here.
TEST_F(Loading, TheShippedPurchaseOrderBuildsItsControls)
{
    TKTOrder *w = openExisting(201, 1);
    ASSERT_TRUE(w) << presenter.messages.join('\n').toStdString();
    // An unknown name gives a negative index, which is clamped to 0. The qobject_cast checks that
    // follow then fail instead of the test indexing out of range.
    const auto com = [w](const char *name) { return w->aCom[size_t(std::max(w->findComByName(QLatin1String(name)), 0))].com; };

    auto *pages = qobject_cast<kt::widgets::PageControl *>(com("page_main"));
    ASSERT_TRUE(pages);
    ASSERT_EQ(pages->pageCount(), 2);
    EXPECT_EQ(pages->page(0)->caption(), QStringLiteral("明细"));
    EXPECT_EQ(pages->page(1)->caption(), QStringLiteral("备注"));

    auto *grid = qobject_cast<kt::widgets::BandedView *>(com("grid_items"));
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->bandCount(), 2);
    EXPECT_EQ(grid->band(0)->caption(), QStringLiteral("物料"));
    EXPECT_EQ(grid->band(1)->caption(), QStringLiteral("数量与金额"));
    struct Column {
        const char *field, *caption;
        int band;
        // Footer texts below are compared exactly, so a summary column must format its total with
        // two decimals.
        const char *footer; // the footer's text, empty for a column without a summary
    };
    const Column columns[] = {{"item_index", "序号", 0, ""},          {"material_id", "物料编码", 0, ""},
                              {"material_name", "物料名称", 0, ""},   {"order_unit_number", "单位", 0, ""},
                              {"order_quantity", "数量", 1, "302.00"}, {"unit_price", "单价", 1, ""},
                              {"total_value_er", "金额", 1, "68.50"}};
    for (const Column &c : columns) {
        kt::widgets::ViewColumn *column = grid->columnByField(QLatin1String(c.field));
        ASSERT_TRUE(column) << c.field;
        EXPECT_EQ(column->caption(), QString::fromUtf8(c.caption)) << c.field;
        EXPECT_EQ(grid->bandOf(column), c.band) << c.field;
        EXPECT_EQ(grid->footerText(column), QString::fromUtf8(c.footer)) << c.field;
    }

    // Each toolbar button is looked up by name and checked for both its type and its caption.
    for (const auto &[name, caption] : {std::pair{"btn_append_row", "新增行"}, {"btn_delete_row", "删除行"}, {"btn_save", "保存"},
                                        {"btn_close", "关闭"}}) {
        auto *button = qobject_cast<QAction *>(com(name)); // toolbar buttons are actions of their bar
        ASSERT_TRUE(button) << name;
        EXPECT_EQ(button->text(), QString::fromUtf8(caption));
    }
    EXPECT_EQ(w->model().findVarValueByName(QStringLiteral("line_count")).toInt(), 3);
}

// Each case rewrites the stored order's verify columns and then reopens it. Class 0 reads as
// unverified, class 1 without f_verify as partly verified, and class 1 with f_verify as fully
// verified.
TEST_F(Loading, VerifyStatesInTheCaption)
{
    struct Case {
        int verifyClass, verified;
        const char *caption;
    };
    for (const Case c : {Case{0, 0, "采购订单【未审核】"}, Case{1, 0, "采购订单【部分审核】"}, Case{1, 1, "采购订单【已审核】"}}) {
        sql(QStringLiteral("update im_order_head set verify_class_number = %1, f_verify = %2 where order_number = 1").arg(c.verifyClass).arg(c.verified));
        TKTOrder *w = openExisting(201, 1);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowCaption(), QString::fromUtf8(c.caption));
        // The loaded verify class is also kept in iOld_verify_class_number.
        EXPECT_EQ(w->model().iOld_verify_class_number, c.verifyClass);
        // The window is deleted at the end of each pass so that one window per case does not build
        // up.
        delete w;
    }
}

// Four ways an open fails. Each returns nullptr and opens no tab. The first three report
// "title|text" through the presenter; a type with no metadata logs an error and shows nothing.
TEST_F(Loading, AMissingDocumentOrAMissingRightStopsTheWindow)
{
    EXPECT_EQ(openExisting(201, 999), nullptr);
    EXPECT_EQ(presenter.messages, QStringList{QStringLiteral("采购订单|该记录不存在")});
    // The tab count is 0 here because no window has yet been opened in this test.
    EXPECT_EQ(main->mainPage()->count(), 0) << "no tab for a window that did not open";

    presenter.messages.clear();
    changeRights(QStringLiteral("update pv_order_type set f_new = 0 where order_type_number = 201 and role_number = 1"));
    EXPECT_EQ(openNew(201), nullptr);
    EXPECT_EQ(presenter.messages, QStringList{QStringLiteral("采购订单|没有新增权限")});

    presenter.messages.clear();
    changeRights(QStringLiteral("update pv_order_type set f_view = 0 where order_type_number = 201 and role_number = 1"));
    // Queries are cleared so the check below sees only the attempt made without the view right.
    backend->queries.clear();
    EXPECT_EQ(openExisting(201, 1), nullptr);
    EXPECT_EQ(presenter.messages, QStringList{QStringLiteral("采购订单|没有查看权限")});
    EXPECT_TRUE(backend->queriesOf(QStringLiteral("im_order_head")).isEmpty()) << "nothing is loaded without the right to view";

    presenter.messages.clear();
    EXPECT_EQ(openNew(4711), nullptr) << "a type without metadata";
    EXPECT_TRUE(presenter.messages.isEmpty());
    // The log line names the step in initData where loading stopped, position 3, and exactly one
    // such line is written.
    EXPECT_EQ(errorLogLines(QStringLiteral("frame1_initData error_pos:3")), 1);
}

// Query type 301 lists type-201 orders. With f_view_self set for the role, the list query adds the
// session's own-documents condition.
TEST_F(Loading, TheQueryWindowShowsOnlyOwnDocumentsWhenTheRoleSaysSo)
{
    // Employee 2 is given role 1, and a second order is added with employee 2 as operator, so the
    // role-wide list shows two orders and the own list shows one.
    sql(QStringLiteral("update dd_employee set role_number=1 where employee_number=2;"
                       "insert into im_order_head (order_number, order_type_number, order_id, order_date, vendor_number, operator_number, f_delete)"
                       " values (2, 201, 'PO-2024-0002', '2024-07-01', 2, 2, 0)"));
    TKTOrder *all = openQuery(301);
    ASSERT_TRUE(all);
    EXPECT_EQ(table(*all, "list").recordCount(), 2);

    changeRights(QStringLiteral("update pv_order_type set f_view_self = 1 where order_type_number = 201 and role_number = 1"));
    backend->queries.clear();
    TKTOrder *own = openQuery(301);
    ASSERT_TRUE(own);
    const QStringList list = backend->queriesOf(QStringLiteral("im_order_head"));
    ASSERT_EQ(list.size(), 1);
    // An empty condition would make the contains check below pass trivially, so its presence is
    // required first.
    ASSERT_FALSE(Session().list_view_self_sql.isEmpty());
    // The query names its table "a", so the condition's "head." becomes "a.".
    EXPECT_TRUE(list.first().contains(QStringLiteral("where a.order_type_number = 201 ")
                                      + QString(Session().list_view_self_sql).replace(QStringLiteral("head."), QStringLiteral("a."))))
        << list.first().toStdString();
    TClientDataSet &rows = table(*own, "list");
    ASSERT_EQ(rows.recordCount(), 1);
    EXPECT_EQ(text(rows, "order_id"), QStringLiteral("PO-2024-0001"));
    EXPECT_EQ(own->windowCaption(), QStringLiteral("采购订单查询"));
}

// Type 102 is a list edited in a grid. Its select is generated with update_flag and update_index
// columns, run once with the marker removed, and stored in cds_table with the marker still in
// place.
TEST_F(Loading, AListEditedInAGridGetsItsQueryGeneratedOnce)
{
    TKTOrder *w = openQuery(102);
    ASSERT_TRUE(w);
    const QString generated = QStringLiteral(" select a.*,0 as update_flag,customer_number as update_index  from dd_customer as a where 1=1 ");
    EXPECT_EQ(backend->queriesOf(QStringLiteral("dd_customer")), QStringList{generated});
    ASSERT_TRUE(w->model().cds_table.locate(QStringLiteral("table_number"), 1));
    EXPECT_EQ(w->model().cds_table.fieldByName(QStringLiteral("select_sql"))->asString(),
              QStringLiteral(" select a.*,0 as update_flag,customer_number as update_index  from dd_customer as a where 1=1 [search_condition]"))
        << "kept with its marker for later searches";
    TClientDataSet &customers = table(*w, "customer");
    EXPECT_EQ(customers.recordCount(), 2);
    // The customer dataset is left filtered once loading ends.
    EXPECT_TRUE(customers.filtered());
    EXPECT_EQ(w->model().iMaster_list_table_number, 1);
    EXPECT_EQ(w->model().iStart_Update_index, 2);
    EXPECT_EQ(w->windowCaption(), QStringLiteral("客户资料"));
    expectUnchanged(*w);
}

// Dictionary windows show the loaded record's name in brackets, or the new-record marker when
// nothing is loaded.
TEST_F(Loading, DictionaryCaptionsNameTheRecord)
{
    TKTOrder *fresh = openNew(101);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->windowCaption(), QStringLiteral("物料资料【新建】"));
    TKTOrder *bolt = openExisting(101, 1);
    ASSERT_TRUE(bolt);
    EXPECT_EQ(bolt->windowCaption(), QStringLiteral("物料资料【六角螺栓 M8】"));
    EXPECT_EQ(number(table(*bolt, "material"), "material_number"), 1);
    expectUnchanged(*bolt);
}

TEST_F(Loading, FilterFormulasEditTheLoadQuery)
{
    // XSetSqlCondition swaps the marker for the given condition, so the unit query gains "and
    // unit_number <= 2" ahead of its order by clause and returns two units.
    setTableRow(201, 3, "filter_formula", QStringLiteral("XSetSqlCondition('[search_condition]', ' and unit_number <= 2'); result := 1;"));
    TKTOrder *w = openNew(201);
    ASSERT_TRUE(w);
    EXPECT_EQ(backend->queriesOf(QStringLiteral("dd_unit")),
              QStringList{QStringLiteral(" select unit_number, unit_name from dd_unit where 1=1  and unit_number <= 2  order by unit_number")});
    EXPECT_EQ(table(*w, "unit").recordCount(), 2);
}

// Shows that a table's after-scroll formula cannot set itself off through its own scroll, and that
// nothing runs while bOrderStartScroll is false.
TEST_F(Loading, TheGateKeepsFormulasFromRunningThemselvesAgain)
{
    // Each run counts once and goes back to the first line, which is itself a scroll.
    setTableRow(201, 2, "after_scroll_formula",
                QStringLiteral("XSetValue('var', 'load_count', XFieldAsInt('var', 'load_count') + 1);\n"
                               "XFirst('item');\n"
                               "result := 1;"));
    TKTOrder *w = openExisting(201, 1);
    ASSERT_TRUE(w);
    // 2 = 1 from the before-load formula + 1 from the scroll to the first item during loading.
    EXPECT_EQ(w->model().findVarValueByName(QStringLiteral("load_count")).toInt(), 2) << "once from the before-load formula, once at load";
    TClientDataSet &items = table(*w, "item");
    items.next();
    EXPECT_EQ(w->model().findVarValueByName(QStringLiteral("load_count")).toInt(), 3) << "the formula's own scroll does not run it again";
    EXPECT_EQ(number(items, "item_index"), 1);
    EXPECT_TRUE(w->model().bOrderStartScroll && w->model().bOrderEditValueChanged);

    // While the window is not reacting, scrolling runs nothing.
    w->model().bOrderStartScroll = false;
    items.last();
    EXPECT_EQ(w->model().findVarValueByName(QStringLiteral("load_count")).toInt(), 3);
}

// With the change monitor on, the material-id column's loaded values are kept per component
// number, each row's value wrapped in numbered start and end markers.
TEST_F(Loading, TheChangeMonitorKeepsWhatWasLoaded)
{
    TKTOrder *w = openExisting(201, 1);
    ASSERT_TRUE(w);
    const int column = w->findComByName(QStringLiteral("col_material_id"));
    ASSERT_GT(column, 0);
    EXPECT_EQ(w->model().aOld_editbutton_value.value(w->aCom[size_t(column)].number),
              QStringLiteral("vorn_key_field_start1M001vorn_key_field_end1"
                             "vorn_key_field_start2M002vorn_key_field_end2"
                             "vorn_key_field_start4M004vorn_key_field_end4"));

    // Without the monitor nothing is kept.
    changeRights(QStringLiteral("update ss_order_type_company set f_monitor = 0 where order_type_number = 201"));
    TKTOrder *plain = openExisting(201, 1);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->model().aOld_editbutton_value.value(plain->aCom[size_t(plain->findComByName(QStringLiteral("col_material_id")))].number).isEmpty());
}

// With f_not_load_data set, the item table gets no load query. Its after-scroll formula still runs
// once a formula fills the table later.
TEST_F(Loading, ATableLeftUnloadedStillScrollsThroughItsFormula)
{
    setTableRow(201, 2, "f_not_load_data", QStringLiteral("1"));
    setTableRow(201, 2, "after_scroll_formula", QStringLiteral("XSetValue('head', 'remark', '行' + XFieldAsString('item', 'item_number')); result := 1;"));
    TKTOrder *w = openExisting(201, 1);
    ASSERT_TRUE(w) << presenter.messages.join('\n').toStdString();
    TClientDataSet &items = table(*w, "item");
    EXPECT_TRUE(backend->queriesOf(QStringLiteral("im_order_item")).isEmpty()) << "the lines are not read";

    // A formula reads the lines later; moving through them runs the table's formula.
    w->model().makeFormula(QStringLiteral("XGetData('item', 'select * from im_order_item where order_number=1 order by item_number'); result := 1;"), false);
    // At least two rows are needed so that next() is a real scroll that runs the table's formula.
    ASSERT_GE(items.recordCount(), 2);
    items.first();
    items.next();
    EXPECT_EQ(text(table(*w, "head"), "remark"), QStringLiteral("行") + text(items, "item_number"));
}
