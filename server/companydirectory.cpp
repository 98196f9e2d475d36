/*
 * Answers the company directory calls against the data center's database. Each call opens a pooled
 * connection, begins a transaction and looks up the named entry. The entry is authenticated by
 * comparing decrypted passwords, and the call then reads or writes within that transaction before
 * committing. The address calls record the caller's peer address given at construction. Exceptions
 * are logged under the call's name and turned into -1 or an empty string.
 */
#include "server/companydirectory.h"
#include "common/cipher/passwordcipher.h"
#include "platform/dataset/valuecodec.h"
#include "platform/dataset/values.h"
#include "platform/db/transaction.h"
#include "server/companyinfoupdate.h"
#include "server/serverlog.h"

#include <QJsonDocument>
#include <optional>

namespace kt::server {

namespace {

// One day in milliseconds: the age at which an information record is due again.
constexpr qint64 kDayMs = 24LL * 3600 * 1000;

const QString kEntrySql =
    QStringLiteral("select ip, company_server_password, cm_update_datetime from sv_company_list where company_server_name = ?");
const QString kAddressSql = QStringLiteral("update sv_company_list set ip = ?, update_datetime = ? where company_server_name = ?");
const QString kWebUpdatedSql = QStringLiteral("select web_update_datetime from ss_company");

struct Entry {
    QString ip;
    QString password;     // cipher text
    QVariant infoUpdated; // cm_update_datetime: wall-clock milliseconds, or null
};

bool isNull(const QVariant &v)
{
    // Both an invalid and a null QVariant count as an empty database value.
    return !v.isValid() || v.isNull();
}

qint64 nowWallMs()
{
    const QDateTime now = QDateTime::currentDateTime();
    return dataset::values::wallMs(now.date(), now.time());
}

std::optional<QString> decrypted(const QString &cipherText)
{
    try {
        return cipher::Decrypt(cipherText, cipher::storedPasswordKey());
    } catch (const cipher::ConversionError &) {
        return std::nullopt;
    }
}

// The entry named so, when there is one and the password opens it.
std::optional<Entry> authenticatedEntry(db::Transaction &t, const QString &name, const QString &password)
{
    const dataset::DataPacket packet = t.query(kEntrySql, {name});
    if (packet.rows.empty())
        return std::nullopt;
    const dataset::RowValues &row = packet.rows.front();
    Entry entry{row[0].toString(), row[1].toString(), row[2]};
    // An entry whose stored password is empty never authenticates, whatever is given.
    if (entry.password.isEmpty())
        return std::nullopt;
    const std::optional<QString> stored = decrypted(entry.password);
    const std::optional<QString> given = decrypted(password);
    // The plain texts are compared, not the cipher texts, so cipher texts that differ but decrypt
    // alike still match.
    if (!stored || !given || *stored != *given)
        return std::nullopt;
    return entry;
}

// Writes the address only when it has changed.
void recordAddress(db::Transaction &t, const QString &name, const Entry &entry, const QString &address)
{
    if (entry.ip == address)
        return;
    t.execute(kAddressSql, {address, QVariant::fromValue(dataset::values::WallClockValue{nowWallMs()}), name});
}

qint32 infoRecordDue(const Entry &entry)
{
    // Due when never recorded or when now minus the recorded time reaches kDayMs: recorded exactly
    // 24 h ago gives 1, 23 h ago gives 0.
    return isNull(entry.infoUpdated) || nowWallMs() - entry.infoUpdated.toLongLong() >= kDayMs ? 1 : 0;
}

QDateTime webUpdated(db::Transaction &t)
{
    const dataset::DataPacket packet = t.query(kWebUpdatedSql);
    // With no ss_company row or a null value, the result is day 0, the same default
    // registerAddress sets up front.
    if (packet.rows.empty() || isNull(packet.rows.front()[0]))
        return dataset::codec::fromDayCount(0);
    return dataset::values::wallDateTime(packet.rows.front()[0].toLongLong());
}

void logFailure(const char *operation, const std::exception &e)
{
    WriteServerLog(QStringLiteral("ktserver %1 :").arg(QLatin1String(operation)) + QString::fromUtf8(e.what()));
}

} // namespace

CompanyDirectory::CompanyDirectory(OpenDatabase openDatabase, QString callerAddress, StatementFailed statementFailed)
    : m_openDatabase(std::move(openDatabase))
    , m_callerAddress(std::move(callerAddress))
    , m_statementFailed(std::move(statementFailed))
{}

qint32 CompanyDirectory::setAddress(const QString &name, const QString &password)
{
    // Without a known caller address nothing is looked up, yet the call still reports 1.
    if (m_callerAddress.isEmpty())
        return 1;
    try {
        db::PooledConnection c = m_openDatabase();
        auto t = c->begin();
        // An entry that does not authenticate is passed over silently; the transaction still
        // commits and the result stays 1.
        if (const std::optional<Entry> entry = authenticatedEntry(*t, name, password))
            recordAddress(*t, name, *entry, m_callerAddress);
        t->commit();
        return 1;
    } catch (const std::exception &e) {
        logFailure("SetCompanyAddress", e);
        return -1;
    }
}

qint32 CompanyDirectory::registerAddress(const QString &name, const QString &password, qint32 &infoDue, QDateTime *webUpdatedAt)
{
    // Outputs are reset first, so every early return, errors included, leaves 0 and day 0.
    infoDue = 0;
    if (webUpdatedAt)
        *webUpdatedAt = dataset::codec::fromDayCount(0);
    if (m_callerAddress.isEmpty())
        return -1;
    try {
        db::PooledConnection c = m_openDatabase();
        auto t = c->begin();
        const std::optional<Entry> entry = authenticatedEntry(*t, name, password);
        // A failed authentication returns -1 before anything is written.
        if (!entry)
            return -1;
        recordAddress(*t, name, *entry, m_callerAddress);
        const qint32 due = infoRecordDue(*entry);
        // ss_company is read only when the caller asked for it.
        const QDateTime web = webUpdatedAt ? webUpdated(*t) : QDateTime();
        t->commit();
        // Outputs are set only after the commit succeeds, so a commit that throws leaves them at
        // their reset values.
        infoDue = due;
        if (webUpdatedAt)
            *webUpdatedAt = web;
        return 1;
    } catch (const std::exception &e) {
        logFailure("SetCompanyAddress3", e);
        return -1;
    }
}

QString CompanyDirectory::address(const QString &name, const QString &password)
{
    try {
        db::PooledConnection c = m_openDatabase();
        auto t = c->begin({true});
        const std::optional<Entry> entry = authenticatedEntry(*t, name, password);
        t->commit();
        // An entry that does not authenticate yields an empty string, the same as an error.
        return entry ? entry->ip : QString();
    } catch (const std::exception &e) {
        logFailure("GetCompanyAddress", e);
        return {};
    }
}

qint32 CompanyDirectory::updateInfo(const QString &name, const QString &password, const QString &infoJson)
{
    try {
        db::PooledConnection c = m_openDatabase();
        auto t = c->begin();
        if (!authenticatedEntry(*t, name, password))
            return -1;
        // Both invalid JSON and valid JSON that is not an object (an array, say) are logged, each
        // with its own message, and return -1.
        QJsonParseError parseError{};
        const QJsonDocument info = QJsonDocument::fromJson(infoJson.toUtf8(), &parseError);
        if (!info.isObject()) {
            WriteServerLog(
                QStringLiteral("ktserver UpdateCompanyInfo :")
                + (parseError.error != QJsonParseError::NoError
                       ? QStringLiteral("info_string 不是 JSON: %1 (位置 %2)").arg(parseError.errorString()).arg(parseError.offset)
                       : QStringLiteral("info_string 不是 JSON 对象")));
            return -1;
        }
        const CompanyInfoUpdate update = companyInfoUpdate(info.object(), name, nowWallMs());
        // Unreadable date-times do not stop the update: each is logged here and its column is
        // stored as NULL.
        for (const QString &problem : update.problems)
            WriteServerLog(QStringLiteral("ktserver UpdateCompanyInfo :") + problem);
        // Only a db::DbError from the update itself goes to m_statementFailed and still returns 1;
        // any other exception reaches the outer handler and gives -1.
        try {
            t->execute(update.sql, update.values);
            t->commit();
        } catch (const db::DbError &e) {
            m_statementFailed(e);
        }
        return 1;
    } catch (const std::exception &e) {
        logFailure("UpdateCompanyInfo", e);
        return -1;
    }
}

} // namespace kt::server
