#pragma once

#include "platform/db/connectionpool.h"

#include <QDateTime>
#include <functional>

namespace kt::server {

// The company directory a data center keeps in sv_company_list. A company's
// message server registers the address it calls from, clients look that
// address up when the company's own server does not answer them, and the
// company reports its information record.
//
// Every call names an entry and gives its password as cipher text (as the
// company's ss_company row stores it). The entry authenticates when its
// stored password is not empty and both decrypt, under the stored-password
// key, to the same text; a password that cannot be decrypted does not.
// Names, passwords and values reach the database only as bound parameters.
class CompanyDirectory {
public:
    // Opens the data center's database (throws db::DbError when it cannot).
    using OpenDatabase = std::function<db::PooledConnection()>;
    // Reports a failed statement of UpdateCompanyInfo the way every failed
    // statement of the server is reported.
    using StatementFailed = std::function<void(const db::DbError &)>;

    // callerAddress: the peer address of the call; empty when unknown.
    CompanyDirectory(OpenDatabase openDatabase, QString callerAddress, StatementFailed statementFailed);

    // Records the caller's address for an entry that authenticates; an
    // address that has not changed is not written. 1 for every outcome but
    // an error (-1, logged).
    qint32 setAddress(const QString &name, const QString &password);

    // As setAddress, but 1 only when the entry authenticated (-1 otherwise,
    // also when the address is unknown). infoDue: 1 when the entry's
    // information record is missing or at least a day old, else 0.
    // webUpdated, when asked for: the data center's
    // ss_company.web_update_datetime, day 0 when empty.
    qint32 registerAddress(const QString &name, const QString &password, qint32 &infoDue, QDateTime *webUpdated);

    // The entry's address when it authenticates, otherwise "".
    QString address(const QString &name, const QString &password);

    // Stores the information record given as a JSON object into an entry
    // that authenticates. -1 when the entry does not authenticate or the
    // text is not an object; otherwise 1, even when the update fails (that
    // failure goes to StatementFailed).
    qint32 updateInfo(const QString &name, const QString &password, const QString &infoJson);

private:
    OpenDatabase m_openDatabase;
    QString m_callerAddress;
    StatementFailed m_statementFailed;
};

} // namespace kt::server
