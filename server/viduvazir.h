/*
 * Declares the call object behind the VIDuvazir contract and the state it reads. A TVIDuvazir
 * keeps only a reference to its ServerState, so that state must outlive every call object built on
 * it. Its own changing state is just the routed database name and the error flag. The public
 * overrides reduce to a few private paths: routeBy before the work, connectionParams for each pool
 * acquisition, saveDelta for every save width, reserve for every counter form, and
 * companyDirectory for the company calls.
 */
#pragma once

#include "common/contracts/viduvazir.h"
#include "platform/db/connectionparams.h"
#include "server/filestorage.h"
#include "server/serverconfig.h"

#include <span>

namespace kt::db {
class DbError;
}

namespace kt::server {

// Only declared here; companyDirectory returns it by value, so the full type comes in where that
// method is defined.
class CompanyDirectory;

// What every call shares: the settings and the file storage, both fixed
// after start-up.
struct ServerState {
    // Its main database is where each call object starts, and its provider decides what
    // GetSqlDialect answers.
    ServerConfig config;
    // Serves the file transfers, and the sizes and dates that GetUpdateInfo reports.
    FileStorage storage;
};

// The implementation of VIDuvazir. One object serves one call: it starts on
// the main database, a "_2013" operation may route it to another one, and
// its connection comes from the calling worker thread's pool. Failures are
// written to the server log and answered with the operation's failure value;
// only the file operations raise (the caller gets a remote exception).
class TVIDuvazir : public contracts::IVIDuvazir {
public:
    // Keeps a reference to state, not a copy, and takes the caller's address by value.
    TVIDuvazir(const ServerState &state, QString callerAddress);

    QString sIP; // the caller's address
    // Set by any handled database error. RunSql and the saves clear it when they start; the
    // reading calls do not.
    bool bScriptError = false;

    // Can be called before any operation to route the object. The "_2013" operations reach it only
    // for a non-empty name.
    void SelectDatabase(const QString &server_name);
    // The name currently routed to, which stays the main database until SelectDatabase changes it.
    const QString &database() const { return m_database; }

    QVariant ReturnData(const QString &sql_text) override;
    QVariant ReturnData_2013(const QString &sql_text, qint32 &error_flag, const QString &server_name) override;
    qint32 RunSql(const QString &sql_text) override;
    qint32 RunSql_2013(const QString &sql_text, const QString &server_name) override;
    QString GetString(const QString &sql_text) override;
    QString GetString_2013(const QString &sql_text, const QString &server_name) override;
    qint32 SaveDelta(const std::array<QVariant, 5> &delta, const std::array<QString, 5> &table_info, const QString &sql_text) override;
    qint32 SaveDelta_2013(const std::array<QVariant, 5> &delta, const std::array<QString, 5> &table_info, const QString &sql_text,
                          const QString &server_name) override;
    qint32 SaveDelta8(const std::array<QVariant, 8> &delta, const std::array<QString, 8> &table_info, const QString &sql_text) override;
    qint32 SaveDelta8_2013(const std::array<QVariant, 8> &delta, const std::array<QString, 8> &table_info, const QString &sql_text,
                           const QString &server_name) override;
    qint32 SaveDelta12(const std::array<QVariant, 12> &delta, const std::array<QString, 12> &table_info, const QString &sql_text) override;
    qint32 SaveDelta12_2013(const std::array<QVariant, 12> &delta, const std::array<QString, 12> &table_info, const QString &sql_text,
                            const QString &server_name) override;
    qint32 GetMaxNumber(const QString &table_info, const QString &field_info, const qint32 &number_count) override;
    qint32 GetMaxNumber_2013(const QString &table_info, const QString &field_info, const qint32 &number_count,
                             const QString &server_name) override;
    qint32 GetMaxNumber_2013EP(const qint32 &enterprise_number, const QString &table_info, const QString &field_info,
                               const qint32 &number_count, const QString &server_name) override;
    QDateTime GetTime() override;
    QVariant GetUpdateInfo() override;
    void downloadsequence(const QString &filename, const qint32 &sequence, QByteArray &filedata, qint64 &filesize) override;
    void uploadchunk(const bool &isfirst, const QString &filename, const QByteArray &filedata) override;
    qint32 SetCompanyAddress(const QString &company_server_name, const QString &company_server_password,
                             const QString &data_center_server_name) override;
    qint32 SetCompanyAddress3(const QString &company_server_name, const QString &company_server_password,
                              const QString &data_center_server_name, qint32 &f_update_cm) override;
    qint32 SetCompanyAddress4(const QString &company_server_name, const QString &company_server_password,
                              const QString &data_center_server_name, qint32 &f_update_cm, QDateTime &web_update_datetime) override;
    QString GetCompanyAddress(const QString &company_server_name, const QString &company_server_password,
                              const QString &data_center_server_name) override;
    qint32 UpdateCompanyInfo(const QString &company_server_name, const QString &company_server_password,
                             const QString &data_center_server_name, const QString &info_string) override;
    qint32 GetSqlDialect() override;

private:
    db::ConnectionParams connectionParams() const;
    void UniConnection1Error(const db::DbError &error);
    void otherError(const std::exception &error);
    void routeBy(const QString &server_name);
    // deltas and tables must have the same length; every public save passes two arrays of equal
    // size.
    qint32 saveDelta(std::span<const QVariant> deltas, std::span<const QString> tables, const QString &sql_text, const char *tag);
    qint32 reserve(int enterprise_number, const QString &table_info, const QString &field_info, int number_count);
    // The directory of the database the data center's server name selects.
    CompanyDirectory companyDirectory(const QString &data_center_server_name);

    // Not owned; it is bound at construction.
    const ServerState &m_state;
    // Name of the database from which the next connection is built.
    QString m_database;
};

} // namespace kt::server
