#pragma once

#include "client/data/tda.h"
#include "platform/db/connectionpool.h"

#include <QElapsedTimer>
#include <optional>

namespace kt::db {
class DbError;
}

namespace kt::data {

// The single-workstation back-end: a local Firebird database file opened with
// the embedded engine (so only one running program can have it open). The
// section's Host is read but not used. Connections come from the per-thread
// pool; every write runs in one transaction that commits whole or not at all.
class TDA_FireBird : public TDA {
public:
    TDA_FireBird();

    bool bScriptError = false;

    bool Connect() override;
    int XGetData(dataset::TClientDataSet &clientDataSet, const QString &sql_text) override;
    QString XGetString(const QString &sql_text) override;
    int XRunSql(const QString &sql_text) override;
    QDateTime XGetTime() override;
    int XGetMaxNumber(int enterprise_number, const QString &table_info, const QString &field_info, int number_count) override;
    int XSaveDelta(const DeltaBatch &batch) override;
    int XSaveDelta8(const DeltaBatch &batch) override;
    int XSaveDelta12(const DeltaBatch &batch) override;
    int XDownloadFile(const QString &server_path, const QString &to_path) override;
    int XUploadFile(const QString &server_path, const QString &from_path) override;

    db::ConnectionParams connectionParams() const;

private:
    int saveDelta(const DeltaBatch &batch, int capacity);
    // A pooled connection to the file; failing to attach is reported here.
    std::optional<db::PooledConnection> attach();
    // Shows the error; returns true when the connection itself was lost (the
    // statement was not at fault). That is shown once for the calls of one
    // action (the ones that follow within seconds), until a call gets through.
    bool UniConnection1Error(const db::DbError &error, bool attaching);
    void connectionWorked() { m_lostReported.invalidate(); }

    QElapsedTimer m_lostReported;
    bool m_attachLost = false; // the last failed attach was a lost connection
    void readErrorReport(const QString &sql_text);
};

} // namespace kt::data
