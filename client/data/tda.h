#pragma once

#include "platform/dataset/clientdataset.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>

namespace kt::data {

// One set of change packets for a one-transaction save: packet i is applied
// to table i, in order; a blank table name means there is no packet there.
struct DeltaBatch {
    QList<QByteArray> deltas;
    QStringList tables;
    QString sqlText; // run after the packets, in the same transaction; blank means none
};

// The data-access contract of the client. Each back-end (direct Firebird,
// SQL Server, the application server) implements the operations; callers use
// the helpers of dahelpers.h instead of holding a TDA. Results: 1 success,
// -1 failure, as the operations below say.
class TDA {
public:
    virtual ~TDA() = default;

    QString sHost;
    QString sDBName;
    QString sSa;
    QString sSaPasswd; // in clear, decoded from connection.ini
    QString sPort;
    QString sServerName;
    bool bWindowsAuthentication = false;
    int iConnectType = 0;

    // The SQL dialect of the database behind this back-end, handed to
    // PrepareSql: the connection type, except for the application server,
    // which answers for the database it serves.
    virtual int sqlDialect() const { return iConnectType; }

    virtual bool Connect() = 0;
    virtual int XGetData(dataset::TClientDataSet &clientDataSet, const QString &sql_text) = 0;
    virtual QString XGetString(const QString &sql_text) = 0;
    virtual int XRunSql(const QString &sql_text) = 0;
    virtual QDateTime XGetTime() = 0;
    virtual int XGetMaxNumber(int enterprise_number, const QString &table_info, const QString &field_info, int number_count) = 0;
    // Up to 5, 8 or 12 packets; more than that is refused with -1.
    virtual int XSaveDelta(const DeltaBatch &batch) = 0;
    virtual int XSaveDelta8(const DeltaBatch &batch) = 0;
    virtual int XSaveDelta12(const DeltaBatch &batch) = 0;
    virtual int XDownloadFile(const QString &server_path, const QString &to_path) = 0;
    virtual int XUploadFile(const QString &server_path, const QString &from_path) = 0;
    // Only the remote back-end answers these; the direct ones throw.
    virtual QVariant XGetUpdateInfo();
    virtual int XSetLageFileTimeOut();
    virtual int XSetLageFileTimeOutCancel();
};

} // namespace kt::data
