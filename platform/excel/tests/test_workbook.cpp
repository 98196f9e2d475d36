/*
 * Tests Workbook::open end to end on real files. A goods CSV is converted once by LibreOffice into
 * .xlsx and .xls, and both must give the same cell texts. Damaged copies and hand-built zip
 * packages must be refused with the path, and the bad part, in the message. A libxlsxwriter
 * workbook covers inline strings, date formats, offset data and an empty sheet. Tests that need
 * LibreOffice are skipped when it is not installed.
 */
#include "platform/excel/workbook.h"
#include "platform/excel/tests/libreoffice.h"

#include "database/tests/printqstring.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <xlsxwriter.h>

using namespace kt::excel;

namespace {

// ASSERT_TRUE in a void helper returns only from the helper, so the caller goes on after a failed
// open.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array instead of failing the test here.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A table of goods with a quoted comma, an empty row, dates, a time stamp,
// booleans and a number longer than a double's exponent-free range in
// Excel's display, as an office user would type it.
const char kGoodsCsv[] =
    "名称,数量,单价,日期,时间,标志\n"
    "苹果,12,3.5,2026-03-15,2025-12-31 08:30:00,TRUE\n"
    "\"梨, 大\",-3,0.25,,,FALSE\n"
    ",,,,,\n"
    "橙子,1234567890123,0.001,,,\n";

struct ExpectedCell {
    int row, column;
    const char *text;
};

// The goods table's used range is 5 rows by 6 columns. Row 4 is empty but lies inside the range
// because row 5 has values. Row 6, column 7 and row 0 lie outside it and must read as empty, like
// the blank cells of rows 3 to 5.
const ExpectedCell kGoodsCells[] = {
    {1, 1, "名称"}, {1, 6, "标志"},
    {2, 1, "苹果"}, {2, 2, "12"}, {2, 3, "3.5"}, {2, 4, "2026-03-15"}, {2, 5, "2025-12-31 08:30:00"},
    {3, 1, "梨, 大"}, {3, 2, "-3"}, {3, 3, "0.25"}, {3, 4, ""},
    {4, 1, ""}, {4, 3, ""},
    {5, 1, "橙子"}, {5, 2, "1234567890123"}, {5, 3, "0.001"}, {5, 6, ""},
    {6, 1, ""}, {1, 7, ""}, {0, 1, ""},
};

// The goods table converted by LibreOffice, once for all tests: .xlsx and .xls.
class OfficeWorkbooks : public ::testing::Test {
protected:
    // The conversions run once for the whole suite and live in static pointers. Without
    // LibreOffice the pointers stay null and SetUp skips each test. The .xls is tried only after
    // the .xlsx has succeeded, and error keeps the message of whichever conversion failed.
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        const QString csv = dir->filePath(QStringLiteral("goods.csv"));
        writeFile(csv, QByteArray(kGoodsCsv));
        if (office::libreOfficeProgram().isEmpty())
            return;
        xlsx = new QString(office::convertWithLibreOffice(csv, QStringLiteral("xlsx"), dir->path(), &error));
        if (!xlsx->isEmpty())
            xls = new QString(office::convertWithLibreOffice(csv, QStringLiteral("xls"), dir->path(), &error));
    }
    static void TearDownTestSuite()
    {
        delete xlsx;
        delete xls;
        delete dir;
        xlsx = xls = nullptr;
        dir = nullptr;
    }
    void SetUp() override
    {
        if (office::libreOfficeProgram().isEmpty())
            GTEST_SKIP() << "libreoffice is not installed";
        // This is reached only when LibreOffice is present, so a null or empty path means a
        // conversion failed, and its message is shown.
        ASSERT_TRUE(xlsx && !xlsx->isEmpty() && xls && !xls->isEmpty()) << error.toStdString();
    }

    // Booleans: .xlsx marks them as such; FreeXL hands the ones of an .xls
    // over as the numbers 1 and 0.
    static void expectGoods(const Workbook &book, const char *yes, const char *no)
    {
        ASSERT_EQ(book.sheetCount(), 1);
        const Sheet &sheet = book.sheet(0);
        EXPECT_EQ(sheet.name(), QStringLiteral("goods"));
        EXPECT_EQ(sheet.usedRows(), 5);
        EXPECT_EQ(sheet.usedColumns(), 6);
        for (const ExpectedCell &c : kGoodsCells)
            EXPECT_EQ(sheet.cellText(c.row, c.column), QString::fromUtf8(c.text)) << "row " << c.row << " column " << c.column;
        EXPECT_EQ(sheet.cellText(2, 6), QString::fromLatin1(yes));
        EXPECT_EQ(sheet.cellText(3, 6), QString::fromLatin1(no));
    }

    static inline QTemporaryDir *dir = nullptr;
    static inline QString *xlsx = nullptr;
    static inline QString *xls = nullptr;
    static inline QString error;
};

TEST_F(OfficeWorkbooks, XlsxGivesTheCellTexts)
{
    expectGoods(Workbook::open(*xlsx), "TRUE", "FALSE");
}

TEST_F(OfficeWorkbooks, XlsGivesTheSameCellTexts)
{
    expectGoods(Workbook::open(*xls), "1", "0");
}

TEST_F(OfficeWorkbooks, FormatIsToldByContentsNotByName)
{
    // QFile::copy does not overwrite, so any earlier copy is removed first. The zip contents must
    // still be read as .xlsx despite the .xls name.
    const QString renamed = dir->filePath(QStringLiteral("really-xlsx.xls"));
    QFile::remove(renamed);
    ASSERT_TRUE(QFile::copy(*xlsx, renamed));
    expectGoods(Workbook::open(renamed), "TRUE", "FALSE");
}

// What the readers must refuse, each with the file named in the message.
TEST_F(OfficeWorkbooks, DamagedFilesAreRefused)
{
    // Each case breaks the file in one way: text with no known signature, an empty file, a zip cut
    // in half, an .xls cut to 1536 bytes, and an .xls whose bytes after the first 512 are all
    // 0xFF.
    const QByteArray goodXlsx = readFile(*xlsx), goodXls = readFile(*xls);
    const std::pair<const char *, QByteArray> cases[] = {
        {"text.xlsx", QByteArray("名称,数量\n苹果,12\n")},
        {"empty.xls", QByteArray()},
        {"cut.xlsx", goodXlsx.left(goodXlsx.size() / 2)},
        {"cut.xls", goodXls.left(1536)},
        {"tail-damaged.xls", goodXls.left(512) + QByteArray(goodXls.size() - 512, '\xFF')},
    };
    for (const auto &[name, bytes] : cases) {
        const QString path = dir->filePath(QString::fromLatin1(name));
        writeFile(path, bytes);
        try {
            Workbook::open(path);
            ADD_FAILURE() << name << " was read";
        } catch (const ExcelError &e) {
            // The message must name the damaged file's path; the kind of refusal is not checked.
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
        }
    }
    // A missing file fails at opening and throws the same error type.
    EXPECT_THROW(Workbook::open(dir->filePath(QStringLiteral("missing.xlsx"))), ExcelError);
}

// Hand-made packages whose zip is sound but whose parts are not.
class DamagedParts : public ::testing::Test {
protected:
    // Writes each part as a deflated zip entry under its own name, so the zip opens while the
    // parts inside can still be broken. EXPECT is used rather than ASSERT because gtest's fatal
    // assertions need a function returning void.
    QString package(const char *name, const std::vector<std::pair<QString, QByteArray>> &parts)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
        EXPECT_NE(zip, nullptr);
        for (const auto &[part, bytes] : parts) {
            EXPECT_EQ(zipOpenNewFileInZip(zip, part.toUtf8().constData(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                                          Z_DEFLATED, Z_DEFAULT_COMPRESSION),
                      ZIP_OK);
            zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size()));
            zipCloseFileInZip(zip);
        }
        zipClose(zip, nullptr);
        return path;
    }
    static QByteArray workbookXml()
    {
        return "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
               "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
               "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    }
    static QByteArray workbookRels(bool withStrings)
    {
        // rId1 points to worksheets/sheet1.xml, resolved against the xl folder, which is why the
        // sheet part is named xl/worksheets/sheet1.xml. The shared strings relation is added only
        // for the case that uses it.
        QByteArray rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
        if (withStrings)
            rels += "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        return rels + "</Relationships>";
    }
    static QByteArray sheetXml(const QByteArray &cells)
    {
        return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData><row r=\"1\">" + cells
               + "</row></sheetData></worksheet>";
    }
    QTemporaryDir dir;
};

TEST_F(DamagedParts, EachBrokenPartIsNamed)
{
    const QString rels = QStringLiteral("xl/_rels/workbook.xml.rels"), book = QStringLiteral("xl/workbook.xml"),
                  sheet = QStringLiteral("xl/worksheets/sheet1.xml"), strings = QStringLiteral("xl/sharedStrings.xml");
    const QByteArray sst = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>a</t></si></sst>";
    struct Case {
        const char *name;
        std::vector<std::pair<QString, QByteArray>> parts;
        QString blamedPart;
    };
    // Each case names the part the message must blame. They are a package with no workbook part,
    // relations that point to a missing sheet, an unclosed c element, and row 0 in A0. Then come
    // column XFE, 24 × 676 + 6 × 26 + 5 = 16385, one past kMaxColumns, and shared string index 1
    // in a table that holds only index 0.
    const Case cases[] = {
        {"no-workbook.xlsx", {{QStringLiteral("docProps/app.xml"), "<Properties/>"}}, book},
        {"no-sheet.xlsx", {{book, workbookXml()}, {rels, workbookRels(false)}}, sheet},
        {"bad-xml.xlsx", {{book, workbookXml()}, {rels, workbookRels(false)}, {sheet, sheetXml("<c r=\"A1\"><v>1</v>")}}, sheet},
        {"bad-ref.xlsx", {{book, workbookXml()}, {rels, workbookRels(false)}, {sheet, sheetXml("<c r=\"A0\"><v>1</v></c>")}}, sheet},
        {"far-ref.xlsx", {{book, workbookXml()}, {rels, workbookRels(false)}, {sheet, sheetXml("<c r=\"XFE1\"><v>1</v></c>")}}, sheet},
        {"bad-string.xlsx",
         {{book, workbookXml()}, {rels, workbookRels(true)}, {strings, sst}, {sheet, sheetXml("<c r=\"A1\" t=\"s\"><v>1</v></c>")}},
         sheet},
    };
    for (const Case &c : cases) {
        const QString path = package(c.name, c.parts);
        try {
            Workbook::open(path);
            ADD_FAILURE() << c.name << " was read";
        } catch (const ExcelError &e) {
            EXPECT_TRUE(e.message().contains(path) && e.message().contains(c.blamedPart)) << e.message().toStdString();
        }
    }
}

// A workbook written by another program (libxlsxwriter): inline strings
// instead of shared ones, built-in and own date formats, a sheet whose data
// starts away from A1, and an empty sheet.
TEST(WrittenWorkbook, InlineStringsFormatsAndEmptySheets)
{
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("written.xlsx")).toUtf8();
    lxw_workbook_options options{};
    // In constant-memory mode libxlsxwriter writes strings inline, so this workbook has no shared
    // strings part.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(path.constData(), &options);
    ASSERT_NE(wb, nullptr);
    lxw_worksheet *first = workbook_add_worksheet(wb, "一月");
    workbook_add_worksheet(wb, "空白");
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy\"年\"m\"月\"d\"日\"");
    lxw_format *time = workbook_add_format(wb);
    format_set_num_format_index(time, 20); // h:mm
    lxw_format *money = workbook_add_format(wb);
    format_set_num_format(money, "#,##0.00");
    // libxlsxwriter counts rows and columns from 0, so row 2, column 2 is C3, read back as
    // cellText(3, 3).
    worksheet_write_string(first, 2, 2, "客户", nullptr);
    worksheet_write_string(first, 2, 3, "到期", nullptr);
    worksheet_write_string(first, 3, 2, "华南五金", nullptr);
    lxw_datetime due{2026, 3, 15, 0, 0, 0};
    worksheet_write_datetime(first, 3, 3, &due, date);
    // A date of all zeros writes only a time, which must read back as hh:mm:ss.
    lxw_datetime at{0, 0, 0, 18, 5, 0};
    worksheet_write_datetime(first, 3, 4, &at, time);
    worksheet_write_number(first, 3, 5, 1234.5, money);
    worksheet_write_boolean(first, 3, 6, 1, nullptr);
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);

    const Workbook book = Workbook::open(QString::fromUtf8(path));
    ASSERT_EQ(book.sheetCount(), 2);
    const Sheet &sheet = book.sheet(0);
    EXPECT_EQ(sheet.name(), QStringLiteral("一月"));
    // The used range starts at A1 whatever the data's offset: the last row, 3 from 0, gives 4
    // rows, and the last column, 6 from 0, gives 7.
    EXPECT_EQ(sheet.usedRows(), 4);
    EXPECT_EQ(sheet.usedColumns(), 7);
    EXPECT_EQ(sheet.cellText(3, 3), QStringLiteral("客户"));
    EXPECT_EQ(sheet.cellText(4, 3), QStringLiteral("华南五金"));
    EXPECT_EQ(sheet.cellText(4, 4), QStringLiteral("2026-03-15"));
    EXPECT_EQ(sheet.cellText(4, 5), QStringLiteral("18:05:00"));
    // The value is given as 1234.5, not as 1,234.50 as the #,##0.00 format would draw it.
    EXPECT_EQ(sheet.cellText(4, 6), QStringLiteral("1234.5"));
    EXPECT_EQ(sheet.cellText(4, 7), QStringLiteral("TRUE"));
    EXPECT_EQ(sheet.cellText(1, 1), QString());
    EXPECT_EQ(book.sheet(1).name(), QStringLiteral("空白"));
    EXPECT_EQ(book.sheet(1).usedRows(), 0);
    EXPECT_EQ(book.sheet(1).usedColumns(), 0);
}

} // namespace
