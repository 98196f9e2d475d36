/*
 * Converts between ODBC result sets and parameters and the dataset's values. describeResult()
 * names each result column, maps its SQL type to a dataset field type and flags long text and
 * binary columns. readAllInBlocks() binds column arrays and fetches kRowsPerBlock rows per call.
 * It gives up when a text value outgrows its described width, and the caller then re-executes and
 * uses readAllInPieces(), which is also used outright when any column is long and fetches row by
 * row through SQLGetData. BoundParameters chooses a C and SQL type for each QVariant and keeps its
 * bytes alive for the execution.
 */
#include "platform/db/odbcvalues.h"
#include "platform/dataset/values.h"
#include "platform/db/columnnames.h"

#include <QDateTime>
#include <cstring>
#include <limits>

namespace kt::db::odbc {

using dataset::FieldType;
using dataset::RowValues;

namespace {

// Text and binary columns longer than this are read in pieces rather than
// through a bound buffer per row.
constexpr SQLULEN kLongerThan = 4000;
// This many rows come back from each SQLFetch in block mode, and each column buffer holds this
// many values.
constexpr SQLULEN kRowsPerBlock = 512;
// Currency values are integers in ten-thousandths: 12.3456 is stored as 123456.
constexpr qint64 kCurrencyScale = 10000;

bool isDecimal(SQLSMALLINT sqlType) { return sqlType == SQL_NUMERIC || sqlType == SQL_DECIMAL; }

void mapType(ResultColumn &c)
{
    switch (c.sqlType) {
    case SQL_BIT: c.fieldType = FieldType::Boolean; break;
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER: c.fieldType = FieldType::Integer; break;
    case SQL_BIGINT: c.fieldType = FieldType::LargeInt; break;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: c.fieldType = FieldType::Float; break;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        // Exact wherever the dataset has an exact type for it.
        if (c.digits == 0)
            c.fieldType = c.size <= 9 ? FieldType::Integer : c.size <= 18 ? FieldType::LargeInt : FieldType::Float;
        else
            c.fieldType = c.digits <= 4 && c.size <= 18 ? FieldType::Currency : FieldType::Float;
        break;
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
        c.fieldType = FieldType::String;
        // A size of 0 means the driver gave no length, so the column is treated as long.
        c.isLong = c.size == 0 || c.size > kLongerThan;
        c.fieldSize = c.isLong ? 0 : int(c.size);
        break;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR: c.fieldType = FieldType::Memo; c.isLong = true; break;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: c.fieldType = FieldType::Blob; c.isLong = true; break;
    case SQL_TYPE_DATE: c.fieldType = FieldType::Date; break;
    case SQL_TYPE_TIME: c.fieldType = FieldType::Time; break;
    case SQL_TYPE_TIMESTAMP: c.fieldType = FieldType::DateTime; break;
    // The text form of a GUID is 36 characters.
    case SQL_GUID: c.fieldType = FieldType::String; c.fieldSize = 36; break;
    default:
        // Anything else is read as the driver's text for it.
        c.fieldType = FieldType::String;
        c.isLong = true;
        break;
    }
}

QDate dateOf(const SQL_DATE_STRUCT &d) { return QDate(d.year, d.month, d.day); }
QTime timeOf(const SQL_TIME_STRUCT &t) { return QTime(t.hour, t.minute, t.second); }

QVariant timestampValue(const SQL_TIMESTAMP_STRUCT &ts)
{
    const QDate date(ts.year, ts.month, ts.day);
    // fraction is in nanoseconds; dividing by 1000000 keeps the milliseconds.
    const QTime time(ts.hour, ts.minute, ts.second, int(ts.fraction / 1000000));
    return QVariant(qlonglong(dataset::values::wallMs(date, time)));
}

SQL_TIMESTAMP_STRUCT timestampStruct(const QDate &date, const QTime &time)
{
    SQL_TIMESTAMP_STRUCT ts{};
    ts.year = SQLSMALLINT(date.year());
    ts.month = SQLUSMALLINT(date.month());
    ts.day = SQLUSMALLINT(date.day());
    ts.hour = SQLUSMALLINT(time.hour());
    ts.minute = SQLUSMALLINT(time.minute());
    ts.second = SQLUSMALLINT(time.second());
    // Milliseconds become the nanoseconds the struct's fraction counts.
    ts.fraction = SQLUINTEGER(time.msec()) * 1000000u;
    return ts;
}

template <typename T>
QByteArray bytesOf(const T &value)
{
    // These are the value's raw bytes, for SQLBindParameter to read in place.
    return QByteArray(reinterpret_cast<const char *>(&value), sizeof value);
}

// One bound column of a block fetch: a buffer of kRowsPerBlock elements.
struct BlockColumn {
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLLEN width = 0;
    std::vector<char> buffer;
    std::vector<SQLLEN> indicators;
};

BlockColumn blockColumnFor(const ResultColumn &c, SQLULEN rows)
{
    BlockColumn b;
    if (isDecimal(c.sqlType)) {
        b.cType = SQL_C_CHAR;
        // Decimals are fetched as text so they are never rounded through a double. The width holds
        // at least 38 digits plus sign, point and terminator: precision 10 gives 42 bytes.
        b.width = SQLLEN(qMax<SQLULEN>(c.size, 38) + 4);
    } else {
        switch (c.fieldType) {
        case FieldType::Boolean: b.cType = SQL_C_BIT; b.width = 1; break;
        case FieldType::Integer:
        // Both integer kinds are fetched as 64-bit; blockValue() narrows Integer to int.
        case FieldType::LargeInt: b.cType = SQL_C_SBIGINT; b.width = sizeof(qint64); break;
        case FieldType::Float: b.cType = SQL_C_DOUBLE; b.width = sizeof(double); break;
        case FieldType::Date: b.cType = SQL_C_TYPE_DATE; b.width = sizeof(SQL_DATE_STRUCT); break;
        case FieldType::Time: b.cType = SQL_C_TYPE_TIME; b.width = sizeof(SQL_TIME_STRUCT); break;
        case FieldType::DateTime: b.cType = SQL_C_TYPE_TIMESTAMP; b.width = sizeof(SQL_TIMESTAMP_STRUCT); break;
        default:
            // Room for every character as a surrogate pair, and the terminator.
            b.cType = SQL_C_WCHAR;
            // For example, VARCHAR(100) with 2-byte SQLWCHAR gives (200 + 1) * 2 = 402 bytes.
            b.width = SQLLEN((c.size * 2 + 1) * sizeof(SQLWCHAR));
            break;
        }
    }
    // Binding is column-wise, so row r's value starts at r * width.
    b.buffer.resize(size_t(b.width) * rows);
    b.indicators.resize(rows);
    return b;
}

QVariant blockValue(const ResultColumn &c, const BlockColumn &b, size_t row)
{
    const SQLLEN indicator = b.indicators[row];
    if (indicator == SQL_NULL_DATA)
        return {};
    const char *p = b.buffer.data() + row * size_t(b.width);
    switch (b.cType) {
    // The indicator is the text's length in bytes, without the terminator.
    case SQL_C_CHAR: return decimalValue(c.fieldType, QByteArrayView(p, qsizetype(indicator)));
    case SQL_C_BIT: return QVariant(*p != 0);
    case SQL_C_SBIGINT: {
        qint64 v;
        std::memcpy(&v, p, sizeof v);
        return c.fieldType == FieldType::Integer ? QVariant(int(v)) : QVariant(qlonglong(v));
    }
    case SQL_C_DOUBLE: {
        double v;
        std::memcpy(&v, p, sizeof v);
        return QVariant(v);
    }
    case SQL_C_TYPE_DATE: {
        SQL_DATE_STRUCT d;
        std::memcpy(&d, p, sizeof d);
        return QVariant(dateOf(d));
    }
    case SQL_C_TYPE_TIME: {
        SQL_TIME_STRUCT t;
        std::memcpy(&t, p, sizeof t);
        return QVariant(timeOf(t));
    }
    case SQL_C_TYPE_TIMESTAMP: {
        SQL_TIMESTAMP_STRUCT ts;
        std::memcpy(&ts, p, sizeof ts);
        return timestampValue(ts);
    }
    // The indicator is in bytes and is divided by the character size to get the length.
    default: return QVariant(fromWide(reinterpret_cast<const SQLWCHAR *>(p), qsizetype(indicator) / qsizetype(sizeof(SQLWCHAR))));
    }
}

// Reads a long value of the current row in pieces. Text arrives as UTF-16.
QVariant pieceValue(SQLHSTMT statement, SQLUSMALLINT column, const ResultColumn &c)
{
    const bool binary = c.fieldType == FieldType::Blob;
    const SQLSMALLINT cType = binary ? SQL_C_BINARY : SQL_C_WCHAR;
    // The driver ends each text piece with a terminator taken from the buffer's room; binary
    // pieces have none.
    const qsizetype terminator = binary ? 0 : qsizetype(sizeof(SQLWCHAR));
    QByteArray data;
    qsizetype used = 0;
    // The first piece gets 64 KiB.
    qsizetype room = 65536;
    for (;;) {
        data.resize(used + room);
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(statement, column, cType, data.data() + used, SQLLEN(room), &indicator);
        if (rc == SQL_NO_DATA)
            break;
        check(rc, SQL_HANDLE_STMT, statement);
        if (indicator == SQL_NULL_DATA)
            return {};
        // SQL_SUCCESS marks the last piece, and the indicator then holds that piece's own length.
        if (rc == SQL_SUCCESS) {
            used += qsizetype(indicator);
            break;
        }
        // More to come: what this piece held, then room for the rest when the driver says how much that is.
        const qsizetype got = room - terminator;
        used += got;
        // Example: with room 65536 and an indicator of 100000, got is 65534 and the next room is
        // 100000 - 65534 + 2 = 34468, which fits the remaining 34466 bytes and the terminator.
        // Without a known total, the room grows fourfold. The next piece is written over this
        // piece's terminator.
        room = indicator != SQL_NO_TOTAL && qsizetype(indicator) > got ? qsizetype(indicator) - got + terminator : 4 * room;
    }
    data.truncate(used);
    if (binary)
        return QVariant(data);
    return QVariant(fromWide(reinterpret_cast<const SQLWCHAR *>(data.constData()), used / qsizetype(sizeof(SQLWCHAR))));
}

QVariant scalarValue(SQLHSTMT statement, SQLUSMALLINT column, const ResultColumn &c)
{
    // One row of one column, through the same buffer layout and conversions as a block fetch.
    BlockColumn one = blockColumnFor(c, 1);
    check(SQLGetData(statement, column, one.cType, one.buffer.data(), one.width, one.indicators.data()), SQL_HANDLE_STMT, statement);
    return blockValue(c, one, 0);
}

void resetBlockFetch(SQLHSTMT statement)
{
    // Drops the column bindings and returns to single-row fetching, so a later fetch on the cached
    // statement, such as readAllInPieces() after a retry, writes into no freed buffer.
    SQLFreeStmt(statement, SQL_UNBIND);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
}

} // namespace

QVariant decimalValue(FieldType type, QByteArrayView text)
{
    // Views into the fetch buffer: a value of every row passes here, so nothing is copied.
    const QByteArrayView t = text.trimmed();
    bool ok = false;
    if (type == FieldType::Float) {
        const double d = t.toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    // Splits at the point: "-12.5" gives whole "-12" and fraction "5".
    const qsizetype point = t.indexOf('.');
    const QByteArrayView whole = point < 0 ? t : t.first(point);
    const QByteArrayView fraction = point < 0 ? QByteArrayView() : t.sliced(point + 1);
    // A whole part that is empty or only a sign, as in ".5" or "-.5", counts as 0. The sign is
    // taken from the text below, so -0.5 keeps it.
    const qlonglong units = whole.isEmpty() || whole == "-" || whole == "+" ? 0 : whole.toLongLong(&ok);
    if (!ok && !(whole.isEmpty() || whole == "-" || whole == "+"))
        return {};
    const bool negative = t.startsWith('-');
    if (type != FieldType::Currency) {
        // Integer values outside int's range give null rather than wrapping.
        if (type == FieldType::Integer && (units < std::numeric_limits<int>::min() || units > std::numeric_limits<int>::max()))
            return {};
        return type == FieldType::Integer ? QVariant(int(units)) : QVariant(units);
    }
    qlonglong scaled = 0;
    // Takes the first four fraction digits, padded with zeros ("5" becomes 5000); further digits
    // are dropped, not rounded.
    for (int i = 0; i < 4; ++i) {
        const char digit = i < fraction.size() ? fraction.at(i) : '0';
        if (digit < '0' || digit > '9')
            return {};
        scaled = scaled * 10 + (digit - '0');
    }
    // Refuses whole parts whose scaled value could overflow a qint64.
    if (qAbs(units) > std::numeric_limits<qlonglong>::max() / kCurrencyScale - 1)
        return {};
    // For example, "-12.5" gives -12 * 10000 - 5000 = -125000.
    return QVariant(qlonglong(units * kCurrencyScale + (negative ? -scaled : scaled)));
}

std::vector<ResultColumn> describeResult(SQLHSTMT statement)
{
    SQLSMALLINT count = 0;
    check(SQLNumResultCols(statement, &count), SQL_HANDLE_STMT, statement);
    std::vector<ResultColumn> columns(size_t(qMax<SQLSMALLINT>(count, 0)));
    ColumnNamer namer;
    for (SQLSMALLINT i = 0; i < count; ++i) {
        ResultColumn &c = columns[size_t(i)];
        SQLWCHAR name[256];
        SQLSMALLINT nameLength = 0, nullable = 0;
        check(SQLDescribeColW(statement, SQLUSMALLINT(i + 1), name, SQLSMALLINT(std::size(name)), &nameLength, &c.sqlType,
                              &c.size, &c.digits, &nullable),
              SQL_HANDLE_STMT, statement);
        // nameLength can exceed the buffer when the name was cut.
        QString text = fromWide(name, qMin<qsizetype>(nameLength, qsizetype(std::size(name)) - 1));
        if (text.isEmpty())
            text = QStringLiteral("COLUMN%1").arg(i + 1);
        // One ColumnNamer serves the whole result, so names are made unique among its columns.
        c.name = namer.unique(text);
        mapType(c);
    }
    return columns;
}

bool readAllInBlocks(SQLHSTMT statement, const std::vector<ResultColumn> &columns, std::vector<RowValues> &rows)
{
    std::vector<BlockColumn> blocks;
    blocks.reserve(columns.size());
    SQLULEN fetched = 0;
    // Declared after blocks, so it runs first on every exit, normal or thrown. The statement then
    // never stays bound to buffers that are being destroyed.
    struct Reset {
        SQLHSTMT s;
        ~Reset() { resetBlockFetch(s); }
    } reset{statement};
    check(SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_BIND_BY_COLUMN)), 0),
          SQL_HANDLE_STMT, statement);
    check(SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kRowsPerBlock), 0), SQL_HANDLE_STMT, statement);
    // The driver writes the number of rows in each block here; the last block can hold fewer than
    // kRowsPerBlock.
    check(SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0), SQL_HANDLE_STMT, statement);
    for (size_t i = 0; i < columns.size(); ++i) {
        blocks.push_back(blockColumnFor(columns[i], kRowsPerBlock));
        BlockColumn &b = blocks.back();
        check(SQLBindCol(statement, SQLUSMALLINT(i + 1), b.cType, b.buffer.data(), b.width, b.indicators.data()),
              SQL_HANDLE_STMT, statement);
    }
    // Rows already in the vector are kept on the retry path; only those added here are dropped.
    const size_t firstRow = rows.size();
    for (;;) {
        const SQLRETURN rc = SQLFetch(statement);
        if (rc == SQL_NO_DATA)
            break;
        check(rc, SQL_HANDLE_STMT, statement);
        for (size_t r = 0; r < fetched; ++r) {
            RowValues row(columns.size());
            for (size_t i = 0; i < columns.size(); ++i) {
                const BlockColumn &b = blocks[i];
                const SQLLEN indicator = b.indicators[r];
                // A text value that filled its buffer, or whose length the driver does not know,
                // has been cut. With a 402-byte width, anything over 400 bytes of data triggers
                // this, and the caller re-executes.
                if (b.cType == SQL_C_WCHAR && indicator != SQL_NULL_DATA
                    && (indicator == SQL_NO_TOTAL || indicator > b.width - SQLLEN(sizeof(SQLWCHAR)))) {
                    rows.resize(firstRow); // longer than described: the caller reads it again in pieces
                    return false;
                }
                row[i] = blockValue(columns[i], b, r);
            }
            rows.push_back(std::move(row));
        }
    }
    return true;
}

// Fetches one row per call; each value is read with SQLGetData in column order.
void readAllInPieces(SQLHSTMT statement, const std::vector<ResultColumn> &columns, std::vector<RowValues> &rows)
{
    for (;;) {
        const SQLRETURN rc = SQLFetch(statement);
        if (rc == SQL_NO_DATA)
            break;
        check(rc, SQL_HANDLE_STMT, statement);
        RowValues row(columns.size());
        for (size_t i = 0; i < columns.size(); ++i) {
            const ResultColumn &c = columns[i];
            // Every String column is read in pieces here, since any short column may be the one
            // that overflowed its block buffer.
            const bool inPieces = c.isLong || c.fieldType == FieldType::String;
            row[i] = inPieces ? pieceValue(statement, SQLUSMALLINT(i + 1), c) : scalarValue(statement, SQLUSMALLINT(i + 1), c);
        }
        rows.push_back(std::move(row));
    }
}

// Each Parameter owns the bytes and the indicator that SQLBindParameter points to, so this object
// has to outlive SQLExecute.
BoundParameters::BoundParameters(SQLHSTMT statement, const QVariantList &values)
{
    SQLSMALLINT count = 0;
    check(SQLNumParams(statement, &count), SQL_HANDLE_STMT, statement);
    // The number of values must match the statement's parameters exactly.
    if (count != values.size())
        throw DbError(QStringLiteral("The statement takes %1 parameters, %2 were given").arg(count).arg(values.size()));
    // Sized once before any binding, because a resize later would move the data and indicators the
    // driver already points to.
    m_parameters.resize(size_t(count));
    for (SQLSMALLINT i = 0; i < count; ++i) {
        const QVariant &v = values.at(i);
        Parameter &p = m_parameters[size_t(i)];
        SQLSMALLINT cType = SQL_C_WCHAR, sqlType = SQL_WVARCHAR, digits = 0;
        SQLULEN columnSize = 1;
        if (!v.isValid() || v.isNull()) {
            // The statement's own type for the parameter where the driver knows it.
            SQLSMALLINT nullable = 0;
            // When the driver cannot describe the parameter, the NULL is declared as VARCHAR(1).
            if (!succeeded(SQLDescribeParam(statement, SQLUSMALLINT(i + 1), &sqlType, &columnSize, &digits, &nullable))) {
                sqlType = SQL_VARCHAR;
                columnSize = 1;
                digits = 0;
            }
            // For a NULL, the indicator alone carries the value.
            cType = SQL_C_CHAR;
            p.indicator = SQL_NULL_DATA;
        } else if (v.metaType() == QMetaType::fromType<dataset::values::WallClockValue>()) {
            const qint64 ms = v.value<dataset::values::WallClockValue>().ms;
            p.data = bytesOf(timestampStruct(dataset::values::wallDate(ms), dataset::values::wallTime(ms)));
            cType = SQL_C_TYPE_TIMESTAMP;
            sqlType = SQL_TYPE_TIMESTAMP;
            // 23 is the length of "yyyy-mm-dd hh:mm:ss.fff", with 3 fraction digits.
            columnSize = 23;
            digits = 3;
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
                p.data = bytesOf(static_cast<unsigned char>(v.toBool() ? 1 : 0));
                cType = SQL_C_BIT;
                sqlType = SQL_BIT;
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::LongLong:
            case QMetaType::Long:
                // Every integer kind is widened to 64 bits and sent as BIGINT.
                p.data = bytesOf(qint64(v.toLongLong()));
                cType = SQL_C_SBIGINT;
                sqlType = SQL_BIGINT;
                columnSize = 19;
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                p.data = bytesOf(v.toDouble());
                cType = SQL_C_DOUBLE;
                sqlType = SQL_DOUBLE;
                columnSize = 15;
                break;
            case QMetaType::QByteArray:
                p.data = v.toByteArray();
                cType = SQL_C_BINARY;
                sqlType = SQL_LONGVARBINARY;
                // An empty array still declares a size of 1.
                columnSize = SQLULEN(qMax<qsizetype>(p.data.size(), 1));
                break;
            case QMetaType::QDate: {
                const QDate d = v.toDate();
                SQL_DATE_STRUCT ds{SQLSMALLINT(d.year()), SQLUSMALLINT(d.month()), SQLUSMALLINT(d.day())};
                p.data = bytesOf(ds);
                cType = SQL_C_TYPE_DATE;
                sqlType = SQL_TYPE_DATE;
                columnSize = 10;
                break;
            }
            case QMetaType::QTime: {
                const QTime t = v.toTime();
                SQL_TIME_STRUCT ts{SQLUSMALLINT(t.hour()), SQLUSMALLINT(t.minute()), SQLUSMALLINT(t.second())};
                p.data = bytesOf(ts);
                cType = SQL_C_TYPE_TIME;
                sqlType = SQL_TYPE_TIME;
                columnSize = 8;
                break;
            }
            case QMetaType::QDateTime: {
                const QDateTime dt = v.toDateTime();
                p.data = bytesOf(timestampStruct(dt.date(), dt.time()));
                cType = SQL_C_TYPE_TIMESTAMP;
                sqlType = SQL_TYPE_TIMESTAMP;
                columnSize = 23;
                digits = 3;
                break;
            }
            default: {
                const QString text = v.toString();
                // The text is sent as its UTF-16 bytes without a terminator, and its declared size
                // is counted in characters.
                p.data = QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * qsizetype(sizeof(SQLWCHAR)));
                columnSize = SQLULEN(qMax<qsizetype>(text.size(), 1));
                // More than 4000 characters are declared as long text.
                sqlType = text.size() > qsizetype(kLongerThan) ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
                break;
            }
            }
            // For a value that is not NULL, the indicator is its byte count.
            p.indicator = SQLLEN(p.data.size());
        }
        // A NULL binds a null pointer together with the SQL_NULL_DATA indicator.
        check(SQLBindParameter(statement, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, cType, sqlType, columnSize, digits,
                               p.indicator == SQL_NULL_DATA ? nullptr : p.data.data(), SQLLEN(p.data.size()), &p.indicator),
              SQL_HANDLE_STMT, statement);
    }
}

} // namespace kt::db::odbc
