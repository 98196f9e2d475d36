/*
 * Wraps single back-end calls (query, statement, change-log save) so that each reports success as
 * a bool and puts any failure into *why as text. attempt is the common path for all three.
 * replaceRows builds on load and save to overwrite a table's rows. ColumnMap matches destination
 * fields to source fields by name once, then copies or updates rows by index.
 */
#include "client/dbsync/transfer.h"
#include "client/data/tda.h"
#include "client/foundation/messages.h"
#include "platform/dataset/field.h"

namespace kt::dbsync {

namespace {

// Joins the held message texts and collapses runs of whitespace. If the result is empty, the
// fallback is used, so *why is never left blank.
QString words(const foundation::HeldMessages &held, const QString &fallback)
{
    const QString text = held.texts().join(QLatin1Char(' ')).simplified();
    return text.isEmpty() ? fallback : text;
}

// Runs one call of the back-end: its result 1 is success; its messages, or
// the error it throws (a lost connection to the application server), become
// *why.
template <class Call>
bool attempt(Call call, const QString &fallback, QString *why)
{
    // Kept alive for the whole call so that the back-end's messages are collected here, and words
    // reads them.
    foundation::HeldMessages held;
    try {
        // Any result other than 1, including 0 or a negative, counts as failure.
        if (call() == 1)
            return true;
        *why = words(held, fallback);
    } catch (const std::exception &e) {
        *why = QString::fromUtf8(e.what());
    }
    return false;
}

} // namespace

bool load(data::TDA &da, dataset::TClientDataSet &ds, const QString &sql, QString *why)
{
    // When the back-end gives no words, the reason is the SQL itself with its line breaks
    // collapsed.
    return attempt([&] { return da.XGetData(ds, sql); }, sql.simplified(), why);
}

bool execute(data::TDA &da, const QString &sql, QString *why)
{
    return attempt([&] { return da.XRunSql(sql); }, sql.simplified(), why);
}

bool save(data::TDA &da, const QString &table, const dataset::TClientDataSet &ds, QString *why)
{
    data::DeltaBatch batch;
    batch.deltas = {ds.delta()};
    batch.tables = {table};
    // The change log of ds is sent as a batch of one delta for one table.
    return attempt([&] { return da.XSaveDelta(batch); }, QStringLiteral("保存失败"), why);
}

bool replaceRows(data::TDA &from, data::TDA &to, const QString &table, qint64 *rows, QString *why)
{
    dataset::TClientDataSet source, destination;
    const QString sql = QStringLiteral("select * from ") + table;
    // If either load fails, *why holds the reason from that load and nothing is deleted.
    if (!load(from, source, sql, why) || !load(to, destination, sql, why))
        return false;
    // Deleting moves the cursor onto the next row, so the loop deletes until the dataset is empty
    // rather than stepping through it.
    for (destination.first(); !destination.isEmpty();)
        destination.deleteRecord();
    const ColumnMap columns(source, destination);
    for (source.first(); !source.eof(); source.next())
        columns.append(source, destination);
    *rows = source.recordCount();
    // If no changes were logged (both tables empty), nothing is saved and the result is success.
    // *rows is already set before the save is attempted.
    return destination.changeCount() == 0 || save(to, table, destination, why);
}

// Built once per table pair, so the name lookup is not repeated for every row.
ColumnMap::ColumnMap(const dataset::TClientDataSet &from, const dataset::TClientDataSet &to)
{
    m_source.reserve(size_t(to.fieldCount()));
    for (int i = 0; i < to.fieldCount(); ++i) {
        const dataset::TField *f = from.findField(to.field(i)->fieldName());
        m_source.push_back(f ? f->index() : -1);
    }
}

void ColumnMap::append(const dataset::TClientDataSet &from, dataset::TClientDataSet &to) const
{
    to.append();
    // A source field that is missing or NULL is left alone, so the appended row keeps what the
    // destination gives a new record.
    for (size_t i = 0; i < m_source.size(); ++i)
        if (m_source[i] >= 0 && !from.field(m_source[i])->isNull())
            to.field(int(i))->setValue(from.field(m_source[i])->value());
    to.post();
}

bool ColumnMap::assign(const dataset::TClientDataSet &from, dataset::TClientDataSet &to) const
{
    bool changed = false;
    for (size_t i = 0; i < m_source.size(); ++i) {
        if (m_source[i] < 0)
            continue;
        // A NULL source becomes an invalid QVariant so that it can be compared with a NULL target.
        const QVariant v = from.field(m_source[i])->isNull() ? QVariant() : from.field(m_source[i])->value();
        dataset::TField *target = to.field(int(i));
        // Skipped when both sides are NULL, or when both are set and equal. Example: target "a"
        // and source "a" is skipped, while target NULL and source "a" is written.
        if (target->isNull() == !v.isValid() && (target->isNull() || target->value() == v))
            continue;
        // The row enters edit mode only on the first real difference, and it is posted once at the
        // end.
        if (!changed)
            to.edit();
        changed = true;
        target->setValue(v);
    }
    if (changed)
        to.post();
    return changed;
}

} // namespace kt::dbsync
