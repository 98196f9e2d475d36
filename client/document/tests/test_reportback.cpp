// What child windows report back to the window that opened them — a key
// picked in a list, rows copied by link rules, a listed document saved
// again, the closing of a button edit's window — and the other ways the
// outside reaches a window: the messages of the message endpoint and files
// dropped on a grid.

#include "documentfixture.h"

#include "client/document/endpointmessages.h"
#include "client/foundation/session.h"
#include "platform/widgets/dbeditor.h"

#include <QAbstractButton>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTabWidget>
#include <QUrl>

using namespace kt::document;
using namespace kt::document::testing;
using kt::dataset::TClientDataSet;

namespace {

// Each test starts with the main window active. The helpers change the loaded metadata in
// dm.kt_component, and the tests make those changes before they open the window that reads them.
class ReportBack : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        activateMain();
    }

    // A component more in the loaded metadata of a document type.
    void addComponent(int type, const QList<QPair<const char *, QVariant>> &values)
    {
        // Appends a blank component record and fills in the document type and company 1 first. The
        // caller's pairs are applied afterwards, so they can override those two fields. post()
        // then stores the record in the dataset.
        dm.kt_component.append();
        dm.kt_component.fieldByName(QStringLiteral("order_type_number"))->setValue(type);
        dm.kt_component.fieldByName(QStringLiteral("company_number"))->setValue(1);
        for (const auto &[field, value] : values)
            dm.kt_component.fieldByName(QLatin1String(field))->setValue(value);
        dm.kt_component.post();
    }
    // The record is found by document type and component name. On a miss, ASSERT_TRUE returns from
    // this helper only, so the test goes on with the failure already recorded.
    void changeComponent(int type, const char *name, const QList<QPair<const char *, QVariant>> &values)
    {
        ASSERT_TRUE(dm.kt_component.locate(QStringLiteral("order_type_number;component_name"), QVariantList{type, QLatin1String(name)})) << name;
        // edit() opens the located record for changes, and post() below stores them. Fields the
        // caller does not name keep their values.
        dm.kt_component.edit();
        for (const auto &[field, value] : values)
            dm.kt_component.fieldByName(QLatin1String(field))->setValue(value);
        dm.kt_component.post();
    }

    // The row of the order list showing an order.
    static bool onListRow(TKTOrder &list, const QString &orderId)
    {
        // locate() moves the cursor of the list dataset onto the matching row and reports whether
        // it found one. Callers then read the row's fields through text(), which works on that
        // current row.
        return table(list, "list").locate(QStringLiteral("order_id"), orderId);
    }
};

} // namespace

TEST_F(ReportBack, TheEllipsisOfAMaterialCellPicksFromTheMaterialList)
{
    TKTOrder *order = openNew(201);
    ASSERT_TRUE(order);
    ASSERT_TRUE(clickToolButton(*order, "btn_append_row"));
    ASSERT_TRUE(editCell(grid(*order, "grid_items"), 0, "col_material_id"));
    // Only after editCell() is there an active editor. The … button is searched for among its
    // child widgets.
    kt::widgets::ValueEditor *editor = grid(*order, "grid_items")->delegate()->activeEditor();
    const QList<QAbstractButton *> buttons = editor->findChildren<QAbstractButton *>();
    ASSERT_FALSE(buttons.isEmpty()) << "the cell shows its … button";

    QPointer<TKTOrder> list;
    int shown = 0;
    // The callback is registered before the click because the list is shown modally while the
    // click is handled. Every check on the list therefore runs inside that modal. shown counts how
    // many times a list came up.
    onEachModal([&](TKTOrder &w) {
        list = &w;
        ++shown;
        EXPECT_EQ(w.model().iOrder_type_number, 304);
        EXPECT_TRUE(w.fParent_is_key_search);
        TClientDataSet &rows = table(w, "list");
        ASSERT_EQ(rows.recordCount(), 6);
        // aCom is indexed by the position that findComByName() returns. The cast gives null if the
        // component is not a grid.
        auto *grid = qobject_cast<kt::widgets::Grid *>(w.aCom[size_t(w.findComByName(QStringLiteral("grid_list")))].com);
        // The index is zero-based, so 2 is the third row of the six listed.
        doubleClickRow(grid, 2); // M003, in code order
    });
    QTest::mouseClick(buttons.first(), Qt::LeftButton);
    // Lets events posted during the pick run before the order's line is checked.
    QApplication::processEvents();

    ASSERT_EQ(shown, 1) << "the list came up";
    TClientDataSet &items = table(*order, "item");
    EXPECT_EQ(number(items, "material_number"), 3) << messages().toStdString();
    EXPECT_EQ(text(items, "material_id"), QStringLiteral("M003"));
    EXPECT_EQ(text(items, "material_name"), QStringLiteral("纸箱 60×40"));
    // The pick itself does not fill in unit_number. It takes the value 2 from the column's
    // formula, which runs once the picked values are in the line.
    EXPECT_EQ(number(items, "unit_number"), 2) << "the column's formula ran after the pick";
    // A QPointer becomes null once the object it watches is deleted. This shows the list window
    // did not outlive the pick, and the next line shows the order no longer refers to it as its
    // child.
    EXPECT_FALSE(list) << "the list is freed once it has passed the pick";
    EXPECT_FALSE(order->fChild_form);
}

TEST_F(ReportBack, RowsOfAChildAreCopiedByTheLinkRules)
{
    // 引入物料 opens the material list; its first two materials become lines.
    addComponent(201, {{"component_number", 90}, {"component_name", QStringLiteral("btn_take_materials")}, {"component_type_number", 23},
                       {"parent_component_number", 1}, {"component_index", 95}, {"caption_name", QStringLiteral("引入物料")},
                       {"table_number", 2}, {"link_form_style_number", 8}, {"link_order_type_number", 304}});
    // The filter keeps only materials 1 and 2 in the list of type 304, so both rows the list
    // offers should come back as lines.
    ASSERT_TRUE(dm.kt_table.locate(QStringLiteral("order_type_number;table_number"), QVariantList{304, 1}));
    set(dm.kt_table, {{QStringLiteral("select_filter"), QStringLiteral("material_number <= 2")}});
    // Three link rules for button 90, one per field. Each copies a field of the list's table 1
    // into the same-named field of the order's table 2, all with copy type 1.
    sql(QStringLiteral("insert into fm_order_link (order_type_number, component_number, item_index, table_number, link_table_number, link_field_name, field_name, link_copytype_number)"
                       " values (201, 90, 1, 2, 1, 'material_number', 'material_number', 1);"
                       "insert into fm_order_link (order_type_number, component_number, item_index, table_number, link_table_number, link_field_name, field_name, link_copytype_number)"
                       " values (201, 90, 2, 2, 1, 'material_id', 'material_id', 1);"
                       "insert into fm_order_link (order_type_number, component_number, item_index, table_number, link_table_number, link_field_name, field_name, link_copytype_number)"
                       " values (201, 90, 3, 2, 1, 'material_name', 'material_name', 1)"));
    TKTOrder *order = openNew(201);
    ASSERT_TRUE(order);
    TClientDataSet &items = table(*order, "item");
    // The new order may already have lines, so the count is taken first and the checks below look
    // only at rows past it.
    const int before = items.recordCount();

    QPointer<TKTOrder> list;
    onEachModal([&](TKTOrder &w) {
        list = &w;
        EXPECT_FALSE(w.fParent_is_key_search);
        // The list is opened by the button, not by a key search, which is why
        // fParent_is_key_search must be false here.
        EXPECT_TRUE(clickToolButton(w, "btn_pick"));
    });
    ASSERT_TRUE(clickToolButton(*order, "btn_take_materials"));
    QApplication::processEvents();

    ASSERT_EQ(items.recordCount(), before + 2) << messages().toStdString();
    QStringList taken;
    std::vector<int> itemNumbers;
    for (items.first(); !items.eof(); items.next()) {
        taken << text(items, "material_id") + QLatin1Char(' ') + text(items, "material_name");
        itemNumbers.push_back(number(items, "item_number"));
    }
    EXPECT_EQ(taken.mid(before), (QStringList{QStringLiteral("M001 六角螺栓 M8"), QStringLiteral("M002 不锈钢垫圈")}));
    // If both rows had been written into one line, there would be one new row instead of two.
    EXPECT_LT(itemNumbers[size_t(before)], itemNumbers[size_t(before) + 1]) << "each copy is a line of its own";
    EXPECT_FALSE(list) << "the modal list is freed";
}

TEST_F(ReportBack, AListedOrderSavedInItsWindowIsReadAgainIntoTheList)
{
    TKTOrder *list = openQuery(301);
    ASSERT_TRUE(list);
    ASSERT_TRUE(onListRow(*list, QStringLiteral("PO-2024-0001")));
    click(*list, "btn_open");
    TKTOrder *order = current();
    ASSERT_TRUE(order && order != list);

    int reports = 0;
    // The handler that was installed before is kept and still called from the wrapper, so the
    // count is added without dropping whatever that handler does.
    const auto report = order->OnDocSave;
    order->OnDocSave = [&](bool dirty, int com, int type, TKTOrder *fm, const QString &field, int t, int key) {
        ++reports;
        report(dirty, com, type, fm, field, t, key);
    };
    const struct {
        QString typed, vendor;
    } saves[] = {{QStringLiteral("新华"), QStringLiteral("新华包装")}, {QStringLiteral("光明"), QStringLiteral("光明电器")}, {QStringLiteral("宏达"), QStringLiteral("宏达五金")}};
    for (const auto &s : saves) {
        pickVendor(*order, s.typed);
        ASSERT_TRUE(clickToolButton(*order, "btn_save"));
        // The row is located again after each save, since the list is read again and the cursor
        // cannot be assumed to stay on it.
        ASSERT_TRUE(onListRow(*list, QStringLiteral("PO-2024-0001")));
        EXPECT_EQ(text(table(*list, "list"), "vendor_name"), s.vendor);
    }
    EXPECT_EQ(reports, 3) << "every save reports";
    // Verifying goes through the same report as a save, so the count rises to 4.
    ASSERT_TRUE(clickToolButton(*order, "btn_verify"));
    EXPECT_EQ(reports, 4);
    // Four refreshes still leave a single row for the order.
    EXPECT_EQ(table(*list, "list").recordCount(), 1) << "the order is listed once";
    EXPECT_TRUE(messages().isEmpty()) << messages().toStdString();
}

TEST_F(ReportBack, AFailedListRefreshSaysSoOnceAndJournalsTheQuery)
{
    TKTOrder *list = openQuery(301);
    ASSERT_TRUE(list);
    click(*list, "btn_open");
    TKTOrder *order = current();
    ASSERT_TRUE(order && order != list);
    // The list's query names a column the table does not have.
    TClientDataSet &tables = list->model().cds_table;
    // The list has already loaded its rows by now. Only the refresh triggered by the save runs
    // this broken query.
    ASSERT_TRUE(tables.locate(QStringLiteral("table_number"), 1));
    set(tables, {{QStringLiteral("select_sql"), QStringLiteral("select a.no_such_column from im_order_head as a where 1=1 [search_condition]")}});

    pickVendor(*order, QStringLiteral("新华"));
    ASSERT_TRUE(clickToolButton(*order, "btn_save"));
    // One message, made of the list's caption, a '|' and the text. Neither the order's save nor
    // the list repeats it.
    EXPECT_EQ(presenter.messages, QStringList{list->windowCaption() + QStringLiteral("|无法刷新列表中的单据，请稍后重新打开列表")});
    EXPECT_EQ(errorLogLines(QStringLiteral("no_such_column")), 1) << "the query goes to the journal";
    // Vendor 3 is what picking 新华 stored. The failed refresh does not undo the saved row.
    EXPECT_EQ(rows(QStringLiteral("select vendor_number from im_order_head where order_id='PO-2024-0001'")), QStringList{QStringLiteral("3")})
        << "the save itself stands";
}

TEST_F(ReportBack, AListClosedWithoutAPickOnlyLetsGo)
{
    TKTOrder *order = openNew(201);
    ASSERT_TRUE(order);
    ASSERT_TRUE(clickToolButton(*order, "btn_append_row"));
    ASSERT_TRUE(editCell(grid(*order, "grid_items"), 0, "col_material_id"));
    const QList<QAbstractButton *> buttons = grid(*order, "grid_items")->delegate()->activeEditor()->findChildren<QAbstractButton *>();
    ASSERT_FALSE(buttons.isEmpty());

    QPointer<TKTOrder> list;
    bool wasChild = false;
    onEachModal([&](TKTOrder &w) {
        list = &w;
        // Captured while the list is still showing, because fChild_form is cleared once the list
        // closes.
        wasChild = order->fChild_form == &w;
        EXPECT_TRUE(clickToolButton(w, "btn_close"));
    });
    QTest::mouseClick(buttons.first(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(wasChild) << "the list was the order's child while it showed";
    EXPECT_FALSE(order->fChild_form);
    EXPECT_FALSE(list);
    // Closing without a pick leaves the line's material empty.
    EXPECT_TRUE(table(*order, "item").fieldByName(QStringLiteral("material_number"))->isNull());
    EXPECT_TRUE(messages().isEmpty()) << messages().toStdString();
}

TEST_F(ReportBack, AButtonEditsWindowClosingRunsItsUpdateFormulaAsAfterAPick)
{
    changeComponent(201, "edt_tax_rate",
                    {{"variable_formula_update", QStringLiteral("XSetValue('head', 'remark', '更新:' + XFieldAsString('form', 'search_selected')); result := 1;")}});
    TKTOrder *order = openNew(201);
    ASSERT_TRUE(order);
    const int rate = order->findComByName(QStringLiteral("edt_tax_rate"));
    // This calls the report a closing button-edit window sends: dirty, the tax-rate component's
    // index, the ButtonEdit type, no child form, no field name, and zeros. The formula reads
    // 'search_selected' as True during the call, which gives the remark '更新:True'.
    order->update_parent_form(true, rate, kt::model::UpdateType::ButtonEdit, nullptr, QString(), 0, 0);
    EXPECT_EQ(text(table(*order, "head"), "remark"), QStringLiteral("更新:True"));
    EXPECT_FALSE(order->model().bSearchSelected) << "only while the formula runs";
}

TEST_F(ReportBack, SignInsAndOutsReachWindowsThatAskForThem)
{
    // Only type 201 is flagged to receive sign-in and sign-out messages. The list of type 301
    // opened below is not flagged, so the remark gains exactly one '+'.
    ASSERT_TRUE(dm.kt_order_type.locate(QStringLiteral("order_type_number"), 201));
    set(dm.kt_order_type, {{QStringLiteral("f_receipt_message_loginout"), 1},
                           {QStringLiteral("formula_receipt_message"), QStringLiteral("XSetValue('head', 'remark', XFieldAsString('head', 'remark') + '+'); result := 1;")}});
    TKTOrder *order = openNew(201);
    TKTOrder *list = openQuery(301);
    ASSERT_TRUE(order && list);
    const QString remark = text(table(*order, "head"), "remark");
    deliverEndpointMessage(EndpointMessage::SignedInOrOut, 0, 0);
    EXPECT_EQ(text(table(*order, "head"), "remark"), remark + QLatin1Char('+'));
    // The chat message carries 7 and 201, but the order window does not react to it.
    deliverEndpointMessage(EndpointMessage::ChatMessage, 7, 201);
    EXPECT_EQ(text(table(*order, "head"), "remark"), remark + QLatin1Char('+')) << "a chat message goes to its talking window only";
}

TEST_F(ReportBack, FilesDroppedOnTheLinesOfASavedOrderBecomeAttachmentLines)
{
    // The lines grid takes files; its hidden attachment button (procedure 26)
    // appends a line per file, its name in the remark.
    addComponent(201, {{"component_number", 91}, {"component_name", QStringLiteral("btn_attach")}, {"component_type_number", 23},
                       {"parent_component_number", 1}, {"component_index", 96}, {"caption_name", QStringLiteral("附件")}, {"f_invisible", 1},
                       {"table_number", 2}, {"procedure_number", 26}, {"field_name", QStringLiteral("remark")},
                       {"server_file_path_field", QStringLiteral("unit_conv")}});
    changeComponent(201, "grid_items", {{"file_drag_component_number", 91}});
    // The attachment button copies files into this shared folder. The stored path is read back
    // from the line further down.
    kt::foundation::Session.file_server_type_number = kt::foundation::FileServerType::SharedFolder;
    kt::foundation::Session.file_path = dir.filePath(QStringLiteral("files"));
    QStringList dropped;
    for (const char *name : {"a.txt", "b.txt"}) {
        QFile file(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Each file holds its own name as content, so the stored copy can be matched to the file
        // it came from.
        file.write(name);
        dropped << file.fileName();
    }
    auto drop = [&](TKTOrder &w) {
        QWidget *area = grid(w, "grid_items")->view()->viewport();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(dropped[0]), QUrl::fromLocalFile(dropped[1])});
        // Drag-enter and drop are sent straight to the grid's viewport. The first checks that the
        // grid accepts a file drag, and the second does the drop.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &enter);
        EXPECT_TRUE(enter.isAccepted()) << "the grid takes files";
        QDropEvent dropEvent(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &dropEvent);
    };

    TKTOrder *fresh = openNew(201);
    ASSERT_TRUE(fresh);
    drop(*fresh);
    // A new order has no saved record to attach to, so the drop only shows this message and adds
    // no line.
    EXPECT_EQ(lastMessage(), QStringLiteral("尚未保存不能上传附件")) << "a new order is not saved yet";

    TKTOrder *order = openExisting(201, 1);
    ASSERT_TRUE(order);
    TClientDataSet &items = table(*order, "item");
    const int before = items.recordCount();
    drop(*order);
    ASSERT_EQ(items.recordCount(), before + 2) << messages().toStdString();
    QStringList names;
    for (items.first(); !items.eof(); items.next())
        names << text(items, "remark");
    EXPECT_EQ(names.mid(before), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
    items.last();
    // unit_conv holds a path relative to the shared folder. Backslashes are turned into '/' so
    // QDir can resolve it, and the last line must point at the copy of b.txt.
    QFile stored(QDir(kt::foundation::Session.file_path).filePath(text(items, "unit_conv").replace(QLatin1Char('\\'), QLatin1Char('/'))));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly)) << stored.fileName().toStdString();
    EXPECT_EQ(stored.readAll(), QByteArray("b.txt"));
}

