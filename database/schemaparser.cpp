/*
 * Turns description text into a Schema line by line. The parser is a state machine whose mode is
 * Top, inside a table, awaiting a view's first dialect word, or collecting one dialect's view
 * text. parseFile resets the mode and the pending comment for each file, while m_schema and
 * m_names carry over, so names must be unique across all files. A table is checked and stored when
 * the next table or view line, or the end of the file, closes it; a view is checked and stored at
 * its "end" line. Every error is thrown through fail as "file:line: message".
 */
#include "database/schemaparser.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace kt::schema {

namespace {

// Identifiers stay plain so that every engine takes them unquoted.
QString identifierProblem(const QString &name)
{
    // Only ASCII letters, digits and underscores, not starting with a digit, so no engine needs
    // the name quoted.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(name).hasMatch())
        return QStringLiteral("'%1' is not a plain identifier").arg(name);
    // Counted in UTF-8 bytes, which equal characters for a plain name: a 32-character name fails.
    if (name.toUtf8().size() > kMaxIdentifierBytes)
        return QStringLiteral("'%1' is longer than %2 bytes").arg(name).arg(kMaxIdentifierBytes);
    return {};
}

bool parseType(QString text, Column &column)
{
    // "nvarchar( 50 )" becomes "NVARCHAR(50)", so case and inner spaces do not matter.
    text = text.toUpper().remove(QLatin1Char(' '));
    static const QList<std::pair<QString, ColumnType>> plain = {
        {QStringLiteral("INT"), ColumnType::Int},           {QStringLiteral("FLOAT"), ColumnType::Float},
        {QStringLiteral("DATETIME"), ColumnType::DateTime}, {QStringLiteral("IMAGE"), ColumnType::Image},
        {QStringLiteral("TEXT"), ColumnType::Text},
    };
    for (const auto &[name, type] : plain) {
        if (text == name) {
            column.type = type;
            return true;
        }
    }
    // The length is not range-checked here; the caller checks 1 to 4000, and digits too large for
    // int convert to 0 and fail that check.
    static const QRegularExpression nvarchar(QStringLiteral("^NVARCHAR\\((\\d+)\\)$"));
    const QRegularExpressionMatch m = nvarchar.match(text);
    if (!m.hasMatch())
        return false;
    column.type = ColumnType::NVarChar;
    column.length = m.captured(1).toInt();
    return true;
}

// The lines that open a view's texts, in the order of the parser's view-text modes.
const QStringList &viewTextWords()
{
    // The position in this list is added to Mode::ViewFirebird, so it must follow the Mode enum's
    // order.
    static const QStringList words = {QStringLiteral("firebird"), QStringLiteral("sqlserver"), QStringLiteral("postgresql")};
    return words;
}

// "a, b ,c" → {"a", "b", "c"}; empty entries are kept so that they can be reported.
QStringList columnList(const QString &text)
{
    QStringList names = text.split(QLatin1Char(','));
    for (QString &name : names)
        name = name.trimmed();
    return names;
}

// Removes the indentation that all non-empty lines share.
QString dedent(const QStringList &lines)
{
    // A value of -1 means no non-blank line has been seen yet.
    qsizetype common = -1;
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        qsizetype indent = 0;
        while (indent < line.size() && line.at(indent).isSpace())
            ++indent;
        // For example, indents of 4 and 6 give 4.
        common = common < 0 ? indent : std::min(common, indent);
    }
    QStringList out;
    for (const QString &line : lines)
        out << (line.trimmed().isEmpty() ? QString() : line.mid(common));
    // Blank lines at the start and end are dropped; blank lines inside the text are kept.
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    while (!out.isEmpty() && out.first().isEmpty())
        out.removeFirst();
    return out.join(QLatin1Char('\n'));
}

} // namespace

Schema SchemaParser::parse(const QList<SourceText> &sources)
{
    for (const SourceText &source : sources)
        parseFile(source);
    return std::move(m_schema);
}

void SchemaParser::parseFile(const SourceText &source)
{
    m_fileName = source.fileName;
    // For example, "schema/fm.schema" gives the area "fm".
    m_area = QFileInfo(source.fileName).completeBaseName();
    m_mode = Mode::Top;
    m_pendingComment.clear();
    const QStringList lines = source.text.split(QLatin1Char('\n'));
    // m_line counts from 1 and is the line that fail reports by default.
    for (m_line = 1; m_line <= lines.size(); ++m_line)
        parseLine(lines.at(m_line - 1));
    // The loop leaves m_line one past the end, so it is reset to name a real line in end-of-file
    // errors.
    m_line = lines.size();
    // Any view mode still open means a view without its "end"; the error names the line where the
    // view opened.
    if (m_mode >= Mode::ViewHeader)
        fail(QStringLiteral("view %1 has no 'end'").arg(m_view.name), m_startLine);
    finishCurrent();
}

void SchemaParser::parseLine(const QString &rawLine)
{
    // Dropping '\r' makes files with CRLF line endings parse the same as files with LF.
    const QString line = QString(rawLine).remove(QLatin1Char('\r'));
    // In a dialect's text, every line, including any '#', is kept as SQL verbatim.
    if (m_mode > Mode::ViewHeader) {
        parseViewText(line);
        return;
    }
    // A '#' anywhere outside view text starts a comment.
    const qsizetype hash = line.indexOf(QLatin1Char('#'));
    const QString code = (hash < 0 ? line : line.left(hash)).trimmed();
    const QString comment = hash < 0 ? QString() : line.mid(hash + 1).trimmed();
    // Comment-only lines pile up as the pending comment for the next table or view.
    if (code.isEmpty()) {
        if (hash < 0)
            m_pendingComment.clear(); // a blank line detaches the comment above it
        else
            m_pendingComment << comment;
        return;
    }

    const QStringList words = code.split(QRegularExpression(QStringLiteral("\\s+")));
    // Keywords ignore case, and "table"/"view" are checked before the mode, so either one ends an
    // open table.
    const QString keyword = words.first().toLower();
    if (keyword == u"table" || keyword == u"view") {
        if (words.size() != 2)
            fail(QStringLiteral("expected '%1 NAME'").arg(keyword));
        // Stores the open table, if any, before the new table or view starts.
        finishCurrent();
        keyword == u"table" ? startTable(words.at(1)) : startView(words.at(1));
    } else if (m_mode == Mode::ViewHeader) {
        // In ViewHeader only a dialect word standing alone on its line is accepted.
        const qsizetype text = words.size() == 1 ? viewTextWords().indexOf(keyword) : -1;
        if (text < 0)
            fail(QStringLiteral("expected 'firebird' or 'sqlserver' to start the text of view %1").arg(m_view.name));
        // For example, "sqlserver" has index 1, which gives ViewSqlServer.
        m_mode = Mode(int(Mode::ViewFirebird) + text);
    } else if (m_mode == Mode::Table) {
        parseTableLine(code, comment);
    } else {
        fail(QStringLiteral("expected 'table NAME' or 'view NAME', found '%1'").arg(code));
    }
    // Any line of code detaches the pending comment, so it only describes a table or view that
    // directly follows it.
    m_pendingComment.clear();
}

void SchemaParser::parseViewText(const QString &line)
{
    // A dialect word or "end" ends the current text only when it stands alone on its line, in any
    // case and at any indentation.
    const QString word = line.trimmed().toLower();
    const qsizetype next = viewTextWords().indexOf(word);
    if (next < 0 && word != u"end") {
        m_viewLines << line;
        return;
    }
    // Returns a reference to the View field that belongs to the given text mode.
    const auto textOf = [this](Mode mode) -> QString & {
        return mode == Mode::ViewFirebird ? m_view.firebirdSelect
             : mode == Mode::ViewSqlServer ? m_view.sqlServerSelect
                                            : m_view.postgreSqlSelect;
    };
    // The collected lines are dedented into the current dialect's field before the mode changes.
    textOf(m_mode) = dedent(m_viewLines);
    m_viewLines.clear();
    // "end" stores the view and returns the parser to Top.
    if (next < 0) {
        finishView();
        m_mode = Mode::Top;
        return;
    }
    m_mode = Mode(int(Mode::ViewFirebird) + next);
    // The check runs after switching, so it tests the dialect just opened: giving the same dialect
    // twice fails.
    if (!textOf(m_mode).isEmpty())
        fail(QStringLiteral("view %1 gives its %2 text twice").arg(m_view.name, word));
}

void SchemaParser::parseTableLine(const QString &code, const QString &comment)
{
    // The primary-key and index forms are tried before the column form, so "index (a)" is never
    // read as a column named index.
    static const QRegularExpression primaryKey(QStringLiteral("^primary\\s+key\\s*\\((.*)\\)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression index(QStringLiteral("^index(\\s+\\S+)?\\s*\\((.*)\\)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression column(QStringLiteral("^(\\S+)\\s+(.+?)(\\s+not\\s+null)?$"),
                                           QRegularExpression::CaseInsensitiveOption);

    if (const QRegularExpressionMatch m = primaryKey.match(code); m.hasMatch()) {
        if (!m_table.primaryKey.isEmpty())
            fail(QStringLiteral("table %1 has a second primary key").arg(m_table.name));
        m_table.primaryKey = columnList(m.captured(1));
        return;
    }
    if (const QRegularExpressionMatch m = index.match(code); m.hasMatch()) {
        const QString name = m.captured(1).trimmed();
        // An unnamed index is named "IX_" plus the table name; a second unnamed index gets the
        // same name and fails the duplicate check in finishTable.
        m_table.indexes << Index{name.isEmpty() ? QStringLiteral("IX_") + m_table.name : name, columnList(m.captured(2))};
        return;
    }
    const QRegularExpressionMatch m = column.match(code);
    if (!m.hasMatch())
        fail(QStringLiteral("expected 'NAME TYPE [not null]', 'primary key (…)' or 'index (…)', found '%1'").arg(code));
    Column c;
    c.name = m.captured(1);
    // The type group matches lazily, so a trailing "not null" lands in group 3 and not in the
    // type.
    c.notNull = m.hasCaptured(3);
    c.comment = comment;
    if (const QString problem = identifierProblem(c.name); !problem.isEmpty())
        fail(problem);
    if (!parseType(m.captured(2), c))
        fail(QStringLiteral("column %1: unknown type '%2' (INT, FLOAT, NVARCHAR(n), DATETIME, IMAGE or TEXT)")
                 .arg(c.name, m.captured(2)));
    if (c.type == ColumnType::NVarChar && (c.length < 1 || c.length > 4000))
        fail(QStringLiteral("column %1: NVARCHAR length must be 1 to 4000").arg(c.name));
    // Table::column ignores case, so "Name" and "NAME" count as the same column.
    if (m_table.column(c.name))
        fail(QStringLiteral("table %1 has column %2 twice").arg(m_table.name, c.name));
    m_table.columns << c;
}

void SchemaParser::startTable(const QString &name)
{
    addName(name);
    m_table = Table{};
    m_table.name = name;
    m_table.area = m_area;
    // The pending comment lines are joined with spaces.
    m_table.comment = m_pendingComment.join(QLatin1Char(' ')).trimmed();
    // Kept so that errors found when the table or view is finished can name its opening line.
    m_startLine = m_line;
    m_mode = Mode::Table;
}

void SchemaParser::startView(const QString &name)
{
    addName(name);
    m_view = View{};
    m_view.name = name;
    m_view.comment = m_pendingComment.join(QLatin1Char(' ')).trimmed();
    m_viewLines.clear();
    m_startLine = m_line;
    m_mode = Mode::ViewHeader;
}

void SchemaParser::finishCurrent()
{
    // Only tables are stored here; views are stored by their "end" line.
    if (m_mode == Mode::Table)
        finishTable();
    m_mode = Mode::Top;
}

void SchemaParser::finishTable()
{
    Table &t = m_table;
    // These checks wait until the table is finished, because the primary-key and index lines may
    // come before the columns they name.
    if (t.columns.isEmpty())
        fail(QStringLiteral("table %1 has no columns").arg(t.name), m_startLine);
    for (const QString &key : std::as_const(t.primaryKey)) {
        if (!t.column(key))
            fail(QStringLiteral("primary key of %1 names missing column '%2'").arg(t.name, key), m_startLine);
    }
    // Key columns become NOT NULL even when the description leaves it out.
    for (Column &c : t.columns) // every engine requires it of key columns
        c.notNull = c.notNull || t.primaryKey.contains(c.name, Qt::CaseInsensitive);
    if (!t.primaryKey.isEmpty()) {
        // "PK_" adds 3 bytes, so a keyed table whose name is longer than 28 bytes fails here.
        if (const QString problem = identifierProblem(t.primaryKeyName()); !problem.isEmpty())
            fail(QStringLiteral("primary key of %1: %2").arg(t.name, problem), m_startLine);
    }
    QStringList indexNames;
    for (const Index &index : std::as_const(t.indexes)) {
        if (const QString problem = identifierProblem(index.name); !problem.isEmpty())
            fail(QStringLiteral("index of %1: %2").arg(t.name, problem), m_startLine);
        // Index names must be unique within a table, ignoring case.
        if (indexNames.contains(index.name, Qt::CaseInsensitive))
            fail(QStringLiteral("table %1 has index %2 twice").arg(t.name, index.name), m_startLine);
        indexNames << index.name;
        for (const QString &name : index.columns) {
            if (!t.column(name))
                fail(QStringLiteral("index %1 names missing column '%2'").arg(index.name, name), m_startLine);
        }
    }
    m_schema.m_tables << t;
}

void SchemaParser::finishView()
{
    // Only the PostgreSQL text is optional, because View::select falls back to the Firebird text.
    if (m_view.firebirdSelect.isEmpty() || m_view.sqlServerSelect.isEmpty())
        fail(QStringLiteral("view %1 needs both a firebird and a sqlserver text").arg(m_view.name), m_startLine);
    m_schema.m_views << m_view;
}

void SchemaParser::addName(const QString &name)
{
    if (const QString problem = identifierProblem(name); !problem.isEmpty())
        fail(problem);
    // Tables and views share one namespace that ignores case and spans every file.
    if (m_names.contains(name.toLower()))
        fail(QStringLiteral("%1 is described twice").arg(name));
    m_names << name.toLower();
}

void SchemaParser::fail(const QString &message, int line) const
{
    // A line of 0 means the current line.
    throw SchemaError(QStringLiteral("%1:%2: %3").arg(m_fileName).arg(line > 0 ? line : m_line).arg(message).toStdString());
}

} // namespace kt::schema
