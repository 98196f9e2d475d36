/*
 * Answers look-ups on the parsed description of the system database. Tables and views are found by
 * name, ignoring case, with a linear scan. Schema::system builds the description once, from the
 * embedded files under schema/ that end in .schema.
 */
#include "database/schema.h"

#include "database/embeddedfiles.h"
#include "database/schemaparser.h"

namespace kt::schema {

namespace {

// Returns the first match or nullptr; the pointer stays valid only while the list is unchanged.
template<typename T>
const T *findByName(const QList<T> &items, QStringView name)
{
    for (const T &item : items) {
        if (item.name.compare(name, Qt::CaseInsensitive) == 0)
            return &item;
    }
    return nullptr;
}

Schema loadSystem()
{
    QList<SourceText> sources;
    for (const detail::EmbeddedFile &file : detail::embeddedFiles()) {
        if (file.path.startsWith(u"schema/") && file.path.endsWith(u".schema"))
            sources << SourceText{file.path, QString::fromUtf8(file.content)};
    }
    return Schema::parse(sources);
}

} // namespace

const Column *Table::column(QStringView columnName) const
{
    return findByName(columns, columnName);
}

QString Table::primaryKeyName() const
{
    return QStringLiteral("PK_") + name;
}

const QString &View::select(Dialect dialect) const
{
    switch (dialect) {
    case Dialect::Firebird: return firebirdSelect;
    case Dialect::SqlServer: return sqlServerSelect;
    // With no PostgreSQL text, the Firebird text is used.
    case Dialect::PostgreSql: return postgreSqlSelect.isEmpty() ? firebirdSelect : postgreSqlSelect;
    }
    return firebirdSelect;
}

const Schema &Schema::system()
{
    // Parsed on the first call only; if parsing throws, the next call tries again.
    static const Schema schema = loadSystem();
    return schema;
}

Schema Schema::parse(const QList<SourceText> &sources)
{
    return SchemaParser().parse(sources);
}

const Table *Schema::table(QStringView name) const
{
    return findByName(m_tables, name);
}

const View *Schema::view(QStringView name) const
{
    return findByName(m_views, name);
}

} // namespace kt::schema
