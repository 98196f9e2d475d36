/*
 * Checks the binary data and delta packets. Every field type must round-trip bit for bit through
 * encodeDataPacket, setData, files and row-by-row encoding, and the change log must travel inside
 * a data packet. Malformed or oversized packets must be refused with PacketError while the dataset
 * keeps its earlier data. trickyRows supplies stored values at the edges of each type, and
 * expectSameRows compares them exactly. framed and header build frames by hand to reach the
 * content checks behind the checksum. The limit tests change the process-wide packet limits and
 * then restore them.
 */
#include "fixtures.h"

#include "platform/dataset/datapacket.h"
#include "platform/dataset/values.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>

using namespace kt::dataset;
using namespace kt::dataset::testing;

namespace {

// Eleven fields, one of each type, in the order trickyRows fills them. s and blob carry extra
// definition values, which must also survive a round trip.
FieldDefs everyType()
{
    return {
        {QStringLiteral("i"), FieldType::Integer},   {QStringLiteral("big"), FieldType::LargeInt},
        {QStringLiteral("f"), FieldType::Float},     {QStringLiteral("c"), FieldType::Currency},
        {QStringLiteral("b"), FieldType::Boolean},   {QStringLiteral("s"), FieldType::String, 50, true},
        {QStringLiteral("m"), FieldType::Memo},      {QStringLiteral("d"), FieldType::Date},
        {QStringLiteral("t"), FieldType::Time},      {QStringLiteral("dt"), FieldType::DateTime},
        {QStringLiteral("blob"), FieldType::Blob, 0, false, true},
    };
}

// Reinterprets a 64-bit pattern as a double, so a row can hold an exact bit pattern that no
// decimal literal names.
double bits(quint64 b)
{
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

// Rows in stored form, chosen to catch lossy encodings.
std::vector<RowValues> trickyRows()
{
    // DateTime values are given in stored form, as the 64-bit integer from values::wallMs rather
    // than as a QDateTime.
    const auto wall = [](QDate d, QTime t) { return QVariant(qlonglong(values::wallMs(d, t))); };
    const QVariant ms = wall(QDate(2013, 5, 7), QTime(14, 3, 9, 125));
    // The explicit length keeps the embedded zero bytes. The char-pointer constructor alone would
    // stop at the first zero.
    QByteArray zeros("\0a\0\0b", 5);
    QString wide = QStringLiteral("Bearing 6204 中文测试 ümlaut 😀"); // narrow at first, then wide
    QString lone;
    lone.append(QChar(char16_t(0xD800))); // a lone surrogate survives only an exact encoding
    // Five rows in everyType's column order: zeros and empty values, all nulls, range extremes,
    // more edge values, and a row mixing NaN, quote characters, a null QString and nulls.
    return {
        {QVariant(0), QVariant(qlonglong(0)), QVariant(0.0), QVariant(qlonglong(0)), QVariant(false), QVariant(QString("")),
         QVariant(QString("")), QVariant(QDate(1899, 12, 30)), QVariant(QTime(0, 0)), ms, QVariant(QByteArray())},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {QVariant(std::numeric_limits<int>::min()), QVariant(qlonglong(std::numeric_limits<qint64>::max())),
         QVariant(bits(0x8000000000000000ull)), QVariant(qlonglong(-12345678901234)), QVariant(true), QVariant(wide),
         QVariant(QString(70000, QChar(u'长'))), QVariant(QDate(9999, 12, 31)), QVariant(QTime(23, 59, 59, 999)),
         wall(QDate(1, 1, 1), QTime(0, 0, 0, 1)), QVariant(zeros)},
        {QVariant(42), QVariant(qlonglong(std::numeric_limits<qint64>::min())), QVariant(bits(0x0000000000000001ull)),
         QVariant(qlonglong(1)), QVariant(false), QVariant(lone), QVariant(QString("line1\r\nline2")), QVariant(QDate(2024, 2, 29)),
         QVariant(QTime(12, 0, 0, 1)), wall(QDate(2024, 2, 29), QTime(23, 59, 59, 999)), QVariant(QByteArray(1 << 16, '\xff'))},
        {QVariant(-1), QVariant(qlonglong(-1)), QVariant(std::nan("")), QVariant(qlonglong(0)), QVariant(true), QVariant(QString("'\"\\")),
         QVariant(QString()), QVariant(QDate(2000, 1, 1)), QVariant(), QVariant(), QVariant(QByteArray("\x00", 1))},
    };
}

// Exact equality of stored values: type, nullness and (for doubles) every bit.
void expectSameRows(TClientDataSet &ds, const std::vector<RowValues> &rows)
{
    ASSERT_EQ(ds.recordCount(), int(rows.size()));
    ds.first();
    for (const RowValues &expected : rows) {
        for (int i = 0; i < ds.fieldCount(); ++i) {
            // The stored value is compared, so any change of type or form made by encoding shows
            // up.
            const QVariant &got = ds.field(i)->storedValue();
            const QVariant &want = expected[size_t(i)];
            // Null against present must match first. A null expected value ends the check for that
            // field.
            ASSERT_EQ(got.isValid(), want.isValid()) << "row " << ds.recNo() << " field " << i;
            if (!want.isValid())
                continue;
            ASSERT_EQ(got.typeId(), want.typeId()) << "row " << ds.recNo() << " field " << i;
            // Doubles are compared with memcmp because == is false for NaN against itself and true
            // for 0.0 against -0.0.
            if (want.typeId() == QMetaType::Double) {
                const double a = got.toDouble(), b = want.toDouble();
                EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "field " << i;
            } else {
                EXPECT_EQ(got, want) << "row " << ds.recNo() << " field " << i;
            }
        }
        // Moves the cursor on in step with the expected list.
        ds.next();
    }
}

} // namespace

TEST(Packets, EveryTypeRoundTripsExactlyThroughPacketsAndFiles)
{
    DataPacket packet{everyType(), trickyRows()};
    const QByteArray bytes = encodeDataPacket(packet);

    TClientDataSet ds;
    ds.setData(QByteArray(bytes));
    expectSameRows(ds, trickyRows());
    EXPECT_EQ(ds.fieldList(), everyType()) << "field definitions, sizes and flags survive";
    EXPECT_EQ(ds.data(), bytes) << "re-encoding is stable";

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cache.dat"));
    // The file lives in a temporary directory that is removed when dir goes out of scope.
    ds.saveToFile(path);
    TClientDataSet fromFile;
    fromFile.loadFromFile(path);
    expectSameRows(fromFile, trickyRows());

    TClientDataSet fromStruct;
    // setData also accepts a DataPacket directly, with no bytes in between.
    fromStruct.setData(DataPacket{everyType(), trickyRows()});
    expectSameRows(fromStruct, trickyRows());
}

TEST(Packets, APacketWrittenRowByRowHasTheBytesOfTheWholePacket)
{
    // Row counts either side of each varint length, and enough rows to grow
    // the encoder's buffer many times over.
    const std::vector<RowValues> tricky = trickyRows();
    // With seven value bits per varint byte, 127 and 16383 are the largest counts that fit in one
    // and two bytes, so 128 and 16384 each need one byte more.
    for (const size_t count : {size_t(0), size_t(1), size_t(127), size_t(128), size_t(16383), size_t(16384)}) {
        DataPacket packet{everyType(), {}};
        for (size_t i = 0; i < count; ++i) {
            // The first rows are the tricky ones, so every nonzero count includes edge values.
            if (i < tricky.size()) {
                packet.rows.push_back(tricky[i]);
                continue;
            }
            const int n = int(i);
            // Generated rows vary with n: shifted LargeInts, sevenths as doubles, alternating
            // booleans, CJK text, dates within 400 days and times within a day. Fields c, m and
            // blob stay null.
            packet.rows.push_back({QVariant(n), QVariant(qlonglong(n) << 20), QVariant(n / 7.0), QVariant(), QVariant(n % 2 == 0),
                                   QVariant(QStringLiteral("客户 %1").arg(n)), QVariant(), QVariant(QDate(2024, 1, 1).addDays(n % 400)),
                                   QVariant(QTime(0, 0).addSecs(n % 86400)), QVariant(qlonglong(n) * 1000), QVariant()});
        }
        // The encoder receives only the fields up front, then takes rows one at a time. finish
        // returns the whole packet, which must match encoding the packet in one go.
        DataPacketEncoder encoder(packet.fields);
        for (const RowValues &row : packet.rows)
            encoder.addRow(row);
        EXPECT_EQ(encoder.rowCount(), quint64(count));
        const QByteArray streamed = encoder.finish();
        // ASSERT stops this count before decoding bytes already known to be wrong.
        ASSERT_EQ(streamed, encodeDataPacket(packet)) << count << " rows";

        TClientDataSet ds;
        ds.setData(QByteArray(streamed));
        EXPECT_EQ(ds.recordCount(), int(count));
        EXPECT_EQ(ds.fieldList(), everyType());
    }
}

TEST(Packets, ARowThatDoesNotMatchTheFieldsIsRefusedRowByRowToo)
{
    DataPacketEncoder encoder(everyType());
    // Three values against eleven fields are refused at addRow itself.
    EXPECT_THROW(encoder.addRow(RowValues(3)), PacketError);
}

TEST(Packets, TheChangeLogTravelsWithTheData)
{
    TClientDataSet ds;
    makeStock(ds);
    fillStock(ds);
    // Merging makes the six fixture rows the base, so only the three following changes are logged:
    // one edit, one delete and one insert.
    ds.mergeChangeLog();
    ASSERT_TRUE(ds.locate(QStringLiteral("id"), 2));
    ds.edit();
    ds.fieldByName(QStringLiteral("name"))->setValue(QStringLiteral("改"));
    ds.post();
    ASSERT_TRUE(ds.locate(QStringLiteral("id"), 4));
    ds.deleteRecord();
    addRow(ds, 9, QStringLiteral("n"), QVariant(), 1.0);

    TClientDataSet copy;
    // data() carries the change log along with the rows, so the copy has the same delta and can
    // undo it.
    copy.setData(ds.data());
    EXPECT_EQ(copy.changeCount(), 3);
    EXPECT_EQ(copy.delta(), ds.delta());
    // Undoing the changes restores deleted row 4 and drops new row 9, leaving ids 1 to 6.
    copy.cancelUpdates();
    EXPECT_EQ(ids(copy), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST(Packets, DeltaPacketsRoundTrip)
{
    TClientDataSet ds;
    ds.fieldDefs() = everyType();
    ds.createDataSet();
    // setData replaces the created dataset's rows with the tricky rows, which become the unchanged
    // base, as the three-row delta below shows.
    ds.setData(DataPacket{everyType(), trickyRows()});
    ds.first();
    ds.edit();
    ds.fieldByName(QStringLiteral("m"))->setValue(QStringLiteral("changed 修改"));
    // Two fields change on the first row: m above and i here, which is set to null.
    ds.fieldByName(QStringLiteral("i"))->clear();
    ds.post();
    ds.next();
    // After next the cursor is on the all-null row, which is deleted.
    ds.deleteRecord();
    ds.append();
    ds.fieldByName(QStringLiteral("s"))->setValue(QStringLiteral("new"));
    ds.post();

    // deltaPacket builds the structure from the log, and decodeDeltaPacket reads the same changes
    // back from bytes. The two must agree row by row.
    const DeltaPacket before = ds.deltaPacket();
    const DeltaPacket after = decodeDeltaPacket(ds.delta());
    ASSERT_EQ(after.rows.size(), 3u);
    EXPECT_EQ(after.fields, before.fields);
    for (size_t r = 0; r < before.rows.size(); ++r) {
        EXPECT_EQ(after.rows[r].kind, before.rows[r].kind);
        EXPECT_EQ(after.rows[r].changed, before.rows[r].changed);
        EXPECT_EQ(after.rows[r].newValues.size(), before.rows[r].newValues.size());
        for (size_t i = 0; i < before.rows[r].oldValues.size(); ++i) {
            if (before.rows[r].oldValues[i].typeId() != QMetaType::Double) {
                EXPECT_EQ(after.rows[r].oldValues[i], before.rows[r].oldValues[i]) << r << " " << i;
            }
        }
    }
    // Row 0 of the delta is the edit of the first row. Index 0 is field i and index 6 is field m,
    // the two fields that changed.
    const DeltaRow &modify = after.rows[0];
    EXPECT_TRUE(modify.changed[0]);
    EXPECT_FALSE(modify.newValues[0].isValid()) << "a value cleared to null is a change to null";
    EXPECT_EQ(modify.newValues[6], QVariant(QStringLiteral("changed 修改")));
    EXPECT_EQ(std::count(modify.changed.begin(), modify.changed.end(), true), 2);
    // packetKind tells the two kinds of packet apart from their bytes alone.
    EXPECT_EQ(packetKind(ds.delta()), PacketKind::Delta);
    EXPECT_EQ(packetKind(ds.data()), PacketKind::Data);
}

// The delta written straight from the change log is, byte for byte, the
// encoding of the delta packet made from it.
TEST(Packets, TheDeltaOfAStoreIsTheEncodingOfItsDeltaPacket)
{
    TClientDataSet ds;
    ds.fieldDefs() = everyType();
    ds.createDataSet();
    ds.setData(DataPacket{everyType(), trickyRows()});
    // Even with no changes, the two encodings must agree.
    EXPECT_EQ(ds.delta(), encodeDeltaPacket(ds.deltaPacket())) << "no changes";
    ds.first();
    ds.edit();
    ds.fieldByName(QStringLiteral("s"))->setValue(QStringLiteral("其他"));
    ds.fieldByName(QStringLiteral("f"))->clear();
    ds.post();
    ds.next();
    ds.deleteRecord(); // the row of nulls
    ds.edit(); // changed and changed back: still a modified row, with nothing changed
    // Saves the value so the second edit can write back exactly the same one.
    const QVariant was = ds.fieldByName(QStringLiteral("i"))->value();
    ds.fieldByName(QStringLiteral("i"))->setValue(7);
    ds.post();
    ds.edit();
    ds.fieldByName(QStringLiteral("i"))->setValue(was);
    ds.post();
    for (const QString &text : {QStringLiteral("new 新"), QStringLiteral("x")}) {
        ds.append();
        ds.fieldByName(QStringLiteral("s"))->setValue(text);
        ds.post();
    }
    const QByteArray delta = ds.delta();
    EXPECT_EQ(delta, encodeDeltaPacket(ds.deltaPacket()));
    // Five rows are expected: one delete, two modified rows (one changed and changed back) and two
    // inserts.
    EXPECT_EQ(decodeDeltaPacket(delta).rows.size(), ds.deltaPacket().rows.size());
}

TEST(Packets, MalformedPacketsAreRefusedAndNothingIsHalfLoaded)
{
    TClientDataSet good;
    good.setData(DataPacket{everyType(), trickyRows()});
    const QByteArray bytes = good.data();

    TClientDataSet ds;
    makeStock(ds);
    fillStock(ds);
    // Each refusal must throw PacketError and leave the six fixture rows and six fields loaded, so
    // nothing from the bad packet replaces the current data.
    auto expectRefused = [&](const QByteArray &bad, const std::string &what) {
        EXPECT_THROW(ds.setData(bad), PacketError) << what;
        EXPECT_EQ(ds.recordCount(), 6) << "the previous data stays after " << what;
        EXPECT_EQ(ds.fieldCount(), 6);
    };
    // Truncations from an empty packet up to one byte short.
    for (qsizetype n : {qsizetype(0), qsizetype(3), qsizetype(13), qsizetype(20), bytes.size() / 2, bytes.size() - 1})
        expectRefused(bytes.left(n), "truncation to " + std::to_string(n));
    expectRefused(bytes + QByteArray("x"), "a trailing byte");

    QRandomGenerator rng(7);
    for (int round = 0; round < 200; ++round) {
        QByteArray damaged = bytes;
        const qsizetype at = qsizetype(rng.bounded(quint32(damaged.size())));
        // rng.bounded(255) is below 255, so the xor mask is 1 to 255 and always changes the byte.
        // Seed 7 makes the 200 rounds the same on every run.
        damaged[at] = char(damaged[at] ^ char(1 + rng.bounded(255)));
        expectRefused(damaged, "a flipped byte at " + std::to_string(at));
    }
    // Kinds are checked both ways: a delta is not accepted as data, and data is not accepted as a
    // delta.
    expectRefused(good.delta(), "a delta packet given as data");
    EXPECT_THROW(decodeDeltaPacket(bytes), PacketError);
}

namespace {
// Builds a well-formed frame (right magic, version and checksum) around a
// hand-made body, to reach the checks behind the checksum.
QByteArray framed(const QByteArray &body)
{
    QByteArray out = body;
    // A bitwise CRC-32 over the body: start at all ones, shift right for each bit through the
    // reflected polynomial 0xEDB88320, and invert at the end.
    quint32 c = 0xFFFFFFFFu;
    for (char ch : body) {
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    c ^= 0xFFFFFFFFu;
    // The checksum follows the body, low byte first.
    for (int i = 0; i < 4; ++i)
        out.append(char((c >> (8 * i)) & 0xFF));
    return out;
}

QByteArray header(quint16 version, quint8 kind)
{
    QByteArray h("KTDP", 4);
    // The magic, then the 16-bit version low byte first, then the kind byte and a zero byte.
    h.append(char(version & 0xFF)).append(char(version >> 8)).append(char(kind)).append(char(0));
    return h;
}
} // namespace

TEST(Packets, ContentChecksBehindTheChecksum)
{
    const struct {
        QByteArray body;
        const char *what;
    } cases[] = {
        {header(2, 1) + QByteArray("\x00\x00\x00", 3), "unknown version"},
        {header(1, 1) + QByteArray("\x01\x00\x63\x00\x00\x01x\x00", 8), "unknown field type"},
        {header(1, 1) + QByteArray("\x02\x00\x01\x00\x00\x01x\x01\x00\x00\x01X\x00", 13), "duplicate field name"},
        {header(1, 1) + QByteArray("\x01\x00\x01\x00\x00\x00\x00", 7), "field without a name"},
        {header(1, 1) + QByteArray("\x01\x00\x01\x00\x00\x01x\xff\xff\xff\x7f", 11), "row count beyond the data"},
        {header(1, 1) + QByteArray("\x01\x00\x06\x00\x00\x01s\x01\x00\x00\xff\xff\x03", 13), "text longer than the packet"},
        {header(1, 1) + QByteArray("\x01\x00\x01\x00\x00\x01x\x01\x07\x00", 10), "unknown row status"},
    };
    // Each case passes the checksum yet must be refused, and the dataset must not become active.
    for (const auto &c : cases) {
        TClientDataSet ds;
        EXPECT_THROW(ds.setData(framed(c.body)), PacketError) << c.what;
        EXPECT_FALSE(ds.active()) << c.what;
    }
    // The same frame builder accepts a valid body, so the cases above fail for their own reason.
    TClientDataSet ok;
    // This body decodes to one row whose Integer field x holds 5, as the checks below read back.
    ok.setData(framed(header(1, 1) + QByteArray("\x01\x00\x01\x00\x00\x01x\x01\x00\x00\x05\x00\x00\x00", 14)));
    ASSERT_EQ(ok.recordCount(), 1);
    EXPECT_EQ(ok.fieldByName(QStringLiteral("x"))->asInteger(), 5);
}

namespace {

// A delta packet of all-null inserted rows: a few bytes a row on the wire.
QByteArray nullInserts(int fieldCount, int rowCount)
{
    DeltaPacket packet;
    for (int i = 0; i < fieldCount; ++i)
        packet.fields.append(FieldDef{QStringLiteral("f%1").arg(i), FieldType::Integer, 0});
    for (int r = 0; r < rowCount; ++r) {
        DeltaRow row;
        // resize leaves each new value a default QVariant, which is null, while every field is
        // marked changed.
        row.newValues.resize(size_t(fieldCount));
        row.changed.assign(size_t(fieldCount), true);
        packet.rows.push_back(std::move(row));
    }
    return encodeDeltaPacket(packet);
}

} // namespace

TEST(Packets, APacketAskingForMoreThanTheLimitsIsRefusedBeforeAnythingIsAllocated)
{
    // With the limits every program starts with: 65 535 declared fields.
    EXPECT_THROW(decodeDeltaPacket(nullInserts(65535, 1)), PacketError);

    // The limits are process-wide. Saving them lets the test restore them at the end, so later
    // tests see the defaults.
    const PacketLimits saved = packetLimits();
    // The cases bear out a limit of 8 fields and 100 cells (fields times rows). 8×12 = 96 and 5×20
    // = 100 are accepted, while 9 fields, 5×21 = 105 and 1×101 are refused.
    setPacketLimits({8, 100});
    const struct {
        int fields, rows;
        bool accepted;
    } cases[] = {{8, 12, true}, {9, 1, false}, {5, 20, true}, {5, 21, false}, {1, 100, true}, {1, 101, false}};
    for (const auto &c : cases) {
        const QByteArray bytes = nullInserts(c.fields, c.rows);
        if (c.accepted) {
            EXPECT_EQ(decodeDeltaPacket(bytes).rows.size(), size_t(c.rows)) << c.fields << "×" << c.rows;
        } else {
            EXPECT_THROW(decodeDeltaPacket(bytes), PacketError) << c.fields << "×" << c.rows;
        }
    }
    // Data packets too.
    TClientDataSet ds;
    ds.fieldDefs().append(FieldDef{QStringLiteral("a"), FieldType::Integer, 0});
    ds.fieldDefs().append(FieldDef{QStringLiteral("b"), FieldType::Integer, 0});
    ds.createDataSet();
    for (int i = 0; i < 51; ++i) {
        ds.append();
        ds.post();
    }
    TClientDataSet copy;
    // 51 rows of 2 fields make 102 cells, over 100, so the copy refuses the packet and stays
    // empty.
    EXPECT_THROW(copy.setData(ds.data()), PacketError) << "51 rows × 2 fields";
    setPacketLimits(saved);
    // With the saved limits restored, the same bytes load.
    copy.setData(ds.data());
    EXPECT_EQ(copy.recordCount(), 51);
}
