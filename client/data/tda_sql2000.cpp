/*
 * Implements the SQL Server back-end of TDA: each read, script, counter reservation or delta save
 * builds connection parameters from the session fields, takes a pooled connection through attach,
 * runs the work and turns a db::DbError into a shown message and a -1 or empty result.
 * UniConnection1Error shows every error, but reports a lost connection at most once while such
 * failures keep coming within 3000 ms of each other. attach records in m_attachLost whether its
 * own failure was a lost connection, and connectionWorked after any success rearms that message.
 */
#include "client/data/tda_sql2000.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "common/counters/numbercounters.h"
#include "platform/dataset/dataseterror.h"
#include "platform/db/operations.h"

namespace kt::data {

using foundation::ShowMsg;

namespace {

// A kind outside the three cases yields an empty prefix, which leaves the engine text alone.
QString kindWord(dataset::DeltaKind kind)
{
    switch (kind) {
    case dataset::DeltaKind::Modify: return QStringLiteral("UpdateError  Modify  ");
    case dataset::DeltaKind::Insert: return QStringLiteral("UpdateError  Insert  ");
    case dataset::DeltaKind::Delete: return QStringLiteral("UpdateError  Delete  ");
    }
    return {};
}

} // namespace

TDA_SQL2000::TDA_SQL2000()
{
    iConnectType = foundation::ConnectType::SqlServer;
}

// Built anew on each call, so changed fields take effect at the next attach. Every text field but
// the password is trimmed, and a port that is not a number becomes 0; for example, " 1433 " gives
// 1433.
db::ConnectionParams TDA_SQL2000::connectionParams() const
{
    db::ConnectionParams p;
    p.engine = db::Engine::SqlServer;
    p.host = sHost.trimmed();
    p.port = sPort.trimmed().toInt();
    p.database = sDBName.trimmed();
    p.user = sSa.trimmed();
    p.password = sSaPasswd;
    p.integratedSecurity = bWindowsAuthentication;
    return p;
}

TDA_SQL2000::ErrorReport TDA_SQL2000::connectionErrorReport(const db::DbError &error, bool) const
{
    return {error.message(), QStringLiteral("DA SQL Connection Error")};
}

bool TDA_SQL2000::UniConnection1Error(const db::DbError &error, bool attaching)
{
    // Set on every error, so XRunSql and saveDelta, which clear it first, end with it true after a
    // database error.
    bScriptError = true;
    // A connection that died under the program (the server went away or an
    // administrator ended it): said once, with the engine's words as the
    // detail; the next call connects afresh.
    if (error.isConnectionLost()) {
        // Shown only when no lost error came in the last 3000 ms: failures at 0, 1 and 2 s show
        // one message, and another at 5.5 s shows it again.
        if (!m_lostReported.isValid() || m_lostReported.elapsed() > 3000)
            ShowMsg(QStringLiteral("与数据库的连接已中断，请稍后再试（") + error.message().trimmed() + QStringLiteral("）"), QStringLiteral("连接错误"));
        // Restarted even when the message was skipped, so failures that keep coming less than 3 s
        // apart stay silent.
        m_lostReported.start();
        return true;
    }
    // Any other error is shown every time; false means the statement failed, not the link.
    const ErrorReport report = connectionErrorReport(error, attaching);
    ShowMsg(report.text, report.caption);
    return false;
}

void TDA_SQL2000::readErrorReport(const QString &sql_text)
{
    ShowMsg(sql_text, QStringLiteral("读取数据错误"));
    foundation::messagePresenter().inspectSql(sql_text);
}

// Any std::exception, a failed acquire included, becomes false with no message, unlike attach.
bool TDA_SQL2000::Connect()
{
    try {
        db::PooledConnection c = db::ConnectionPool::acquire(connectionParams());
        return c->isUsable();
    } catch (const std::exception &) {
        return false;
    }
}

// m_attachLost is written only on failure, so callers read it just in their failure branch.
std::optional<db::PooledConnection> TDA_SQL2000::attach()
{
    try {
        return db::ConnectionPool::acquire(connectionParams());
    } catch (const db::DbError &e) {
        m_attachLost = UniConnection1Error(e, true);
        return std::nullopt;
    }
}

// A DataSetError while loading is dropped but still leads to the read-error report, since lost
// stays false. A lost connection, at attach or during the query, suppresses that report because it
// was already shown.
int TDA_SQL2000::XGetData(dataset::TClientDataSet &clientDataSet, const QString &sql_text)
{
    bool lost = false;
    if (auto c = attach()) {
        try {
            clientDataSet.setData(db::readQuery(**c, sql_text));
            connectionWorked();
            return 1;
        } catch (const db::DbError &e) {
            lost = UniConnection1Error(e, false);
        } catch (const dataset::DataSetError &) {
        }
    } else {
        lost = m_attachLost;
    }
    if (!lost)
        readErrorReport(sql_text);
    return -1;
}

QString TDA_SQL2000::XGetString(const QString &sql_text)
{
    bool lost = false;
    if (auto c = attach()) {
        try {
            QString value = db::firstValueText(db::readQuery(**c, sql_text));
            connectionWorked();
            return value;
        } catch (const db::DbError &e) {
            lost = UniConnection1Error(e, false);
        }
    } else {
        lost = m_attachLost;
    }
    if (!lost)
        readErrorReport(sql_text);
    return {};
}

// The lost flag is not used here, so no read-error report follows any failure.
int TDA_SQL2000::XRunSql(const QString &sql_text)
{
    bScriptError = false;
    auto c = attach();
    if (!c)
        return -1;
    try {
        db::runScript(**c, sql_text);
        connectionWorked();
        return 1;
    } catch (const db::DbError &e) {
        UniConnection1Error(e, false);
        return -1;
    }
}

QString TDA_SQL2000::serverTimeQuery() const
{
    return QStringLiteral("SELECT CONVERT(varchar, GETDATE(), 120) ");
}

QDateTime TDA_SQL2000::XGetTime()
{
    const QString text = XGetString(serverTimeQuery()).trimmed();
    const QDateTime time = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // An empty or unparsable answer is fatal: a message, a terminate request and a null time for
    // the caller.
    if (text.isEmpty() || !time.isValid()) {
        ShowMsg(QStringLiteral("无法获得系统日期"), QStringLiteral("异常"));
        foundation::requestTerminate();
        return {};
    }
    return time;
}

std::optional<int> TDA_SQL2000::reserve(int enterprise_number, const QString &table_info, const QString &field_info, int number_count)
{
    // A positive enterprise_number selects the per-enterprise counter; zero or less selects the
    // shared one.
    return enterprise_number > 0
               ? counters::reserveEnterpriseNumbers(connectionParams(), enterprise_number, table_info, field_info, number_count)
               : counters::reserveNumbers(connectionParams(), table_info, field_info, number_count);
}

int TDA_SQL2000::XGetMaxNumber(int enterprise_number, const QString &table_info, const QString &field_info, int number_count)
{
    // The read and the addition are one statement on the locked counter row,
    // so concurrent callers in other processes never read the same value.
    try {
        // A missing counter row or a null value gives missingCounterResult, which is 0 here. Only
        // a lost connection is shown; other database errors return -1 silently.
        return reserve(enterprise_number, table_info, field_info, number_count).value_or(missingCounterResult());
    } catch (const db::DbError &e) {
        if (e.isConnectionLost())
            UniConnection1Error(e, false);
        return -1;
    }
}

int TDA_SQL2000::saveDelta(const DeltaBatch &batch, int capacity)
{
    bScriptError = false;
    // An oversized batch, for example six deltas through XSaveDelta, is refused with -1 before any
    // connection is taken and without a message.
    if (batch.deltas.size() > capacity || batch.tables.size() > capacity)
        return -1;
    auto c = attach();
    if (!c)
        return -1;
    try {
        const std::vector<db::PacketFailure> failures =
            db::applyPackets(**c, batch.deltas, batch.tables, batch.sqlText, applyOptions(), true);
        connectionWorked();
        if (failures.empty())
            return 1;
        // Only the first failure is shown, prefixed by its delta kind.
        ShowMsg(kindWord(failures.front().error.kind) + failures.front().error.message, QStringLiteral("保存数据异常"));
    } catch (const db::DbError &e) {
        UniConnection1Error(e, false);
    }
    return -1;
}

int TDA_SQL2000::XSaveDelta(const DeltaBatch &batch)
{
    return saveDelta(batch, 5);
}

int TDA_SQL2000::XSaveDelta8(const DeltaBatch &batch)
{
    return saveDelta(batch, 8);
}

int TDA_SQL2000::XSaveDelta12(const DeltaBatch &batch)
{
    return saveDelta(batch, 12);
}

int TDA_SQL2000::XDownloadFile(const QString &, const QString &)
{
    return -1;
}

int TDA_SQL2000::XUploadFile(const QString &, const QString &)
{
    return -1;
}

} // namespace kt::data
