/*
 * Finds duplicates among the changed rows of a list walk, first within the walk and then against
 * rows already stored in s_table_name. Rows are compared by a signature of their trimmed field
 * values. The first pass also builds one SQL condition per changed row and collects their keys, so
 * the stored copies of those same rows are left out. A stored match is mapped back to the changed
 * row with the same signature, and that row's update_index is returned.
 */
#include "client/model/checkrepeat.h"

#include "client/data/dahelpers.h"
#include "client/foundation/textutils.h"
#include "client/model/fieldvalues.h"

#include <QHash>

namespace kt::model {

using dataset::TClientDataSet;

namespace {

QString valueText(const TClientDataSet &ds, const QString &field)
{
    const dataset::TField *f = ds.findField(field);
    return f && !f->isNull() ? f->asString().trimmed() : QString();
}

QString rowSignature(const TClientDataSet &ds, const QStringList &fields)
{
    QStringList values;
    for (const QString &f : fields)
        values << valueText(ds, f);
    // The 0x1f separator keeps values apart: ("A B","C") and ("A","B C") give different signatures
    // where a space would not.
    return values.join(QChar(0x1f));
}

} // namespace

int Script_CheckRepeat(TClientDataSet *walk, const QString &s_fields, const QString &s_table_name, const QString &s_key_field,
                const QString &s_filter_sql)
{
    if (!walk || !walk->active() || walk->isEmpty())
        return 0;
    QStringList fields;
    for (const QString &f : s_fields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!f.trimmed().isEmpty())
            fields << f.trimmed();
    if (fields.isEmpty())
        return 0;

    // Repeats among the changed rows themselves.
    QHash<QString, int> seen;
    QStringList conditions, keys;
    for (walk->first(); !walk->eof(); walk->next()) {
        if (intField(*walk, QStringLiteral("update_flag")) <= 0)
            continue;
        const QString signature = rowSignature(*walk, fields);
        // The second changed row with an already seen signature is the repeat; the walk is left on
        // it.
        if (seen.contains(signature))
            return intField(*walk, QStringLiteral("update_index"));
        seen.insert(signature, intField(*walk, QStringLiteral("update_index")));
        QStringList parts;
        for (const QString &f : fields) {
            const QString v = valueText(*walk, f);
            // An empty value matches both '' and null, because valueText turns null into an empty
            // string.
            parts << (v.isEmpty() ? QStringLiteral("(") + f + QStringLiteral("='' or ") + f + QStringLiteral(" is null)")
                                  : f + QStringLiteral("='") + foundation::QuoteSql(v) + QLatin1Char('\''));
        }
        conditions << QStringLiteral("(") + parts.join(QStringLiteral(" and ")) + QLatin1Char(')');
        if (const int key = intField(*walk, s_key_field); key > 0)
            keys << QString::number(key);
    }
    if (conditions.isEmpty())
        return 0;

    // Repeats of rows already stored under another key.
    QString sql = QStringLiteral(" select top 1 ") + fields.join(QLatin1Char(',')) + QStringLiteral(" from ") + s_table_name
                  + QStringLiteral(" where (") + conditions.join(QStringLiteral(" or ")) + QLatin1Char(')');
    // Stored rows under the changed rows' own keys are excluded, so a row never matches itself;
    // new rows with key 0 add no exclusion.
    if (!keys.isEmpty())
        sql += QStringLiteral(" and ") + s_key_field + QStringLiteral(" not in (") + keys.join(QLatin1Char(',')) + QLatin1Char(')');
    // s_filter_sql is appended as given, so it must begin with its own " and ".
    sql += s_filter_sql;
    TClientDataSet found;
    // A failed query or no stored repeat both count as no repeat.
    if (data::GetData(found, sql) != 1 || found.isEmpty())
        return 0;
    // Only the first stored match is mapped back to a changed row.
    const QString signature = rowSignature(found, fields);
    for (walk->first(); !walk->eof(); walk->next())
        if (intField(*walk, QStringLiteral("update_flag")) > 0 && rowSignature(*walk, fields) == signature)
            return intField(*walk, QStringLiteral("update_index"));
    return 0;
}

} // namespace kt::model
