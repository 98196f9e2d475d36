// Fuzz target for the reader of the metadata sources (database/metadata/*.ktm):
// any text must either be refused with a SchemaError or give rows whose
// tables and columns exist, each column once, each value of its column's
// type and length. A file reference must never leave database/ (the reader
// below aborts when asked for such a path). Anything else (a crash, another
// exception, a row the database would refuse) is a fault.
//
// With libFuzzer only LLVMFuzzerTestOneInput is used; built as an ordinary
// program it replays the seed files, their prefixes and mutations as a test.

#include "database/metadatasource.h"

#include <QDateTime>
#include <QDir>
#include <QSet>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace kt::schema;

[[noreturn]] void fault(const SourceRow &row, const QString &what)
{
    std::fprintf(stderr, "row of %s at line %d: %s\n", qPrintable(row.table), row.line, qPrintable(what));
    std::abort();
}

std::optional<QByteArray> readInsideDatabaseFolder(const QString &path)
{
    if (path.isEmpty() || QDir::isAbsolutePath(path) || path == QLatin1String("..") || path.startsWith(QLatin1String("../"))) {
        std::fprintf(stderr, "a file reference reached %s\n", qPrintable(path));
        std::abort();
    }
    return readEmbeddedMetadataFile(path);
}

bool holdsType(const Column &column, const QVariant &value)
{
    if (!value.isValid())
        return true; // NULL
    switch (column.type) {
    case ColumnType::Int: return value.typeId() == QMetaType::Int;
    case ColumnType::Float: return value.typeId() == QMetaType::Double;
    case ColumnType::NVarChar: return value.typeId() == QMetaType::QString && (column.length <= 0 || value.toString().size() <= column.length);
    case ColumnType::Text: return value.typeId() == QMetaType::QString;
    case ColumnType::DateTime: return value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid();
    case ColumnType::Image: return value.typeId() == QMetaType::QByteArray;
    }
    return false;
}

void checkRow(const Schema &schema, const SourceRow &row, qsizetype lineCount)
{
    const Table *table = schema.table(row.table);
    if (!table)
        fault(row, QStringLiteral("no such table"));
    if (row.line < 1 || row.line > lineCount)
        fault(row, QStringLiteral("line out of the text"));
    QSet<QString> seen;
    for (const auto &[name, value] : row.values) {
        const Column *column = table->column(name);
        if (!column)
            fault(row, QStringLiteral("no column %1").arg(name));
        if (seen.contains(name.toLower()))
            fault(row, QStringLiteral("column %1 twice").arg(name));
        seen.insert(name.toLower());
        if (!holdsType(*column, value))
            fault(row, QStringLiteral("column %1 holds a value of the wrong type or length").arg(name));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Schema &schema = Schema::system();
    const SourceText source{QStringLiteral("metadata/fuzz.ktm"),
                            QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size))};
    try {
        const QList<SourceRow> rows = parseMetadataSource(schema, source, readInsideDatabaseFolder);
        const qsizetype lineCount = source.text.count(QLatin1Char('\n')) + 1;
        for (const SourceRow &row : rows)
            checkRow(schema, row, lineCount);
    } catch (const SchemaError &) {
    }
    return 0;
}

#ifndef KT_LIBFUZZER
#include "cmake/fuzz_replay.h"

int main(int argc, char **argv)
{
    kt::fuzz::ReplayOptions options;
    options.pieces = ":|~\"# \n\r\t-.0123456789abfile:../base64:defaults:";
    options.mutationsPerSeed = 2000;
    return kt::fuzz::replayMain(argc, argv, QStringLiteral("database/tests/fuzz_seeds"), options,
                                "every source was refused or gave rows the schema takes");
}
#endif
