#pragma once

#include "client/data/tda_sql2000.h"

namespace kt::data {

// The single-workstation back-end: a local Firebird database file opened with
// the embedded engine (so only one running program can have it open). The
// section's Host is read but not used. Updates must touch exactly one row,
// empty strings stay empty, the clock is this computer's and there is one
// counter per table (per enterprise and table in a database that serves
// several enterprises).
class TDA_FireBird : public TDA_SQL2000 {
public:
    TDA_FireBird();

    QDateTime XGetTime() override;
    db::ConnectionParams connectionParams() const override;

protected:
    ErrorReport connectionErrorReport(const db::DbError &error, bool attaching) const override;
    db::ApplyOptions applyOptions() const override { return {true, false}; }
    std::optional<int> reserve(int enterprise_number, const QString &table_info, const QString &field_info, int number_count) override;
    int missingCounterResult() const override { return -1; }
};

} // namespace kt::data
