#pragma once

// Brings the structure of a destination database to that of a source
// database: missing tables (with their primary keys) and columns are
// created, NVARCHAR columns widened, primary keys and indexes rebuilt where
// they differ, and the stock views recreated. Nothing that holds data is
// dropped: what cannot be changed without loss is reported instead.
//
//   StructureSync sync(source, destination);
//   SyncPlan plan = sync.plan();             // reads both; runs nothing (a dry run)
//   bool done = sync.run(plan, report);      // one report line per step
//
// A run stops at the first step that fails, and the report names it. Once a
// run has completed, planning again gives no steps.

#include "client/dbsync/catalogue.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace kt::data {
class TDA;
}

namespace kt::dbsync {

// One unit of work: its report line and the statements that do it.
struct SyncStep {
    // Tables and columns; primary keys and indexes; the stock views.
    enum class Kind { Table, Key, View };

    QString description; // "创建表 zx_box", "增加字段 dd_unit.unit_name", …
    QStringList statements;
    Kind kind = Kind::Table;
};

struct SyncFinding {
    QString text;
    // True when the destination keeps differing from the source in a way the
    // source's programs notice (a column of another type, say); false for
    // what the destination has beyond the source.
    bool difference = false;
};

struct SyncPlan {
    QList<SyncStep> steps;
    QList<SyncFinding> findings;

    bool isEmpty() const { return steps.isEmpty(); }
    // The steps of one kind alone, without the findings.
    SyncPlan only(SyncStep::Kind kind) const;
    bool leavesDifferences() const;
    // The findings, then every step with its statements: what a dry run shows.
    QStringList describe() const;
};

// What the destination may lose to become like the source. Whatever the
// options, a column or table that holds data is never dropped.
struct SyncOptions {
    bool dropSurplusColumns = false;        // columns the source lacks
    bool dropSurplusTables = false;         // tables the source lacks
    bool replaceColumnsOfOtherType = false; // a column of another type is dropped and added anew
};

// The comparison: the steps that turn destination into source, written for
// the destination's dialect. destinationData answers whether a table or a
// column of the destination holds data.
SyncPlan planStructureSync(const DatabaseStructure &source, const DatabaseStructure &destination, schema::Dialect destinationDialect,
                           DataProbe &destinationData, const SyncOptions &options = {});

class StructureSync {
public:
    using Report = std::function<void(const QString &line)>;

    StructureSync(data::TDA &source, data::TDA &destination, const SyncOptions &options = {});

    // Reads both catalogues and compares them. Throws CatalogueError.
    SyncPlan plan();
    // Runs the steps in order, each in one transaction (on Firebird each
    // statement is committed before the next one uses it); reports the
    // findings, a line per step done, and either "失败：" + the step and the
    // engine's words, or finished. True when every step ran.
    bool run(const SyncPlan &plan, const Report &report, const QString &finished = QStringLiteral("同步表结构完成"));

private:
    data::TDA &m_source;
    data::TDA &m_destination;
    SyncOptions m_options;
};

} // namespace kt::dbsync
