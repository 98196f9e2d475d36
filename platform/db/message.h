#pragma once

// Private to platform/db: moving values between QVariants and the engine's
// message buffers (statement parameters and result rows).

#include "platform/dataset/datapacket.h"
#include "platform/dataset/datastore.h"
#include "platform/db/firebirdapi.h"

#include <QVariantList>
#include <vector>

namespace kt::db::fb {

struct ColumnInfo {
    QString name;
    unsigned sqlType = 0;
    int subType = 0;
    unsigned length = 0;
    int scale = 0;
    unsigned charSet = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
    dataset::FieldType fieldType = dataset::FieldType::String;
    int size = 0;
};

// The columns of a result, with the dataset field type each one maps to.
std::vector<ColumnInfo> describeColumns(Status &status, Firebird::IMessageMetadata *meta);

// Reads one fetched row into stored dataset values.
void readRow(Status &status, Firebird::IAttachment *attachment, Firebird::ITransaction *transaction,
             const std::vector<ColumnInfo> &columns, const unsigned char *buffer, dataset::RowValues &row);

// Writes one fetched row into a packet: the bytes readRow() and
// DataPacketEncoder::addRow() would write, without the QVariants.
void encodeRow(Status &status, Firebird::IAttachment *attachment, Firebird::ITransaction *transaction,
               const std::vector<ColumnInfo> &columns, const unsigned char *buffer, dataset::DataPacketEncoder &encoder);

// The layout of the input messages of one prepared statement: the types its
// parameters expect, and the message built for the last shape of values
// (types and text lengths), used again while the values keep that shape.
struct InputShape {
    struct Part {
        unsigned type = 0;
        unsigned length = 0;
        unsigned charSet = 0;
        bool operator==(const Part &) const = default;
    };
    bool described = false;
    std::vector<unsigned> expectedTypes;
    std::vector<Part> layout;
    Ref<Firebird::IMessageMetadata> meta;
    std::vector<unsigned> offsets;
    std::vector<unsigned> nullOffsets;
    unsigned length = 0;
};

// An input message for one execution: metadata shaped by the values (so that
// the engine converts them to what the statement expects) and its buffer.
// `shape` belongs to the statement and outlives the message.
class InputMessage {
public:
    InputMessage(Status &status, Firebird::IAttachment *attachment, Firebird::ITransaction *transaction,
                 Firebird::IMessageMetadata *expected, const QVariantList &values, InputShape &shape);
    InputMessage(const InputMessage &) = delete;
    InputMessage &operator=(const InputMessage &) = delete;

    Firebird::IMessageMetadata *metadata() const { return m_meta; }
    unsigned char *buffer() { return m_buffer.empty() ? nullptr : m_buffer.data(); }

private:
    Firebird::IMessageMetadata *m_meta = nullptr; // owned by the shape
    std::vector<unsigned char> m_buffer;
};

// Date and time in the engine's own encoding.
ISC_DATE toIscDate(const QDate &d);
QDate fromIscDate(ISC_DATE d);
ISC_TIME toIscTime(const QTime &t);
QTime fromIscTime(ISC_TIME t);

} // namespace kt::db::fb
