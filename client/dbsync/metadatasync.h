#pragma once

// Makes the metadata rows of a destination database equal to the source's.
//
//   MetadataSync sync(source, destination);
//   bool done = sync.run(report);        // the tables of fm_table_sync, counters, rules, stamp
//   sync.syncMenu(report);               // ss_main
//   sync.syncPrograms(report);           // ss_exe
//
// run() takes the tables listed in the source's fm_table_sync (block = 0)
// with up to three key columns each: destination rows whose key the source
// lacks are deleted, rows the source has are updated or added; each table
// is saved in one transaction and the run stops at the first that fails,
// leaving the earlier tables saved and the destination's version stamp
// (ss_company.fm_update_datetime) untouched. Then the counters (ss_number)
// and numbering rules (ss_num) the destination lacks are added, a new
// counter starting at 1, the destination's grid layouts are repaired for the
// columns that came with the metadata, and the stamp is set to the source's.
//
// Table and key names read from fm_table_sync go into the statements only
// after passing the identifier check; a listed name that does not pass
// stops the run.

#include <QString>
#include <QStringList>
#include <functional>

namespace kt::data {
class TDA;
}

namespace kt::dbsync {

class MetadataSync {
public:
    using Report = std::function<void(const QString &line)>;

    MetadataSync(data::TDA &source, data::TDA &destination);

    bool run(const Report &report);
    // Replaces the destination's menu entries by the source's.
    bool syncMenu(const Report &report);
    // Replaces the destination's program table unless both of its dates are
    // at least the source's; true also when nothing needed copying.
    bool syncPrograms(const Report &report);

private:
    bool syncTable(const QString &table, const QStringList &keys, const Report &report);
    // Adds the source's rows whose key the destination lacks, with the copied
    // columns only, and startAtOne (when given) set to 1.
    bool addMissing(const QString &table, const QStringList &keys, const QStringList &copied, const QString &startAtOne,
                    const Report &report);
    bool repairLayouts(const Report &report);
    bool stamp(const Report &report);

    data::TDA &m_source;
    data::TDA &m_destination;
};

} // namespace kt::dbsync
