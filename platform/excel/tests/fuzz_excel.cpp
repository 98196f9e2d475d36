// Fuzz target for the workbook readers: any bytes, opened as a workbook, must
// either be refused with an ExcelError or give sheets within the limits of
// the file format. Anything else (a crash, another exception, a hang) is a
// fault. The readers take a path, so the input goes to an in-memory file
// (memfd) that is opened through /proc/self/fd. An .xls file is read by
// FreeXL in a child process; a child that crashes must come back as a
// refusal, never reach this process.
//
// With libFuzzer only LLVMFuzzerTestOneInput is used; built as an ordinary
// program it replays the seed files, their prefixes and mutations as a test;
// `fuzz_excel --write-seeds DIR` writes the seed corpus again.

#include "platform/excel/workbook.h"

#include <QString>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace kt::excel;

// One in-memory file for the whole run, rewritten for every input.
QString inputPath(const uint8_t *data, size_t size)
{
    static const int fd = memfd_create("fuzz_excel", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, 0) != 0) {
        std::perror("fuzz_excel: in-memory file");
        std::abort();
    }
    for (size_t done = 0; done < size;) {
        const ssize_t n = pwrite(fd, data + done, size - done, off_t(done));
        if (n <= 0) {
            std::perror("fuzz_excel: in-memory file");
            std::abort();
        }
        done += size_t(n);
    }
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

void checkSheet(const Sheet &sheet)
{
    const int rows = sheet.usedRows(), columns = sheet.usedColumns();
    if (rows < 0 || rows > Sheet::kMaxRows || columns < 0 || columns > Sheet::kMaxColumns || (rows == 0) != (columns == 0)) {
        std::fprintf(stderr, "sheet %s has a used range of %d rows and %d columns\n", qPrintable(sheet.name()), rows, columns);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        const Workbook book = Workbook::open(inputPath(data, size));
        for (const Sheet &sheet : book.sheets())
            checkSheet(sheet);
    } catch (const ExcelError &) {
    }
    return 0;
}

#ifndef KT_LIBFUZZER
#include "cmake/fuzz_replay.h"
#include "platform/excel/tests/libreoffice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <minizip/zip.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// A package written by hand with its parts stored, not compressed, so that
// the fuzzer's changes reach the XML: two sheets (a worksheet and a chart
// sheet, which holds no cells), shared strings with rich text and phonetic
// runs, an own and built-in date and time formats, the 1904 date system, and
// cells of every type, with and without references.
const std::pair<const char *, const char *> kStoredParts[] = {
    {"[Content_Types].xml",
     R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/></Types>)"},
    {"_rels/.rels",
     R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
    {"xl/workbook.xml",
     R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><workbookPr date1904="true"/><sheets><sheet name="数据" sheetId="1" r:id="rId1"/><sheet name="图" sheetId="2" r:id="rId2"/></sheets></workbook>)"},
    {"xl/_rels/workbook.xml.rels",
     R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
     R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
     R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet" Target="/xl/chartsheets/sheet2.xml"/>)"
     R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
     R"(<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="./styles.xml"/></Relationships>)"},
    {"xl/sharedStrings.xml",
     R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>名称</t></si><si><r><t>富</t></r><r><t xml:space="preserve">文本 </t></r><rPh sb="0" eb="1"><t>フ</t></rPh></si></sst>)"},
    {"xl/styles.xml",
     R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy\-mm\-dd hh:mm;[Red]&quot;-&quot;"/></numFmts>)"
     R"(<cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="14"/><xf numFmtId="21"/></cellXfs></styleSheet>)"},
    {"xl/worksheets/sheet1.xml",
     R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
     R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="inlineStr"><is><t>行内</t></is></c></row>)"
     R"(<row><c t="b"><v>1</v></c><c><v>3.25</v></c><c s="1"><v>45000.5</v></c><c s="2"><v>45000</v></c><c s="3"><v>0.75</v></c></row>)"
     R"(<row r="5"><c r="A5" t="e"><v>#DIV/0!</v></c><c r="B5" t="str"><f>A1&amp;B1</f><v>名称富文本</v></c><c r="C5" t="d"><v>2026-03-15T08:30:00</v></c><c r="XFD5"><v>1e20</v></c></row>)"
     R"(</sheetData></worksheet>)"},
};

bool writeStoredPackage(const QString &path)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const auto &[part, xml] : kStoredParts) {
        const std::string bytes(xml);
        ok = ok && zipOpenNewFileInZip(zip, part, nullptr, nullptr, 0, nullptr, 0, nullptr, 0 /* stored */, 0) == ZIP_OK
             && zipWriteInFileInZip(zip, bytes.data(), unsigned(bytes.size())) == ZIP_OK && zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// A small table saved by LibreOffice as .xlsx and as .xls: shared strings,
// numbers, a date, a time stamp and booleans as an office program writes them.
bool writeOfficeWorkbooks(const QString &dir)
{
    QTemporaryDir work;
    const QString csv = work.filePath(QStringLiteral("goods.csv"));
    QFile file(csv);
    if (!file.open(QIODevice::WriteOnly)
        || file.write("名称,数量,日期,时间,标志\n苹果,12,2026-03-15,2025-12-31 08:30:00,TRUE\n\"梨, 大\",-0.25,,,FALSE\n") < 0)
        return false;
    file.close();
    for (const char *format : {"xlsx", "xls"}) {
        QString error;
        const QString converted = kt::excel::office::convertWithLibreOffice(csv, QLatin1String(format), work.path(), &error);
        const QString target = QDir(dir).filePath(QStringLiteral("goods.") + QLatin1String(format));
        QFile::remove(target);
        if (converted.isEmpty() || !QFile::copy(converted, target)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return false;
        }
    }
    return true;
}

int writeSeeds(const QString &dir)
{
    QDir().mkpath(dir);
    const QString stored = QDir(dir).filePath(QStringLiteral("parts.xlsx"));
    QFile::remove(stored);
    return writeStoredPackage(stored) && writeOfficeWorkbooks(dir) ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::string(argv[1]) == "--write-seeds")
        return writeSeeds(QString::fromLocal8Bit(argv[2]));
    kt::fuzz::ReplayOptions options;
    options.prefixStep = 37;
    options.mutationsPerSeed = 1500;
    return kt::fuzz::replayMain(argc, argv, QStringLiteral("platform/excel/tests/fuzz_seeds"), options,
                                "every workbook was read or refused with its own error");
}
#endif
