/*
 * Tests how a list window (query type 301) opens purchase orders through its link components: as a
 * tab, as a side window floating over the list, after a filter window, or as a key search started
 * from an editor column. They also cover how previous and next step a window through the list's
 * rows. SetUp adds two orders, shows the main window, opens the list and records the main page's
 * tab count. Each test measures its tabs against that count. Several tests first rewrite a link's
 * settings in the list's component rows through locateComponent and cds_clone_component, then run
 * the link with variable_action.
 */
#include "documentfixture.h"

#include "client/document/openers.h"

#include <QApplication>
#include <QTabWidget>
#include <QToolButton>

using namespace kt::document;
using namespace kt::document::testing;
using kt::dataset::TClientDataSet;

namespace {

class Links : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        // Two more orders, each with one line, for the list to step through.
        sql(QStringLiteral("insert into im_order_head (order_number, order_type_number, order_id, order_date, vendor_number, operator_number, f_delete)"
                           " values (2, 201, 'PO-2024-0002', '2024-05-01', 1, 1, 0);"
                           "insert into im_order_head (order_number, order_type_number, order_id, order_date, vendor_number, operator_number, f_delete)"
                           " values (3, 201, 'PO-2024-0003', '2024-04-01', 2, 1, 0);"
                           "insert into im_order_item (order_number, item_number, item_index, order_type_number, material_number, f_delete)"
                           " values (2, 1, 1, 201, 1, 0);"
                           "insert into im_order_item (order_number, item_number, item_index, order_type_number, material_number, f_delete)"
                           " values (3, 1, 1, 201, 2, 0)"));
        main->show();
        list = openQuery(301);
        ASSERT_TRUE(list);
        // The tab count after the list is open, so tests can assert how many tabs a link added;
        // zero added means nothing opened.
        tabs = main->mainPage()->count();
    }

    // Table 1 of the list's model holds the rows shown in the grid; its current record is the row
    // the open buttons and double click act on.
    TClientDataSet &rows() { return *list->model().aCds_Table[1]; }
    std::vector<int> keys()
    {
        std::vector<int> all;
        TClientDataSet walk;
        // The walk runs on a cloned cursor, so reading every key leaves the list's current record
        // where the test put it.
        walk.cloneCursor(rows(), true);
        for (walk.first(); !walk.eof(); walk.next())
            all.push_back(walk.fieldByName(QStringLiteral("order_number"))->asInteger());
        return all;
    }



    // The list window under test, opened in SetUp and kept open by every test.
    TKTOrder *list = nullptr;
    int tabs = 0;
};

} // namespace

TEST_F(Links, ARowOfTheListOpensItsOrderInATab)
{
    ASSERT_EQ(keys(), (std::vector<int>{1, 2, 3})) << "newest first";
    // Keys are 1, 2, 3, so record 2 is order 2.
    rows().setRecNo(2);
    click(*list, "btn_open");
    ASSERT_EQ(main->mainPage()->count(), tabs + 1);
    TKTOrder *order = current();
    ASSERT_TRUE(order);
    EXPECT_EQ(order->model().iOrder_type_number, 201);
    EXPECT_EQ(order->model().iOrder_number, 2);
    // The opened order knows the list that opened it, both as a window and as an order type.
    EXPECT_EQ(order->fParent_form, list);
    EXPECT_EQ(order->model().iParent_order_type_number, 301);
    EXPECT_TRUE(order->bList_UpDown);
    EXPECT_TRUE(order->bUpdate_parent_when_save) << "f_update_list asks the order to report its saves";
    EXPECT_EQ(order->sUpdate_list_field_name, QStringLiteral("order_number"));
    // aCom is indexed by the number findComByName returns; its com member is the Qt object behind
    // the component.
    auto *next = qobject_cast<QAction *>(order->aCom[size_t(order->findComByName(QStringLiteral("btn_next")))].com);
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->isVisible()) << "previous and next show for a window opened from a list";

    // A double click on the list runs the same link.
    rows().setRecNo(3);
    // The grid's double-click handler is called directly with the grid's component number.
    list->ComEvents_GridCellDblClick(list->findComByName(QStringLiteral("grid_list")));
    ASSERT_EQ(main->mainPage()->count(), tabs + 2);
    EXPECT_EQ(current()->model().iOrder_number, 3);
}

TEST_F(Links, EmptyListsAndZeroKeysOpenNothing)
{
    // Cleared so the final check sees only messages raised by these clicks.
    presenter.messages.clear();
    // First a row whose key is 0, then no rows at all; both buttons must ignore both states.
    rows().edit();
    rows().fieldByName(QStringLiteral("order_number"))->setValue(0);
    rows().post();
    click(*list, "btn_open");
    click(*list, "btn_open_side");
    rows().emptyDataSet();
    click(*list, "btn_open");
    click(*list, "btn_open_side");
    EXPECT_EQ(main->mainPage()->count(), tabs);
    EXPECT_FALSE(list->fChild_form);
    EXPECT_TRUE(presenter.messages.isEmpty()) << presenter.messages.join('\n').toStdString();
}

TEST_F(Links, MisconfiguredLinksSayWhatIsMissing)
{
    const int open = list->findComByName(QStringLiteral("btn_open"));
    struct Case {
        int style, table, type;
        QString message;
    };
    // Each case pairs a link style with a zero table or zero order type and the exact text
    // expected. The expected message is the window caption, a bar, and that text, as the presenter
    // records it.
    const Case cases[] = {{1, 0, 201, QStringLiteral("table_number<=0 or link_order_type_number<=0")},
                          {1, 1, 0, QStringLiteral("table_number<=0 or link_order_type_number<=0")},
                          {2, 0, 201, QStringLiteral("table_number<=0 ")},
                          {2, 1, 0, QStringLiteral(" order_type_number<=0")},
                          {5, 1, 0, QStringLiteral("order_type_number<=0")},
                          {4, 1, 0, QStringLiteral("table_number<=0 or link_order_type_number<=0")}};
    for (const Case &c : cases) {
        // Positions cds_clone_component on the button's row, so the edits below change that
        // button's link settings.
        ASSERT_TRUE(list->model().locateComponent(open));
        list->model().cds_clone_component.edit();
        list->model().cds_clone_component.fieldByName(QStringLiteral("link_form_style_number"))->setValue(c.style);
        list->model().cds_clone_component.fieldByName(QStringLiteral("table_number"))->setValue(c.table);
        list->model().cds_clone_component.fieldByName(QStringLiteral("link_order_type_number"))->setValue(c.type);
        list->model().cds_clone_component.post();
        presenter.messages.clear();
        list->variable_action(open);
        EXPECT_EQ(presenter.messages, QStringList{list->windowCaption() + QLatin1Char('|') + c.message}) << "style " << c.style;
    }
    EXPECT_EQ(main->mainPage()->count(), tabs);
}

TEST_F(Links, NextAndPreviousStepOverRowsOfTheShownDocumentAndStopAtTheEnds)
{
    // The list as a detail list shows it: one row per line, two for order 2.
    rows().setRecNo(2);
    // The insert after record 2 gives order 2 a second row, as a detail list has one row per line.
    // The keys become 1, 2, 2, 3.
    rows().insert();
    rows().fieldByName(QStringLiteral("order_number"))->setValue(2);
    rows().fieldByName(QStringLiteral("order_id"))->setValue(QStringLiteral("PO-2024-0002"));
    rows().post();
    ASSERT_EQ(keys(), (std::vector<int>{1, 2, 2, 3}));
    rows().setRecNo(2);
    click(*list, "btn_open");
    TKTOrder *order = current();
    ASSERT_TRUE(order);
    ASSERT_EQ(order->model().iOrder_number, 2);

    // Next from record 2 (order 2) skips record 3, which is order 2 again, and lands on record 4
    // (order 3). The window reloads its head and its single line.
    EXPECT_EQ(click(*order, "btn_next"), 1);
    EXPECT_EQ(order->model().iOrder_number, 3) << "the second row of order 2 is passed over";
    EXPECT_EQ(rows().recNo(), 4) << "the list follows";
    EXPECT_EQ(order->model().aCds_Table[1]->fieldByName(QStringLiteral("order_id"))->asString(), QStringLiteral("PO-2024-0003"));
    EXPECT_EQ(order->model().aCds_Table[2]->recordCount(), 1);

    EXPECT_EQ(click(*order, "btn_next"), 1) << "at the end the window stays as it is";
    EXPECT_EQ(order->model().iOrder_number, 3);
    EXPECT_EQ(rows().recNo(), 4);

    // Prior from record 4 goes to record 3, the nearest row with a different key. The next prior
    // goes to order 1, and the third prior stays there.
    EXPECT_EQ(click(*order, "btn_prior"), 1);
    EXPECT_EQ(order->model().iOrder_number, 2);
    EXPECT_EQ(rows().recNo(), 3);
    EXPECT_EQ(click(*order, "btn_prior"), 1);
    EXPECT_EQ(order->model().iOrder_number, 1);
    EXPECT_EQ(click(*order, "btn_prior"), 1);
    EXPECT_EQ(order->model().iOrder_number, 1);
    EXPECT_EQ(main->mainPage()->count(), tabs + 1) << "one window stepped through the list";

    TKTOrder *fresh = openNew(201);
    ASSERT_TRUE(fresh);
    // A window opened new, not from a list, returns -1 instead of stepping.
    EXPECT_EQ(fresh->variable_action_next_doc(fresh->findComByName(QStringLiteral("btn_next"))), -1) << "a new document has no place in a list";
}

TEST_F(Links, TheSideWindowFollowsTheListAndDocksToItsRightEdge)
{
    list->resize(1000, 600);
    rows().setRecNo(1);
    click(*list, "btn_open_side");
    // QPointer turns null if the side window is deleted, so later checks are not made through a
    // dangling pointer.
    QPointer<TKTOrder> side = list->fScroll_Load_Detail_Form;
    ASSERT_TRUE(side);
    EXPECT_EQ(side->parentWidget(), list) << "floating over the list window";
    EXPECT_TRUE(side->bShow_Modal);
    EXPECT_TRUE(side->bScroll_Detail);
    EXPECT_TRUE(side->modal_toolbar_right->isVisibleTo(side));
    EXPECT_EQ(side->model().iOrder_number, 1);
    EXPECT_EQ(main->mainPage()->count(), tabs) << "no tab";

    rows().setRecNo(3);
    click(*list, "btn_open_side");
    // A second side open reuses the existing window rather than creating another.
    EXPECT_EQ(list->fScroll_Load_Detail_Form, side.data()) << "the same window loads the row's order";
    EXPECT_EQ(side->model().iOrder_number, 3);

    side->resize(300, 200);
    side->modal_toolbar_rightClick();
    EXPECT_TRUE(side->dockedRight());
    // Docked right, the window keeps its own width of 300 and takes the list's full height, so x
    // is the list width minus 300.
    EXPECT_EQ(side->geometry(), QRect(list->width() - 300, 0, 300, list->height()));

    // With the side window docked, a new order starts in it.
    const int add = list->findComByName(QStringLiteral("btn_new_order"));
    ASSERT_TRUE(list->model().locateComponent(add));
    list->model().cds_clone_component.edit();
    // Style 4 makes the new-order button open in the side window. Because that window is docked,
    // the new order loads there instead of in a tab.
    list->model().cds_clone_component.fieldByName(QStringLiteral("link_form_style_number"))->setValue(4);
    list->model().cds_clone_component.post();
    list->variable_action(add);
    // Document state 1 with an empty line table is a fresh order.
    EXPECT_EQ(side->model().iDocStat, 1);
    EXPECT_EQ(side->model().aCds_Table[2]->recordCount(), 0);

    // A new document does not follow the list.
    EXPECT_EQ(side->variable_action_Scroll_Load_Detail(2), -1);

    // The same toolbar button undocks; the width set before docking stays.
    side->modal_toolbar_rightClick();
    EXPECT_FALSE(side->dockedRight());
    EXPECT_EQ(side->geometry().width(), 300);

    const QRect normal = side->geometry();
    // Maximise fills the list's own rect, and a second press restores the geometry from before.
    side->modal_toolbar_maxClick();
    EXPECT_EQ(side->geometry(), list->rect()) << "maximised over the list window, not the main window";
    side->modal_toolbar_maxClick();
    EXPECT_EQ(side->geometry(), normal);

    side->close();
    // Lets the close and any deferred deletion run before the list's pointer is checked.
    QApplication::processEvents();
    EXPECT_FALSE(list->fScroll_Load_Detail_Form) << "a closed side window leaves its list";
}

TEST_F(Links, AQueryLinkAsksForItsFilterAndACancelOpensNothing)
{
    const int open = list->findComByName(QStringLiteral("btn_open"));
    ASSERT_TRUE(list->model().locateComponent(open));
    list->model().cds_clone_component.edit();
    // Style 3 turns the button into a query link: it first shows the filter window of type 303.
    list->model().cds_clone_component.fieldByName(QStringLiteral("link_form_style_number"))->setValue(3);
    list->model().cds_clone_component.fieldByName(QStringLiteral("link_order_type_number"))->setValue(303);
    list->model().cds_clone_component.post();

    // Closing the filter window unchanged counts as a cancel, so no tab opens.
    onEachModal([](TKTOrder &filter) { filter.close(); });
    list->variable_action(open);
    EXPECT_EQ(main->mainPage()->count(), tabs);
    EXPECT_FALSE(list->fChild_form) << "the filter window is gone";

    onEachModal([](TKTOrder &filter) {
        TClientDataSet &row = *filter.model().aCds_Table[size_t(filter.model().findTableByName(QStringLiteral("filter")))];
        row.edit();
        row.fieldByName(QStringLiteral("vendor_number"))->setValue(2);
        row.post();
        // Marking the filter dirty before closing makes the close count as a confirmed filter. The
        // query then opens with vendor 2's single order.
        filter.model().bDirty = true;
        filter.close();
    });
    list->variable_action(open);
    ASSERT_EQ(main->mainPage()->count(), tabs + 1);
    TKTOrder *query = current();
    ASSERT_TRUE(query);
    EXPECT_EQ(query->model().iOrder_type_number, 303);
    EXPECT_EQ(query->fParent_form, list);
    EXPECT_EQ(query->model().aCds_Table[size_t(query->model().findTableByName(QStringLiteral("list")))]->recordCount(), 1);
    // The caption names the chosen filter: the vendor label and the vendor name read from the
    // resulting row, in brackets.
    EXPECT_EQ(query->model().sFilter_Caption, QStringLiteral(" [供应商:") + query->model().aCds_Table[size_t(query->model().findTableByName(QStringLiteral("list")))]
                                                                    ->fieldByName(QStringLiteral("vendor_name"))
                                                                    ->asString()
                                          + QLatin1Char(']'));
}

TEST_F(Links, AQueryFromASearchEditorIsAKeySearchThatPassesThePickBack)
{
    // A pick button on the order list, as lists used for key searches have.
    dm.kt_component.append();
    // Adds a pick button (component type 23, procedure 14) to the list type's metadata before any
    // window reads it.
    for (const auto &[field, value] : std::initializer_list<std::pair<const char *, QVariant>>{
             {"order_type_number", 301}, {"company_number", 1}, {"component_number", 20}, {"component_name", QStringLiteral("btn_pick")},
             {"component_type_number", 23}, {"parent_component_number", 1}, {"component_index", 9}, {"caption_name", QStringLiteral("选取")},
             {"procedure_number", 14}})
        dm.kt_component.fieldByName(QLatin1String(field))->setValue(value);
    dm.kt_component.post();

    TKTOrder *order = openNew(201);
    ASSERT_TRUE(order);
    const int search = order->findComByName(QStringLiteral("col_material_id")); // a search column (type 48)
    ASSERT_TRUE(order->model().locateComponent(search));
    order->model().cds_clone_component.edit();
    // Style 6 on the material search column opens list type 301 as a key search for that column.
    order->model().cds_clone_component.fieldByName(QStringLiteral("link_form_style_number"))->setValue(6);
    order->model().cds_clone_component.fieldByName(QStringLiteral("link_order_type_number"))->setValue(301);
    order->model().cds_clone_component.post();
    order->variable_action(search);

    QPointer<TKTOrder> pick = order->fChild_form;
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->model().iOrder_type_number, 301);
    EXPECT_TRUE(pick->fParent_is_key_search);
    EXPECT_EQ(pick->parentWidget(), order) << "floating over the window it searches for";
    auto *button = qobject_cast<QAction *>(pick->aCom[size_t(pick->findComByName(QStringLiteral("btn_pick")))].com);
    ASSERT_TRUE(button);
    // Inside a key search the list hides its pass-on buttons such as btn_pick. The click below
    // still runs its procedure.
    EXPECT_FALSE(button->isVisible()) << "a key search hides its pass-on buttons";

    std::vector<std::pair<bool, int>> reports;
    const auto report = pick->OnDocSave;
    // Wraps the pick window's save callback to record each report, then forwards it to the
    // original handler so the normal handling still runs.
    pick->OnDocSave = [&](bool dirty, int com, int type, TKTOrder *fm, const QString &field, int table, int number) {
        reports.push_back({dirty, com});
        report(dirty, com, type, fm, field, table, number);
    };
    click(*pick, "btn_pick"); // as the list's double click would
    QApplication::processEvents();
    // The single report is dirty and carries the number of the searching column, so the pick
    // reaches the component that asked.
    EXPECT_EQ(reports, (std::vector<std::pair<bool, int>>{{true, search}})) << "the pick goes back to the searching component";
    ASSERT_TRUE(pick) << "kept by its owner";
    EXPECT_FALSE(pick->isVisible()) << "and closed";
    // After the pick the order no longer has a child window, but the pick window object still
    // exists.
    EXPECT_FALSE(order->fChild_form);
}
