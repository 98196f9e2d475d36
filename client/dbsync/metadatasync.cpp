/*
 * Copies metadata from a source connection to a destination connection row by row, matching rows
 * by a text key built from their key columns. run works in a fixed order: each fm_table_sync table
 * through syncTable, then addMissing for counters and numbering rules, then the grid layout
 * repair, and last the stamp. Each step is reached only if all the steps before it succeeded.
 * syncMenu and syncPrograms are separate entry points that pass whole tables to replaceRows. Every
 * step reports progress and failures through the Report callback and returns false at the first
 * failure.
 */
#include "client/dbsync/metadatasync.h"
#include "client/data/tda.h"
#include "client/dbsync/ddlwriter.h"
#include "client/dbsync/gridlayoutrepair.h"
#include "client/dbsync/transfer.h"
#include "platform/dataset/field.h"

#include <QHash>
#include <QSet>

namespace kt::dbsync {

namespace {

// The row's key as text, the way both engines agree on it.
QString keyOf(const dataset::TClientDataSet &ds, const QList<dataset::TField *> &keys)
{
    // Each part is trimmed and lowercased, so keys that differ only in case or surrounding blanks
    // match: ' AB ' and 'x' give 'ab;x'.
    QStringList parts;
    for (const dataset::TField *f : keys)
        parts << f->asString().trimmed().toLower();
    return parts.join(QLatin1Char(';'));
}

QList<dataset::TField *> keyFields(const dataset::TClientDataSet &ds, const QStringList &keys)
{
    // Names with no matching column are dropped, so the list can be shorter than keys, which
    // syncTable treats as an error.
    QList<dataset::TField *> fields;
    for (const QString &k : keys)
        if (dataset::TField *f = ds.findField(k))
            fields << f;
    return fields;
}

} // namespace

MetadataSync::MetadataSync(data::TDA &source, data::TDA &destination)
    : m_source(source)
    , m_destination(destination)
{}

bool MetadataSync::run(const Report &report)
{
    QString why;
    dataset::TClientDataSet list;
    if (!load(m_source, list, QStringLiteral(" SELECT * from fm_table_sync where block=0 "), &why)) {
        report(QStringLiteral("无法读取fm_table_sync：") + why);
        return false;
    }
    // Blank key columns are skipped, so a table may have one to three keys. A row with none fails
    // the check below and stops the run.
    for (list.first(); !list.eof(); list.next()) {
        const QString table = list.fieldByName(QStringLiteral("table_name"))->asString().trimmed();
        QStringList keys;
        for (const char *k : {"key_field1", "key_field2", "key_field3"}) {
            const QString key = list.fieldByName(QString::fromLatin1(k))->asString().trimmed();
            if (!key.isEmpty())
                keys << key;
        }
        bool plain = isPlainIdentifier(table) && !keys.isEmpty();
        for (const QString &k : keys)
            plain = plain && isPlainIdentifier(k);
        if (!plain) {
            report(QStringLiteral("fm_table_sync 中的表名或键名不合规：") + table + QLatin1Char(' ') + keys.join(QLatin1Char(',')));
            return false;
        }
        if (!syncTable(table, keys, report))
            return false;
    }
    const QStringList counter{QStringLiteral("table_name"), QStringLiteral("field_name")};
    const QStringList rule{QStringLiteral("num_rule_number")};
    // The && chain stops at the first false, so a failed counter or rule copy leaves the layouts
    // and the stamp untouched. ss_number is keyed and copied on table_name and field_name with
    // max_number reset. ss_num is keyed on num_rule_number and also copies num_rule_name and
    // num_rule_str.
    return addMissing(QStringLiteral("ss_number"), counter, counter, QStringLiteral("max_number"), report)
           && addMissing(QStringLiteral("ss_num"), rule,
                         rule + QStringList{QStringLiteral("num_rule_name"), QStringLiteral("num_rule_str")}, QString(), report)
           && repairLayouts(report) && stamp(report);
}

bool MetadataSync::syncTable(const QString &table, const QStringList &keys, const Report &report)
{
    report(table);
    QString why;
    dataset::TClientDataSet from, to;
    // Both sides are read with the same statement, ordered by the keys. table and keys have passed
    // isPlainIdentifier in run.
    const QString sql = QStringLiteral("select * from %1 order by %2").arg(table, keys.join(QLatin1Char(',')));
    if (!load(m_source, from, sql, &why) || !load(m_destination, to, sql, &why)) {
        report(QStringLiteral("无法更新表：") + table + QStringLiteral("：") + why);
        return false;
    }
    const QList<dataset::TField *> fromKeys = keyFields(from, keys), toKeys = keyFields(to, keys);
    // A size mismatch means a key column is absent on one side.
    if (fromKeys.size() != keys.size() || toKeys.size() != keys.size()) {
        report(QStringLiteral("无法更新表：") + table + QStringLiteral("：键字段不存在 ") + keys.join(QLatin1Char(',')));
        return false;
    }
    QSet<QString> sourceRows;
    for (from.first(); !from.eof(); from.next())
        sourceRows.insert(keyOf(from, fromKeys));

    // Rows the source lacks go, and so does a second row of the same key.
    for (to.first(); !to.eof();) {
        // A matched key is removed from sourceRows, so a later row of the same key is no longer
        // found and is deleted. deleteRecord moves on by itself, which is why next() is skipped.
        const QString key = keyOf(to, toKeys);
        if (!sourceRows.contains(key)) {
            to.deleteRecord();
            continue;
        }
        sourceRows.remove(key);
        to.next();
    }
    // The rows both have are brought to the source's values, then the ones
    // only the source has are added (the row numbers of the first stay put).
    QHash<QString, int> kept; // key → row number in to
    // Row numbers are taken only after the deletions, because each deletion renumbers the rows
    // below it.
    for (to.first(); !to.eof(); to.next())
        kept.insert(keyOf(to, toKeys), to.recNo());
    const ColumnMap columns(from, to);
    for (from.first(); !from.eof(); from.next()) {
        if (const auto it = kept.constFind(keyOf(from, fromKeys)); it != kept.cend()) {
            to.setRecNo(*it);
            columns.assign(from, to);
        }
    }
    for (from.first(); !from.eof(); from.next()) {
        if (!kept.contains(keyOf(from, fromKeys)))
            columns.append(from, to);
    }
    // Duplicate keys in the source show up here: two source rows of one key leave one destination
    // row, so the counts differ and nothing is saved.
    if (to.recordCount() != from.recordCount()) {
        report(QStringLiteral("本地同步的数据不一致  from: %1 %2 不同").arg(from.recordCount()).arg(to.recordCount()));
        return false;
    }
    // With nothing changed, the table is neither saved nor reported as updated.
    if (to.changeCount() == 0)
        return true;
    report(QStringLiteral("更新表：") + table + QStringLiteral("..."));
    if (!save(m_destination, table, to, &why)) {
        report(QStringLiteral("无法更新表：") + table + QStringLiteral("：") + why);
        return false;
    }
    report(QStringLiteral("更新表：") + table + QStringLiteral("完成"));
    return true;
}

bool MetadataSync::addMissing(const QString &table, const QStringList &keys, const QStringList &copied, const QString &startAtOne,
                              const Report &report)
{
    QString why;
    dataset::TClientDataSet from, to;
    const QString sql = QStringLiteral("select * from ") + table;
    if (!load(m_source, from, sql, &why) || !load(m_destination, to, sql, &why)) {
        report(QStringLiteral("无法更新表") + table + QStringLiteral("：") + why);
        return false;
    }
    const QList<dataset::TField *> fromKeys = keyFields(from, keys), toKeys = keyFields(to, keys);
    // present holds the destination keys and grows with each appended row, so a key found twice in
    // the source is added only once.
    QSet<QString> present;
    for (to.first(); !to.eof(); to.next())
        present.insert(keyOf(to, toKeys));
    for (from.first(); !from.eof(); from.next()) {
        const QString key = keyOf(from, fromKeys);
        if (present.contains(key))
            continue;
        present.insert(key);
        to.append();
        for (const QString &column : copied)
            to.fieldByName(column)->setValue(from.fieldByName(column)->value());
        // A counter starts afresh, whatever the source has counted.
        if (!startAtOne.isEmpty())
            to.fieldByName(startAtOne)->setValue(1);
        to.post();
    }
    if (to.changeCount() == 0)
        return true;
    report(QStringLiteral("更新") + table + QStringLiteral("..."));
    if (!save(m_destination, table, to, &why)) {
        report(QStringLiteral("无法更新表") + table + QStringLiteral("：") + why);
        return false;
    }
    report(QStringLiteral("更新表") + table + QStringLiteral("完成"));
    return true;
}

// Repairs the destination only, and reports the count only when rows changed.
bool MetadataSync::repairLayouts(const Report &report)
{
    int changed = 0;
    QString why;
    if (!repairGridLayouts(m_destination, &changed, &why)) {
        report(QStringLiteral("更新ss_frame_size错误:") + why);
        return false;
    }
    if (changed > 0)
        report(QStringLiteral("更新ss_frame_size：%1 行").arg(changed));
    return true;
}

bool MetadataSync::stamp(const Report &report)
{
    QString why;
    dataset::TClientDataSet company;
    if (!load(m_source, company, QStringLiteral("select fm_update_datetime from ss_company"), &why)) {
        report(QStringLiteral("无法读取ss_company：") + why);
        return false;
    }
    report(QStringLiteral("ok"));
    company.first();
    // Only the first ss_company row of the source counts. An empty table or a null value writes
    // SQL null.
    const dataset::TField *stamp = company.isEmpty() ? nullptr : company.field(0);
    // Written from the date value, never from text the database gave.
    const QString value = !stamp || stamp->isNull()
                              ? QStringLiteral("null")
                              : QLatin1Char('\'') + stamp->asDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QLatin1Char('\'');
    // The update has no where clause, so every ss_company row of the destination takes the value.
    if (!execute(m_destination, QStringLiteral("update ss_company set fm_update_datetime = ") + value, &why)) {
        report(QStringLiteral("无法更新表：ss_company：") + why);
        return false;
    }
    return true;
}

bool MetadataSync::syncMenu(const Report &report)
{
    QString why;
    qint64 rows = 0;
    if (!replaceRows(m_source, m_destination, QStringLiteral("ss_main"), &rows, &why)) {
        report(QStringLiteral("无法更新表：ss_main：") + why);
        return false;
    }
    report(QStringLiteral("同步ss_main完成"));
    return true;
}

bool MetadataSync::syncPrograms(const Report &report)
{
    QString why;
    dataset::TClientDataSet from, to;
    const QString sql = QStringLiteral("select kterp_datetime, ktupdate_datetime from ss_exe");
    if (!load(m_source, from, sql, &why) || !load(m_destination, to, sql, &why)) {
        report(QStringLiteral("无法更新表：ss_exe：") + why);
        return false;
    }
    // The latest of each date on each side.
    auto latest = [](dataset::TClientDataSet &ds, int field) {
        QDateTime best;
        for (ds.first(); !ds.eof(); ds.next())
            if (!ds.field(field)->isNull() && (!best.isValid() || ds.field(field)->asDateTime() > best))
                best = ds.field(field)->asDateTime();
        return best;
    };
    // A source without dates never forces a copy. A destination without dates always does when the
    // source has one.
    auto atLeast = [](const QDateTime &mine, const QDateTime &theirs) { return !theirs.isValid() || (mine.isValid() && mine >= theirs); };
    // An empty destination table is replaced even when the source has no dates.
    const bool current = !to.isEmpty() && atLeast(latest(to, 0), latest(from, 0)) && atLeast(latest(to, 1), latest(from, 1));
    qint64 rows = 0;
    if (!current && !replaceRows(m_source, m_destination, QStringLiteral("ss_exe"), &rows, &why)) {
        report(QStringLiteral("无法更新表：ss_exe：") + why);
        return false;
    }
    // Reported whether or not a copy was made.
    report(QStringLiteral("ss_exe"));
    return true;
}

} // namespace kt::dbsync
