/*
 * Reads a database's structure through a data-access back-end into a DatabaseStructure.
 * forDataAccess picks the engine's subclass by the back-end's SQL dialect. read() then runs that
 * subclass's four catalogue queries through query(), which turns each result set into rows of text
 * and turns a failure into a CatalogueError carrying the back-end's own message. The column query
 * creates every table and view; the primary-key, index and view queries only attach to entries it
 * created, so it has to run first. nameOf gives every name the same lower-case or quoted form, so
 * the later lookups can compare names exactly.
 */
#include "client/dbsync/catalogue.h"
#include "client/data/tda.h"
#include "client/dbsync/enginecatalogues.h"
#include "client/foundation/messages.h"
#include "common/contracts/viduvazir.h"
#include "platform/dataset/clientdataset.h"

namespace kt::dbsync {

namespace {

// Linear, case-insensitive search that returns a pointer into the list, or nullptr. The first
// match wins when two names differ only in case. The return type is a pointer to a const element,
// so callers cannot change the structure through it.
template <class List>
auto findByName(const List &list, QStringView name) -> decltype(&list.front())
{
    for (const auto &item : list)
        if (item.name.compare(name, Qt::CaseInsensitive) == 0)
            return &item;
    return nullptr;
}

} // namespace

const CatalogueColumn *CatalogueTable::column(QStringView name) const
{
    return findByName(columns, name);
}

const CatalogueIndex *CatalogueTable::index(QStringView name) const
{
    return findByName(indexes, name);
}

const CatalogueTable *DatabaseStructure::table(QStringView name) const
{
    return findByName(tables, name);
}

const CatalogueView *DatabaseStructure::view(QStringView name) const
{
    return findByName(views, name);
}

std::unique_ptr<Catalogue> Catalogue::forDataAccess(data::TDA &da)
{
    switch (da.sqlDialect()) {
    case int(contracts::SqlDialect::Firebird): return std::make_unique<FirebirdCatalogue>(da);
    case int(contracts::SqlDialect::PostgreSql): return std::make_unique<PostgreSqlCatalogue>(da);
    // Dialects 1 and 2 both get the SQL Server catalogue.
    case 1:
    case 2: return std::make_unique<SqlServerCatalogue>(da);
    }
    // Any other dialect, including 0, has no catalogue; the message carries the dialect number.
    throw CatalogueError(QStringLiteral("未知的数据库类型（SQL 方言 %1）").arg(da.sqlDialect()));
}

struct Catalogue::Rows {
    QList<QStringList> rows; // every value as text; NULL as an empty string
};

Catalogue::Rows Catalogue::query(const QString &sql) const
{
    // The back-end shows its own error boxes; here its words become the
    // error, and the caller reports them.
    foundation::HeldMessages held;
    // The held messages collect what the back-end shows while it runs, for as long as this scope
    // lasts.
    dataset::TClientDataSet ds;
    if (m_da.XGetData(ds, sql) != 1) {
        // Only the first held text is used. With none, the statement itself, with its whitespace
        // collapsed, becomes the reason.
        const QString why = held.texts().isEmpty() ? QString() : held.texts().constFirst();
        throw CatalogueError(QStringLiteral("无法读取数据库结构：") + (why.isEmpty() ? sql.simplified() : why));
    }
    Rows result;
    for (ds.first(); !ds.eof(); ds.next()) {
        QStringList row;
        for (int i = 0; i < ds.fieldCount(); ++i)
            row << (ds.field(i)->isNull() ? QString() : ds.field(i)->asString());
        result.rows << row;
    }
    return result;
}

QString Catalogue::nameOf(const QString &stored) const
{
    const QString name = stored.trimmed(); // Firebird pads its catalogue names
    // Trimmed first so that padding cannot affect the fold check. For example, Firebird's "DD_UNIT
    // " becomes "DD_UNIT", folds, and comes back as "dd_unit", while "MixedCase" comes back as
    // "\"MixedCase\"".
    return foldsUnquoted(name) ? name.toLower() : QLatin1Char('"') + name + QLatin1Char('"');
}

DatabaseStructure Catalogue::read()
{
    DatabaseStructure s;
    // An exact comparison is enough here because every name has already passed through nameOf. The
    // returned pointers point into s.tables and are used only within one row, before the next
    // emplace_back can move the elements.
    auto tableNamed = [&s](const QString &name) -> CatalogueTable * {
        for (CatalogueTable &t : s.tables)
            if (t.name == name)
                return &t;
        return nullptr;
    };
    auto viewNamed = [&s](const QString &name) -> CatalogueView * {
        for (CatalogueView &v : s.views)
            if (v.name == name)
                return &v;
        return nullptr;
    };

    for (const QStringList &r : query(columnsQuery()).rows) {
        const QString owner = nameOf(r.value(0));
        const QString column = nameOf(r.value(1));
        // A view gets only its column names. Type, length and nullability are read for tables
        // alone.
        if (r.value(2).trimmed() == QLatin1String("1")) {
            CatalogueView *v = viewNamed(owner);
            if (!v)
                v = &s.views.emplace_back(CatalogueView{owner, {}, {}});
            v->columns << column;
            continue;
        }
        CatalogueTable *t = tableNamed(owner);
        if (!t)
            t = &s.tables.emplace_back(CatalogueTable{owner, {}, {}, {}, {}});
        const MappedType type = mapType({r.value(3).trimmed(), r.value(4).trimmed()});
        t->columns << CatalogueColumn{column, type.type, type.typeName, type.length, r.value(5).trimmed() == QLatin1String("1")};
    }
    for (const QStringList &r : query(primaryKeysQuery()).rows) {
        // Rows for a table the column query did not produce are dropped. Every row repeats the
        // constraint name, and the key columns are appended in the query's key order.
        if (CatalogueTable *t = tableNamed(nameOf(r.value(0)))) {
            t->primaryKeyName = nameOf(r.value(1));
            t->primaryKey << nameOf(r.value(2));
        }
    }
    for (const QStringList &r : query(indexesQuery()).rows) {
        CatalogueTable *t = tableNamed(nameOf(r.value(0)));
        if (!t)
            continue;
        const QString name = nameOf(r.value(1));
        // Rows are grouped into indexes by name. The unique flag is taken from the first row of
        // each index.
        CatalogueIndex *index = nullptr;
        for (CatalogueIndex &i : t->indexes)
            if (i.name == name)
                index = &i;
        if (!index)
            index = &t->indexes.emplace_back(CatalogueIndex{name, {}, r.value(3).trimmed() == QLatin1String("1")});
        index->columns << nameOf(r.value(2));
    }
    for (const QStringList &r : query(viewsQuery()).rows) {
        if (CatalogueView *v = viewNamed(nameOf(r.value(0))))
            v->definition = r.value(1);
    }
    return s;
}

bool Catalogue::hasRows(const QString &table, const QString &condition)
{
    // The table and condition go into the engine's first-row query unchanged, so they must already
    // be valid SQL.
    return !query(firstRowQuery(table, condition)).rows.isEmpty();
}

} // namespace kt::dbsync
