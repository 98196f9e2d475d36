#pragma once

#include "client/data/tda.h"
#include "platform/db/connectionpool.h"
#include "platform/db/provider.h"

#include <QElapsedTimer>
#include <optional>

namespace kt::db {
class DbError;
}

namespace kt::data {

// The direct back-end on a database server (SQL Server through ODBC). Every
// call takes a connection from the per-thread pool; query results come whole;
// every write runs in one transaction that commits whole or not at all. The
// Firebird and PostgreSQL back-ends are built the same way and differ only in
// the points they override.
class TDA_SQL2000 : public TDA {
public:
    TDA_SQL2000();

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

    virtual db::ConnectionParams connectionParams() const;

protected:
    struct ErrorReport {
        QString text;
        QString caption;
    };
    // How a database error (or failing to connect) is shown.
    virtual ErrorReport connectionErrorReport(const db::DbError &error, bool attaching) const;
    // Strict update off (several rows may match), empty strings stored as NULL.
    virtual db::ApplyOptions applyOptions() const { return {false, true}; }
    // The server's clock as "yyyy-MM-dd HH:mm:ss".
    virtual QString serverTimeQuery() const;
    // The counter's value before the reservation; nothing when there is no counter row or its value is null.
    virtual std::optional<int> reserve(int enterprise_number, const QString &table_info, const QString &field_info, int number_count);
    virtual int missingCounterResult() const { return 0; }

private:
    int saveDelta(const DeltaBatch &batch, int capacity);
    // A pooled connection; failing to connect is reported here.
    std::optional<db::PooledConnection> attach();
    // Shows the error; returns true when the connection itself was lost (the
    // statement was not at fault). That is shown once for the calls of one
    // action (the ones that follow within seconds), until a call gets through.
    bool UniConnection1Error(const db::DbError &error, bool attaching);
    void connectionWorked() { m_lostReported.invalidate(); }
    void readErrorReport(const QString &sql_text);

    QElapsedTimer m_lostReported;
    bool m_attachLost = false; // the last failed attach was a lost connection
};

} // namespace kt::data
