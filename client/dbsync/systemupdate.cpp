/*
 * Opens update files as the Firebird administrator and applies them to a database. The version
 * stamps in ss_company are compared first. Then the structure sync, the metadata and program sync,
 * and the need-update flag run in order, each only after the previous one succeeds. Every report
 * line is also kept in a memo, so a failure message carries the whole log.
 */
#include "client/dbsync/systemupdate.h"
#include "client/data/dahelpers.h"
#include "client/data/tda_firebird.h"
#include "client/dbsync/catalogue.h"
#include "client/dbsync/metadatasync.h"
#include "client/dbsync/structuresync.h"
#include "client/dbsync/transfer.h"
#include "client/foundation/messages.h"
#include "platform/dataset/field.h"

#include <QFileInfo>
#include <QSettings>

namespace kt::dbsync {

namespace {

// The version stamp of a database; invalid when it has none or it cannot be read.
QDateTime versionOf(data::TDA &da, QString *why)
{
    dataset::TClientDataSet ds;
    // Only the first row is read. A load error leaves its text in *why and gives an invalid stamp.
    if (!load(da, ds, QStringLiteral("select fm_update_datetime from ss_company"), why))
        return {};
    ds.first();
    return ds.isEmpty() || ds.field(0)->isNull() ? QDateTime() : ds.field(0)->asDateTime();
}

} // namespace

QString firebirdAdminPassword(const QString &connectionIniPath)
{
    const QSettings ini(connectionIniPath, QSettings::IniFormat);
    const QString stored = ini.value(QStringLiteral("DBSync/AdminPassword")).toString();
    // A stored value is decoded; an empty or absent one gives the default.
    return stored.isEmpty() ? QStringLiteral("masterkey") : data::DecodeDbPassword(stored);
}

std::unique_ptr<data::TDA> firebirdFile(const QString &path, const QString &adminPassword)
{
    auto fb = std::make_unique<data::TDA_FireBird>();
    fb->iConnectType = 3;
    // A relative path is made absolute against the working directory.
    fb->sDBName = QFileInfo(path.trimmed()).absoluteFilePath();
    fb->sSa = QStringLiteral("SYSDBA");
    fb->sSaPasswd = adminPassword;
    return fb;
}

std::unique_ptr<data::TDA> openUpdateFile(const QString &path, const QString &adminPassword, QString *why)
{
    const QFileInfo file(path.trimmed());
    std::unique_ptr<data::TDA> fb = firebirdFile(path, adminPassword);
    // Attaching to a missing file would not create it, but it would show the
    // engine's words instead of ours.
    if (file.isFile()) {
        QString ignored;
        dataset::TClientDataSet company;
        const foundation::HeldMessages held; // the user is told in our words below
        // Success needs both a connection and a readable ss_company, so a Firebird file of another
        // kind is refused too.
        if (fb->Connect() && load(*fb, company, QStringLiteral("select fm_update_datetime from ss_company"), &ignored))
            return fb;
    }
    *why = QStringLiteral("无法读取更新文件") + path.trimmed();
    return nullptr;
}

UpdateOutcome applyUpdate(data::TDA &updateFile, data::TDA &database, const std::function<void(const QString &)> &report)
{
    QStringList memo;
    const auto line = [&](const QString &text) {
        memo << text;
        if (report)
            report(text);
    };
    const auto failed = [&] {
        // The failure text is followed by "\r" and then the memo lines joined with "\n".
        return UpdateOutcome{UpdateResult::Failed, QStringLiteral("更新文件不正确，无法更新\r") + memo.join(QLatin1Char('\n'))};
    };

    QString why;
    const QDateTime offered = versionOf(updateFile, &why);
    const QDateTime installed = versionOf(database, &why);
    // If either stamp is missing, the check is skipped and the update proceeds. Equal stamps pass
    // too.
    if (offered.isValid() && installed.isValid() && offered < installed)
        return {UpdateResult::OlderVersion, QStringLiteral("更新版本低于现有系统版本，无法更新")};

    SyncOptions options;
    // A column of another type is replaced if it holds no data. Surplus columns and tables are
    // kept.
    options.replaceColumnsOfOtherType = true;
    StructureSync structure(updateFile, database, options);
    try {
        if (!structure.run(structure.plan(), line))
            return failed();
    } catch (const CatalogueError &e) {
        line(e.message());
        return failed();
    }
    MetadataSync metadata(updateFile, database);
    // syncPrograms runs only when metadata.run succeeded.
    if (!metadata.run(line) || !metadata.syncPrograms(line))
        return failed();
    // The flag is set last, only after both syncs have succeeded.
    if (!execute(database, QStringLiteral("update ss_company set f_need_update=1"), &why)) {
        line(why);
        return failed();
    }
    return {UpdateResult::Updated, QStringLiteral("更新成功，请退出后重新登录系统")};
}

} // namespace kt::dbsync
