// Import of workbook rows into a document grid through the mapping dialog,
// and export of a grid chosen in the export chooser, with workbooks read and
// written by LibreOffice.

#include "client/document/excelexport.h"
#include "client/document/excelimport.h"
#include "client/document/orderexportdialog.h"
#include "client/document/orderimportdialog.h"
#include "client/foundation/messages.h"
#include "platform/excel/tests/libreoffice.h"
#include "client/document/ktorder.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/treelist.h"

#include "database/tests/printqstring.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace kt;
using namespace kt::document;
using dataset::FieldType;
using dataset::TClientDataSet;

namespace {

// Stands in for the message box: each text passed to showMessage is appended to shown in call
// order, and every call answers IDOK, so tests can assert the exact messages a flow produced
// without a window appearing.
class RecordedMessages : public foundation::MessagePresenter {
public:
    QStringList shown;
    // The caption and flags arguments are ignored; only the message text is kept.
    int showMessage(const QString &text, const QString &, int) override
    {
        shown << text;
        return foundation::IDOK;
    }
};

// Installs the recorder before each test and removes it afterwards, so no later code reports into
// the list of a fixture that no longer exists.
class MessagesTest : public ::testing::Test {
protected:
    void SetUp() override { foundation::setMessagePresenter(&messages); }
    void TearDown() override { foundation::setMessagePresenter(nullptr); }
    RecordedMessages messages;
};

// Runs steps on the modal dialog of type D as soon as it is shown; the
// steps must leave it closed.
template <typename D>
void whenShown(std::function<void(D &)> steps)
{
    // A zero-delay timer only fires once an event loop runs, which the dialog's modal loop starts;
    // so whenShown must be called before ShowModal, and the steps then run with the dialog as the
    // active modal widget.
    QTimer::singleShot(0, [steps] {
        // qobject_cast gives null both when no modal widget is active and when a different widget
        // type is on top.
        auto *dlg = qobject_cast<D *>(QApplication::activeModalWidget());
        if (!dlg) {
            ADD_FAILURE() << "the dialog was not shown";
            // Closing whatever other modal widget is up ends its loop, so the test records a
            // failure instead of hanging.
            if (QWidget *other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        steps(*dlg);
        // If the steps left the dialog open, for instance because an ASSERT inside them returned
        // early, reject ends the modal loop so ShowModal returns and the test can finish.
        if (dlg->isVisible()) {
            ADD_FAILURE() << "the dialog stayed open";
            dlg->reject();
        }
    });
}

// ASSERT_TRUE in a void helper only returns from the helper; the file is closed when QFile goes
// out of scope.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Reads one field from every row through a cloned cursor, so the record that ds is positioned on
// does not move. Null values come back as empty strings, which is why unmapped or blank cells are
// compared with QString() or "".
QStringList columnTexts(TClientDataSet &ds, const char *field)
{
    QStringList texts;
    TClientDataSet walker;
    walker.cloneCursor(ds, false);
    for (walker.first(); !walker.eof(); walker.next())
        texts << walker.fieldByName(QLatin1String(field))->asString();
    return texts;
}

// Finds the import row whose column_name equals target and stores the workbook column number in
// it; if no such row exists the assertion fails and nothing is edited.
void mapColumn(TKTOrder_Import &dlg, const QString &target, int excelColumn)
{
    ASSERT_TRUE(dlg.cds_import.locate(QStringLiteral("column_name"), target));
    dlg.cds_import.edit();
    dlg.cds_import.fieldByName(QStringLiteral("excel_column_index"))->setValue(excelColumn);
    dlg.cds_import.post();
}

// Values are assigned by field position, so their order must follow the dataset's field
// definitions.
void appendRow(TClientDataSet &ds, const QVariantList &values)
{
    ds.append();
    for (int i = 0; i < values.size(); ++i)
        ds.field(i)->setValue(values.at(i));
    ds.post();
}

// ---------------------------------------------------------------- the dialogs

TEST_F(MessagesTest, ImportDialogClearsMappingsWhenTheSheetChanges)
{
    TKTOrder_Import dlg;
    dlg.initData();
    // Each sheet row holds a name and a sheet number; the column rows below carry that sheet
    // number first, which is how the column list is filtered per sheet.
    appendRow(dlg.md_sheets, {QStringLiteral("一月"), 1});
    appendRow(dlg.md_sheets, {QStringLiteral("二月"), 2});
    appendRow(dlg.cds_sheet_column, {1, QStringLiteral("第1列 名称"), 1});
    appendRow(dlg.cds_sheet_column, {1, QStringLiteral("第2列 数量"), 2});
    appendRow(dlg.cds_sheet_column, {2, QStringLiteral("第1列 客户"), 1});
    // Target rows start with the caption that mapColumn locates by; the remaining values follow
    // the field order of cds_import.
    appendRow(dlg.cds_import, {QStringLiteral("物料"), QStringLiteral("material_name"), 1, QVariant(), 0, QString(), 0});
    appendRow(dlg.cds_import, {QStringLiteral("数量"), QStringLiteral("qty"), 2, QVariant(), 0, QString(), 0});

    // Before the caller has filled the sheets, moving in the list changes nothing.
    mapColumn(dlg, QStringLiteral("物料"), 1);
    // While bss is false, moving in the sheet list leaves the mapping alone: 物料 keeps column 1 and
    // 数量 stays unmapped.
    dlg.md_sheets.first();
    EXPECT_EQ(columnTexts(dlg.cds_import, "excel_column_index"), (QStringList{QStringLiteral("1"), QString()}));

    // With bss set, the same move filters the column list to sheet 1, giving its two columns.
    dlg.bss = true;
    dlg.md_sheets.first();
    EXPECT_EQ(columnTexts(dlg.cds_sheet_column, "excel_column_name"),
              (QStringList{QStringLiteral("第1列 名称"), QStringLiteral("第2列 数量")}));
    whenShown<TKTOrder_Import>([this](TKTOrder_Import &d) {
        mapColumn(d, QStringLiteral("物料"), 1);
        mapColumn(d, QStringLiteral("数量"), 2);
        // Focusing row 1 of the sheet grid makes 二月 current; that shows only its single column and
        // clears both mappings made just before.
        d.grid_sheets->focusCell(1, d.grid_sheets->column(0)); // the user picks the second sheet
        EXPECT_EQ(d.md_sheets.fieldByName(QStringLiteral("sheet_name"))->asString(), QStringLiteral("二月"));
        EXPECT_EQ(columnTexts(d.cds_sheet_column, "excel_column_name"), QStringList{QStringLiteral("第1列 客户")});
        EXPECT_EQ(columnTexts(d.cds_import, "excel_column_index"), (QStringList{QString(), QString()}));

        // With no column mapped, import shows the prompt, keeps the dialog open and leaves bDirty
        // false.
        d.btn_import->click();
        EXPECT_EQ(messages.shown, QStringList{QStringLiteral("请选择导入列数")});
        EXPECT_TRUE(d.isVisible());
        EXPECT_FALSE(d.bDirty);

        // Mapping one target is enough: the second click closes the dialog and sets bDirty.
        mapColumn(d, QStringLiteral("数量"), 1);
        d.btn_import->click();
    });
    // ShowModal returns only after the queued steps have closed the dialog.
    dlg.ShowModal();
    EXPECT_TRUE(dlg.bDirty);
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral("请选择导入列数")}); // confirming a mapping says nothing
}

TEST_F(MessagesTest, ExportChooserNeedsARowAndTakesADoubleClick)
{
    // With no rows, OK does nothing and the dialog stays; only cancel closes it, leaving bDirty
    // false.
    TKTOrder_Export empty;
    whenShown<TKTOrder_Export>([](TKTOrder_Export &d) {
        d.search_btn_ok->click();
        EXPECT_TRUE(d.isVisible());
        d.search_btn_cancel->click();
    });
    empty.ShowModal();
    EXPECT_FALSE(empty.bDirty);

    TKTOrder_Export dlg;
    // Each choice row holds a caption and a component number.
    appendRow(dlg.cds_sel, {QStringLiteral("订单明细"), 11});
    appendRow(dlg.cds_sel, {QStringLiteral("付款计划"), 12});
    dlg.cds_sel.first();
    whenShown<TKTOrder_Export>([](TKTOrder_Export &d) {
        // The second row's rectangle is in viewport coordinates, which is what the mouse events
        // need; the click makes it current and the double-click accepts the dialog with it
        // selected.
        QTreeView *view = d.grid_sel->view();
        const QRect second = view->visualRect(view->model()->index(1, 0));
        // An invalid rectangle means the row is not laid out; the assertion returns from the steps
        // and whenShown then rejects the dialog.
        ASSERT_TRUE(second.isValid());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, second.center());
    });
    dlg.ShowModal();
    EXPECT_TRUE(dlg.bDirty);
    EXPECT_EQ(dlg.cds_sel.fieldByName(QStringLiteral("component_number"))->asInteger(), 12);
}

// ---------------------------------------------------------------- the window's components

// Component rows as a document type stores them (only the columns read here).
void makeComponents(TClientDataSet &rows)
{
    // Field definitions must be assigned before createDataSet builds the table.
    rows.fieldDefs() = {{QStringLiteral("component_number"), FieldType::Integer},
                        {QStringLiteral("component_type_number"), FieldType::Integer},
                        {QStringLiteral("parent_component_number"), FieldType::Integer},
                        {QStringLiteral("caption_name"), FieldType::String, 40},
                        {QStringLiteral("field_name"), FieldType::String, 40},
                        {QStringLiteral("table_number"), FieldType::Integer},
                        {QStringLiteral("procedure_number"), FieldType::Integer},
                        {QStringLiteral("f_invisible"), FieldType::Integer},
                        {QStringLiteral("value_field_name"), FieldType::String, 40},
                        {QStringLiteral("lookup_table_number"), FieldType::Integer}};
    rows.createDataSet();
    // number, type, parent, caption, field, table, procedure, invisible, value field, lookup table
    appendRow(rows, {5, 14, 0, QStringLiteral("增行"), QString(), 1, 1, 0, QString(), 0});
    appendRow(rows, {10, 4, 0, QStringLiteral("订单明细"), QString(), 2, 0, 0, QString(), 0});
    // Children of grid 10: the expectations below leave out 11 (band), 13 (search column), 15
    // (f_invisible set) and 16 (pop-up menu), keeping 12, 14 and 17.
    appendRow(rows, {11, 7, 10, QStringLiteral("基本"), QString(), 2, 0, 0, QString(), 0});
    appendRow(rows, {12, 43, 10, QStringLiteral("日期"), QStringLiteral("due"), 2, 0, 0, QString(), 0});
    appendRow(rows, {13, 48, 10, QStringLiteral("物料"), QStringLiteral("material_number"), 2, 0, 0, QString(), 0});
    appendRow(rows, {14, 49, 10, QStringLiteral("单位"), QStringLiteral("unit_number"), 2, 0, 0, QStringLiteral("unit_name"), 3});
    appendRow(rows, {15, 47, 10, QStringLiteral("隐藏"), QStringLiteral("hidden"), 2, 0, 1, QString(), 0});
    appendRow(rows, {16, 61, 10, QStringLiteral("菜单"), QString(), 2, 0, 0, QString(), 0});
    appendRow(rows, {17, 52, 10, QStringLiteral("备注"), QStringLiteral("note"), 2, 0, 0, QString(), 0});
    appendRow(rows, {20, 5, 0, QStringLiteral("付款计划"), QString(), 4, 0, 0, QString(), 0});
    appendRow(rows, {21, 42, 20, QStringLiteral("已付"), QStringLiteral("paid"), 4, 0, 0, QString(), 0});
    appendRow(rows, {30, 14, 0, QStringLiteral("增行"), QString(), 2, 1, 0, QString(), 0});
    appendRow(rows, {40, 4, 0, QStringLiteral("未建"), QString(), 5, 0, 0, QString(), 0});
}

TEST(ExcelComponents, ImportGoesToTheFirstGridsShownColumns)
{
    TClientDataSet rows;
    makeComponents(rows);
    // Grid 10 comes before grid 40 in the rows and is the answer.
    EXPECT_EQ(firstGridComponent(rows), 10);
    // The append action for table 2 is 30, not 5, which belongs to table 1; table 4 has none,
    // giving 0.
    EXPECT_EQ(appendRowComponent(rows, 2), 30);
    EXPECT_EQ(appendRowComponent(rows, 4), 0);
    QStringList targets;
    // Each target is printed as caption, field, lookup flag, lookup field and lookup table; a
    // plain column has an empty lookup field, hence the double space.
    for (const ExcelImportTarget &t : importTargetsOfGrid(rows, 10))
        targets << QStringLiteral("%1 %2 %3 %4 %5").arg(t.column_name, t.field_name).arg(t.f_lookup).arg(t.lookup_field_name).arg(t.lookup_table_number);
    // No band, search column, hidden column or pop-up menu; lookups carry their list.
    EXPECT_EQ(targets, (QStringList{QStringLiteral("日期 due 0  0"), QStringLiteral("单位 unit_number 1 unit_name 3"),
                                    QStringLiteral("备注 note 0  0")}));
}

TEST(ExcelComponents, ExportOffersTheBuiltGridsAndTreeLists)
{
    TClientDataSet rows;
    makeComponents(rows);
    widgets::Grid grid;
    widgets::TreeList tree;
    QPushButton button;
    // Pairs component numbers with built widgets; 40 has no widget, and the button for 5 is not a
    // grid or tree list.
    std::vector<TKTCom> coms(3);
    coms[0].number = 20, coms[0].com = &tree;
    coms[1].number = 5, coms[1].com = &button;
    coms[2].number = 10, coms[2].com = &grid;
    QStringList offered;
    for (const ExportCandidate &c : exportCandidatesOf(rows, coms))
        offered << QStringLiteral("%1 %2 %3").arg(c.caption_name).arg(c.component_number).arg(c.view == &grid ? "grid" : c.view == &tree ? "tree" : "?");
    // In component order; the grid that was never built (40) is not offered.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("订单明细 10 grid"), QStringLiteral("付款计划 20 tree")}));
}

// ---------------------------------------------------------------- import

// Order rows as an office user types them: a blank row, a unit the unit
// list does not know (桶), and a quantity written in words (十).
const char kOrderCsv[] =
    "名称,数量,单位,日期,备注\n"
    "螺丝,12,个,2026-03-15,\n"
    ",,,,\n"
    "螺母,2.5,箱,,加急\n"
    "垫片,,桶,,\n"
    "扳手,十,个,,\n";

// Converts the CSV to a workbook once for the suite because each conversion starts LibreOffice;
// the static members outlive the individual fixtures. When LibreOffice is missing the workbook
// path stays empty and every test is skipped.
class ExcelImportTest : public MessagesTest {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        workbook = new QString;
        const QString csv = dir->filePath(QStringLiteral("order.csv"));
        // The CSV is UTF-8 text; in the workbook its header is row 1, the blank line row 3 and 扳手
        // row 6.
        writeFile(csv, QByteArray(kOrderCsv));
        if (!excel::office::libreOfficeProgram().isEmpty())
            *workbook = excel::office::convertWithLibreOffice(csv, QStringLiteral("xlsx"), dir->path(), &error);
    }
    static void TearDownTestSuite()
    {
        delete workbook;
        delete dir;
    }

    void SetUp() override
    {
        MessagesTest::SetUp();
        if (excel::office::libreOfficeProgram().isEmpty())
            GTEST_SKIP() << "libreoffice is not installed";
        ASSERT_FALSE(workbook->isEmpty()) << error.toStdString();
        items.fieldDefs() = {{QStringLiteral("item_index"), FieldType::Integer},
                             {QStringLiteral("material_name"), FieldType::String, 40},
                             {QStringLiteral("qty"), FieldType::Float},
                             {QStringLiteral("unit_number"), FieldType::Integer},
                             {QStringLiteral("due"), FieldType::Date},
                             {QStringLiteral("note"), FieldType::String, 40}};
        items.createDataSet();
        // The unit list knows 个 as 1 and 箱 as 2, so 桶 finds no match.
        units.fieldDefs() = {{QStringLiteral("unit_number"), FieldType::Integer}, {QStringLiteral("unit_name"), FieldType::String, 10}};
        units.createDataSet();
        appendRow(units, {1, QStringLiteral("个")});
        appendRow(units, {2, QStringLiteral("箱")});
        units.first();

        job.caption = QStringLiteral("采购订单");
        job.table = &items;
        const auto plain = [](const char *caption, const char *field) {
            return ExcelImportTarget{QString::fromUtf8(caption), QString::fromLatin1(field), 0, QString(), 0};
        };
        // The 单位 target looks the cell text up in unit_name of table 2 and stores the matching
        // unit_number.
        job.targets = {plain("名称", "material_name"), plain("数量", "qty"),
                       {QStringLiteral("单位"), QStringLiteral("unit_number"), 1, QStringLiteral("unit_name"), 2},
                       plain("日期", "due"), plain("备注", "note")};
        // Only table 2 resolves to a list; any other number gives null.
        job.lookupTable = [this](int table) { return table == 2 ? &units : nullptr; };
        // Stands in for the window's append-row action: a new row with the
        // next index, posted as the action dispatcher does.
        job.appendRow = [this] {
            items.append();
            items.fieldByName(QStringLiteral("item_index"))->setValue(++lastIndex);
            items.post();
            return true;
        };
        // The tests check that the import calls these once each around its rows, and not at all
        // when cancelled.
        job.beginRows = [this] { loop << QStringLiteral("begin"); };
        job.endRows = [this] { loop << QStringLiteral("end"); };
    }

    static inline QTemporaryDir *dir = nullptr;
    static inline QString *workbook = nullptr;
    static inline QString error;

    TClientDataSet items, units;
    ExcelImportJob job;
    int lastIndex = 0;
    QStringList loop;
};

TEST_F(ExcelImportTest, MappedCellsGoIntoNewRowsWithLookupsAndBlankRowsLeftOut)
{
    whenShown<TKTOrder_Import>([](TKTOrder_Import &d) {
        // The sheet is named after the CSV file, and each column label is "第N列 " followed by the
        // header text.
        EXPECT_EQ(columnTexts(d.md_sheets, "sheet_name"), QStringList{QStringLiteral("order")});
        EXPECT_EQ(columnTexts(d.cds_sheet_column, "excel_column_name"),
                  (QStringList{QStringLiteral("第1列 名称"), QStringLiteral("第2列 数量"), QStringLiteral("第3列 单位"),
                               QStringLiteral("第4列 日期"), QStringLiteral("第5列 备注")}));
        // Defaults: data starts at row 2, below the header, and blank rows are skipped.
        EXPECT_EQ(d.se_first_row->value(), 2);
        EXPECT_TRUE(d.cb_skip_empty->isChecked());
        mapColumn(d, QStringLiteral("名称"), 1);
        mapColumn(d, QStringLiteral("单位"), 3);
        mapColumn(d, QStringLiteral("日期"), 4);
        mapColumn(d, QStringLiteral("备注"), 5);
        d.btn_import->click();
    });
    // qty is left unmapped, so the words in row 6 cause no error and the call returns 1.
    EXPECT_EQ(importExcel(job, *workbook), 1);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(u'\n').toStdString();
    EXPECT_EQ(loop, (QStringList{QStringLiteral("begin"), QStringLiteral("end")}));
    // Browse state means the last filled row was posted.
    EXPECT_EQ(items.state(), dataset::DataSetState::Browse);
    // Four rows: the blank row 3 is skipped. 桶 leaves unit_number empty; 个 and 箱 give 1 and 2.
    EXPECT_EQ(columnTexts(items, "item_index"), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(columnTexts(items, "material_name"),
              (QStringList{QStringLiteral("螺丝"), QStringLiteral("螺母"), QStringLiteral("垫片"), QStringLiteral("扳手")}));
    EXPECT_EQ(columnTexts(items, "unit_number"), (QStringList{"1", "2", "", "1"}));
    EXPECT_EQ(columnTexts(items, "due"), (QStringList{"2026-03-15", "", "", ""}));
    EXPECT_EQ(columnTexts(items, "note"), (QStringList{"", QStringLiteral("加急"), "", ""}));
    EXPECT_EQ(columnTexts(items, "qty"), (QStringList{"", "", "", ""})); // not mapped
}

TEST_F(ExcelImportTest, FirstRowZeroCountsAsOneAndBlankRowsStayWhenAsked)
{
    whenShown<TKTOrder_Import>([](TKTOrder_Import &d) {
        // A first row of 0 is read as row 1, so the header itself is imported; with skipping off,
        // the blank row becomes a row with an empty name, giving six rows.
        d.se_first_row->setValue(0);
        d.cb_skip_empty->setChecked(false);
        mapColumn(d, QStringLiteral("名称"), 1);
        d.btn_import->click();
    });
    EXPECT_EQ(importExcel(job, *workbook), 1);
    EXPECT_EQ(columnTexts(items, "material_name"),
              (QStringList{QStringLiteral("名称"), QStringLiteral("螺丝"), QString(), QStringLiteral("螺母"),
                           QStringLiteral("垫片"), QStringLiteral("扳手")}));
}

TEST_F(ExcelImportTest, ACellThatDoesNotFitStopsTheImportAtItsPlace)
{
    whenShown<TKTOrder_Import>([](TKTOrder_Import &d) {
        mapColumn(d, QStringLiteral("名称"), 1);
        mapColumn(d, QStringLiteral("数量"), 2);
        d.btn_import->click();
    });
    // Row 6 column 2 holds 十, which does not fit the Float field: the import returns -1, names
    // that cell in the message and still calls endRows.
    EXPECT_EQ(importExcel(job, *workbook), -1);
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral("在导入第6行 第2列 数据时发生格式错误")});
    EXPECT_EQ(loop, (QStringList{QStringLiteral("begin"), QStringLiteral("end")}));
    // Brings items back to browse mode before reading, since the row being filled at the failure
    // may still be open.
    items.checkBrowseMode();
    // Only the rows before the failing cell are checked: 12, 2.5, and empty for the blank quantity
    // of 垫片.
    EXPECT_EQ(columnTexts(items, "material_name").mid(0, 3),
              (QStringList{QStringLiteral("螺丝"), QStringLiteral("螺母"), QStringLiteral("垫片")}));
    EXPECT_EQ(columnTexts(items, "qty").mid(0, 3), (QStringList{"12", "2.5", ""}));
}

TEST_F(ExcelImportTest, CancelledDialogImportsNothing)
{
    whenShown<TKTOrder_Import>([](TKTOrder_Import &d) {
        mapColumn(d, QStringLiteral("名称"), 1);
        // Closing with this button counts as cancel: the result is 0, no row is added and
        // beginRows never runs.
        d.btn_del_all->click();
    });
    EXPECT_EQ(importExcel(job, *workbook), 0);
    EXPECT_TRUE(items.isEmpty());
    EXPECT_TRUE(loop.isEmpty());
}

TEST_F(ExcelImportTest, DamagedWorkbookIsReported)
{
    const QString damaged = dir->filePath(QStringLiteral("damaged.xls"));
    // The length argument writes exactly 40 bytes, a file that is not a whole workbook; opening it
    // fails before any dialog, so no steps are queued.
    writeFile(damaged, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 only the start of a workbook", 40));
    EXPECT_EQ(importExcel(job, damaged), -1);
    EXPECT_EQ(messages.shown,
              QStringList{QStringLiteral("打开Excel文件出错，请检查文件是否损坏 或者 系统是否安装了 Microsoft Excel!")});
    EXPECT_TRUE(items.isEmpty());
}

// ---------------------------------------------------------------- export

class ExcelExportTest : public MessagesTest {
protected:
    void SetUp() override
    {
        MessagesTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // Two lines shared by both grids: detail shows three columns, payments only code.
        lines.fieldDefs() = {{QStringLiteral("code"), FieldType::String, 20},
                             {QStringLiteral("name"), FieldType::String, 40},
                             {QStringLiteral("qty"), FieldType::Float}};
        lines.createDataSet();
        appendRow(lines, {QStringLiteral("A-01"), QStringLiteral("螺丝"), 12});
        appendRow(lines, {QStringLiteral("A-02"), QStringLiteral("六角螺母"), 2.5});
        linesSource.setDataSet(&lines);
        detail.addColumn(QStringLiteral("code"), QStringLiteral("编码"));
        detail.addColumn(QStringLiteral("name"), QStringLiteral("名称"));
        detail.addColumn(QStringLiteral("qty"), QStringLiteral("数量"));
        detail.setDataSource(&linesSource);
        payments.addColumn(QStringLiteral("code"), QStringLiteral("编码"));
        payments.setDataSource(&linesSource);
    }

    // Answers the save dialog with a file in the test folder, noting the name offered.
    ExportFileChooser saveAs(const QString &fileName)
    {
        return [this, fileName](QWidget *, const QString &defaultName) -> std::optional<ExportFileChoice> {
            offeredName = defaultName;
            if (fileName.isEmpty())
                return std::nullopt;
            return ExportFileChoice{dir.filePath(fileName), widgets::ExportFormat::Xlsx};
        };
    }

    QTemporaryDir dir;
    TClientDataSet lines;
    dataset::TDataSource linesSource;
    widgets::Grid detail, payments;
    QString offeredName;
};

TEST_F(ExcelExportTest, TheOnlyGridIsNamedAfterTheWindow)
{
    // With a single candidate no chooser is shown; the default name is the window caption with "/"
    // turned into "_", and the cancelled save makes the call return 0.
    EXPECT_EQ(exportComponent(nullptr, QStringLiteral("采购订单/明细"), {{QStringLiteral("订单明细"), 11, &detail}}, saveAs({})), 0);
    EXPECT_EQ(offeredName, QStringLiteral("采购订单_明细"));
}

TEST_F(ExcelExportTest, ChosenGridIsWrittenAsAWorkbookOfficeReadsBack)
{
    if (excel::office::libreOfficeProgram().isEmpty())
        GTEST_SKIP() << "libreoffice is not installed";
    const std::vector<ExportCandidate> candidates{{QStringLiteral("付款计划"), 12, &payments},
                                                  {QStringLiteral("订单明细"), 11, &detail}};
    // Two candidates bring up the chooser; the steps pick component 11 before confirming.
    whenShown<TKTOrder_Export>([](TKTOrder_Export &d) {
        d.cds_sel.locate(QStringLiteral("component_number"), 11);
        d.search_btn_ok->click();
    });
    ASSERT_EQ(exportComponent(nullptr, QStringLiteral("采购订单"), candidates, saveAs(QStringLiteral("export.xlsx"))), 1);
    // The offered name is the chosen grid's caption rather than the window caption.
    EXPECT_EQ(offeredName, QStringLiteral("订单明细"));

    QString error;
    // Reading the exported workbook back through LibreOffice into CSV checks that another program
    // can open it.
    const QString csv = excel::office::convertWithLibreOffice(dir.filePath(QStringLiteral("export.xlsx")),
                                                              QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
                                                              dir.path(), &error);
    ASSERT_FALSE(csv.isEmpty()) << error.toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Empty pieces are dropped, so a trailing newline adds no row.
    const QStringList rows = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // Texts come back quoted, numbers as numbers.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("\"编码\",\"名称\",\"数量\""), QStringLiteral("\"A-01\",\"螺丝\",12"),
                                 QStringLiteral("\"A-02\",\"六角螺母\",2.5")}));
}

} // namespace
