/*
 * Tests the purchase order window's row and document actions on a signed-in client. They cover how
 * detail rows are numbered as they are appended, inserted, copied, moved and deleted, and how a
 * referenced row is refused. They also cover list flags in a query window, copies as new, passing
 * a result to a parent window, file fields, attachments, export and workbook import through
 * stubbed file dialogs, and which formula the error log names. Most tests open order 1 of type
 * 201, act through click or variable_action and read the model's datasets through cloned cursors.
 * The fixture keeps the file dialogs from its construction and puts them back in TearDown.
 */
#include "documentfixture.h"

#include "client/document/filedialogs.h"
#include "client/document/openers.h"
#include "client/document/orderimportdialog.h"
#include "platform/excel/tests/libreoffice.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

using namespace kt::document;
using namespace kt::document::testing;
using kt::dataset::TClientDataSet;

namespace {

// One row of the purchase order's detail grid, as the numbering sees it.
struct Line {
    // item_number is the number a row got when it was made; item_index is its place in the grid.
    int item_number, item_index;
    QString material;
    // The defaulted comparison checks all three fields, and operator<< lets gtest print a
    // mismatching row.
    bool operator==(const Line &) const = default;
    friend std::ostream &operator<<(std::ostream &os, const Line &l)
    {
        return os << '{' << l.item_number << ',' << l.item_index << ',' << l.material.toStdString() << '}';
    }
};

class Actions : public DocumentFixture {
protected:
    void TearDown() override
    {
        // Stubs a test put into the file dialogs are removed before the base fixture closes the
        // windows.
        kt::document::fileDialogs() = saved;
        DocumentFixture::TearDown();
    }

    TKTOrder *order()
    {
        // Order 1 of type 201; null when it cannot be opened, with the messages shown in the
        // failure.
        TKTOrder *w = openExisting(201, 1);
        EXPECT_TRUE(w) << presenter.messages.join('\n').toStdString();
        return w;
    }

    // Table 2 of the purchase order holds its detail rows.
    static TClientDataSet &items(TKTOrder &w) { return *w.model().aCds_Table[2]; }

    // The detail rows by item_index, the way the grid numbers them.
    static std::vector<Line> lines(TKTOrder &w)
    {
        std::vector<Line> all;
        TClientDataSet walk;
        // Walking a clone leaves the grid's current row where it was.
        walk.cloneCursor(items(w), true);
        for (walk.first(); !walk.eof(); walk.next())
            all.push_back({walk.fieldByName(QStringLiteral("item_number"))->asInteger(), walk.fieldByName(QStringLiteral("item_index"))->asInteger(),
                           walk.fieldByName(QStringLiteral("material_name"))->asString()});
        // Sorting by item_index shows the grid order while item_number shows creation order. A row
        // inserted after row 2 reads {4, 3}: its number is the next free one, and its place is
        // third.
        std::sort(all.begin(), all.end(), [](const Line &a, const Line &b) { return a.item_index < b.item_index; });
        return all;
    }

    // Runs the action of a component as a click on it does.
    static int click(TKTOrder &w, const char *name)
    {
        const int number = w.findComByName(QLatin1String(name));
        EXPECT_GT(number, 0) << name;
        // Gives -1 when the component row cannot be located, and the action's result otherwise.
        return w.model().locateComponent(number) ? w.variable_action(number) : -1;
    }

    // Record numbers count from 1, so onRow(w, 1) is the first line.
    static void onRow(TKTOrder &w, int recNo) { items(w).setRecNo(recNo); }

    // Taken when the fixture is constructed, before the test replaces any dialog.
    kt::document::FileDialogs saved = kt::document::fileDialogs();
};

// The materials of the three lines of order 1, in item_index order.
const QString bolt = QStringLiteral("六角螺栓 M8"), washer = QStringLiteral("不锈钢垫圈"), strap = QStringLiteral("打包带");

} // namespace

TEST_F(Actions, RowsAreNumberedAsTheyAreAppendedInsertedCopiedMovedAndDeleted)
{
    struct Case {
        const char *what;
        std::function<void(TKTOrder &)> act;
        std::vector<Line> expected;
    };
    const Case cases[] = {
        {"two appended rows",
         [](TKTOrder &w) {
             click(w, "btn_append_row");
             click(w, "btn_append_row");
         },
         {{1, 1, bolt}, {2, 2, washer}, {3, 3, strap}, {4, 4, {}}, {5, 5, {}}}},
        {"a row inserted after row 2",
         [](TKTOrder &w) {
             onRow(w, 2);
             // The new row takes item_number 4 and index 3, and strap moves down to index 4.
             click(w, "btn_insert_row");
         },
         {{1, 1, bolt}, {2, 2, washer}, {4, 3, {}}, {3, 4, strap}}},
        {"a row inserted after the last row",
         [](TKTOrder &w) {
             onRow(w, 3);
             click(w, "btn_insert_row");
         },
         {{1, 1, bolt}, {2, 2, washer}, {3, 3, strap}, {4, 4, {}}}},
        {"row 2 copied below itself",
         [](TKTOrder &w) {
             onRow(w, 2);
             click(w, "btn_copy_row");
         },
         {{1, 1, bolt}, {2, 2, washer}, {4, 3, washer}, {3, 4, strap}}},
        {"row 2 copied to the end (appendrow)",
         [](TKTOrder &w) {
             const int copy = w.findComByName(QStringLiteral("btn_copy_row"));
             ASSERT_TRUE(w.model().locateComponent(copy));
             // Setting style_str to appendrow on the button's row makes the same copy land at the
             // end instead of below the row.
             w.model().cds_clone_component.edit();
             w.model().cds_clone_component.fieldByName(QStringLiteral("style_str"))->setValue(QStringLiteral("appendrow"));
             w.model().cds_clone_component.post();
             onRow(w, 2);
             w.variable_action(copy);
         },
         {{1, 1, bolt}, {2, 2, washer}, {3, 3, strap}, {4, 4, washer}}},
        {"row 2 deleted",
         [](TKTOrder &w) {
             onRow(w, 2);
             click(w, "btn_delete_row");
         },
         {{1, 1, bolt}, {3, 2, strap}}},
        {"the first row moved up",
         [](TKTOrder &w) {
             onRow(w, 1);
             // The first row cannot move up: the call returns -1 and the order stays as it was.
             EXPECT_EQ(w.model().variable_action_up(2), -1);
         },
         {{1, 1, bolt}, {2, 2, washer}, {3, 3, strap}}},
        {"the first row moved down",
         [](TKTOrder &w) {
             onRow(w, 1);
             // Moving down swaps the item_index values of the first two rows, while each row keeps
             // its item_number.
             EXPECT_EQ(w.model().variable_action_down(2), 1);
             EXPECT_EQ(items(w).fieldByName(QStringLiteral("item_number"))->asInteger(), 1) << "the moved row stays current";
         },
         {{2, 1, washer}, {1, 2, bolt}, {3, 3, strap}}},
        {"the last row moved down",
         [](TKTOrder &w) {
             onRow(w, 3);
             EXPECT_EQ(w.model().variable_action_down(2), -1);
         },
         {{1, 1, bolt}, {2, 2, washer}, {3, 3, strap}}},
    };
    // IDOK answers the confirmation that the delete case asks.
    presenter.answer = kt::foundation::IDOK;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case opens its own window, so no case sees another's changes.
        TKTOrder *w = order();
        ASSERT_TRUE(w);
        c.act(*w);
        EXPECT_EQ(lines(*w), c.expected);
        TClientDataSet walk;
        walk.cloneCursor(items(*w), true);
        for (walk.first(); !walk.eof(); walk.next()) {
            EXPECT_EQ(walk.fieldByName(QStringLiteral("order_number"))->asInteger(), 1) << "every row belongs to the order";
            // Rows left in the dataset all keep order 1 and f_delete 0; the deleted row is gone
            // from the walk.
            EXPECT_EQ(walk.fieldByName(QStringLiteral("f_delete"))->asInteger(), 0);
        }
        // With bDelete set, close does not ask about unsaved changes.
        w->model().bDelete = true; // close without the unsaved-changes question
        w->close();
    }
}

TEST_F(Actions, AReferencedRowCannotBeDeleted)
{
    // A type 299 document whose item row maps to order 1, item 2, through a backfill entry on
    // im_order_item; this is what makes row 2 referenced.
    sql(QStringLiteral("insert into fm_order_type (order_type_number, order_type_name, company_number) values (299, '采购入库单', 1);"
                       "insert into fm_order_table (order_type_number, table_number, table_name, table_formula_name, table_save_mode_number)"
                       " values (299, 2, 'im_order_item', 'item', 3);"
                       "insert into fm_order_backfill (order_type_number, table_number, item_index, backfill_table_name, backfill_field_name,"
                       " mapping_order_field_name, mapping_item_field_name) values (299, 2, 1, 'im_order_item', 'quantity',"
                       " 'mapping_order_number', 'mapping_item_number');"
                       "insert into im_order_item (order_number, item_number, item_index, order_type_number, mapping_order_number,"
                       " mapping_item_number, f_delete) values (7, 1, 1, 299, 1, 2, 0)"));
    TKTOrder *w = order();
    ASSERT_TRUE(w);
    presenter.answer = kt::foundation::IDOK;
    presenter.messages.clear();

    // Row 2 is the referenced one, so the delete is refused with the referring type's name, and no
    // question is asked.
    onRow(*w, 2);
    click(*w, "btn_delete_row");
    EXPECT_EQ(presenter.messages, QStringList{w->windowCaption() + QStringLiteral("|本行项目已被 采购入库单 引用，不能删除")});
    EXPECT_EQ(items(*w).recordCount(), 3);

    presenter.messages.clear();
    onRow(*w, 3);
    // Row 3 is not referenced: the question comes, and IDCANCEL keeps the row.
    presenter.answer = kt::foundation::IDCANCEL;
    click(*w, "btn_delete_row");
    EXPECT_EQ(presenter.messages, QStringList{w->windowCaption() + QStringLiteral("|确定要删除本行吗？")}) << "an unreferenced row asks first";
    EXPECT_EQ(items(*w).recordCount(), 3) << "and stays when the user cancels";
}

TEST_F(Actions, AListRowIsOnlyFlaggedAndClosingWithListChangesAnsweredNoDiscardsThem)
{
    TKTOrder *w = openQuery(102);
    ASSERT_TRUE(w);
    TClientDataSet &list = *w->model().aCds_Table[1];
    const int before = list.recordCount();
    ASSERT_GT(before, 1);
    const int key = list.fieldByName(QStringLiteral("customer_number"))->asInteger();

    presenter.answer = kt::foundation::IDOK;
    // The delete only sets update_flag to -1; the list's filter hides the row, but a clone taken
    // with true still finds it.
    click(*w, "btn_delete");
    EXPECT_EQ(list.recordCount(), before - 1) << "the flagged row leaves the filtered list";
    TClientDataSet all;
    all.cloneCursor(list, true);
    ASSERT_TRUE(all.locate(QStringLiteral("customer_number"), key)) << "but is still there";
    EXPECT_EQ(all.fieldByName(QStringLiteral("update_flag"))->asInteger(), -1);

    // An appended row gets update_flag 2 and a temporary key that is minus its update_index, so
    // update_index 1 gives customer_number -1.
    click(*w, "btn_append");
    list.edit();
    list.fieldByName(QStringLiteral("customer_name"))->setValue(QStringLiteral("新客户"));
    EXPECT_EQ(list.fieldByName(QStringLiteral("update_flag"))->asInteger(), 2);
    EXPECT_LT(list.fieldByName(QStringLiteral("customer_number"))->asInteger(), 0) << "a temporary key until the save numbers it";
    EXPECT_EQ(list.fieldByName(QStringLiteral("customer_number"))->asInteger(), -list.fieldByName(QStringLiteral("update_index"))->asInteger());

    // IDNO answers the question about saving; the window closes and the list drops its changes.
    presenter.answer = kt::foundation::IDNO;
    presenter.messages.clear();
    QPointer<TKTOrder> guard(w);
    EXPECT_TRUE(w->close());
    EXPECT_EQ(presenter.messages, QStringList{w->windowCaption() + QStringLiteral("|已作修改，是否要保存？")});
    EXPECT_EQ(list.changeCount(), 0) << "the list's changes are given up";
}

TEST_F(Actions, NewDocumentsAndCopiesAsNew)
{
    TKTOrder *w = order();
    ASSERT_TRUE(w);
    // A copy as new becomes a new document (iDocStat 1, order number -1, no verification). Its
    // lines keep their numbers, and aMax_item_number stays 3, so the next appended line would get
    // 4.
    click(*w, "btn_copy_new");
    EXPECT_EQ(w->model().iDocStat, 1);
    EXPECT_EQ(w->model().iOrder_number, -1);
    EXPECT_EQ(w->model().aCds_Table[1]->fieldByName(QStringLiteral("order_number"))->asInteger(), -1);
    EXPECT_TRUE(w->model().aCds_Table[1]->fieldByName(QStringLiteral("f_verify"))->isNull());
    EXPECT_EQ(lines(*w), (std::vector<Line>{{1, 1, bolt}, {2, 2, washer}, {3, 3, strap}})) << "the lines come along";
    TClientDataSet walk;
    walk.cloneCursor(items(*w), true);
    for (walk.first(); !walk.eof(); walk.next())
        EXPECT_EQ(walk.fieldByName(QStringLiteral("order_number"))->asInteger(), -1);
    EXPECT_EQ(w->model().aMax_item_number[2], 3);

    // A new document asks about the copy first; No starts afresh.
    presenter.answer = kt::foundation::IDNO;
    click(*w, "btn_new");
    EXPECT_EQ(items(*w).recordCount(), 0);
    // The remark of a fresh document is the default one, not the copied value.
    EXPECT_EQ(w->model().aCds_Table[1]->fieldByName(QStringLiteral("remark"))->asString(), QStringLiteral("新采购订单"));

    // Without the new-document right neither runs.
    changeRights(QStringLiteral("update pv_order_type set f_new=0 where order_type_number=201"));
    main->initMain(dm);
    TKTOrder *limited = order();
    ASSERT_TRUE(limited);
    presenter.messages.clear();
    click(*limited, "btn_new");
    click(*limited, "btn_copy_new");
    EXPECT_EQ(presenter.messages, QStringList(2, limited->windowCaption() + QStringLiteral("|没有新增权限")));
    EXPECT_EQ(limited->model().iDocStat, 2);
}

TEST_F(Actions, PassingTheResultToTheParentKeepsTheWindowWhenItsButtonShows)
{
    TKTOrder *child = order();
    ASSERT_TRUE(child);
    std::vector<std::pair<bool, int>> reports;
    // With bUpdate_parent set, the report goes to OnDocSave and carries component 12.
    child->bUpdate_parent = true;
    child->model().iParent_Component_number = 12;
    child->OnDocSave = [&reports](bool dirty, int com, int, TKTOrder *, const QString &, int, int number) {
        reports.push_back({dirty, com});
        EXPECT_EQ(number, 1) << "the master row's key";
    };
    // A visible toolbar button passes and stays: bNext.
    const int save = child->findComByName(QStringLiteral("btn_save"));
    ASSERT_TRUE(child->model().locateComponent(save));
    child->model().cds_clone_component.edit();
    // With procedure_number 14, the save button runs the action this test checks: one report
    // (true, 12), bDirty and bNext cleared, and the window and its tab kept.
    child->model().cds_clone_component.fieldByName(QStringLiteral("procedure_number"))->setValue(14);
    child->model().cds_clone_component.post();
    QPointer<TKTOrder> guard(child);
    const int tabs = main->mainPage()->count();
    child->variable_action(save);
    // Processes events so that a deferred close would already have happened before the guard is
    // checked.
    QApplication::processEvents();
    ASSERT_TRUE(guard) << "pass-and-stay keeps the window";
    EXPECT_EQ(main->mainPage()->count(), tabs) << "and its tab";
    EXPECT_TRUE(child->isVisible());
    EXPECT_FALSE(child->model().bDirty);
    EXPECT_FALSE(child->model().bNext);
    EXPECT_EQ(reports, (std::vector<std::pair<bool, int>>{{true, 12}}));
}

TEST_F(Actions, FileFieldsLoadAndSaveWithTheOverwriteQuestion)
{
    TKTOrder *w = order();
    ASSERT_TRUE(w);
    const QString source = dir.filePath(QStringLiteral("note.txt")), target = dir.filePath(QStringLiteral("saved.txt"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("附件内容");
    }
    // The stubs return fixed paths without showing a dialog.
    fileDialogs().openFile = [&](QWidget *, const QString &) { return source; };
    fileDialogs().saveFile = [&](QWidget *, const QString &, const QString &, int *) { return target; };
    // The head's remark stands in for a file column: 23 writes the name, 30 the contents.
    const int button = w->findComByName(QStringLiteral("btn_save"));
    ASSERT_TRUE(w->model().locateComponent(button));
    w->model().cds_clone_component.edit();
    w->model().cds_clone_component.fieldByName(QStringLiteral("table_number"))->setValue(1);
    w->model().cds_clone_component.fieldByName(QStringLiteral("field_name"))->setValue(QStringLiteral("remark"));
    w->model().cds_clone_component.post();
    // The open dialog writes the chosen path into the remark, and loading then replaces it with
    // the file's contents and records dtLoadFileAge.
    EXPECT_EQ(w->variable_action_opendialog(1), 1);
    EXPECT_EQ(w->model().aCds_Table[1]->fieldByName(QStringLiteral("remark"))->asString(), source);
    EXPECT_EQ(w->variable_action_load_file_to_field(1), 1);
    EXPECT_EQ(w->model().aCds_Table[1]->fieldByName(QStringLiteral("remark"))->asString(), QStringLiteral("附件内容"));
    EXPECT_TRUE(w->model().dtLoadFileAge.isValid());

    // The head row is posted before its field is written out.
    w->model().aCds_Table[1]->post();
    EXPECT_EQ(w->variable_action_save_field_to_file(1), 1);
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), QStringLiteral("附件内容"));
    written.close();

    // The target now exists, so the overwrite question comes; IDNO makes the save return -1 and
    // leaves the file as it was.
    presenter.answer = kt::foundation::IDNO;
    presenter.messages.clear();
    w->model().aCds_Table[1]->edit();
    w->model().aCds_Table[1]->fieldByName(QStringLiteral("remark"))->setValue(QStringLiteral("新的"));
    w->model().aCds_Table[1]->post();
    EXPECT_EQ(w->variable_action_save_field_to_file(1), -1);
    EXPECT_EQ(presenter.messages, QStringList{w->windowCaption() + QStringLiteral("|文件已经存在，是否要覆盖？")});
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), QStringLiteral("附件内容")) << "No keeps the file";
}

TEST_F(Actions, AttachmentsNeedTheUploadRightAndASavedDocument)
{
    // A new document that has not been saved.
    TKTOrder *fresh = openNew(201);
    ASSERT_TRUE(fresh);
    presenter.messages.clear();
    // The first run comes without the upload right and the second with it. The second is still
    // refused, because the document has not been saved.
    sql(QStringLiteral("update ss_role set f_upload_file=0"));
    main->initMain(dm);
    const int button = fresh->findComByName(QStringLiteral("btn_save"));
    ASSERT_TRUE(fresh->model().locateComponent(button));
    fresh->model().cds_clone_component.edit();
    // The button's row is set to procedure 26 on table 2, the action whose two refusals are
    // checked below.
    fresh->model().cds_clone_component.fieldByName(QStringLiteral("procedure_number"))->setValue(26);
    fresh->model().cds_clone_component.fieldByName(QStringLiteral("table_number"))->setValue(2);
    fresh->model().cds_clone_component.post();
    fresh->variable_action(button);
    changeRights(QStringLiteral("update ss_role set f_upload_file=1"));
    main->initMain(dm);
    fresh->variable_action(button);
    EXPECT_EQ(presenter.messages, (QStringList{fresh->windowCaption() + QStringLiteral("|没有文件上传权限"),
                                               fresh->windowCaption() + QStringLiteral("|尚未保存不能上传附件")}));
}

TEST_F(Actions, ExportNeedsTheRightAndWritesTheGrid)
{
    TKTOrder *w = order();
    ASSERT_TRUE(w);
    const QString target = dir.filePath(QStringLiteral("order.txt"));
    QString offered;
    // The stub records the offered file name and picks filter 2.
    fileDialogs().saveFile = [&](QWidget *, const QString &name, const QString &, int *filter) {
        offered = name;
        *filter = 2; // text
        return target;
    };
    // Without f_all_export and without a pv_export row, export is refused.
    sql(QStringLiteral("update ss_role set f_all_export=0"));
    main->initMain(dm);
    presenter.messages.clear();
    EXPECT_EQ(w->variable_action_exportGridTree(), -1);
    EXPECT_EQ(presenter.messages, QStringList{w->windowCaption() + QStringLiteral("|没有导出数据权限")});

    // The test expects the granted pv_export row to count at once, without initMain.
    sql(QStringLiteral("insert into pv_export (role_number, order_type_number, f_export) values (1, 201, 1)"));
    EXPECT_EQ(w->variable_action_exportGridTree(), 1);
    EXPECT_EQ(offered, w->windowCaption());
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    EXPECT_TRUE(text.contains(bolt) && text.contains(strap)) << text.toStdString();
}

TEST_F(Actions, WorkbooksImportThroughTheAppendActionOfTheFirstGrid)
{
    // LibreOffice turns the CSV into each workbook format; without it the test cannot run.
    if (kt::excel::office::libreOfficeProgram().isEmpty())
        GTEST_SKIP() << "libreoffice is not installed";
    const QString csv = dir.filePath(QStringLiteral("lines.csv"));
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A header and two rows of three columns each.
        f.write("名称,数量,单价\n螺丝,10,0.5\n螺母,20,0.25\n");
    }
    for (const char *format : {"xlsx", "xls"}) {
        SCOPED_TRACE(format);
        QString error;
        const QString workbook = kt::excel::office::convertWithLibreOffice(csv, QString::fromLatin1(format), dir.path(), &error);
        ASSERT_FALSE(workbook.isEmpty()) << error.toStdString();

        TKTOrder *w = openNew(201);
        ASSERT_TRUE(w);
        fileDialogs().openFile = [&](QWidget *, const QString &) { return workbook; };
        // A zero-delay timer runs once the import dialog's modal loop is running; it maps the two
        // target columns to sheet columns 2 and 3 and starts the import.
        QTimer::singleShot(0, [] {
            auto *dialog = qobject_cast<TKTOrder_Import *>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog) << "the mapping dialog comes up";
            // The material columns search the dictionary, so they are no import targets.
            EXPECT_FALSE(dialog->cds_import.locate(QStringLiteral("column_name"), QStringLiteral("物料名称")));
            for (const auto &[column, excel] : {std::pair{"数量", 2}, {"单价", 3}}) {
                // A missing target rejects the dialog, so the modal loop ends instead of waiting
                // forever.
                if (!dialog->cds_import.locate(QStringLiteral("column_name"), QString::fromUtf8(column))) {
                    ADD_FAILURE() << "no import target " << column;
                    dialog->reject();
                    return;
                }
                dialog->cds_import.edit();
                dialog->cds_import.fieldByName(QStringLiteral("excel_column_index"))->setValue(excel);
                dialog->cds_import.post();
            }
            dialog->btn_import->click();
        });
        EXPECT_EQ(w->variable_action_ImportExcel(), 1) << presenter.messages.join('\n').toStdString();
        TClientDataSet walk;
        walk.cloneCursor(items(*w), true);
        std::vector<std::tuple<int, int, int, double, double>> rows;
        for (walk.first(); !walk.eof(); walk.next())
            rows.emplace_back(walk.fieldByName(QStringLiteral("order_number"))->asInteger(),
                              walk.fieldByName(QStringLiteral("item_number"))->asInteger(),
                              walk.fieldByName(QStringLiteral("item_index"))->asInteger(),
                              walk.fieldByName(QStringLiteral("order_quantity"))->asFloat(),
                              walk.fieldByName(QStringLiteral("unit_price"))->asFloat());
        // Both rows belong to the unsaved document (order -1) and are numbered 1 and 2 in sheet
        // order, with the sheet's quantities and prices.
        EXPECT_EQ(rows, (std::vector<std::tuple<int, int, int, double, double>>{{-1, 1, 1, 10, 0.5}, {-1, 2, 2, 20, 0.25}}))
            << "each sheet row is a row of the append action, numbered by it";
        // bDelete lets the window close without the unsaved-changes question.
        w->model().bDelete = true;
        w->close();
    }
}

TEST_F(Actions, AFailedBeforeSaveFormulaIsLoggedAsItselfAfterAButtonRan)
{
    // The append button runs a formula of its own, the save a failing one.
    ASSERT_TRUE(dm.kt_component.locate(QStringLiteral("order_type_number;component_number"), QVariantList{201, 2}));
    set(dm.kt_component, {{QStringLiteral("variable_formula"), QStringLiteral("result := 1; { 按钮公式 }")},
                          {QStringLiteral("f_formula_compile"), 1}});
    ASSERT_TRUE(dm.kt_order_type.locate(QStringLiteral("order_type_number"), 201));
    set(dm.kt_order_type, {{QStringLiteral("formula_before_save"), QStringLiteral("result := XNoSuchFunction(1); { 保存前公式 }")}});
    TKTOrder *w = order();
    ASSERT_TRUE(w);

    ASSERT_TRUE(clickToolButton(*w, "btn_append_row"));
    // The append button's own formula returns 1, so the row is added.
    EXPECT_EQ(items(*w).recordCount(), 4) << "the button ran";
    set(items(*w), {{QStringLiteral("material_number"), 1}, {QStringLiteral("order_quantity"), 2.0}});
    ASSERT_TRUE(clickToolButton(*w, "btn_save"));
    // The failing before-save formula is logged once under its own text. The button formula that
    // ran before it is not logged, and the logged line names component 0.
    EXPECT_TRUE(presenter.messages.isEmpty()) << "the failed formula stops the save silently: " << messages().toStdString();
    EXPECT_EQ(errorLogLines(QStringLiteral("保存前公式")), 1);
    EXPECT_EQ(errorLogLines(QStringLiteral("按钮公式")), 0) << "the button's formula did not fail";
    EXPECT_EQ(errorLogLines(QStringLiteral("  0  result := XNoSuchFunction(1)")), 1) << "the before-save formula belongs to no component";
}

TEST_F(Actions, SaveAndCloseSkipsTheAfterFormulaOnlyWhenTheSaveSucceeded)
{
    const struct {
        const char *beforeSave;
        bool closes;
        int afterFormulaRuns;
    } cases[] = {{"result := 1;", true, 0}, {"result := -1;", false, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.beforeSave);
        // The error log is emptied so each case counts only its own lines.
        sql(QStringLiteral("delete from ss_error"));
        ASSERT_TRUE(dm.kt_order_type.locate(QStringLiteral("order_type_number"), 201));
        set(dm.kt_order_type, {{QStringLiteral("formula_before_save"), QLatin1String(c.beforeSave)}});
        QPointer<TKTOrder> w = order();
        ASSERT_TRUE(w);
        const int save = w->findComByName(QStringLiteral("btn_save"));
        ASSERT_TRUE(w->model().locateComponent(save));
        w->model().cds_clone_component.edit();
        // Procedure 8 with a failing formula tagged so that its log lines can be counted.
        w->model().cds_clone_component.fieldByName(QStringLiteral("procedure_number"))->setValue(8);
        w->model().cds_clone_component.fieldByName(QStringLiteral("variable_formula"))->setValue(QStringLiteral("result := XNoSuchFunction(1); { 关闭后公式 }"));
        w->model().cds_clone_component.post();
        set(items(*w), {{QStringLiteral("order_quantity"), 3.0}});
        w->variable_action(save);
        QApplication::processEvents();
        // A closed window is either gone or hidden.
        EXPECT_EQ(!w || !w->isVisible(), c.closes);
        EXPECT_EQ(errorLogLines(QStringLiteral("关闭后公式")), c.afterFormulaRuns);
        // A window that stayed open is closed so the next case starts without it.
        if (w && w->isVisible())
            w->close();
        QApplication::processEvents();
    }
}
