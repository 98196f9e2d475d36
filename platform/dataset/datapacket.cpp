/*
 * Encodes and decodes the binary data and delta packets. Each packet is a fixed header, a field
 * list, a varint row count, the rows, and a trailing CRC-32 over everything before it. Writer
 * appends into a growing QByteArray, and Reader walks the bytes with bounds checks that throw
 * PacketError. writeValues and readValues agree on one row shape: a null bitmap, then the non-null
 * values. DataPacketEncoder streams rows first and places the header and count in front of them in
 * finish(). Decoders verify the frame checksum first, then the header, then the limits held in
 * process-wide atomics, then the rows, and reject any leftover bytes.
 */
#include "platform/dataset/datapacket.h"
#include "platform/dataset/dataseterror.h"
#include "platform/dataset/rowprefetch.h"
#include "platform/dataset/values.h"

#include <QDateTime>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <zlib.h>

// Row layouts (after the header and the field list):
//   data row:  u8 status, values[, original values when modified][, varint change order when changed]
//   delta row: u8 kind; insert: values; delete: old values;
//              modify: old values, changed-field bitmap, values of the changed fields only
//   values:    a null bitmap (one bit per field, LSB first), then each non-null value:
//              Integer i32 | LargeInt, Currency i64 | Float 8 bytes IEEE | Boolean u8 |
//              String, Memo varint (length<<1 | wide) + Latin-1 bytes or UTF-16LE units |
//              Date i32 Julian day | Time u32 ms of day | DateTime i32 Julian day + u32 ms |
//              Blob varint length + bytes
namespace kt::dataset {

namespace {

// Compared against the first four bytes by checkFrame and packetKind.
constexpr char kMagic[4] = {'K', 'T', 'D', 'P'};
// Written into every header; readHeader rejects any other value.
constexpr quint16 kVersion = 1;

// zlib takes a uInt length, so the input is fed in chunks of at most 2^30 bytes; a 3 GiB buffer
// goes in as three calls. An empty input returns zlib's initial value.
quint32 crc32(const char *data, qsizetype size)
{
    // zlib's implementation reads several bytes a step; packets run to megabytes.
    uLong c = ::crc32(0L, Z_NULL, 0);
    while (size > 0) {
        const uInt chunk = uInt(std::min<qsizetype>(size, 1 << 30));
        c = ::crc32(c, reinterpret_cast<const Bytef *>(data), chunk);
        data += chunk;
        size -= chunk;
    }
    return quint32(c);
}

// ------------------------------------------------------------ writing

constexpr qsizetype kMaxVarintBytes = 10;

// Writes v as a varint (seven bits a byte, low first) at p; returns the end.
char *putVarint(char *p, quint64 v)
{
    // Example: 300 (0x12C) becomes 0xAC then 0x02. A 64-bit value needs at most ten bytes, hence
    // kMaxVarintBytes.
    while (v >= 0x80) {
        *p++ = char(quint8(v) | 0x80);
        v >>= 7;
    }
    *p++ = char(v);
    return p;
}

// m_at is the logical end of the output, and m_out may be larger than that. finish() truncates to
// m_at before handing the bytes out.
class Writer {
public:
    // At least 64 bytes are allocated, so a zero estimate still works.
    explicit Writer(qsizetype reserve) { m_out.resize(qMax<qsizetype>(reserve, 64)); }

    qsizetype position() const { return m_at; }
    // Leaves room for bytes that are only known later (see DataPacketEncoder).
    void skip(qsizetype n)
    {
        // The skipped bytes hold nothing meaningful until the caller writes them through at().
        ensure(n);
        m_at += n;
    }
    // The pointer stays valid only until the next write that grows the buffer, because the resize
    // may reallocate.
    char *at(qsizetype position) { return m_out.data() + position; }

    void u8(quint8 v)
    {
        ensure(1);
        m_out.data()[m_at++] = char(v);
    }
    void raw(const void *p, qsizetype n)
    {
        ensure(n);
        std::memcpy(m_out.data() + m_at, p, size_t(n));
        m_at += n;
    }
    template <typename T> void le(T v)
    {
        static_assert(std::is_integral_v<T>);
        // Bytes go out little-endian whatever the host order is.
        const T little = qToLittleEndian(v);
        raw(&little, sizeof(T));
    }
    void varint(quint64 v)
    {
        // putVarint writes straight into the buffer without checking bounds, so room for the
        // longest varint is made first.
        ensure(kMaxVarintBytes);
        m_at = putVarint(m_out.data() + m_at, v) - m_out.data();
    }
    // The header is n<<1 with bit 0 as the wide flag. "hello" gives header 10 and five Latin-1
    // bytes; "a€" gives header 5 (4|1) and four UTF-16LE bytes.
    void text(const QString &s)
    {
        const qsizetype n = s.size();
        const char16_t *d = reinterpret_cast<const char16_t *>(s.utf16());
        // Written narrow while it fits, in one pass; the first wide unit
        // turns the header's flag on (the varint keeps its length) and the
        // units go as they are.
        const qsizetype headerAt = m_at;
        varint(quint64(n) << 1);
        // The room covers the wide case, so p stays valid through the narrow loop.
        ensure(2 * n);
        char *p = m_out.data() + m_at;
        qsizetype i = 0;
        while (i < n && d[i] <= 0xFF) {
            p[i] = char(d[i]);
            ++i;
        }
        // Only when every unit fit does m_at move past the narrow bytes. Otherwise m_at is still
        // at their start, and the wide write below overwrites them.
        if (i == n) {
            m_at += n;
            return;
        }
        // The varint's first byte carries its lowest bits, and n<<1 leaves bit 0 clear, so setting
        // it changes neither the length nor the byte count.
        m_out.data()[headerAt] |= 1;
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            raw(d, n * 2);
        } else {
            for (qsizetype k = 0; k < n; ++k)
                le<quint16>(d[k]);
        }
    }
    void bytes(const QByteArray &b)
    {
        varint(quint64(b.size()));
        raw(b.constData(), b.size());
    }
    void utf8Name(const QString &s) { bytes(s.toUtf8()); }

    // The bytes from `begin` on with their checksum; the ones in front of
    // `begin` are dropped by moving the start, not the data.
    QByteArray finish(qsizetype begin = 0)
    {
        // The checksum covers only the bytes from begin up to m_at. It is appended little-endian,
        // as checkFrame reads it.
        const quint32 c = crc32(m_out.constData() + begin, m_at - begin);
        le<quint32>(c);
        m_out.truncate(m_at);
        if (begin > 0)
            m_out.remove(0, begin);
        // The writer's position restarts at zero once its bytes are handed out.
        m_at = 0;
        return std::move(m_out);
    }

private:
    void ensure(qsizetype n)
    {
        // Growth doubles: size 64, m_at 60, n 10 gives max(128, 70) = 128.
        if (m_at + n > m_out.size())
            m_out.resize(qMax(m_out.size() * 2, m_at + n));
    }

    QByteArray m_out;
    qsizetype m_at = 0;
};

void writeHeader(Writer &w, PacketKind kind, const FieldDefs &fields)
{
    // Fixed part: 4 magic bytes, u16 version, u8 kind, one reserved zero byte, u16 field count.
    // That is ten bytes, so the kind sits at offset 6.
    w.raw(kMagic, 4);
    w.le<quint16>(kVersion);
    w.u8(quint8(kind));
    w.u8(0);
    w.le<quint16>(quint16(fields.size()));
    for (const FieldDef &f : fields) {
        w.u8(quint8(f.type));
        // Flag bit 0 is required and bit 1 is read-only, which readHeader decodes the same way.
        w.u8(quint8((f.required ? 1 : 0) | (f.readOnly ? 2 : 0)));
        // A negative size is written as 0.
        w.varint(quint64(qMax(0, f.size)));
        w.utf8Name(f.name);
    }
}

// The value itself when it is held as a T, else nullptr.
template <typename T> const T *held(const QVariant &v)
{
    // The metatype must match exactly, with no conversion. For example, an Integer field whose
    // QVariant holds a qlonglong gets nullptr here and goes through toInt() below.
    return v.data_ptr().type() == QMetaType::fromType<T>() ? static_cast<const T *>(v.constData()) : nullptr;
}

constexpr qint64 kMsPerDay = 86400000;

void writeWallMs(Writer &w, qint64 ms)
{
    // As values::wallDate() and wallTime() split it.
    const qint64 day = ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
    w.le<qint32>(qint32(day));
    w.le<quint32>(quint32(ms - day * kMsPerDay));
}

void writeValue(Writer &w, FieldType type, const QVariant &v)
{
    // Stored values have their field's storage form: read in place, they no
    // longer go through QVariant's conversions, which took half of encoding.
    switch (type) {
    case FieldType::Integer:
        if (const int *i = held<int>(v))
            return w.le<qint32>(*i);
        break;
    case FieldType::LargeInt:
    case FieldType::Currency:
        if (const qlonglong *i = held<qlonglong>(v))
            return w.le<qint64>(*i);
        break;
    case FieldType::String:
    case FieldType::Memo:
        if (const QString *s = held<QString>(v))
            return w.text(*s);
        break;
    case FieldType::DateTime:
        if (const qlonglong *ms = held<qlonglong>(v))
            return writeWallMs(w, *ms);
        break;
    default: break;
    }
    // Conversion path for values not held in storage form. Float falls through to here even when
    // stored as a double, and Boolean, Date, Time and Blob are always converted.
    switch (type) {
    case FieldType::Integer: w.le<qint32>(v.toInt()); break;
    case FieldType::LargeInt:
    case FieldType::Currency: w.le<qint64>(v.toLongLong()); break;
    case FieldType::Float: {
        const double *stored = held<double>(v);
        const double d = stored ? *stored : v.toDouble();
        // The bit pattern is copied as is, so NaN payloads and the sign of zero survive.
        quint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        w.le<quint64>(bits);
        break;
    }
    case FieldType::Boolean: w.u8(v.toBool() ? 1 : 0); break;
    case FieldType::String:
    case FieldType::Memo: w.text(v.toString()); break;
    case FieldType::Date: w.le<qint32>(qint32(v.toDate().toJulianDay())); break;
    case FieldType::Time: w.le<quint32>(quint32(v.toTime().msecsSinceStartOfDay())); break;
    case FieldType::DateTime: {
        const qint64 ms = v.toLongLong();
        w.le<qint32>(qint32(values::wallDate(ms).toJulianDay()));
        w.le<quint32>(quint32(values::wallTime(ms).msecsSinceStartOfDay()));
        break;
    }
    case FieldType::Blob: w.bytes(v.toByteArray()); break;
    }
}

// Writes the values of the fields selected by mask (all when mask is null).
void writeValues(Writer &w, const FieldDefs &fields, const RowValues &row, const std::vector<bool> *mask = nullptr)
{
    // One bit per selected field, LSB first, numbered by position among the selected fields. With
    // 10 fields null at 0 and 9, this writes 0x01 then 0x02.
    quint8 bits = 0;
    int bit = 0;
    auto flush = [&] {
        w.u8(bits);
        bits = 0;
        bit = 0;
    };
    for (size_t i = 0; i < row.size(); ++i) {
        if (mask && !(*mask)[i])
            continue;
        if (values::isNull(row[i]))
            bits |= quint8(1u << bit);
        if (++bit == 8)
            flush();
    }
    // Flushes the last, partly filled byte.
    if (bit)
        flush();
    // Values follow the whole bitmap, so a reader knows every null flag before the first value.
    for (size_t i = 0; i < row.size(); ++i) {
        if (mask && !(*mask)[i])
            continue;
        if (!values::isNull(row[i]))
            writeValue(w, fields.at(qsizetype(i)).type, row[i]);
    }
}

void writeMask(Writer &w, const std::vector<bool> &mask)
{
    // Packs every entry of the mask, LSB first; 10 entries take two bytes.
    quint8 bits = 0;
    int bit = 0;
    for (bool b : mask) {
        if (b)
            bits |= quint8(1u << bit);
        if (++bit == 8) {
            w.u8(bits);
            bits = 0;
            bit = 0;
        }
    }
    if (bit)
        w.u8(bits);
}

qsizetype estimate(const FieldDefs &fields, size_t rows)
{
    // Only the initial capacity, since Writer grows as needed. With 5 fields and 1000 rows: 64 +
    // 120 + 1000 × 32 = 32184 bytes.
    return 64 + qsizetype(fields.size()) * 24 + qsizetype(rows) * (2 + qsizetype(fields.size()) * 6);
}

// ------------------------------------------------------------ reading

class Reader {
public:
    // m_end stops before the 4-byte checksum, so reads never run into it. The byte array must hold
    // at least four bytes, which checkFrame guarantees before any Reader is built here.
    Reader(const QByteArray &bytes) : m_p(bytes.constData()), m_end(bytes.constData() + bytes.size() - 4) {}

    qsizetype remaining() const { return m_end - m_p; }
    void need(qsizetype n) const
    {
        // A negative count, for example from a bad length, is rejected like a short read.
        if (n < 0 || remaining() < n)
            throw PacketError(QStringLiteral("Packet is truncated or damaged"));
    }
    quint8 u8()
    {
        need(1);
        return quint8(*m_p++);
    }
    template <typename T> T le()
    {
        need(sizeof(T));
        quint64 v = 0;
        // Assembled byte by byte, so neither host byte order nor alignment matters. T(v) then
        // narrows to the target width.
        for (size_t i = 0; i < sizeof(T); ++i)
            v |= quint64(quint8(m_p[i])) << (8 * i);
        m_p += sizeof(T);
        return T(v);
    }
    quint64 varint()
    {
        quint64 v = 0;
        // At most ten bytes are read (shifts 0 through 63). A tenth byte that still has its
        // continuation bit set throws.
        for (int shift = 0; shift < 64; shift += 7) {
            const quint8 b = u8();
            v |= quint64(b & 0x7F) << shift;
            if (!(b & 0x80))
                return v;
        }
        throw PacketError(QStringLiteral("Packet has a malformed length"));
    }
    qsizetype length(int unitSize)
    {
        const quint64 n = varint();
        // n is compared with remaining divided by the unit size, so n × unitSize is never computed
        // and cannot overflow.
        if (n > quint64(remaining()) / quint64(unitSize))
            throw PacketError(QStringLiteral("Packet is truncated or damaged"));
        return qsizetype(n);
    }
    QString text()
    {
        const quint64 header = varint();
        const bool wide = header & 1;
        const quint64 n = header >> 1;
        // The same bound as length(), with a unit of two bytes when the wide flag is set.
        if (n > quint64(remaining()) / (wide ? 2u : 1u))
            throw PacketError(QStringLiteral("Packet is truncated or damaged"));
        if (!wide) {
            const QString s = QString::fromLatin1(m_p, qsizetype(n));
            m_p += n;
            return s;
        }
        QString s(qsizetype(n), Qt::Uninitialized);
        QChar *d = s.data();
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            std::memcpy(d, m_p, size_t(2 * n)); // the units as they are: Chinese texts were decoded a byte pair at a time
        } else {
            for (quint64 i = 0; i < n; ++i)
                d[i] = QChar(char16_t(quint8(m_p[2 * i]) | (quint16(quint8(m_p[2 * i + 1])) << 8)));
        }
        m_p += 2 * n;
        return s;
    }
    QByteArray bytes()
    {
        const qsizetype n = length(1);
        QByteArray b(m_p, n);
        m_p += n;
        return b;
    }
    void raw(void *dst, qsizetype n)
    {
        need(n);
        std::memcpy(dst, m_p, size_t(n));
        m_p += n;
    }

private:
    const char *m_p;
    const char *m_end;
};

void checkFrame(const QByteArray &bytes)
{
    // Fourteen bytes is the ten-byte fixed header plus the checksum. The stored CRC is the
    // little-endian last four bytes and covers everything before them.
    if (bytes.size() < 14 || std::memcmp(bytes.constData(), kMagic, 4) != 0)
        throw PacketError(QStringLiteral("Not a data packet"));
    quint32 stored = 0;
    for (int i = 0; i < 4; ++i)
        stored |= quint32(quint8(bytes[bytes.size() - 4 + i])) << (8 * i);
    if (crc32(bytes.constData(), bytes.size() - 4) != stored)
        throw PacketError(QStringLiteral("Packet is truncated or damaged (checksum mismatch)"));
}

// Process-wide limits, initialised from PacketLimits' defaults. setPacketLimits changes them for
// every later decode.
std::atomic<int> g_maxFields{PacketLimits{}.maxFields};
std::atomic<qint64> g_maxValues{PacketLimits{}.maxValues};

FieldDefs readHeader(Reader &r, PacketKind expected)
{
    char magic[4];
    // The magic is re-read only to step past it; checkFrame has already compared it.
    r.raw(magic, 4);
    const quint16 version = r.le<quint16>();
    if (version != kVersion)
        throw PacketError(QStringLiteral("Unsupported packet version %1").arg(version));
    const quint8 kind = r.u8();
    if (kind != quint8(expected))
        throw PacketError(expected == PacketKind::Data ? QStringLiteral("Not a data packet (a delta packet?)")
                                                       : QStringLiteral("Not a delta packet"));
    // The reserved byte is read and ignored.
    r.u8();
    const quint16 count = r.le<quint16>();
    // The field count is bounded before any per-field allocation.
    if (count > g_maxFields.load())
        throw PacketError(QStringLiteral("Packet declares %1 fields, more than the limit of %2").arg(count).arg(g_maxFields.load()));
    FieldDefs fields;
    fields.reserve(count);
    for (quint16 i = 0; i < count; ++i) {
        FieldDef f;
        const quint8 type = r.u8();
        if (!isValidFieldType(type))
            throw PacketError(QStringLiteral("Packet has an unknown field type %1").arg(type));
        f.type = FieldType(type);
        const quint8 flags = r.u8();
        f.required = flags & 1;
        f.readOnly = flags & 2;
        const quint64 size = r.varint();
        // Sizes must fit an int, since FieldDef::size is one.
        if (size > quint64(std::numeric_limits<int>::max()))
            throw PacketError(QStringLiteral("Packet has a bad field size"));
        f.size = int(size);
        f.name = QString::fromUtf8(r.bytes());
        // A name that is empty after UTF-8 decoding is refused.
        if (f.name.isEmpty())
            throw PacketError(QStringLiteral("Packet has a field without a name"));
        fields.append(f);
    }
    return fields;
}

QVariant readValue(Reader &r, FieldType type)
{
    switch (type) {
    case FieldType::Integer: return QVariant(int(r.le<qint32>()));
    case FieldType::LargeInt:
    case FieldType::Currency: return QVariant(qlonglong(r.le<qint64>()));
    case FieldType::Float: {
        const quint64 bits = r.le<quint64>();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return QVariant(d);
    }
    case FieldType::Boolean: return QVariant(r.u8() != 0);
    case FieldType::String:
    case FieldType::Memo: return values::movedText(r.text());
    case FieldType::Date: {
        const QDate d = QDate::fromJulianDay(r.le<qint32>());
        // Julian day numbers that QDate cannot represent are rejected rather than stored as
        // invalid dates.
        if (!d.isValid())
            throw PacketError(QStringLiteral("Packet has an invalid date"));
        return QVariant(d);
    }
    case FieldType::Time: {
        const quint32 ms = r.le<quint32>();
        // Time is milliseconds of day, so it must be below 86400000.
        if (ms >= 86400000u)
            throw PacketError(QStringLiteral("Packet has an invalid time"));
        return QVariant(QTime::fromMSecsSinceStartOfDay(int(ms)));
    }
    case FieldType::DateTime: {
        const QDate d = QDate::fromJulianDay(r.le<qint32>());
        const quint32 ms = r.le<quint32>();
        if (!d.isValid() || ms >= 86400000u)
            throw PacketError(QStringLiteral("Packet has an invalid date-time"));
        // DateTime is stored back as wall milliseconds built from the date and time parts.
        return QVariant(qlonglong(values::wallMs(d, QTime::fromMSecsSinceStartOfDay(int(ms)))));
    }
    case FieldType::Blob: return QVariant(r.bytes());
    }
    // Reached for a FieldType value that matches none of the cases above.
    throw PacketError(QStringLiteral("Packet has an unknown field type"));
}

std::vector<bool> readMask(Reader &r, size_t count)
{
    // Takes ceil(count/8) bytes; unused high bits of the last byte are ignored.
    std::vector<bool> mask(count);
    for (size_t i = 0; i < count; i += 8) {
        const quint8 bits = r.u8();
        for (size_t b = 0; b < 8 && i + b < count; ++b)
            mask[i + b] = bits & (1u << b);
    }
    return mask;
}

RowValues readValues(Reader &r, const FieldDefs &fields, const std::vector<bool> *mask = nullptr)
{
    const size_t n = size_t(fields.size());
    size_t present = n;
    // With a mask, the bitmap covers only the selected fields. For a mask selecting fields 2 and
    // 5, there is one bitmap byte: bit 0 is field 2 and bit 1 is field 5.
    if (mask)
        present = size_t(std::count(mask->begin(), mask->end(), true));
    // The null bitmap is read straight from the packet, one byte per eight values.
    const qsizetype bitmapBytes = qsizetype((present + 7) / 8);
    // Up to 512 present fields use the stack buffer; wider rows use the heap.
    quint8 stackBits[64];
    std::vector<quint8> heapBits;
    quint8 *nulls = stackBits;
    if (bitmapBytes > qsizetype(sizeof stackBits)) {
        heapBits.resize(size_t(bitmapBytes));
        nulls = heapBits.data();
    }
    r.raw(nulls, bitmapBytes);
    // Values are built in place: default-constructing the row and assigning
    // each value into it was a fifth of decoding.
    RowValues row;
    row.reserve(n);
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) {
        // Fields outside the mask become null QVariants and consume no bitmap bit.
        if (mask && !(*mask)[i]) {
            row.emplace_back();
            continue;
        }
        // k counts only present fields, matching how writeValues numbers its bits.
        const bool isNull = nulls[k / 8] & (1u << (k % 8));
        ++k;
        if (isNull)
            row.emplace_back();
        else
            row.push_back(readValue(r, fields.at(qsizetype(i)).type));
    }
    return row;
}

quint64 readRowCount(Reader &r, const FieldDefs &fields)
{
    const quint64 rows = r.varint();
    // Each row takes at least one byte (its status or kind), so a count larger than the bytes left
    // cannot be genuine.
    if (rows > quint64(r.remaining()))
        throw PacketError(QStringLiteral("Packet is truncated or damaged"));
    // rows is below the packet's size, so the product cannot overflow.
    const quint64 values = rows * quint64(qMax<qsizetype>(1, fields.size()));
    if (values > quint64(g_maxValues.load()))
        throw PacketError(QStringLiteral("Packet holds %1 rows of %2 fields, more than the limit of %3 values")
                              .arg(rows)
                              .arg(fields.size())
                              .arg(g_maxValues.load()));
    return rows;
}

void expectEnd(const Reader &r)
{
    // Everything between the header and the checksum must be used up by the rows.
    if (r.remaining() != 0)
        throw PacketError(QStringLiteral("Packet has trailing bytes"));
}

} // namespace

// Every row is written as Unmodified, so the packet carries no change log.
QByteArray encodeDataPacket(const DataPacket &packet)
{
    DataPacketEncoder encoder(packet.fields, estimate(packet.fields, packet.rows.size()));
    for (const RowValues &row : packet.rows)
        encoder.addRow(row);
    return encoder.finish();
}

struct DataPacketEncoder::Buffer {
    explicit Buffer(qsizetype reserve) : writer(reserve) {}
    Writer writer;
    // Offset where rows begin, after the room left for the header and count.
    qsizetype rowsStart = 0;
};

namespace {
// Used when the caller gives no size estimate (zero or negative).
constexpr qsizetype kFirstRoom = 64 * 1024;
}

DataPacketEncoder::DataPacketEncoder(const FieldDefs &fields, qsizetype expectedBytes) : m_fields(fields)
{
    // The header is encoded once into a scratch writer and kept without its checksum, ready to be
    // copied in by finish().
    Writer header(64 + qsizetype(fields.size()) * 24);
    writeHeader(header, PacketKind::Data, fields);
    m_header = header.finish();
    m_header.chop(4); // the checksum covers the whole packet, not the header alone
    // The header and the longest row count fit in front of the rows.
    m_buffer = std::make_unique<Buffer>((expectedBytes > 0 ? expectedBytes : kFirstRoom) + m_header.size() + kMaxVarintBytes);
    // The row count's varint length is unknown until finish(), so room is left for the longest
    // one.
    m_buffer->writer.skip(m_header.size() + kMaxVarintBytes);
    m_buffer->rowsStart = m_buffer->writer.position();
}

DataPacketEncoder::~DataPacketEncoder() = default;

void DataPacketEncoder::addRow(const RowValues &row)
{
    // Row width is checked here because writeValues would index fields by the row's own size.
    if (row.size() != size_t(m_fields.size()))
        throw PacketError(QStringLiteral("A row has %1 values for %2 fields").arg(row.size()).arg(m_fields.size()));
    Writer &w = m_buffer->writer;
    w.u8(quint8(UpdateStatus::Unmodified));
    writeValues(w, m_fields, row);
    ++m_rows;
}

// The caller then writes, in field order, exactly the values the bitmap marks non-null, using the
// helper matching each field's type. The bytes go in as given.
void DataPacketEncoder::beginRow(const quint8 *nullBits)
{
    Writer &w = m_buffer->writer;
    w.u8(quint8(UpdateStatus::Unmodified));
    // ceil(fieldCount/8) bitmap bytes, as writeValues would produce.
    w.raw(nullBits, (m_fields.size() + 7) / 8);
    ++m_rows;
}

void DataPacketEncoder::int32(qint32 v)
{
    m_buffer->writer.le<qint32>(v);
}

void DataPacketEncoder::int64(qint64 v)
{
    m_buffer->writer.le<qint64>(v);
}

void DataPacketEncoder::float64(double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    m_buffer->writer.le<quint64>(bits);
}

// Writes the narrow text form with the wide flag clear. The bytes are copied as given and read
// back as Latin-1.
void DataPacketEncoder::latin1(const char *text, qsizetype size)
{
    Writer &w = m_buffer->writer;
    w.varint(quint64(size) << 1);
    w.raw(text, size);
}

void DataPacketEncoder::wallMs(qint64 ms)
{
    writeWallMs(m_buffer->writer, ms);
}

void DataPacketEncoder::value(int field, const QVariant &stored)
{
    // Fields are looked up with at(), so an index out of range is not silently read.
    writeValue(m_buffer->writer, m_fields.at(field).type, stored);
}

QByteArray DataPacketEncoder::finish()
{
    char count[kMaxVarintBytes];
    const qsizetype countBytes = putVarint(count, m_rows) - count;
    Writer &w = m_buffer->writer;
    // The count sits directly before the rows and the header directly before the count, so the
    // packet starts partway into the reserved room. Example: a 40-byte header gives rowsStart 50;
    // 3 rows take one count byte, so begin is 9, the header spans 9–48 and the count sits at 49.
    const qsizetype begin = m_buffer->rowsStart - countBytes - m_header.size();
    std::memcpy(w.at(begin), m_header.constData(), size_t(m_header.size()));
    std::memcpy(w.at(begin + m_header.size()), count, size_t(countBytes));
    QByteArray packet = w.finish(begin);
    // The encoder holds no buffer after this, and its row count is back at zero.
    m_buffer.reset();
    m_rows = 0;
    return packet;
}

QByteArray encodeDataStore(const DataStore &store)
{
    const FieldDefs &fields = store.fields();
    Writer w(estimate(fields, store.rows().size()));
    writeHeader(w, PacketKind::Data, fields);
    // Deleted rows are written too, so the count is live plus deleted rows and the change log
    // survives a round trip.
    w.varint(store.rows().size() + store.deletedRows().size());
    auto writeRecord = [&](const Record &r) {
        w.u8(quint8(r.status));
        writeValues(w, fields, r.values);
        // Only Modified rows carry their original values, and only changed rows carry their change
        // order.
        if (r.status == UpdateStatus::Modified)
            writeValues(w, fields, *r.original);
        if (r.status != UpdateStatus::Unmodified)
            w.varint(r.changeSeq);
    };
    // Without deletions the live rows are already in order and are walked directly, with prefetch
    // hints a few rows ahead; otherwise allRowsInOrder merges in the deleted ones.
    if (store.deletedRows().empty()) {
        const auto &rows = store.rows();
        for (size_t i = 0; i < rows.size(); ++i) {
            prefetchRowAhead(rows, i);
            prefetchTextsAhead(rows, i);
            writeRecord(*rows[i]);
        }
    } else {
        for (const Record *r : store.allRowsInOrder())
            writeRecord(*r);
    }
    return w.finish();
}

std::shared_ptr<DataStore> decodeDataStore(const QByteArray &bytes)
{
    // The checksum is verified before any field is parsed.
    checkFrame(bytes);
    Reader r(bytes);
    FieldDefs fields = readHeader(r, PacketKind::Data);
    std::shared_ptr<DataStore> store;
    try {
        store = std::make_shared<DataStore>(fields);
    } catch (const DataSetError &e) {
        // Errors from DataStore's constructor are rethrown as PacketError, so callers catch one
        // type.
        throw PacketError(e.message());
    }
    const quint64 rows = readRowCount(r, fields);
    store->reserve(size_t(rows));
    for (quint64 i = 0; i < rows; ++i) {
        const quint8 status = r.u8();
        // Status bytes above Deleted's value are rejected.
        if (status > quint8(UpdateStatus::Deleted))
            throw PacketError(QStringLiteral("Packet has an unknown row status %1").arg(status));
        RowValues values = readValues(r, fields);
        std::unique_ptr<RowValues> original;
        if (status == quint8(UpdateStatus::Modified))
            original = std::make_unique<RowValues>(readValues(r, fields));
        quint64 seq = 0;
        if (status != quint8(UpdateStatus::Unmodified))
            seq = r.varint();
        store->appendLoaded(std::move(values), UpdateStatus(status), std::move(original), seq);
    }
    expectEnd(r);
    return store;
}

void setPacketLimits(const PacketLimits &limits)
{
    g_maxFields = limits.maxFields;
    g_maxValues = limits.maxValues;
}

PacketLimits packetLimits()
{
    return {g_maxFields.load(), g_maxValues.load()};
}

namespace {

// Which fields of a modified row differ from the values as stored.
std::vector<bool> changedFields(const FieldDefs &fields, const Record &r)
{
    // Each field is compared with values::identical for its type. r must have an original, as a
    // Modified record does.
    std::vector<bool> changed(size_t(fields.size()), false);
    for (size_t i = 0; i < changed.size(); ++i)
        changed[i] = !values::identical(fields.at(qsizetype(i)).type, r.values[i], (*r.original)[i]);
    return changed;
}

// One delta row: Insert carries `current`, Delete `stored`, Modify both and
// the changed fields, of which only the changed values of `current` are written.
void writeDeltaRow(Writer &w, const FieldDefs &fields, DeltaKind kind, const RowValues *stored, const RowValues *current,
                   const std::vector<bool> *changed)
{
    const size_t n = size_t(fields.size());
    // Checks that each part the kind needs is present and has one entry per field.
    const auto fits = [n](const auto *v) {
        if (!v || v->size() != n)
            throw PacketError(QStringLiteral("A delta row does not match its fields"));
    };
    w.u8(quint8(kind));
    switch (kind) {
    case DeltaKind::Insert:
        fits(current);
        writeValues(w, fields, *current);
        break;
    case DeltaKind::Delete:
        fits(stored);
        writeValues(w, fields, *stored);
        break;
    case DeltaKind::Modify:
        fits(stored);
        fits(current);
        fits(changed);
        writeValues(w, fields, *stored);
        writeMask(w, *changed);
        writeValues(w, fields, *current, changed);
        break;
    }
}

} // namespace

DeltaPacket deltaOf(const DataStore &store)
{
    DeltaPacket delta;
    delta.fields = store.fields();
    const size_t n = size_t(delta.fields.size());
    // Insert rows mark every field changed. Modify rows keep only the changed new values and leave
    // the rest null. Delete rows keep the current values as old values. Unmodified records are
    // skipped.
    for (const Record *r : store.changedRecords()) {
        DeltaRow row;
        switch (r->status) {
        case UpdateStatus::Inserted:
            row.kind = DeltaKind::Insert;
            row.newValues = r->values;
            row.changed.assign(n, true);
            break;
        case UpdateStatus::Modified:
            row.kind = DeltaKind::Modify;
            row.oldValues = *r->original;
            row.changed = changedFields(delta.fields, *r);
            row.newValues.resize(n);
            for (size_t i = 0; i < n; ++i)
                if (row.changed[i])
                    row.newValues[i] = r->values[i];
            break;
        case UpdateStatus::Deleted:
            row.kind = DeltaKind::Delete;
            row.oldValues = r->values;
            break;
        case UpdateStatus::Unmodified:
            continue;
        }
        delta.rows.push_back(std::move(row));
    }
    return delta;
}

QByteArray encodeDeltaPacket(const DeltaPacket &packet)
{
    // Rows are counted twice in the estimate, since a Modify row carries two value sets.
    Writer w(estimate(packet.fields, packet.rows.size() * 2));
    writeHeader(w, PacketKind::Delta, packet.fields);
    w.varint(packet.rows.size());
    for (const DeltaRow &row : packet.rows)
        writeDeltaRow(w, packet.fields, row.kind, &row.oldValues, &row.newValues, &row.changed);
    return w.finish();
}

QByteArray encodeDelta(const DataStore &store)
{
    // Written from the rows themselves: copying every changed row into a
    // DeltaPacket first took more than half of the extraction.
    const FieldDefs &fields = store.fields();
    std::vector<const Record *> changed = store.changedRecords();
    // Unmodified records are dropped before the count is written, so the count matches the rows
    // that follow.
    std::erase_if(changed, [](const Record *r) { return r->status == UpdateStatus::Unmodified; });
    Writer w(estimate(fields, changed.size() * 2));
    writeHeader(w, PacketKind::Delta, fields);
    w.varint(changed.size());
    for (const Record *r : changed) {
        switch (r->status) {
        case UpdateStatus::Inserted: writeDeltaRow(w, fields, DeltaKind::Insert, nullptr, &r->values, nullptr); break;
        case UpdateStatus::Deleted: writeDeltaRow(w, fields, DeltaKind::Delete, &r->values, nullptr, nullptr); break;
        // The remaining records are Modified; they carry their originals and a mask of differing
        // fields.
        default: {
            const std::vector<bool> mask = changedFields(fields, *r);
            writeDeltaRow(w, fields, DeltaKind::Modify, r->original.get(), &r->values, &mask);
            break;
        }
        }
    }
    return w.finish();
}

DeltaPacket decodeDeltaPacket(const QByteArray &bytes)
{
    // Mirrors encodeDeltaPacket. In Modify rows, fields outside the mask come back as null new
    // values.
    checkFrame(bytes);
    Reader r(bytes);
    DeltaPacket packet;
    packet.fields = readHeader(r, PacketKind::Delta);
    const size_t n = size_t(packet.fields.size());
    const quint64 rows = readRowCount(r, packet.fields);
    packet.rows.reserve(size_t(rows));
    for (quint64 i = 0; i < rows; ++i) {
        DeltaRow row;
        const quint8 kind = r.u8();
        switch (kind) {
        case quint8(DeltaKind::Insert):
            row.kind = DeltaKind::Insert;
            row.newValues = readValues(r, packet.fields);
            row.changed.assign(n, true);
            break;
        case quint8(DeltaKind::Delete):
            row.kind = DeltaKind::Delete;
            row.oldValues = readValues(r, packet.fields);
            break;
        case quint8(DeltaKind::Modify):
            row.kind = DeltaKind::Modify;
            row.oldValues = readValues(r, packet.fields);
            row.changed = readMask(r, n);
            // Only the fields flagged in the mask are read as new values.
            row.newValues = readValues(r, packet.fields, &row.changed);
            break;
        default:
            throw PacketError(QStringLiteral("Packet has an unknown change kind %1").arg(kind));
        }
        packet.rows.push_back(std::move(row));
    }
    expectEnd(r);
    return packet;
}

PacketKind packetKind(const QByteArray &bytes)
{
    // Looks only at the magic and the kind byte at offset 6, without checking the checksum or
    // version, to tell the two packet kinds apart cheaply.
    if (bytes.size() < 14 || std::memcmp(bytes.constData(), kMagic, 4) != 0)
        throw PacketError(QStringLiteral("Not a data packet"));
    const quint8 kind = quint8(bytes[6]);
    if (kind != quint8(PacketKind::Data) && kind != quint8(PacketKind::Delta))
        throw PacketError(QStringLiteral("Unknown packet kind %1").arg(kind));
    return PacketKind(kind);
}

} // namespace kt::dataset
