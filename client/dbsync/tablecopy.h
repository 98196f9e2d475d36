#pragma once

// Copies whole tables from one database of the system to another, either
// way: the destination's rows of each table are replaced by the source's.
//
//   TableCopy copy(source, destination);
//   copy.onProgress = [](const CopyProgress &p) { … p.done … p.total … };
//   copy.stopRequested = [] { return cancelled; };
//   bool done = copy.run({u"dd_unit", u"dd_customer"}, report);
//
// A table that fits in one batch is replaced in one transaction: its
// destination rows deleted and the source's appended in a single change
// packet. A larger one is emptied first and then filled batch by batch,
// each batch its own change packet and transaction; its source rows are read
// in key order, page after page (after the last key read when the key is one
// integer column). A failure or a stop request between batches leaves every
// earlier batch saved and the destination consistent; the report names the
// table and the batch. Running the copy again starts that table afresh, so
// no row is ever there twice.

#include "client/dbsync/catalogue.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace kt::data {
class TDA;
}

namespace kt::dbsync {

struct CopyProgress {
    QString table;
    qint64 done = 0;  // rows saved in the destination so far
    qint64 total = 0; // rows of the source table when the copy started
};

class TableCopy {
public:
    using Report = std::function<void(const QString &line)>;

    TableCopy(data::TDA &source, data::TDA &destination, int batchSize = 2000);

    std::function<void(const CopyProgress &)> onProgress;
    // Asked between batches; true ends the run there.
    std::function<bool()> stopRequested;

    // The tables in order, stopping at the first that fails. Reports
    // "复制表：" + table + "...", a line per batch with rows done/total,
    // "复制表：" + table + "完成", and on failure "无法复制表：" + table with
    // the batch and the engine's words. True when every table was copied.
    bool run(const QStringList &tables, const Report &report);

    // The source's tables, for copying all of them.
    QStringList sourceTables() const;

private:
    struct Plan;
    bool copyTable(const QString &table, const DatabaseStructure &structure, const Report &report);
    bool replaceInOneSave(const Plan &plan, const Report &report);
    bool copyInBatches(const Plan &plan, const Report &report);

    data::TDA &m_source;
    data::TDA &m_destination;
    int m_batchSize;
};

} // namespace kt::dbsync
