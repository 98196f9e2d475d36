/*
 * Translates between Qt values and the message buffers of the Firebird client library. On output,
 * describeColumns() reads a statement's output metadata into ColumnInfo entries: name, bare SQL
 * type, offsets and dataset field type. readRow() then turns each fetched buffer into QVariants,
 * while encodeRow() writes common types straight into a packet encoder and hands the rest to
 * columnValue(). On input, InputMessage shapes the message layout after the parameter values
 * themselves, caches it in the statement's InputShape and fills a zeroed buffer, writing blob
 * parameters through the transaction first.
 */
#include "platform/db/message.h"
#include "platform/db/columnnames.h"
#include "platform/dataset/values.h"

#include <QDateTime>
#include <cmath>
#include <cstring>
#include <ibase.h>

namespace kt::db::fb {

using dataset::FieldType;

namespace {

// These are the character set ids as the engine reports them; only these four are told apart.
constexpr unsigned kCharsetNone = 0;
constexpr unsigned kCharsetOctets = 1;
constexpr unsigned kCharsetUnicodeFss = 3;
constexpr unsigned kCharsetUtf8 = 4;
// ISC dates count days from this epoch, so a Julian day number minus it gives the stored value,
// and the epoch itself is stored as 0.
const qint64 kIscDateEpoch = QDate(1858, 11, 17).toJulianDay();

// The largest number of bytes one character can take, used to turn a text column's byte length
// into a character count. Any other set counts as one byte per character.
int bytesPerChar(unsigned charSet)
{
    switch (charSet) {
    case kCharsetUtf8: return 4;
    case kCharsetUnicodeFss: return 3;
    default: return 1;
    }
}

// Gives the divisor for a scaled numeric: scale -2 gives 100, so a stored 12345 reads as 123.45.
// Exponents 0 to 18 come from the table and others fall back to std::pow.
double powerOfTen(int exponent)
{
    static const double table[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    return exponent >= 0 && exponent <= 18 ? table[exponent] : std::pow(10.0, exponent);
}

QByteArray readBlob(Status &status, Firebird::IAttachment *attachment, Firebird::ITransaction *transaction, ISC_QUAD id)
{
    Ref<Firebird::IBlob> blob(attachment->openBlob(&status, transaction, &id, 0, nullptr));
    QByteArray data;
    char chunk[32768];
    // Reads segments of up to 32 KiB and appends each one until the engine reports no data; an
    // empty blob yields an empty array.
    for (;;) {
        unsigned got = 0;
        const int rc = blob->getSegment(&status, sizeof chunk, chunk, &got);
        if (rc == Firebird::IStatus::RESULT_NO_DATA)
            break;
        data.append(chunk, qsizetype(got));
    }
    blob->close(&status);
    blob.take(); // close() released it
    return data;
}

ISC_QUAD writeBlob(Status &status, Firebird::IAttachment *attachment, Firebird::ITransaction *transaction, const QByteArray &data)
{
    ISC_QUAD id{};
    Ref<Firebird::IBlob> blob(attachment->createBlob(&status, transaction, &id, 0, nullptr));
    // Segments are at most 32767 bytes, so 70000 bytes go as 32767, 32767 and 4466. Empty data
    // puts no segment but still creates a blob and returns its id.
    constexpr qsizetype segment = 32767;
    for (qsizetype at = 0; at < data.size(); at += segment) {
        const qsizetype n = std::min(segment, data.size() - at);
        blob->putSegment(&status, unsigned(n), data.constData() + at);
    }
    blob->close(&status);
    blob.take();
    return id;
}

template <typename T>
T load(const unsigned char *p)
{
    T v;
    // memcpy reads from buffer offsets that need not be aligned for T.
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
void store(unsigned char *p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

} // namespace

ISC_DATE toIscDate(const QDate &d)
{
    return ISC_DATE(d.toJulianDay() - kIscDateEpoch);
}

QDate fromIscDate(ISC_DATE d)
{
    return QDate::fromJulianDay(qint64(d) + kIscDateEpoch);
}

ISC_TIME toIscTime(const QTime &t)
{
    // ISC times count tenths of a millisecond: 1.5 s after midnight is 1500 ms, stored as 15000.
    return ISC_TIME(t.msecsSinceStartOfDay()) * 10;
}

QTime fromIscTime(ISC_TIME t)
{
    // Dividing by 10 drops the sub-millisecond digit.
    return QTime::fromMSecsSinceStartOfDay(int(t / 10));
}

std::vector<ColumnInfo> describeColumns(Status &status, Firebird::IMessageMetadata *meta)
{
    const unsigned count = meta->getCount(&status);
    std::vector<ColumnInfo> columns(count);
    ColumnNamer namer;
    for (unsigned i = 0; i < count; ++i) {
        ColumnInfo &c = columns[i];
        // A column is named by its alias, then its field name, then COLUMN plus its 1-based
        // position, and ColumnNamer makes the result unique.
        QString name = QString::fromUtf8(meta->getAlias(&status, i));
        if (name.isEmpty())
            name = QString::fromUtf8(meta->getField(&status, i));
        if (name.isEmpty())
            name = QStringLiteral("COLUMN%1").arg(i + 1);
        c.name = namer.unique(name);
        // & ~1u clears the low nullable bit, so the switches here and in the row readers see the
        // bare SQL type.
        c.sqlType = meta->getType(&status, i) & ~1u;
        c.subType = meta->getSubType(&status, i);
        c.length = meta->getLength(&status, i);
        c.scale = meta->getScale(&status, i);
        c.charSet = meta->getCharSet(&status, i);
        c.offset = meta->getOffset(&status, i);
        c.nullOffset = meta->getNullOffset(&status, i);
        switch (c.sqlType) {
        case SQL_SHORT:
        case SQL_LONG:
            // A non-zero scale marks a fixed-point numeric, which reads as Float. Only an INT64
            // with scale -4 becomes Currency.
            c.fieldType = c.scale == 0 ? FieldType::Integer : FieldType::Float;
            break;
        case SQL_INT64:
            c.fieldType = c.scale == 0 ? FieldType::LargeInt : (c.scale == -4 ? FieldType::Currency : FieldType::Float);
            break;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            c.fieldType = FieldType::Float;
            break;
        case SQL_TEXT:
        case SQL_VARYING:
            if (c.charSet == kCharsetOctets) {
                c.fieldType = FieldType::Blob;
            } else {
                c.fieldType = FieldType::String;
                // The size is in characters: a UTF8 column with a byte length of 40 gives 10.
                c.size = int(c.length) / bytesPerChar(c.charSet);
            }
            break;
        case SQL_TIMESTAMP: c.fieldType = FieldType::DateTime; break;
        case SQL_TYPE_DATE: c.fieldType = FieldType::Date; break;
        case SQL_TYPE_TIME: c.fieldType = FieldType::Time; break;
        case SQL_BLOB: c.fieldType = c.subType == 1 ? FieldType::Memo : FieldType::Blob; break;
        case SQL_BOOLEAN: c.fieldType = FieldType::Boolean; break;
        case SQL_NULL: c.fieldType = FieldType::String; break;
        default:
            throw DbError(QStringLiteral("Column %1 has a type this program cannot read (%2)").arg(c.name).arg(c.sqlType));
        }
    }
    return columns;
}

namespace {

bool isNullColumn(const ColumnInfo &c, const unsigned char *buffer)
{
    // A column reads as null if its null indicator is set or if it is typed SQL_NULL.
    return load<short>(buffer + c.nullOffset) != 0 || c.sqlType == SQL_NULL;
}

// A non-null column's value in its stored form.
QVariant columnValue(Status &status, Firebird::IAttachment *attachment, Firebird::ITransaction *transaction, const ColumnInfo &c,
                     const unsigned char *buffer)
{
    const unsigned char *p = buffer + c.offset;
    switch (c.sqlType) {
    case SQL_SHORT:
    case SQL_LONG: {
        const qint64 v = c.sqlType == SQL_SHORT ? load<qint16>(p) : load<qint32>(p);
        return c.scale == 0 ? QVariant(int(v)) : QVariant(double(v) / powerOfTen(-c.scale));
    }
    case SQL_INT64: {
        const qint64 v = load<qint64>(p);
        // Currency keeps the unscaled integer: 12.5 at scale -4 arrives as 125000.
        if (c.scale == 0 || c.scale == -4)
            return QVariant(qlonglong(v));
        return QVariant(double(v) / powerOfTen(-c.scale));
    }
    case SQL_FLOAT: return QVariant(double(load<float>(p)));
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return QVariant(load<double>(p));
    case SQL_VARYING: {
        // VARYING data starts with a two-byte length, followed by that many bytes.
        const unsigned short n = load<unsigned short>(p);
        if (c.fieldType == FieldType::Blob)
            return QVariant(QByteArray(reinterpret_cast<const char *>(p + 2), n));
        return dataset::values::movedText(QString::fromUtf8(reinterpret_cast<const char *>(p + 2), n));
    }
    case SQL_TEXT: {
        qsizetype n = qsizetype(c.length);
        if (c.fieldType == FieldType::Blob)
            return QVariant(QByteArray(reinterpret_cast<const char *>(p), n));
        // Fixed-length text comes padded with blanks; the padding is not part of the value.
        while (n > 0 && p[n - 1] == ' ')
            --n;
        return dataset::values::movedText(QString::fromUtf8(reinterpret_cast<const char *>(p), n));
    }
    case SQL_TIMESTAMP: {
        const ISC_TIMESTAMP ts = load<ISC_TIMESTAMP>(p);
        // A timestamp becomes a wall-clock millisecond count built from its date and time parts.
        return QVariant(qlonglong(dataset::values::wallMs(fromIscDate(ts.timestamp_date), fromIscTime(ts.timestamp_time))));
    }
    case SQL_TYPE_DATE: return QVariant(fromIscDate(load<ISC_DATE>(p)));
    case SQL_TYPE_TIME: return QVariant(fromIscTime(load<ISC_TIME>(p)));
    case SQL_BLOB: {
        const QByteArray data = readBlob(status, attachment, transaction, load<ISC_QUAD>(p));
        // The blob is read on the row's own transaction. Sub-type 1 (Memo) is decoded as UTF-8
        // text, and any other sub-type stays as bytes.
        return c.fieldType == FieldType::Memo ? QVariant(QString::fromUtf8(data)) : QVariant(data);
    }
    case SQL_BOOLEAN: return QVariant(load<unsigned char>(p) != 0);
    default: return QVariant();
    }
}

bool isAscii(const unsigned char *p, qsizetype n)
{
    // ORs every byte together, so a single byte at 0x80 or above makes the whole run non-ASCII; an
    // empty run counts as ASCII.
    unsigned char any = 0;
    for (qsizetype i = 0; i < n; ++i)
        any |= p[i];
    return any < 0x80;
}

} // namespace

void readRow(Status &status, Firebird::IAttachment *attachment, Firebird::ITransaction *transaction,
             const std::vector<ColumnInfo> &columns, const unsigned char *buffer, dataset::RowValues &row)
{
    // The vector is cleared first, so callers can pass the same one for every row, even one whose
    // contents were moved out.
    row.clear();
    row.reserve(columns.size());
    for (const ColumnInfo &c : columns) {
        if (isNullColumn(c, buffer))
            row.emplace_back();
        else
            row.push_back(columnValue(status, attachment, transaction, c, buffer));
    }
}

void encodeRow(Status &status, Firebird::IAttachment *attachment, Firebird::ITransaction *transaction,
               const std::vector<ColumnInfo> &columns, const unsigned char *buffer, dataset::DataPacketEncoder &encoder)
{
    quint8 stackBits[64];
    std::vector<quint8> heapBits;
    quint8 *nulls = stackBits;
    // Each column gets one null bit, lowest bit first, so column 10 is bit 2 of byte 1. The 64
    // stack bytes cover 512 columns, and wider rows use heapBits.
    const size_t bitmapBytes = (columns.size() + 7) / 8;
    if (bitmapBytes > sizeof stackBits) {
        heapBits.resize(bitmapBytes);
        nulls = heapBits.data();
    }
    std::memset(nulls, 0, bitmapBytes);
    for (size_t i = 0; i < columns.size(); ++i)
        if (isNullColumn(columns[i], buffer))
            nulls[i / 8] |= quint8(1u << (i % 8));
    // The bitmap goes to the encoder before any value, and null columns are skipped below, so only
    // non-null values follow it.
    encoder.beginRow(nulls);
    // The common types go from the engine's buffer straight into the packet,
    // written as the QVariant each would have become is written; the rest
    // take that QVariant.
    for (size_t i = 0; i < columns.size(); ++i) {
        const ColumnInfo &c = columns[i];
        if (nulls[i / 8] & (1u << (i % 8)))
            continue;
        const unsigned char *p = buffer + c.offset;
        switch (c.sqlType) {
        case SQL_SHORT:
        case SQL_LONG:
            if (c.scale == 0 && c.fieldType == FieldType::Integer) {
                // The condition also requires the Integer field type, so this writes exactly the
                // values that columnValue() would have made ints.
                encoder.int32(c.sqlType == SQL_SHORT ? load<qint16>(p) : load<qint32>(p));
                continue;
            }
            break;
        case SQL_INT64:
            if ((c.scale == 0 && c.fieldType == FieldType::LargeInt) || (c.scale == -4 && c.fieldType == FieldType::Currency)) {
                encoder.int64(load<qint64>(p));
                continue;
            }
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            if (c.fieldType == FieldType::Float) {
                encoder.float64(load<double>(p));
                continue;
            }
            break;
        case SQL_VARYING:
            if (c.fieldType == FieldType::String) {
                const unsigned short n = load<unsigned short>(p);
                // Pure ASCII bytes are already valid Latin-1. Any other text goes through
                // columnValue() and its UTF-8 decoding.
                if (isAscii(p + 2, n)) {
                    encoder.latin1(reinterpret_cast<const char *>(p + 2), n);
                    continue;
                }
            }
            break;
        case SQL_TEXT:
            if (c.fieldType == FieldType::String) {
                qsizetype n = qsizetype(c.length);
                while (n > 0 && p[n - 1] == ' ')
                    --n;
                if (isAscii(p, n)) {
                    encoder.latin1(reinterpret_cast<const char *>(p), n);
                    continue;
                }
            }
            break;
        case SQL_TIMESTAMP:
            if (c.fieldType == FieldType::DateTime) {
                const ISC_TIMESTAMP ts = load<ISC_TIMESTAMP>(p);
                encoder.wallMs(dataset::values::wallMs(fromIscDate(ts.timestamp_date), fromIscTime(ts.timestamp_time)));
                continue;
            }
            break;
        default: break;
        }
        // Covers everything not handled above, such as FLOAT, blobs, dates, times, booleans,
        // scaled numerics and non-ASCII text.
        encoder.value(int(i), columnValue(status, attachment, transaction, c, buffer));
    }
}

namespace {

// Text lengths are rounded up in the message's layout, so that rows of a
// save whose texts differ a little share one layout; the length sent is the
// text's own.
unsigned roundedLength(qsizetype n)
{
    // Starts at 32 and doubles: 40 bytes give 64 and 0 gives 32. 20000 gives the cap of 32765,
    // because the next step, 32768, is past it.
    unsigned length = 32;
    while (length < unsigned(n))
        length *= 2;
    return qMin(length, 32765u);
}

} // namespace

InputMessage::InputMessage(Status &status, Firebird::IAttachment *attachment, Firebird::ITransaction *transaction,
                           Firebird::IMessageMetadata *expected, const QVariantList &values, InputShape &shape)
{
    // The statement's own parameter types are read once per InputShape and stored without their
    // nullable bit.
    if (!shape.described) {
        const unsigned n = expected->getCount(&status);
        shape.expectedTypes.resize(n);
        for (unsigned i = 0; i < n; ++i)
            shape.expectedTypes[i] = expected->getType(&status, i) & ~1u;
        shape.described = true;
    }
    const unsigned count = unsigned(shape.expectedTypes.size());
    if (unsigned(values.size()) != count)
        throw DbError(QStringLiteral("The statement takes %1 parameters, %2 were given").arg(count).arg(values.size()));
    if (count == 0)
        return;

    // Shape each parameter after its value; the engine converts it to the
    // statement's type (and refuses what does not fit). Building the layout
    // for every row was a third of applying a delta of inserts.
    std::vector<InputShape::Part> layout(count);
    std::vector<QByteArray> texts(count);
    for (unsigned i = 0; i < count; ++i) {
        const QVariant &v = values.at(int(i));
        const unsigned expectedType = shape.expectedTypes[i];
        InputShape::Part &slot = layout[i];
        // Nulls and blob parameters keep the statement's declared type, marked nullable and with
        // no length. A non-null blob value is later written to a new blob, and only the blob's id
        // goes in the message.
        if (!v.isValid() || v.typeId() == QMetaType::Nullptr || expectedType == SQL_BLOB) {
            slot.type = (expectedType == SQL_BLOB ? SQL_BLOB : expectedType) | 1;
            continue;
        }
        if (v.metaType() == QMetaType::fromType<dataset::values::WallClockValue>()) {
            slot = {SQL_TIMESTAMP | 1, sizeof(ISC_TIMESTAMP), 0};
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::Short:
        case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong: case QMetaType::Char:
        case QMetaType::SChar: case QMetaType::UChar: case QMetaType::ULongLong:
            // Every integer type is sent as a 64-bit integer and every floating type as a double,
            // both with scale 0; the engine converts them to the column's type.
            slot = {SQL_INT64 | 1, sizeof(qint64), 0};
            break;
        case QMetaType::Double: case QMetaType::Float: slot = {SQL_DOUBLE | 1, sizeof(double), 0}; break;
        case QMetaType::Bool: slot = {SQL_BOOLEAN | 1, 1, 0}; break;
        case QMetaType::QDateTime: slot = {SQL_TIMESTAMP | 1, sizeof(ISC_TIMESTAMP), 0}; break;
        case QMetaType::QDate: slot = {SQL_TYPE_DATE | 1, sizeof(ISC_DATE), 0}; break;
        case QMetaType::QTime: slot = {SQL_TYPE_TIME | 1, sizeof(ISC_TIME), 0}; break;
        case QMetaType::QByteArray:
            texts[i] = v.toByteArray();
            // 32765 is also the cap in roundedLength(), so any text that passes fits its slot.
            if (texts[i].size() > 32765)
                throw DbError(QStringLiteral("Parameter %1 is too long for a non-blob column").arg(i + 1));
            slot = {SQL_VARYING | 1, roundedLength(texts[i].size()), kCharsetOctets};
            break;
        default:
            // Any other value is sent as UTF-8 text, converted through toText as a Memo.
            texts[i] = dataset::values::toText(dataset::FieldType::Memo, QVariant(v.toString())).toUtf8();
            if (texts[i].size() > 32765)
                throw DbError(QStringLiteral("Parameter %1 is too long for a non-blob column").arg(i + 1));
            slot = {SQL_VARYING | 1, roundedLength(texts[i].size()), kCharsetUtf8};
            break;
        }
    }
    // The metadata is rebuilt only when this row's layout differs from the cached one. Rows whose
    // texts round up to the same lengths reuse it.
    if (!shape.meta || layout != shape.layout) {
        Ref<Firebird::IMetadataBuilder> builder(expected->getBuilder(&status));
        for (unsigned i = 0; i < count; ++i) {
            const InputShape::Part &slot = layout[i];
            builder->setType(&status, i, slot.type);
            if (slot.length)
                builder->setLength(&status, i, slot.length);
            if (slot.charSet)
                builder->setCharSet(&status, i, slot.charSet);
            if (slot.type == (SQL_INT64 | 1) || slot.type == (SQL_DOUBLE | 1))
                builder->setScale(&status, i, 0);
        }
        Ref<Firebird::IMessageMetadata> meta(builder->getMetadata(&status));
        std::vector<unsigned> offsets(count), nullOffsets(count);
        for (unsigned i = 0; i < count; ++i) {
            offsets[i] = meta->getOffset(&status, i);
            nullOffsets[i] = meta->getNullOffset(&status, i);
        }
        shape.length = meta->getMessageLength(&status);
        shape.meta = std::move(meta);
        shape.layout = std::move(layout);
        shape.offsets = std::move(offsets);
        shape.nullOffsets = std::move(nullOffsets);
    }
    m_meta = shape.meta.get();
    // The buffer is zero-filled for every row, so the bytes after a text shorter than its rounded
    // slot are zero.
    m_buffer.assign(shape.length, 0);

    for (unsigned i = 0; i < count; ++i) {
        const QVariant &v = values.at(int(i));
        unsigned char *p = m_buffer.data() + shape.offsets[i];
        unsigned char *nullFlag = m_buffer.data() + shape.nullOffsets[i];
        const bool isNull = !v.isValid() || v.typeId() == QMetaType::Nullptr;
        // The null indicator is -1 for null and 0 otherwise.
        store<short>(nullFlag, isNull ? -1 : 0);
        if (isNull)
            continue;
        const unsigned type = shape.layout[i].type & ~1u;
        switch (type) {
        case SQL_INT64: store<qint64>(p, v.toLongLong()); break;
        case SQL_DOUBLE: store<double>(p, v.toDouble()); break;
        case SQL_BOOLEAN: store<unsigned char>(p, v.toBool() ? 1 : 0); break;
        case SQL_TIMESTAMP: {
            if (v.metaType() == QMetaType::fromType<dataset::values::WallClockValue>()) {
                const qint64 ms = v.value<dataset::values::WallClockValue>().ms;
                store<ISC_TIMESTAMP>(p, ISC_TIMESTAMP{toIscDate(dataset::values::wallDate(ms)), toIscTime(dataset::values::wallTime(ms))});
                break;
            }
            const QDateTime dt = v.toDateTime();
            // A QDateTime in any other time spec is converted to local time first, because the
            // stored timestamp carries no zone.
            const QDateTime local = dt.timeSpec() == Qt::LocalTime ? dt : dt.toLocalTime();
            ISC_TIMESTAMP ts{toIscDate(local.date()), toIscTime(local.time())};
            store<ISC_TIMESTAMP>(p, ts);
            break;
        }
        case SQL_TYPE_DATE: store<ISC_DATE>(p, toIscDate(v.toDate())); break;
        case SQL_TYPE_TIME: store<ISC_TIME>(p, toIscTime(v.toTime())); break;
        case SQL_VARYING:
            store<unsigned short>(p, (unsigned short)texts[i].size());
            std::memcpy(p + 2, texts[i].constData(), size_t(texts[i].size()));
            break;
        case SQL_BLOB: {
            // A blob parameter that is not a QByteArray is written as its text in UTF-8.
            const QByteArray data = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
            store<ISC_QUAD>(p, writeBlob(status, attachment, transaction, data));
            break;
        }
        default:
            throw DbError(QStringLiteral("Parameter %1 has a type this program cannot send").arg(i + 1));
        }
    }
}

} // namespace kt::db::fb
