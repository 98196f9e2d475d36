// Fuzz target for the dataset's filter expressions: any text must either be
// refused with a DataSetError or give a filter that answers for every row.
// Anything else (a crash, another exception) is a fault.
//
// With libFuzzer only LLVMFuzzerTestOneInput is used; built as an ordinary
// program it replays the seed files, their prefixes and mutations as a test.

#include "platform/dataset/dataseterror.h"
#include "platform/dataset/filterexpression.h"

#include <QDateTime>

#include <cstdint>
#include <cstdio>

namespace {

using namespace kt::dataset;

const FieldDefs &fields()
{
    static const FieldDefs defs = {{QStringLiteral("order_id"), FieldType::String, 30}, {QStringLiteral("qty"), FieldType::Float, 0},
                                   {QStringLiteral("n"), FieldType::Integer, 0}, {QStringLiteral("f_verify"), FieldType::Boolean, 0},
                                   {QStringLiteral("name"), FieldType::Memo, 0}};
    return defs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::vector<QVariant> rows[] = {
        {QStringLiteral("PO-1"), 2.5, 7, true, QStringLiteral("螺栓")},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {QString(), -0.0, -2147483647 - 1, false, QStringLiteral("*")},
    };
    for (const bool insensitive : {false, true}) {
        try {
            const FilterExpression filter(text, fields(), {insensitive, !insensitive});
            for (const auto &row : rows)
                filter.accepts(row);
        } catch (const DataSetError &) {
        }
    }
    return 0;
}

#ifndef KT_LIBFUZZER
#include "cmake/fuzz_replay.h"

int main(int argc, char **argv)
{
    kt::fuzz::ReplayOptions options;
    options.pieces = "()'<>=*+-/ andorNOTisnull0123456789.,qtyorder_id";
    options.mutationsPerSeed = 3000;
    return kt::fuzz::replayMain(argc, argv, QStringLiteral("platform/dataset/tests/fuzz_seeds"), options, "every filter was refused or answered");
}
#endif
