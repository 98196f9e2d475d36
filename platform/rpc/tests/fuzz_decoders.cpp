// Fuzz target for everything that reads bytes from the network: the frame
// reader, the message decoder and the data and delta packet decoders that
// the messages carry. Whatever the input, each must either return or throw
// its own error type; anything else (a crash, another exception) is a fault.
//
// With libFuzzer (clang -fsanitize=fuzzer) only LLVMFuzzerTestOneInput is
// used. Built as an ordinary program it replays the seed files and a fixed
// set of mutations of them, so that the same checks run as a test;
// `fuzz_rpc_decoders --write-seeds DIR` writes the seed corpus again.

#include "platform/dataset/datapacket.h"
#include "platform/dataset/dataseterror.h"
#include "platform/rpc/frame.h"
#include "platform/rpc/message.h"
#include "platform/rpc/rpcerror.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

void decodeBody(const QByteArray &body)
{
    try {
        const kt::rpc::Message m = kt::rpc::decodeMessage(body);
        for (const kt::rpc::Value &v : m.values) {
            const QByteArray *bytes = std::get_if<QByteArray>(&v);
            if (!bytes)
                continue;
            try {
                if (kt::dataset::packetKind(*bytes) == kt::dataset::PacketKind::Delta)
                    kt::dataset::decodeDeltaPacket(*bytes);
                else
                    kt::dataset::decodeDataStore(*bytes);
            } catch (const kt::dataset::PacketError &) {
            }
        }
    } catch (const kt::rpc::ProtocolError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    // As a stream of frames, with a small limit so that sizes near it are reached.
    kt::rpc::FrameReader reader(1 << 16);
    try {
        reader.append(input);
        while (std::optional<QByteArray> body = reader.next())
            decodeBody(*body);
    } catch (const kt::rpc::ProtocolError &) {
    }
    // As a message body and as a packet on their own.
    decodeBody(input);
    try {
        kt::dataset::decodeDeltaPacket(input);
    } catch (const kt::dataset::PacketError &) {
    }
    try {
        kt::dataset::decodeDataStore(input);
    } catch (const kt::dataset::PacketError &) {
    }
    return 0;
}

#ifndef KT_LIBFUZZER
#include "cmake/fuzz_replay.h"

namespace {

// The seed corpus: a request, answers that carry a data packet and a delta
// packet, and an exception, each as one frame.
int writeSeeds(const QString &dir)
{
    using namespace kt::dataset;
    using namespace kt::rpc;
    DataPacket data;
    data.fields = {{QStringLiteral("order_number"), FieldType::Integer, 0}, {QStringLiteral("order_code"), FieldType::String, 30},
                   {QStringLiteral("qty"), FieldType::Float, 0}, {QStringLiteral("pic"), FieldType::Blob, 0}};
    data.rows = {{1, QStringLiteral("PO-1"), 2.5, QByteArray("\x01\x02", 2)}, {2, QStringLiteral("采购-2"), QVariant(), QVariant()}};
    DeltaPacket delta;
    delta.fields = data.fields;
    delta.rows = {{DeltaKind::Insert, {}, data.rows[0], {true, true, true, true}},
                  {DeltaKind::Modify, data.rows[1], {QVariant(), QStringLiteral("改"), QVariant(), QVariant()}, {false, true, false, false}},
                  {DeltaKind::Delete, data.rows[0], {}, {}}};
    const struct {
        const char *name;
        Message message;
    } seeds[] = {
        {"request.bin", {MessageKind::Request, 1, QStringLiteral("VIDuvazir"), QStringLiteral("SaveDelta"),
                         {QByteArray(encodeDeltaPacket(delta)), std::monostate(), QStringLiteral("im_order_head"), qint32(-1), qint64(1) << 33, true, 45000.5}}},
        {"data.bin", {MessageKind::Response, 2, QStringLiteral("VIDuvazir"), QStringLiteral("ReturnDataResponse"), {QByteArray(encodeDataPacket(data))}}},
        {"delta.bin", {MessageKind::Request, 3, QStringLiteral("VIDuvazir"), QStringLiteral("SaveDelta12"), {QByteArray(encodeDeltaPacket(delta))}}},
        {"exception.bin", exceptionMessage(4, QStringLiteral("VIDuvazir"), QStringLiteral("Exception"), QStringLiteral("文件不存在"))},
    };
    QDir().mkpath(dir);
    for (const auto &seed : seeds) {
        QFile f(QDir(dir).filePath(QLatin1String(seed.name)));
        if (!f.open(QIODevice::WriteOnly) || f.write(encodeFrame(encodeMessage(seed.message))) < 0)
            return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::string(argv[1]) == "--write-seeds")
        return writeSeeds(QString::fromLocal8Bit(argv[2]));
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                 : qEnvironmentVariable("KT_SOURCE_DIR") + QStringLiteral("/platform/rpc/tests/fuzz_seeds");
    const std::vector<std::string> seeds = kt::fuzz::readSeeds({dir});
    if (seeds.empty()) {
        std::fprintf(stderr, "no seed files in %s\n", qPrintable(dir));
        return 1;
    }
    kt::fuzz::ReplayOptions options;
    options.prefixStep = 3;
    options.mutationsPerSeed = 3000;
    options.randomSeed = 20240601;
    const size_t runs = kt::fuzz::replay(seeds, options);
    std::printf("%zu inputs from %zu seeds: every decoder returned or refused the input with its own error\n", runs, seeds.size());
    return 0;
}
#endif
