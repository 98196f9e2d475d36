/*
 * Reads the cells of an .xlsx workbook into Sheet objects as text. Package opens the zip through
 * minizip and streams one part at a time into an XmlHandler through ZipEntryDevice. It turns
 * missing, malformed or corrupted parts into ExcelError. readXlsx follows the root relationships
 * to the workbook part, reads its sheet list and the 1904 flag, then uses the workbook's
 * relationships to find shared strings, styles and each worksheet. SheetParser turns each cell
 * into text with the shared strings and the per-style date formats, and the list and vector it
 * refers to must outlive it.
 */
#include "platform/excel/xlsxreader.h"

#include "platform/excel/cellvalues.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QXmlStreamReader>
#include <QFile>
#include <minizip/unzip.h>

#include <algorithm>
#include <functional>

namespace kt::excel {

namespace {

using XmlHandler = std::function<void(QXmlStreamReader &)>;

// The entry of a zip archive that is open for reading, as a sequential device.
class ZipEntryDevice : public QIODevice {
public:
    // The device opens itself at construction; the caller must already have opened the current zip
    // entry with unzOpenCurrentFile, and closes it afterwards.
    explicit ZipEntryDevice(unzFile zip) : m_zip(zip) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    int lastError() const { return m_error; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // unzReadCurrentFile takes an unsigned length, so each read is capped at 1 MiB (1 << 20
        // bytes); 0 means the entry's end and a negative value is a minizip error, kept for
        // Package::read to report.
        const int n = unzReadCurrentFile(m_zip, data, unsigned(std::min<qint64>(maxSize, 1 << 20)));
        if (n < 0) {
            m_error = n;
            setErrorString(QStringLiteral("unpacking error %1").arg(n));
            return -1;
        }
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    unzFile m_zip;
    // Stays UNZ_OK until a read fails, then holds the code of the latest failed read.
    int m_error = UNZ_OK;
};

// The zip archive of a workbook and its XML parts. Read through minizip, the
// same library the workbook writer uses, so that one process holds one zip
// implementation.
class Package {
public:
    // unzOpen64 gives null for a file it cannot open as a zip, so a constructed Package never
    // holds a null handle.
    explicit Package(const QString &path) : m_path(path), m_zip(unzOpen64(QFile::encodeName(path).constData()))
    {
        if (!m_zip)
            throw ExcelError(QStringLiteral("%1: not a readable zip archive").arg(path));
    }
    ~Package() { unzClose(m_zip); }
    Package(const Package &) = delete;
    Package &operator=(const Package &) = delete;

    // When found, the part becomes the archive's current entry, which unzOpenCurrentFile in read
    // relies on; names are compared without regard to case.
    bool has(const QString &part) { return unzLocateFile(m_zip, part.toUtf8().constData(), kCaseInsensitive) == UNZ_OK; }

    // Streams a part through handler; throws when the part is missing, is no
    // well-formed XML or fails its checksum.
    void read(const QString &part, const XmlHandler &handler)
    {
        if (!has(part))
            throw damaged(part, QStringLiteral("missing"));
        if (const int rc = unzOpenCurrentFile(m_zip); rc != UNZ_OK)
            throw damaged(part, QStringLiteral("cannot be unpacked (error %1)").arg(rc));
        ZipEntryDevice entry(m_zip);
        QXmlStreamReader xml(&entry);
        handler(xml);
        // The rest of the entry is read even when the handler stopped early, since minizip
        // compares the checksum only once the whole entry has been read; after an XML error the
        // stream is abandoned.
        if (!xml.hasError())
            while (entry.read(4096).size() > 0) {} // to the end, so that the checksum is verified
        // The entry is closed before any throw, so the archive can open another part later. The
        // checks then run in this order so that a stream cut short by an unpacking error is
        // reported as that error, not as the XML error it causes.
        const int closed = unzCloseCurrentFile(m_zip);
        if (entry.lastError() != UNZ_OK)
            throw damaged(part, QStringLiteral("cannot be unpacked (error %1)").arg(entry.lastError()));
        if (xml.hasError())
            throw damaged(part, QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString()));
        if (closed != UNZ_OK)
            throw damaged(part, QStringLiteral("fails its checksum (error %1)").arg(closed));
    }

    // Returns rather than throws, so callers write "throw damaged(...)"; the message names the
    // workbook path, the part and the reason.
    ExcelError damaged(const QString &part, const QString &why) const
    {
        return ExcelError(QStringLiteral("%1: damaged workbook, part %2 %3").arg(m_path, part, why));
    }

private:
    static constexpr int kCaseInsensitive = 2;
    QString m_path;
    unzFile m_zip;
};

struct Relationship {
    QString type;
    QString target; // a part name inside the archive
};

// A relationship's target relative to the folder of the part that names it.
QString resolvePart(const QString &folder, const QString &target)
{
    // A leading "/" makes the target relative to the archive root, e.g. "/xl/workbook.xml" ->
    // "xl/workbook.xml". Otherwise it is joined to the folder and cleanPath folds "..", so folder
    // "xl/worksheets" with "../media/a.png" gives "xl/media/a.png".
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(folder.isEmpty() ? target : folder + u'/' + target);
}

QString folderOf(const QString &part)
{
    // "xl/worksheets/sheet1.xml" -> "xl/worksheets"; a part at the archive root gives an empty
    // folder.
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

QString relationshipsPartOf(const QString &part)
{
    const QString folder = folderOf(part);
    const QString name = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    // "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels"; the empty part name gives "_rels/.rels",
    // the package's own relationships that readXlsx reads first.
    return (folder.isEmpty() ? QString() : folder + u'/') + QStringLiteral("_rels/") + name + QStringLiteral(".rels");
}

// Id -> relationship of a part (none when the part has no relationships).
QHash<QString, Relationship> readRelationships(Package &package, const QString &part)
{
    QHash<QString, Relationship> rels;
    const QString relsPart = relationshipsPartOf(part);
    // A part without a relationships part simply has none; only a present but damaged one throws.
    if (!package.has(relsPart))
        return rels;
    package.read(relsPart, [&](QXmlStreamReader &xml) {
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship") {
                const auto a = xml.attributes();
                // Targets are resolved against the folder of the part the relationships belong to,
                // not the folder of the .rels part itself; a repeated Id keeps the last entry.
                rels.insert(a.value(QLatin1String("Id")).toString(),
                            {a.value(QLatin1String("Type")).toString(), resolvePart(folderOf(part), a.value(QLatin1String("Target")).toString())});
            }
        }
    });
    return rels;
}

// The target of the first relationship of a type; empty when there is none.
QString targetOfType(const QHash<QString, Relationship> &rels, QStringView typeSuffix)
{
    // Matches only the end of the type URI, so whatever namespace comes before the suffix is
    // accepted.
    for (const Relationship &r : rels)
        if (r.type.endsWith(typeSuffix))
            return r.target;
    return {};
}

// The text of a string item (<si> or <is>): its plain text or all its rich
// text runs, without the phonetic guide runs (<rPh>) of East Asian text.
QString readStringItem(QXmlStreamReader &xml)
{
    // The reader stands on the <si> or <is> start tag; its name marks the end tag that stops the
    // loop, since one function serves both elements.
    const QString end = xml.name().toString();
    QString text;
    // Counts open <rPh> elements, so <t> text inside a phonetic run, at any depth, is left out.
    int phonetic = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0)
                text += xml.readElementText();
        } else if (token == QXmlStreamReader::EndElement) {
            // readElementText consumes a <t> up to its own end tag, so the end tags seen here
            // belong only to other elements.
            if (xml.name() == u"rPh")
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return text;
}

QStringList readSharedStrings(Package &package, const QString &part)
{
    QStringList strings;
    package.read(part, [&](QXmlStreamReader &xml) {
        // Each <si> becomes one entry, so a cell's shared-string index is its position in this
        // list.
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
                strings.append(readStringItem(xml));
    });
    return strings;
}

// Per cell format (the s attribute of a cell): the date format code it
// draws numbers with, or empty when it draws them as numbers.
std::vector<QString> readDateFormats(Package &package, const QString &part)
{
    // Custom number formats by id, looked up as each xf is read, so this relies on <numFmts>
    // coming before <cellXfs> in the part.
    QHash<int, QString> ownCodes;
    std::vector<QString> formats;
    package.read(part, [&](QXmlStreamReader &xml) {
        // <xf> elements also appear under <cellStyleXfs>; only those under <cellXfs> are what a
        // cell's s attribute indexes, so this flag limits counting to them.
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                const auto a = xml.attributes();
                if (xml.name() == u"numFmt") {
                    ownCodes.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
                } else if (xml.name() == u"cellXfs") {
                    inCellXfs = true;
                } else if (inCellXfs && xml.name() == u"xf") {
                    const int id = a.value(QLatin1String("numFmtId")).toInt();
                    // formatCodeOf gets the id and the workbook's own code for it (empty when the
                    // part declares none); the result is kept only when isDateFormat accepts it.
                    const QString code = formatCodeOf(id, ownCodes.value(id));
                    // One entry per xf in order, so entry i serves cells with s="i".
                    formats.push_back(isDateFormat(code) ? code : QString());
                }
            } else if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs") {
                inCellXfs = false;
            }
        }
    });
    return formats;
}

// "B12" -> row 12, column 2; false when it is no cell reference within the sheet limits.
bool parseCellReference(QStringView ref, int *row, int *column)
{
    qsizetype i = 0;
    qint64 c = 0, r = 0;
    // Letters are read as a base-26 number with A=1, so "B" is 2 and "AA" is 1*26+1 = 27. Only
    // ASCII letters count, and the check after each step stops an overlong run before it can
    // overflow.
    for (; i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128; ++i) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (c > Sheet::kMaxColumns)
            return false;
    }
    // Neither "12" (no letters) nor "B" (no digits) is a reference.
    if (i == 0 || i == ref.size())
        return false;
    for (; i < ref.size(); ++i) {
        if (!ref[i].isDigit() || ref[i].unicode() >= 128)
            return false;
        // Digits must run to the end, so "B12x" fails; "B12" gives r = 1*10+2 = 12, and each step
        // is checked against kMaxRows.
        r = r * 10 + (ref[i].unicode() - '0');
        if (r > Sheet::kMaxRows)
            return false;
    }
    *row = int(r);
    *column = int(c);
    // Row 0 ("A0") is refused, although row and column have already been written.
    return r >= 1;
}

QString isoDateText(const QString &value)
{
    // Used for cells of type "d", whose value is ISO 8601 text; anything that does not parse as an
    // ISO date-time is returned as written.
    const QDateTime dt = QDateTime::fromString(value, Qt::ISODate);
    if (!dt.isValid())
        return value;
    // A value at midnight is shown as the date alone; any other time keeps hours, minutes and
    // seconds.
    if (dt.time() == QTime(0, 0))
        return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Walks one worksheet's XML, tracking the current row and column so that rows and cells without an
// r attribute take the position after the previous one.
class SheetParser {
public:
    SheetParser(Package &package, const QString &part, const QStringList &strings, const std::vector<QString> &dateFormats,
                bool date1904)
        : m_package(package), m_part(part), m_strings(strings), m_dateFormats(dateFormats), m_date1904(date1904)
    {
    }

    void parse(QXmlStreamReader &xml, Sheet &sheet)
    {
        int row = 0, column = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"row") {
                const auto r = xml.attributes().value(QLatin1String("r"));
                // A <row> without r follows the last row, so a first bare row is row 1; the column
                // resets so bare cells start at column 1.
                row = r.isEmpty() ? row + 1 : r.toInt();
                column = 0;
                if (row < 1 || row > Sheet::kMaxRows)
                    throw m_package.damaged(m_part, QStringLiteral("has a row number out of range"));
            } else if (xml.name() == u"c") {
                const auto ref = xml.attributes().value(QLatin1String("r"));
                if (ref.isEmpty()) {
                    // A bare cell takes the column after the previous cell in this row, including
                    // a cell that had an explicit reference.
                    ++column;
                    if (row < 1 || column > Sheet::kMaxColumns)
                        throw m_package.damaged(m_part, QStringLiteral("has a cell out of range"));
                } else if (!parseCellReference(ref, &row, &column)) {
                    throw m_package.damaged(m_part, QStringLiteral("has a bad cell reference ") + ref.toString());
                }
                // readCell consumes up to the cell's end tag, so the outer loop resumes after the
                // cell.
                sheet.setCell(row, column, readCell(xml));
            }
        }
    }

private:
    QString readCell(QXmlStreamReader &xml)
    {
        const auto a = xml.attributes();
        const QString type = a.value(QLatin1String("t")).toString();
        // A missing s reads as 0, so unstyled cells use the first cell format.
        const int style = a.value(QLatin1String("s")).toInt();
        QString value, inlineText;
        bool hasInline = false;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (xml.name() == u"v") {
                    value = xml.readElementText();
                } else if (xml.name() == u"is") {
                    inlineText = readStringItem(xml);
                    hasInline = true;
                } else {
                    // skipCurrentElement passes the whole subtree, so a formula's text never
                    // reaches value; only the stored result in <v> is used.
                    xml.skipCurrentElement(); // formulas and extensions
                }
            } else if (token == QXmlStreamReader::EndElement && xml.name() == u"c") {
                break;
            }
        }
        // Typed cells are handled first; plain numbers (no t, or t="n") fall through to the end.
        if (type == u"s") {
            bool ok = false;
            const int index = value.toInt(&ok);
            // A bad index throws rather than giving an empty cell, so a missing or short
            // shared-strings part makes the sheet part count as damaged.
            if (!ok || index < 0 || index >= m_strings.size())
                throw m_package.damaged(m_part, QStringLiteral("refers to a shared string that does not exist"));
            return m_strings.at(index);
        }
        if (type == u"inlineStr")
            return hasInline ? inlineText : value;
        if (type == u"b")
            return value.isEmpty() ? QString() : (value == u"1" || value == u"true" ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        if (type == u"d")
            return isoDateText(value);
        // Formula strings and error values pass through as written, as does an empty numeric cell.
        if (type == u"str" || type == u"e" || value.isEmpty())
            return value;
        bool ok = false;
        const double number = value.toDouble(&ok);
        // Text that is not a number in a numeric cell is kept rather than dropped.
        if (!ok)
            return value;
        // The style must index an existing xf that has a date code; the 1904 flag goes along
        // because it changes which day a serial number stands for.
        if (style >= 0 && size_t(style) < m_dateFormats.size() && !m_dateFormats[size_t(style)].isEmpty()) {
            const QString date = serialDateText(number, m_date1904, m_dateFormats[size_t(style)]);
            // An empty result falls back to plain number text.
            if (!date.isEmpty())
                return date;
        }
        return numberText(number);
    }

    Package &m_package;
    QString m_part;
    // References, not copies: readXlsx keeps these alive while every sheet is parsed.
    const QStringList &m_strings;
    const std::vector<QString> &m_dateFormats;
    bool m_date1904;
};

struct SheetEntry {
    QString name;
    QString relationshipId;
};

} // namespace

std::vector<Sheet> readXlsx(const QString &path)
{
    Package package(path);

    // The package's root relationships name the workbook part; "xl/workbook.xml" is used when they
    // name none.
    QString workbookPart = targetOfType(readRelationships(package, QString()), u"/officeDocument");
    if (workbookPart.isEmpty())
        workbookPart = QStringLiteral("xl/workbook.xml");

    std::vector<SheetEntry> entries;
    bool date1904 = false;
    package.read(workbookPart, [&](QXmlStreamReader &xml) {
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"workbookPr") {
                const auto v = xml.attributes().value(QLatin1String("date1904"));
                // Only "1" or "true" selects the 1904 system; an absent attribute leaves the 1900
                // one.
                date1904 = v == u"1" || v == u"true";
            } else if (xml.name() == u"sheet") {
                SheetEntry entry;
                for (const QXmlStreamAttribute &a : xml.attributes()) {
                    if (a.name() == u"name")
                        entry.name = a.value().toString();
                    else if (a.name() == u"id" && !a.namespaceUri().isEmpty())
                        entry.relationshipId = a.value().toString();
                }
                entries.push_back(entry);
            }
        }
    });

    // Shared strings and styles are optional parts; without them, shared-string cells throw and no
    // number is shown as a date.
    const auto rels = readRelationships(package, workbookPart);
    QStringList strings;
    if (const QString part = targetOfType(rels, u"/sharedStrings"); !part.isEmpty())
        strings = readSharedStrings(package, part);
    std::vector<QString> dateFormats;
    if (const QString part = targetOfType(rels, u"/styles"); !part.isEmpty())
        dateFormats = readDateFormats(package, part);

    std::vector<Sheet> sheets;
    for (const SheetEntry &entry : entries) {
        // entries keep the workbook's order, so sheets come out in the order the workbook lists
        // them.
        const auto rel = rels.constFind(entry.relationshipId);
        if (rel == rels.constEnd())
            throw package.damaged(workbookPart, QStringLiteral("names sheet \"%1\" without its part").arg(entry.name));
        // Only relationships whose type ends in /worksheet are parsed, so positions in the result
        // can differ from the workbook's sheet list.
        if (!rel->type.endsWith(u"/worksheet"))
            continue; // chart and dialog sheets hold no cells
        Sheet sheet(entry.name);
        // A parser is made for each sheet because it records the part name for its error messages.
        SheetParser parser(package, rel->target, strings, dateFormats, date1904);
        package.read(rel->target, [&](QXmlStreamReader &xml) { parser.parse(xml, sheet); });
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

} // namespace kt::excel
