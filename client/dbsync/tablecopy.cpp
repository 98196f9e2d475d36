/*
 * Copies named tables from source to destination. Each table is either replaced in one save or
 * emptied and then filled page by page. run() reads the source catalogue once and passes it to
 * copyTable. copyTable builds a Plan: the paging query from the source's key, the row count, and
 * an empty destination dataset that shapes each batch. Paging follows the last key when the key is
 * one Int column and uses offsets otherwise. onProgress and stopRequested are optional and checked
 * for being set before use.
 */
#include "client/dbsync/tablecopy.h"
#include "client/data/tda.h"
#include "client/dbsync/catalogue.h"
#include "client/dbsync/ddlwriter.h"
#include "client/dbsync/pagequery.h"
#include "client/dbsync/transfer.h"
#include "platform/dataset/field.h"

#include <optional>

namespace kt::dbsync {

struct TableCopy::Plan {
    QString table;
    PageQuery pages;
    qint64 total = 0;
    // Serialised result of an empty select on the destination, reused as the starting dataset of
    // every batch.
    QByteArray emptyDestination; // the destination's columns, no rows
};

TableCopy::TableCopy(data::TDA &source, data::TDA &destination, int batchSize)
    : m_source(source)
    , m_destination(destination)
    , m_batchSize(std::max(1, batchSize))
{}

QStringList TableCopy::sourceTables() const
{
    QStringList names;
    for (const CatalogueTable &t : Catalogue::forDataAccess(m_source)->read().tables)
        names << t.name;
    return names;
}

bool TableCopy::run(const QStringList &tables, const Report &report)
{
    DatabaseStructure structure;
    try {
        structure = Catalogue::forDataAccess(m_source)->read();
    } catch (const CatalogueError &e) {
        report(QStringLiteral("无法复制表：") + e.message());
        return false;
    } catch (const std::exception &e) {
        report(QStringLiteral("无法复制表：") + QString::fromUtf8(e.what()));
        return false;
    }
    for (const QString &table : tables) {
        // Checked before each table, including the first.
        if (stopRequested && stopRequested()) {
            report(QStringLiteral("已中止：表 %1 起未复制").arg(table));
            return false;
        }
        // Names are trimmed, so " dd_unit" copies dd_unit.
        if (!copyTable(table.trimmed(), structure, report))
            return false;
    }
    return true;
}

bool TableCopy::copyTable(const QString &table, const DatabaseStructure &structure, const Report &report)
{
    auto fail = [&](const QString &why) {
        report(QStringLiteral("无法复制表：") + table + QStringLiteral("：") + why);
        return false;
    };
    // The name goes into the statements as it stands.
    if (!isPlainIdentifier(table))
        return fail(QStringLiteral("表名不合规"));
    report(QStringLiteral("复制表：") + table + QStringLiteral("..."));

    const CatalogueTable *source = structure.table(table);
    if (!source)
        return fail(QStringLiteral("源数据库没有此表"));

    Plan plan;
    plan.table = table;
    plan.pages.dialect = m_source.sqlDialect();
    plan.pages.table = table;
    plan.pages.pageSize = m_batchSize;
    // Key paging needs exactly one key column of type Int. A composite key or a key of another
    // type pages by offset.
    if (source->primaryKey.size() == 1) {
        const CatalogueColumn *key = source->column(source->primaryKey.constFirst());
        plan.pages.integerKey = key && key->type == schema::ColumnType::Int;
    }
    plan.pages.orderBy = source->primaryKey;
    if (plan.pages.orderBy.isEmpty()) {
        // Without a key, every column that can be ordered on, so that the
        // pages neither overlap nor leave a row out.
        for (const CatalogueColumn &c : source->columns)
            if (c.type != schema::ColumnType::Image && c.type != schema::ColumnType::Text)
                plan.pages.orderBy << c.name;
    }

    QString why;
    dataset::TClientDataSet count;
    if (!load(m_source, count, plan.pages.count(), &why))
        return fail(why);
    // Counted once at the start. It picks the copy path and is the total shown in progress.
    plan.total = count.field(0)->asLargeInt();
    dataset::TClientDataSet empty;
    if (!load(m_destination, empty, QStringLiteral("select * from %1 where 1=0").arg(table), &why))
        return fail(why);
    plan.emptyDestination = empty.data();

    // Example with a batch size of 2000: a table of 2000 rows is replaced in one save, while one
    // of 2001 rows is copied in batches.
    return plan.total <= m_batchSize ? replaceInOneSave(plan, report) : copyInBatches(plan, report);
}

bool TableCopy::replaceInOneSave(const Plan &plan, const Report &report)
{
    QString why;
    qint64 rows = 0;
    if (!replaceRows(m_source, m_destination, plan.table, &rows, &why)) {
        report(QStringLiteral("无法复制表：") + plan.table + QStringLiteral("：") + why);
        return false;
    }
    if (onProgress)
        onProgress({plan.table, rows, plan.total});
    report(QStringLiteral("复制表：%1完成（%2 行）").arg(plan.table).arg(rows));
    return true;
}

bool TableCopy::copyInBatches(const Plan &plan, const Report &report)
{
    QString why;
    // Emptied by its own call before the first batch is read.
    if (!execute(m_destination, QStringLiteral("delete from ") + plan.table, &why)) {
        report(QStringLiteral("无法复制表：") + plan.table + QStringLiteral("：") + why);
        return false;
    }
    std::optional<qint64> lastKey;
    qint64 done = 0;
    for (int batch = 1;; ++batch) {
        // Not checked before the first batch, so a started table always gets at least one batch.
        if (batch > 1 && stopRequested && stopRequested()) {
            report(QStringLiteral("已中止：表 %1 已复制 %2/%3 行，再次复制此表即从头重来").arg(plan.table).arg(done).arg(plan.total));
            return false;
        }
        auto fail = [&] {
            report(QStringLiteral("无法复制表：%1（第 %2 批，第 %3 行起）：%4").arg(plan.table).arg(batch).arg(done + 1).arg(why));
            return false;
        };
        dataset::TClientDataSet page;
        // lastKey is empty for the first page. Offset paging starts after the rows done; for
        // example, after two full batches of 2000 it reads from offset 4000.
        if (!load(m_source, page, plan.pages.integerKey ? plan.pages.afterKey(lastKey) : plan.pages.atOffset(done), &why))
            return fail();
        if (page.isEmpty())
            break;
        dataset::TClientDataSet rows;
        // Each batch starts from the destination's empty shape, and ColumnMap fills it from the
        // page's rows.
        rows.setData(plan.emptyDestination);
        const ColumnMap columns(page, rows);
        for (page.first(); !page.eof(); page.next())
            columns.append(page, rows);
        if (!save(m_destination, plan.table, rows, &why))
            return fail();
        if (plan.pages.integerKey) {
            page.last();
            // Pages are ordered by the key, so the last row holds the highest key, and the next
            // page starts after it.
            lastKey = page.fieldByName(plan.pages.orderBy.constFirst())->asLargeInt();
        }
        done += page.recordCount();
        if (onProgress)
            onProgress({plan.table, done, plan.total});
        report(QStringLiteral("复制表：%1 已复制 %2/%3 行").arg(plan.table).arg(done).arg(plan.total));
        // A short page ends the loop without another query. A page of exactly the batch size leads
        // to one more query, which comes back empty.
        if (page.recordCount() < m_batchSize)
            break;
    }
    report(QStringLiteral("复制表：%1完成（%2 行）").arg(plan.table).arg(done));
    return true;
}

} // namespace kt::dbsync
