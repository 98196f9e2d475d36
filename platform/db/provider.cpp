/*
 * Turns a delta packet into parameterised INSERT, UPDATE and DELETE statements, run one row at a
 * time in the caller's transaction. Table and column names come from describeTable, are matched to
 * packet fields case-insensitively and are then double-quoted; values reach a statement only as
 * parameters prepared by bindable. Each row's bound values are summed up in a shape vector, and a
 * kind's statement text is rebuilt only when the shape differs from the previous row of that kind.
 * The first refused row or engine error ends the loop and is returned, unless the connection has
 * become unusable, in which case the error is rethrown.
 */
#include "platform/db/provider.h"
#include "platform/dataset/values.h"

#include <QHash>
#include <array>

namespace kt::db {

using dataset::DeltaKind;
using dataset::FieldType;

namespace {

// Doubles embedded double quotes and wraps the whole name in them, e.g. a"b becomes "a""b", so the
// name stays one delimited identifier.
QString quoteIdentifier(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// An invalid stored value stays invalid, and the callers decide what that means (column left out,
// NULL bound, or IS NULL). DateTime is bound as a WallClockValue built from its stored integer.
// With emptyStringAsNull, empty text also becomes invalid; everything else goes through toPublic.
QVariant bindable(FieldType type, const QVariant &stored, const ApplyOptions &options)
{
    if (!stored.isValid())
        return {};
    if (type == FieldType::DateTime)
        return QVariant::fromValue(dataset::values::WallClockValue{stored.toLongLong()});
    if (options.emptyStringAsNull && dataset::isTextType(type) && stored.toString().isEmpty())
        return {};
    return dataset::values::toPublic(type, stored);
}

// Used only in the message for an update or delete that touched more than one row; Modify reads as
// "update".
QString kindText(DeltaKind kind)
{
    switch (kind) {
    case DeltaKind::Insert: return QStringLiteral("insert");
    case DeltaKind::Modify: return QStringLiteral("update");
    case DeltaKind::Delete: return QStringLiteral("delete");
    }
    return {};
}

} // namespace

ApplyResult applyDelta(Transaction &transaction, const QString &table, const dataset::DeltaPacket &delta,
                       const ApplyOptions &options)
{
    ApplyResult result;
    // An empty delta returns applied 0 before the catalogue is consulted, so a missing table is
    // not reported then.
    if (delta.rows.empty())
        return result;
    const std::optional<CatalogueTable> stored = transaction.describeTable(table);
    if (!stored) {
        // No row was tried yet, so the error carries the first row's kind.
        result.error = ApplyError{delta.rows.front().kind, QStringLiteral("Table '%1' does not exist").arg(table)};
        return result;
    }
    QHash<QString, const CatalogueColumn *> columns;
    // Keys are case-folded so a field ID matches a column id; if two columns differ only in case,
    // insert keeps the later one.
    for (const CatalogueColumn &column : stored->columns)
        columns.insert(column.name.toCaseFolded(), &column);
    const QString target = quoteIdentifier(stored->name);

    // The packet's fields that are columns of the table, with their quoted names.
    struct Mapped {
        int field;
        QString quoted;
        bool locates; // blob columns never take part in locating a row
    };
    std::vector<Mapped> mapped;
    for (int i = 0; i < delta.fields.size(); ++i) {
        const auto it = columns.constFind(delta.fields.at(i).name.toCaseFolded());
        if (it == columns.cend())
            continue;
        mapped.push_back({i, quoteIdentifier((*it)->name), !(*it)->isLong && !dataset::isBlobLike(delta.fields.at(i).type)});
    }

    // The bound values of a row and which columns they are for (its shape):
    // rows of one kind mostly have one shape, so its statement text is made
    // once, not per row.
    std::vector<char> shape;
    // For each locating column, binds the old value and marks 'w', or marks 'n' for a null one,
    // which becomes IS NULL. Default ApplyOptions are used, so emptyStringAsNull never turns an
    // empty original value into IS NULL.
    auto bindWhere = [&](const dataset::RowValues &old, QVariantList &params) {
        for (const Mapped &m : mapped) {
            if (!m.locates)
                continue;
            const QVariant v = bindable(delta.fields.at(m.field).type, old[size_t(m.field)], ApplyOptions{});
            shape.push_back(v.isValid() ? 'w' : 'n');
            if (v.isValid())
                params << v;
        }
    };
    // Reads the 'w'/'n' marks from index at: 0 for a delete, whose shape holds only WHERE marks,
    // or mapped.size() for an update, whose shape first holds one SET mark per mapped field. With
    // no locating column the clause is 1=1, which matches every row.
    auto whereText = [&](size_t at) {
        QStringList parts;
        for (const Mapped &m : mapped) {
            if (!m.locates)
                continue;
            parts << m.quoted + (shape[at++] == 'w' ? QStringLiteral(" = ?") : QStringLiteral(" IS NULL"));
        }
        return parts.isEmpty() ? QStringLiteral("1=1") : parts.join(QStringLiteral(" AND "));
    };
    // One cached shape and statement text per kind, indexed by the kind's numeric value.
    std::array<std::vector<char>, 4> lastShape;
    std::array<QString, 4> lastSql;

    for (const dataset::DeltaRow &row : delta.rows) {
        try {
            QVariantList params;
            params.reserve(qsizetype(mapped.size()) * 2);
            shape.clear();
            switch (row.kind) {
            case DeltaKind::Insert:
                for (const Mapped &m : mapped) {
                    const QVariant v = bindable(delta.fields.at(m.field).type, row.newValues[size_t(m.field)], options);
                    // An invalid value is marked '-' and its column is left out of the column
                    // list, so the engine fills it as it would any omitted column.
                    shape.push_back(v.isValid() ? 's' : '-');
                    if (v.isValid())
                        params << v;
                }
                break;
            case DeltaKind::Modify:
                for (const Mapped &m : mapped) {
                    // Only changed fields are SET; a changed field whose new value is invalid is
                    // still bound, unlike on insert.
                    shape.push_back(row.changed[size_t(m.field)] ? 's' : '-');
                    if (row.changed[size_t(m.field)])
                        params << bindable(delta.fields.at(m.field).type, row.newValues[size_t(m.field)], options);
                }
                // No mapped field changed (e.g. only a computed query column did), so the row
                // counts as applied without running a statement.
                if (params.isEmpty()) {
                    ++result.applied; // nothing of this table changed
                    continue;
                }
                bindWhere(row.oldValues, params);
                break;
            case DeltaKind::Delete:
                bindWhere(row.oldValues, params);
                break;
            }
            const size_t kind = size_t(row.kind);
            // E.g. two inserts in a row that both bind all three columns share one text; a
            // following insert that leaves a column out rebuilds it.
            if (lastSql[kind].isEmpty() || shape != lastShape[kind]) {
                QString sql;
                QStringList names;
                // Only the first mapped.size() marks are SET or insert marks; a delete has none,
                // so the loop does not run for it.
                for (size_t i = 0; i < mapped.size() && row.kind != DeltaKind::Delete; ++i)
                    if (shape[i] == 's')
                        names << mapped[i].quoted;
                switch (row.kind) {
                case DeltaKind::Insert:
                    // With no value bound at all the insert falls back to DEFAULT VALUES.
                    sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(target)
                                          : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                .arg(target, names.join(QLatin1Char(',')),
                                                     QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(',')));
                    break;
                case DeltaKind::Modify:
                    // Joining with " = ?," and appending " = ?" turns the names "A" and "B" into
                    // "A" = ?,"B" = ?.
                    sql = QStringLiteral("UPDATE %1 SET %2 WHERE ").arg(target, names.join(QStringLiteral(" = ?,")) + QStringLiteral(" = ?"));
                    sql += whereText(mapped.size());
                    break;
                case DeltaKind::Delete:
                    sql = QStringLiteral("DELETE FROM %1 WHERE ").arg(target) + whereText(0);
                    break;
                }
                lastShape[kind] = shape;
                lastSql[kind] = sql;
            }
            const QString &sql = lastSql[kind];
            if (row.kind == DeltaKind::Insert) {
                transaction.executeUncounted(sql, params); // one row, or an error
            } else {
                const qint64 affected = transaction.execute(sql, params);
                // Zero rows means the located row is gone or one of its original values has
                // changed since it was read.
                if (affected == 0) {
                    result.error = ApplyError{row.kind, QStringLiteral("Record not found or changed by another user")};
                    return result;
                }
                // Without strictUpdate, more than one affected row is accepted.
                if (affected > 1 && options.strictUpdate) {
                    result.error = ApplyError{row.kind, QStringLiteral("Update affected %1 rows instead of one (%2 on %3)")
                                                            .arg(affected).arg(kindText(row.kind), table)};
                    return result;
                }
            }
            ++result.applied;
        } catch (const DbError &e) {
            // An error that leaves the connection unusable propagates as DbError; any other error
            // is returned with the engine's first code, or 0 when it gave none.
            if (transaction.connection().isUsable() == false)
                throw;
            result.error = ApplyError{row.kind, e.message(), e.codes().empty() ? 0 : e.codes().front()};
            return result;
        }
    }
    return result;
}

} // namespace kt::db
