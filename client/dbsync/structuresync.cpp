/*
 * Implements the queries on SyncPlan and the StructureSync driver. plan() reads both databases'
 * catalogues and passes them to planStructureSync. run() later executes a plan's steps against the
 * destination, so a plan can be shown before anything runs.
 */
#include "client/dbsync/structuresync.h"
#include "client/data/tda.h"
#include "client/foundation/messages.h"
#include "common/contracts/viduvazir.h"

namespace kt::dbsync {

bool SyncPlan::leavesDifferences() const
{
    // Findings that only report extras in the destination do not count.
    return std::any_of(findings.begin(), findings.end(), [](const SyncFinding &f) { return f.difference; });
}

SyncPlan SyncPlan::only(SyncStep::Kind kind) const
{
    // The result has no findings, so leavesDifferences on it is false.
    SyncPlan part;
    for (const SyncStep &step : steps)
        if (step.kind == kind)
            part.steps << step;
    return part;
}

QStringList SyncPlan::describe() const
{
    QStringList lines;
    for (const SyncFinding &finding : findings)
        lines << finding.text;
    for (const SyncStep &step : steps) {
        lines << step.description;
        for (const QString &statement : step.statements)
            lines << QStringLiteral("    ") + QString(statement).replace(QLatin1Char('\n'), QStringLiteral("\n    "));
    }
    return lines;
}

StructureSync::StructureSync(data::TDA &source, data::TDA &destination, const SyncOptions &options)
    : m_source(source)
    , m_destination(destination)
    , m_options(options)
{}

SyncPlan StructureSync::plan()
{
    const DatabaseStructure source = Catalogue::forDataAccess(m_source)->read();
    // The destination's catalogue is kept because it supplies the dialect and also acts as the
    // DataProbe.
    std::unique_ptr<Catalogue> destination = Catalogue::forDataAccess(m_destination);
    return planStructureSync(source, destination->read(), destination->dialect(), *destination, m_options);
}

bool StructureSync::run(const SyncPlan &plan, const Report &report, const QString &finished)
{
    for (const SyncFinding &finding : plan.findings)
        report(finding.text);
    // Firebird uses a table only once the DDL that made it is committed.
    const bool statementByStatement = m_destination.sqlDialect() == int(contracts::SqlDialect::Firebird);
    for (const SyncStep &step : plan.steps) {
        foundation::HeldMessages held; // the back-end's words go into the report, not into boxes
        bool ok = true;
        if (statementByStatement) {
            for (const QString &statement : step.statements)
                if (ok)
                    ok = m_destination.XRunSql(statement) == 1;
        } else {
            // Example: two statements are sent as one call, "a;\nb".
            ok = m_destination.XRunSql(step.statements.join(QStringLiteral(";\n"))) == 1;
        }
        if (!ok) {
            const QString why = held.texts().join(QLatin1Char(' ')).simplified();
            report(QStringLiteral("失败：") + step.description + (why.isEmpty() ? QString() : QStringLiteral("：") + why));
            // Later steps are not run, and finished is not reported.
            return false;
        }
        report(step.description);
    }
    report(finished);
    return true;
}

} // namespace kt::dbsync
