#pragma once

#include "platform/dataset/datastore.h"

#include <QByteArray>
#include <memory>
#include <vector>

// Data packets (a dataset's fields and rows, with its change log) and delta
// packets (only the changes, with old and new values), in one binary,
// versioned format used for files and for the wire:
//
//   "KTDP" u16 version u8 kind u8 reserved
//   u16 field count, per field: u8 type, u8 flags, varint size, varint name length, UTF-8 name
//   varint row count, then the rows (see datapacket.cpp)
//   u32 CRC-32 of everything before it
//
// Values are little-endian; text is Latin-1 or UTF-16 (whichever holds it
// exactly), so every QString comes back unchanged.
namespace kt::dataset {

enum class PacketKind : quint8 { Data = 1, Delta = 2 };

// Rows in the stored form of their fields (see FieldType).
struct DataPacket {
    FieldDefs fields;
    std::vector<RowValues> rows;
};

enum class DeltaKind : quint8 { Insert = 1, Modify = 2, Delete = 3 };

struct DeltaRow {
    DeltaKind kind = DeltaKind::Insert;
    RowValues oldValues;      // Modify and Delete: the values as stored in the table
    RowValues newValues;      // Insert: every value; Modify: the changed values (others null)
    std::vector<bool> changed; // Modify: which fields changed; Insert: all true
};

struct DeltaPacket {
    FieldDefs fields;
    std::vector<DeltaRow> rows;
    bool isEmpty() const { return rows.empty(); }
};

QByteArray encodeDataPacket(const DataPacket &packet);

// The bytes of encodeDataPacket(), written a row at a time for rows that are
// never all held at once (a query's result on its way to a client). The row
// count that precedes the rows is written in front of them by finish().
class DataPacketEncoder {
public:
    explicit DataPacketEncoder(const FieldDefs &fields, qsizetype expectedBytes = 0);
    ~DataPacketEncoder();
    DataPacketEncoder(const DataPacketEncoder &) = delete;
    DataPacketEncoder &operator=(const DataPacketEncoder &) = delete;

    void addRow(const RowValues &row);

    // A row written value by value, for values not held as QVariants:
    // beginRow() with the row's null bitmap (one bit per field, LSB first, set
    // for a null), then each non-null value in field order through the call
    // that matches its field's type, or value() with its stored form.
    void beginRow(const quint8 *nullBits);
    void int32(qint32 v);
    void int64(qint64 v);
    void float64(double v);
    // Text all of whose characters are below U+0100, one byte each.
    void latin1(const char *text, qsizetype size);
    // A DateTime field's value in its stored form (values::wallMs()).
    void wallMs(qint64 ms);
    void value(int field, const QVariant &stored);
    quint64 rowCount() const { return m_rows; }
    // The packet; the encoder is empty afterwards.
    QByteArray finish();

private:
    struct Buffer;
    FieldDefs m_fields;
    QByteArray m_header;
    std::unique_ptr<Buffer> m_buffer;
    quint64 m_rows = 0;
};
QByteArray encodeDataStore(const DataStore &store);
QByteArray encodeDeltaPacket(const DeltaPacket &packet);

// What a packet may ask the reader to hold, checked before anything is
// allocated for it: a packet that declares more fields, or more rows × fields
// (each value takes far more room in memory than a null takes on the wire),
// is refused. The limits hold for the whole process; a server sets them from
// its configuration.
struct PacketLimits {
    int maxFields = 4096;
    qint64 maxValues = 20'000'000;
};
void setPacketLimits(const PacketLimits &limits);
PacketLimits packetLimits();

// Throw PacketError on anything malformed or beyond the limits; nothing is
// returned half-read.
std::shared_ptr<DataStore> decodeDataStore(const QByteArray &bytes);
DeltaPacket decodeDeltaPacket(const QByteArray &bytes);
PacketKind packetKind(const QByteArray &bytes);

DeltaPacket deltaOf(const DataStore &store);
// The delta packet of a store's change log: encodeDeltaPacket(deltaOf(store)), without the copy.
QByteArray encodeDelta(const DataStore &store);

} // namespace kt::dataset
