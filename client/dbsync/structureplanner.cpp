/*
 * Compares a source catalogue with a destination catalogue and builds a SyncPlan of DDL steps and
 * findings in the destination's dialect, without running anything. planStructureSync makes a
 * Planner. Its plan() first walks the source's tables for tables and columns. It then walks them
 * again for primary keys and indexes, and finally handles the destination's surplus tables and the
 * stock views. The column pass records in m_altered the tables whose columns are rebuilt, widened
 * or dropped; planViews reads that set to choose which views to recreate. View drops and creates
 * are kept apart and placed around all other steps at the end. The DataProbe is asked before any
 * step that drops a column or table.
 */
#include "client/dbsync/ddlwriter.h"
#include "client/dbsync/structuresync.h"

#include <QRegularExpression>
#include <QSet>

// The comparison of two catalogues. Steps come in an order each engine can
// run: views in the way of a column change are dropped first, then tables
// and columns, primary keys, indexes, surplus tables, and the views last.

namespace kt::dbsync {

namespace {

// Its nullability stays as each database has it: multi-enterprise databases
// declare it differently.
const QLatin1String kEnterpriseColumn("enterprise_number");

// Order counts: the same names in another order differ, so a key (a,b) against (b,a) is rebuilt.
// Case is ignored, so ID matches id.
bool sameNames(const QStringList &a, const QStringList &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (a.at(i).compare(b.at(i), Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

// The engines keep a view's text with their own spacing; compared as words.
bool sameViewText(const QString &kept, const QString &select)
{
    // Whitespace runs collapse to one space and both sides are lowercased, so a kept "create view
    // v as select a from t" matches "SELECT  a FROM t" because it ends with it.
    return kept.simplified().toLower().endsWith(select.simplified().toLower());
}

bool mentionsTable(const QString &select, const QString &table)
{
    // The \b anchors make it a whole-word match: for table dd_unit, "from dd_unit u" and
    // "x.dd_unit" match, but "from dd_unit2" does not, since the underscore and digit are word
    // characters.
    return QRegularExpression(QStringLiteral("\\b%1\\b").arg(table), QRegularExpression::CaseInsensitiveOption).match(select).hasMatch();
}

// Holds references to both catalogues and to the probe, which must outlive it. plan() appends to
// m_plan and the member lists, so each Planner plans once.
class Planner {
public:
    Planner(const DatabaseStructure &source, const DatabaseStructure &destination, schema::Dialect dialect, DataProbe &data,
            const SyncOptions &options)
        : m_source(source)
        , m_destination(destination)
        , m_ddl(dialect)
        , m_data(data)
        , m_options(options)
    {}

    SyncPlan plan()
    {
        for (const CatalogueTable &table : m_source.tables) {
            // A table with an unusable name is left out of m_tables, so the key, index and view
            // passes never see it.
            if (!plainTable(table))
                continue;
            // Added before planNewTable, which removes it again when a column type is unknown, so
            // no key or index is planned for a table that will not be created.
            m_tables << &table;
            if (const CatalogueTable *existing = m_destination.table(table.name))
                planColumns(table, *existing);
            else
                planNewTable(table);
        }
        // Keys and indexes are planned after every table and column step, so the columns they name
        // already exist when they run.
        for (const CatalogueTable *table : std::as_const(m_tables))
            planPrimaryKey(*table);
        for (const CatalogueTable *table : std::as_const(m_tables))
            planIndexes(*table);
        planSurplusTables();
        planViews();
        // Example: drops [D1], steps [T1,K1], creates [C1] become D1,T1,K1,C1. The findings keep
        // the order in which they were found.
        m_plan.steps = m_viewDrops + m_plan.steps + m_viewCreates;
        return m_plan;
    }

private:
    void step(const QString &description, const QStringList &statements, SyncStep::Kind kind = SyncStep::Kind::Table)
    {
        m_plan.steps << SyncStep{description, statements, kind};
    }
    void note(const QString &text, bool difference) { m_plan.findings << SyncFinding{text, difference}; }
    bool holdsData(const QString &table, const QString &column = {})
    {
        // With no column, it asks whether the table has any row. With a column such as unit_name,
        // it asks for rows where "unit_name is not null".
        return m_data.hasRows(table, column.isEmpty() ? QString() : column + QStringLiteral(" is not null"));
    }

    // Every name that goes into DDL: the table's, its columns', its key's.
    bool plainTable(const CatalogueTable &table)
    {
        QStringList names{table.name};
        for (const CatalogueColumn &column : table.columns)
            names << column.name;
        names << table.primaryKey;
        for (const QString &name : std::as_const(names)) {
            // The first unusable name excludes the whole table, not just that column.
            if (!isPlainIdentifier(name)) {
                note(QStringLiteral("表 %1 含不能用于语句的名称 %2，未同步").arg(table.name, name), true);
                return false;
            }
        }
        return true;
    }

    QString primaryKeyName(const CatalogueTable &table) const
    {
        // Falls back to pk_ plus the table name when the catalogue's key name is not a plain
        // identifier; for example, table dd_unit gives pk_dd_unit.
        return isPlainIdentifier(table.primaryKeyName) ? table.primaryKeyName : QStringLiteral("pk_") + table.name;
    }

    void planNewTable(const CatalogueTable &table)
    {
        // Every column is checked before any step is added, so one unknown type means no create
        // step at all for the table.
        for (const CatalogueColumn &column : table.columns) {
            if (!column.type) {
                note(QStringLiteral("表 %1 未定义字段类型 %2（字段 %3），未创建").arg(table.name, column.typeName, column.name), true);
                m_tables.removeAll(&table);
                return;
            }
        }
        step(QStringLiteral("创建表 ") + table.name, {m_ddl.createTable(table, primaryKeyName(table))});
    }

    void planColumns(const CatalogueTable &source, const CatalogueTable &destination)
    {
        const QString &table = source.name;
        for (const CatalogueColumn &column : source.columns) {
            const QString where = table + QLatin1Char('.') + column.name;
            // Only this column is skipped; the table's other columns are still compared.
            if (!column.type) {
                note(QStringLiteral("表 %1 字段 %2 未定义字段类型 %3，未同步").arg(table, column.name, column.typeName), true);
                continue;
            }
            const CatalogueColumn *existing = destination.column(column.name);
            if (!existing) {
                step(QStringLiteral("增加字段 ") + where, {addStatement(table, column)});
                continue;
            }
            // A type change is made only by dropping and re-adding the column. It therefore needs
            // the option and a column with no non-null value; otherwise it stays a difference.
            if (existing->type != column.type) {
                if (!m_options.replaceColumnsOfOtherType || holdsData(table, existing->name)) {
                    note(QStringLiteral("表 %1 字段 %2 类型不同：源 %3，目的 %4，未修改")
                             .arg(table, column.name, column.typeName, existing->typeName),
                         true);
                    continue;
                }
                // Recorded so that planViews renews the stock views that mention this table.
                m_altered << table;
                step(QStringLiteral("重建字段 ") + where, {m_ddl.dropColumn(table, existing->name), addStatement(table, column)});
                continue;
            }
            // target starts as the destination's column, so each change alters one attribute. The
            // nullability step below also carries a new length set just before it.
            CatalogueColumn target = *existing;
            // Only NVARCHAR lengths are compared, and they are never shortened. Source 50 against
            // destination 100 is only noted, not as a difference; source 100 against destination
            // 50 widens the column to 100.
            if (column.type == schema::ColumnType::NVarChar && column.length != existing->length) {
                if (column.length < existing->length) {
                    note(QStringLiteral("表 %1 字段 %2 目的长度 %3 大于源长度 %4，未修改")
                             .arg(table, column.name)
                             .arg(existing->length)
                             .arg(column.length),
                         false);
                } else {
                    target.length = column.length;
                    m_altered << table;
                    step(QStringLiteral("加长字段 %1 至 %2").arg(where).arg(column.length), {m_ddl.changeLength(table, target)});
                }
            }
            // The name comparison ignores case, so ENTERPRISE_NUMBER is skipped as well.
            if (column.nullable != existing->nullable && column.name.compare(kEnterpriseColumn, Qt::CaseInsensitive) != 0) {
                // Tightening to not-null is refused while any row holds a null. Loosening to
                // nullable needs no data check.
                if (!column.nullable && m_data.hasRows(table, column.name + QStringLiteral(" is null"))) {
                    note(QStringLiteral("表 %1 字段 %2 有空值，不能设为不可为空").arg(table, column.name), true);
                    continue;
                }
                target.nullable = column.nullable;
                step((column.nullable ? QStringLiteral("字段可为空 ") : QStringLiteral("字段不可为空 ")) + where,
                     {m_ddl.setNullable(table, target)});
            }
        }
        // Destination columns the source lacks are dropped only with the option, a usable name and
        // no non-null value. Otherwise they are reported, not as a difference.
        for (const CatalogueColumn &column : destination.columns) {
            if (source.column(column.name))
                continue;
            if (m_options.dropSurplusColumns && isPlainIdentifier(column.name) && !holdsData(table, column.name)) {
                m_altered << table;
                step(QStringLiteral("删除多余字段 %1.%2").arg(table, column.name), {m_ddl.dropColumn(table, column.name)});
            } else {
                note(QStringLiteral("目的数据库多余字段: %1.%2 %3").arg(table, column.name, column.typeName), false);
            }
        }
    }

    // A column that may not be empty cannot join rows that are already there.
    QString addStatement(const QString &table, const CatalogueColumn &column)
    {
        // Example: a new not-null column on a table with rows is added as nullable. The next plan
        // then sees nullable against not-null and tries the not-null step, which succeeds once no
        // row holds a null.
        CatalogueColumn added = column;
        if (!column.nullable && holdsData(table)) {
            added.nullable = true;
            note(QStringLiteral("表 %1 已有数据，新字段 %2 暂允许为空").arg(table, column.name), true);
        }
        return m_ddl.addColumn(table, added);
    }

    void planPrimaryKey(const CatalogueTable &source)
    {
        const CatalogueTable *destination = m_destination.table(source.name);
        if (!destination)
            return; // created with its key
        if (sameNames(source.primaryKey, destination->primaryKey))
            return;
        // A key that only the destination has is reported and kept.
        if (source.primaryKey.isEmpty()) {
            note(QStringLiteral("目的数据库多余主键: %1 (%2)").arg(source.name, destination->primaryKey.join(QLatin1Char(','))), false);
            return;
        }
        QStringList statements;
        // The old key is dropped by its own name within the same step, so the drop and the add run
        // together.
        if (!destination->primaryKey.isEmpty()) {
            if (!isPlainIdentifier(destination->primaryKeyName)) {
                note(QStringLiteral("表 %1 的主键 %2 名称不能用于语句，未重建").arg(source.name, destination->primaryKeyName), true);
                return;
            }
            statements << m_ddl.dropConstraint(source.name, destination->primaryKeyName);
        }
        // The new key takes the source's name, or pk_ plus the table name, not the destination's
        // old name.
        statements << m_ddl.addPrimaryKey(source.name, primaryKeyName(source), source.primaryKey);
        step(QStringLiteral("重建主键 %1 (%2)").arg(source.name, source.primaryKey.join(QLatin1Char(','))), statements,
             SyncStep::Kind::Key);
    }

    void planIndexes(const CatalogueTable &source)
    {
        const CatalogueTable *destination = m_destination.table(source.name);
        for (const CatalogueIndex &index : source.indexes) {
            // An unusable name in the index name or in any of its columns skips that index only.
            if (!isPlainIdentifier(index.name) || !std::all_of(index.columns.begin(), index.columns.end(), isPlainIdentifier)) {
                note(QStringLiteral("索引 %1 含不能用于语句的名称，未同步").arg(index.name), true);
                continue;
            }
            // A table created in this plan has no destination entry, so each of its source indexes
            // gets a create step.
            const CatalogueIndex *existing = destination ? destination->index(index.name) : nullptr;
            if (!existing) {
                step(QStringLiteral("创建索引 %1 (%2)").arg(index.name, index.columns.join(QLatin1Char(','))),
                     {m_ddl.createIndex(source.name, index)}, SyncStep::Kind::Key);
            } else if (!sameNames(existing->columns, index.columns) || existing->unique != index.unique) {
                step(QStringLiteral("重建索引 %1 (%2)").arg(index.name, index.columns.join(QLatin1Char(','))),
                     {m_ddl.dropIndex(source.name, existing->name), m_ddl.createIndex(source.name, index)}, SyncStep::Kind::Key);
            }
        }
        if (!destination)
            return;
        // Indexes that only the destination has are reported and never dropped.
        for (const CatalogueIndex &index : destination->indexes)
            if (!source.index(index.name))
                note(QStringLiteral("目的数据库多余索引: %1.%2").arg(source.name, index.name), false);
    }

    void planSurplusTables()
    {
        for (const CatalogueTable &table : m_destination.tables) {
            if (m_source.table(table.name))
                continue;
            // A surplus table is dropped only with the option, a usable name and no rows at all.
            if (m_options.dropSurplusTables && isPlainIdentifier(table.name) && !holdsData(table.name))
                step(QStringLiteral("删除多余表 ") + table.name, {m_ddl.dropTable(table.name)});
            else
                note(QStringLiteral("目的数据库多余表: ") + table.name, false);
        }
    }

    // The stock views of the system that the source has: made anew where
    // missing, where their columns or kept text differ, or where a column
    // change needs them out of the way. Their text is the system's own for
    // the destination's engine, never the source's.
    void planViews()
    {
        // Walks the system's stock views, so a view that only one database has is never touched.
        for (const schema::View &stock : schema::Schema::system().views()) {
            const QString name = stock.name.toLower();
            const QString select = stock.select(m_ddl.dialect());
            const CatalogueView *model = m_source.view(name);
            const CatalogueView *existing = m_destination.view(name);
            if (!model)
                continue; // a database without the stock tables has none
            // A view missing in the destination is only created; there is nothing to drop.
            bool renew = !existing;
            if (existing) {
                // Columns are compared by name and order. The kept text is compared only when the
                // destination reports some, so an empty definition is judged by its columns alone.
                renew = !sameNames(model->columns, existing->columns)
                        || (!existing->definition.trimmed().isEmpty() && !sameViewText(existing->definition, select));
                // Example: rebuilding dd_unit.unit_name renews every stock view whose select names
                // dd_unit.
                for (const QString &table : std::as_const(m_altered))
                    renew = renew || mentionsTable(select, table);
                if (renew)
                    m_viewDrops << SyncStep{QStringLiteral("删除视图 ") + name, {m_ddl.dropView(name)}, SyncStep::Kind::View};
            }
            if (renew)
                m_viewCreates << SyncStep{QStringLiteral("创建视图 ") + name, {m_ddl.createView(name, select)}, SyncStep::Kind::View};
        }
    }

    const DatabaseStructure &m_source;
    const DatabaseStructure &m_destination;
    DdlWriter m_ddl;
    DataProbe &m_data;
    SyncOptions m_options;
    SyncPlan m_plan;
    // Pointers into m_source.tables, which must not change while planning.
    QList<const CatalogueTable *> m_tables; // the source's tables that are synchronised
    QSet<QString> m_altered;                // destination tables whose existing columns change type or go
    // Placed ahead of all other steps by plan().
    QList<SyncStep> m_viewDrops;
    // Placed after all other steps by plan().
    QList<SyncStep> m_viewCreates;
};

} // namespace

SyncPlan planStructureSync(const DatabaseStructure &source, const DatabaseStructure &destination, schema::Dialect destinationDialect,
                           DataProbe &destinationData, const SyncOptions &options)
{
    // A new Planner per call, so each call plans from scratch.
    return Planner(source, destination, destinationDialect, destinationData, options).plan();
}

} // namespace kt::dbsync
