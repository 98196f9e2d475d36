#include "platform/excel/xlsreader.h"

#include "platform/excel/cellvalues.h"
#include "platform/excel/childprocess.h"

#include <QDataStream>
#include <QFile>
#include <QtEndian>
#include <freexl.h>

namespace kt::excel {

namespace {

QString freexlErrorText(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND: return QStringLiteral("file not found");
    case FREEXL_INSUFFICIENT_MEMORY: return QStringLiteral("not enough memory");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE: return QStringLiteral("bad compound file header");
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR: return QStringLiteral("file ends early or cannot be read");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return QStringLiteral("no workbook stream inside");
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER: return QStringLiteral("text in an unknown character set");
    case FREEXL_CRAFTED_FILE: return QStringLiteral("severely damaged contents");
    default: return QStringLiteral("damaged contents (FreeXL error %1)").arg(code);
    }
}

// The FreeXL handle, closed on every path.
class XlsHandle {
public:
    explicit XlsHandle(const QString &path) : m_path(path)
    {
        check(freexl_open(QFile::encodeName(path).constData(), &m_handle));
    }
    ~XlsHandle() { freexl_close(m_handle); }
    XlsHandle(const XlsHandle &) = delete;
    XlsHandle &operator=(const XlsHandle &) = delete;

    const void *get() const { return m_handle; }

    void check(int rc) const
    {
        if (rc != FREEXL_OK)
            throw ExcelError(QStringLiteral("%1: %2").arg(m_path, freexlErrorText(rc)));
    }
    unsigned int info(unsigned short what) const
    {
        unsigned int value = 0;
        check(freexl_get_info(m_handle, what, &value));
        return value;
    }

private:
    QString m_path;
    const void *m_handle = nullptr;
};

QString cellText(const FreeXL_CellValue &cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT: return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE: return numberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: return QString::fromUtf8(cell.value.text_value);
    default: return {};
    }
}

// FreeXL finds the workbook stream among the entries of the first directory
// sector of the compound file and converts each entry's name with the length
// the entry states, never held to the 64 bytes the entry has room for: a
// damaged length makes it read far past its sector buffer. Such a directory
// is refused before FreeXL reads it. Files too short or with a bad header are
// left to FreeXL, which refuses them itself.
void checkDirectoryNames(const QString &path)
{
    constexpr qint64 kHeaderSize = 512, kEntrySize = 128, kNameLengthAt = 64, kNameRoom = 64;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray header = file.read(kHeaderSize);
    if (header.size() < kHeaderSize)
        return;
    const quint16 sectorShift = qFromLittleEndian<quint16>(header.constData() + 0x1E);
    if (sectorShift != 9 && sectorShift != 12)
        return;
    const quint32 sectorSize = 1u << sectorShift;
    // The position in 32 bits, as FreeXL computes it, so that this is the sector FreeXL reads.
    const quint32 directoryAt = (qFromLittleEndian<quint32>(header.constData() + 0x30) + 1u) * sectorSize;
    if (!file.seek(directoryAt))
        return;
    const QByteArray directory = file.read(sectorSize);
    for (qsizetype entry = 0; entry + kEntrySize <= directory.size(); entry += kEntrySize)
        if (qFromLittleEndian<quint16>(directory.constData() + entry + kNameLengthAt) > kNameRoom)
            throw ExcelError(QStringLiteral("%1: %2").arg(path, freexlErrorText(FREEXL_CRAFTED_FILE)));
}

// The sheets as the child process hands them to the parent: the kind of
// answer, then the sheets, each followed by its cells that hold a value.
enum class Answer : quint8 { Sheets, Refused };
enum class Item : quint8 { Sheet, Cell };

// Reads the workbook with FreeXL and gives the answer; runs in the child.
QByteArray readWithFreeXl(const QString &path)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    try {
        checkDirectoryNames(path);
        XlsHandle xls(path);
        if (xls.info(FREEXL_BIFF_PASSWORD) == FREEXL_BIFF_OBFUSCATED)
            throw ExcelError(QStringLiteral("%1: the workbook is protected by a password").arg(path));
        const unsigned int count = xls.info(FREEXL_BIFF_SHEET_COUNT);
        out << quint8(Answer::Sheets);
        for (unsigned short index = 0; index < count; ++index) {
            const char *name = nullptr;
            xls.check(freexl_get_worksheet_name(xls.get(), index, &name));
            xls.check(freexl_select_active_worksheet(xls.get(), index));
            unsigned int rows = 0;
            unsigned short columns = 0;
            xls.check(freexl_worksheet_dimensions(xls.get(), &rows, &columns));
            out << quint8(Item::Sheet) << QString::fromUtf8(name);
            for (unsigned int row = 0; row < rows; ++row)
                for (unsigned short column = 0; column < columns; ++column) {
                    FreeXL_CellValue cell;
                    xls.check(freexl_get_cell_value(xls.get(), row, column, &cell));
                    if (const QString text = cellText(cell); !text.isEmpty())
                        out << quint8(Item::Cell) << qint64(row) + 1 << qint64(column) + 1 << text;
                }
        }
    } catch (const ExcelError &e) {
        QByteArray refused;
        QDataStream(&refused, QIODevice::WriteOnly) << quint8(Answer::Refused) << e.message();
        return refused;
    }
    return bytes;
}

// The sheets of the child's answer; throws its refusal, or when the answer is
// not one the child writes.
std::vector<Sheet> sheetsOfAnswer(const QString &path, const QByteArray &bytes)
{
    const ExcelError unreadable(QStringLiteral("%1: %2").arg(path, freexlErrorText(FREEXL_CRAFTED_FILE)));
    QDataStream in(bytes);
    quint8 answer = 0;
    in >> answer;
    if (answer == quint8(Answer::Refused)) {
        QString message;
        in >> message;
        throw in.status() == QDataStream::Ok ? ExcelError(message) : unreadable;
    }
    if (in.status() != QDataStream::Ok || answer != quint8(Answer::Sheets))
        throw unreadable;
    std::vector<Sheet> sheets;
    while (!in.atEnd()) {
        quint8 item = 0;
        in >> item;
        if (item == quint8(Item::Sheet)) {
            QString name;
            in >> name;
            sheets.emplace_back(name);
        } else if (item == quint8(Item::Cell) && !sheets.empty()) {
            qint64 row = 0, column = 0;
            QString text;
            in >> row >> column >> text;
            if (row < 1 || row > Sheet::kMaxRows || column < 1 || column > Sheet::kMaxColumns)
                throw unreadable;
            sheets.back().setCell(int(row), int(column), text);
        } else {
            throw unreadable;
        }
        if (in.status() != QDataStream::Ok)
            throw unreadable;
    }
    return sheets;
}

} // namespace

// FreeXL trusts the lengths it finds in a file: a damaged or crafted workbook
// makes it read past its buffers (and crash), and on some damaged files it
// keeps memory it never frees. It therefore reads in a child process of its
// own, which hands back the sheets; a child that crashes or does not finish
// means a file that cannot be read.
std::vector<Sheet> readXls(const QString &path)
{
    const std::optional<QByteArray> answer = runInChildProcess([&path] { return readWithFreeXl(path); });
    if (!answer)
        throw ExcelError(QStringLiteral("%1: %2").arg(path, freexlErrorText(FREEXL_CRAFTED_FILE)));
    return sheetsOfAnswer(path, *answer);
}

} // namespace kt::excel
