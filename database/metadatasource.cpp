#include "database/metadatasource.h"
#include "database/embeddedfiles.h"
#include "platform/db/transaction.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace kt::schema {

namespace {

// Messages read "file:line: what", e.g. "metadata/a.ktm:12: unknown table x".
[[noreturn]] void fail(const SourceText &source, int line, const QString &what)
{
    throw SchemaError(QStringLiteral("%1:%2: %3").arg(source.fileName).arg(line).arg(what).toStdString());
}

// Counts leading spaces only; a tab ends the count.
int indentOf(const QString &line)
{
    int n = 0;
    while (n < line.size() && line.at(n) == QLatin1Char(' '))
        ++n;
    return n;
}

// Where a file reference of a source points: beside the source, never above database/.
QString referencedPath(const SourceText &source, int line, const QString &reference)
{
    // Resolved against the source file's own directory. For example, from metadata/a.ktm,
    // "img/x.png" gives metadata/img/x.png, while "../../x" cleans to ../x and is refused.
    const QString path = QDir::cleanPath(QFileInfo(source.fileName).path() + QLatin1Char('/') + reference.trimmed());
    if (reference.trimmed().isEmpty() || QDir::isAbsolutePath(reference.trimmed()) || path.startsWith(QLatin1String("../")) || path == QLatin1String(".."))
        fail(source, line, QStringLiteral("'%1' is not a file beside the source").arg(reference));
    return path;
}

// NULL gives an invalid QVariant whatever the type. Otherwise the text must parse fully as the
// column's type, or parsing fails at that line.
QVariant typedValue(const SourceText &source, int line, const Column &column, const QString &text, bool isNull,
                    const MetadataFileReader &readFile)
{
    if (isNull)
        return {};
    bool ok = true;
    switch (column.type) {
    case ColumnType::Int: {
        const int v = text.trimmed().toInt(&ok);
        if (!ok)
            fail(source, line, QStringLiteral("%1 takes a whole number, not '%2'").arg(column.name, text));
        return v;
    }
    case ColumnType::Float: {
        const double v = text.trimmed().toDouble(&ok);
        if (!ok)
            fail(source, line, QStringLiteral("%1 takes a number, not '%2'").arg(column.name, text));
        return v;
    }
    case ColumnType::NVarChar:
        // The limit counts UTF-16 units of the text; a length of zero or less sets no limit.
        if (column.length > 0 && text.size() > column.length)
            fail(source, line, QStringLiteral("%1 holds at most %2 characters").arg(column.name).arg(column.length));
        return text;
    case ColumnType::Text:
        return text;
    case ColumnType::DateTime: {
        const QDateTime dt = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid())
            fail(source, line, QStringLiteral("%1 takes yyyy-mm-dd hh:mm:ss, not '%2'").arg(column.name, text));
        return dt;
    }
    case ColumnType::Image: {
        if (text.startsWith(QLatin1String("file:"))) {
            const QString path = referencedPath(source, line, text.mid(5));
            // Without a reader, every file: reference fails as missing.
            const std::optional<QByteArray> content = readFile ? readFile(path) : std::nullopt;
            if (!content)
                fail(source, line, QStringLiteral("%1 refers to %2, which does not exist").arg(column.name, path));
            return *content;
        }
        if (!text.startsWith(QLatin1String("base64:")))
            fail(source, line, QStringLiteral("%1 takes base64:… data or file:…").arg(column.name));
        // Any character outside the base64 alphabet aborts decoding instead of being skipped.
        const auto decoded = QByteArray::fromBase64Encoding(text.mid(7).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            fail(source, line, QStringLiteral("%1 has malformed base64 data").arg(column.name));
        return *decoded;
    }
    }
    return {};
}

struct PendingRow {
    QString table;
    // texts and lines run in parallel: lines holds the source line of each text for its errors,
    // and line holds that of the table line.
    QList<QPair<QString, QString>> texts; // column → text; a null QString means NULL
    QList<int> lines;
    int line = 0;
};

} // namespace

// Unlike embeddedFile, this reports an absent path as nothing instead of throwing.
std::optional<QByteArray> readEmbeddedMetadataFile(const QString &path)
{
    for (const detail::EmbeddedFile &f : detail::embeddedFiles())
        if (f.path == path)
            return f.content;
    return std::nullopt;
}

QList<SourceRow> parseMetadataSource(const Schema &schema, const SourceText &source, const MetadataFileReader &readFile)
{
    const QStringList lines = source.text.split(QLatin1Char('\n'));
    QList<PendingRow> pending;
    PendingRow defaults;
    QList<SourceRow> rows;

    // The initial empty row and defaults blocks yield no row. The table lookup cannot fail because
    // table lines are checked when read, and the schema's spelling of the name, not the source's,
    // goes into the row.
    auto finish = [&](PendingRow &row) {
        if (row.table.isEmpty() || row.table == QLatin1String("defaults"))
            return;
        const Table *table = schema.table(row.table);
        SourceRow out;
        out.table = table->name;
        out.line = row.line;
        QStringList given;
        for (int i = 0; i < row.texts.size(); ++i) {
            const Column *column = table->column(row.texts.at(i).first);
            if (!column)
                fail(source, row.lines.at(i), QStringLiteral("table %1 has no column %2").arg(row.table, row.texts.at(i).first));
            given << column->name;
            const QString &text = row.texts.at(i).second;
            out.values.append({column->name, typedValue(source, row.lines.at(i), *column, text, text.isNull(), readFile)});
        }
        // Defaults follow the given values and fill only columns this table has and the row did
        // not give, compared case-insensitively. A defaults column that no table has is silently
        // skipped.
        for (int i = 0; i < defaults.texts.size(); ++i) {
            const Column *column = table->column(defaults.texts.at(i).first);
            if (!column || given.contains(column->name, Qt::CaseInsensitive))
                continue;
            const QString &text = defaults.texts.at(i).second;
            out.values.append({column->name, typedValue(source, defaults.lines.at(i), *column, text, text.isNull(), readFile)});
        }
        rows.append(out);
    };

    PendingRow current;
    static const QRegularExpression keyValue(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)\\s*:(.*)$"));
    for (int i = 0; i < lines.size(); ++i) {
        QString raw = lines.at(i);
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        const int lineNumber = i + 1;
        // Only lines whose first non-space character is # are comments; a # after a value stays in
        // the value.
        if (raw.trimmed().isEmpty() || raw.trimmed().startsWith(QLatin1Char('#')))
            continue;
        const int indent = indentOf(raw);
        const QRegularExpressionMatch m = keyValue.match(raw.mid(indent));
        if (!m.hasMatch())
            fail(source, lineNumber, QStringLiteral("expected 'name:' or 'column: value'"));
        const QString key = m.captured(1);
        QString value = m.captured(2).trimmed();
        // An unindented line is a table line; any deeper indent makes a column line of the current
        // row.
        if (indent == 0) {
            if (!value.isEmpty())
                fail(source, lineNumber, QStringLiteral("a table line takes no value"));
            // The row before is finished first, so a defaults block takes effect only for rows
            // after it. A new defaults header then clears the previous defaults.
            finish(current);
            if (current.table == QLatin1String("defaults"))
                defaults = current;
            current = PendingRow{};
            current.table = key;
            current.line = lineNumber;
            if (key == QLatin1String("defaults")) {
                defaults = PendingRow{};
            } else if (!schema.table(key)) {
                fail(source, lineNumber, QStringLiteral("unknown table %1").arg(key));
            }
            continue;
        }
        if (current.table.isEmpty())
            fail(source, lineNumber, QStringLiteral("a column before any table"));
        QString text;
        // Example: a key at indent 2 followed by "    a", "" and "      b" gives "a\n\n  b". The
        // smallest indent of the non-blank lines is stripped, and trailing blank lines are
        // dropped.
        if (value == QLatin1String("|")) {
            // A block: the following lines indented deeper than the key, blank lines kept.
            QStringList block;
            int blockIndent = -1;
            while (i + 1 < lines.size()) {
                QString next = lines.at(i + 1);
                if (next.endsWith(QLatin1Char('\r')))
                    next.chop(1);
                // Stops at the first non-blank line indented no deeper than the key; # lines
                // inside the block are kept as text.
                if (!next.trimmed().isEmpty() && indentOf(next) <= indent)
                    break;
                ++i;
                if (!next.trimmed().isEmpty() && (blockIndent < 0 || indentOf(next) < blockIndent))
                    blockIndent = indentOf(next);
                block << next;
            }
            while (!block.isEmpty() && block.last().trimmed().isEmpty())
                block.removeLast();
            for (QString &l : block)
                l = l.mid(std::min<qsizetype>(blockIndent < 0 ? 0 : blockIndent, indentOf(l)));
            text = block.join(QLatin1Char('\n'));
        } else if (value == QLatin1String("~")) {
            text = QString(); // NULL
        } else if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'))) {
            text = value.mid(1, value.size() - 2);
        } else {
            text = value.isNull() ? QStringLiteral("") : value;
        }
        // Only ~ yields NULL: an empty block or "" becomes an empty string.
        if (value != QLatin1String("~") && text.isNull())
            text = QStringLiteral("");
        // Once per row and per defaults: a second value would be a second column of the insert.
        for (const auto &given : std::as_const(current.texts))
            if (given.first.compare(key, Qt::CaseInsensitive) == 0)
                fail(source, lineNumber, QStringLiteral("column %1 is given twice").arg(key));
        current.texts.append({key, text});
        current.lines.append(lineNumber);
    }
    finish(current);
    return rows;
}

// Column names come from the schema through the parse; only values are bound, in the same order as
// the names.
void loadMetadataRows(db::Transaction &transaction, const QList<SourceRow> &rows)
{
    for (const SourceRow &row : rows) {
        QStringList columns, marks;
        QVariantList params;
        for (const auto &v : row.values) {
            columns << v.first;
            marks << QStringLiteral("?");
            params << v.second;
        }
        transaction.execute(QStringLiteral("insert into %1 (%2) values (%3)")
                                .arg(row.table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                            params);
    }
}

QList<SourceText> embeddedMetadataSources()
{
    QList<SourceText> sources;
    for (const detail::EmbeddedFile &f : detail::embeddedFiles())
        if (f.path.startsWith(QLatin1String("metadata/")) && f.path.endsWith(QLatin1String(".ktm")))
            sources.append({f.path, QString::fromUtf8(f.content)});
    // Sorting by path makes the load order independent of the order in which the build embeds the
    // files.
    std::sort(sources.begin(), sources.end(), [](const SourceText &a, const SourceText &b) { return a.fileName < b.fileName; });
    return sources;
}

} // namespace kt::schema
