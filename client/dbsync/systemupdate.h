#pragma once

// Applies an update file — a Firebird database file of a newer version of
// the system — to a database: its table structure (a column whose type
// changed is replaced), its metadata (document types, counters, numbering
// rules, grid layouts, version stamp) and its program table, with no
// questions asked. Clients reload their metadata once it has run.
//
//   std::unique_ptr<data::TDA> file = openUpdateFile(path, adminPassword(), &why);
//   UpdateOutcome outcome = applyUpdate(*file, *Session().da[0], report);
//
// An update file older than the database is refused; one of the same
// version is applied again. The steps run in order and each only when the
// one before it succeeded.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace kt::data {
class TDA;
}

namespace kt::dbsync {

enum class UpdateResult { Updated, CannotOpen, OlderVersion, Failed };

struct UpdateOutcome {
    UpdateResult result = UpdateResult::Failed;
    // What the user is told: the success, the refusal, or the failure
    // followed by the whole report.
    QString message;
};

// The password of the Firebird administrator (SYSDBA) used to open database
// files: [DBSync] AdminPassword of the client's connection.ini, stored with
// the password cipher; "masterkey", Firebird's own default, when not set.
QString firebirdAdminPassword(const QString &connectionIniPath);

// A Firebird database file reached as the administrator, not connected yet.
std::unique_ptr<data::TDA> firebirdFile(const QString &path, const QString &adminPassword);

// Opens a Firebird database file as the administrator; nullptr with
// "无法读取更新文件" + the file in *why when it is missing or does not open.
std::unique_ptr<data::TDA> openUpdateFile(const QString &path, const QString &adminPassword, QString *why);

// Runs the three steps from updateFile into database; every report line
// also goes to report.
UpdateOutcome applyUpdate(data::TDA &updateFile, data::TDA &database, const std::function<void(const QString &)> &report = {});

} // namespace kt::dbsync
