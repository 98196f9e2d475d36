#include "client/data/tda_firebird.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "platform/dataset/dataseterror.h"
#include "platform/dataset/values.h"
#include "platform/db/connectionpool.h"
#include "platform/db/operations.h"

#include <QThread>

namespace kt::data {

using foundation::ShowMsg;

namespace {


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

TDA_FireBird::TDA_FireBird()
{
    iConnectType = foundation::ConnectType::Firebird;
}

db::ConnectionParams TDA_FireBird::connectionParams() const
{
    db::ConnectionParams p;
    p.database = sDBName.trimmed();
    if (!sSa.trimmed().isEmpty())
        p.user = sSa.trimmed();
    p.password = sSaPasswd;
    return p;
}

bool TDA_FireBird::UniConnection1Error(const db::DbError &error, bool attaching)
{
    bScriptError = true;
    // An attachment that died under the program (the engine or an
    // administrator shut it down): said once, with the engine's words as the
    // detail; the next call attaches afresh.
    if (error.isConnectionLost()) {
        if (!m_lostReported.isValid() || m_lostReported.elapsed() > 3000)
            ShowMsg(QStringLiteral("与数据库的连接已中断，请稍后再试（") + error.message().trimmed() + QStringLiteral("）"), QStringLiteral("连接错误"));
        m_lostReported.start();
        return true;
    }
    // Failing to attach to the file means another running copy of the
    // program holds it; any other error is the database's own and is shown as it is.
    ShowMsg(attaching ? QStringLiteral("无法连接到数据文件(单机版只能同时打开一套程序)") : error.message(), QStringLiteral("连接错误"));
    return false;
}

void TDA_FireBird::readErrorReport(const QString &sql_text)
{
    ShowMsg(sql_text, QStringLiteral("读取数据错误"));
    foundation::messagePresenter().inspectSql(sql_text);
}

bool TDA_FireBird::Connect()
{
    try {
        db::PooledConnection c = db::ConnectionPool::acquire(connectionParams());
        return c->isUsable();
    } catch (const std::exception &) {
        return false;
    }
}

std::optional<db::PooledConnection> TDA_FireBird::attach()
{
    try {
        return db::ConnectionPool::acquire(connectionParams());
    } catch (const db::DbError &e) {
        m_attachLost = UniConnection1Error(e, true);
        return std::nullopt;
    }
}

int TDA_FireBird::XGetData(dataset::TClientDataSet &clientDataSet, const QString &sql_text)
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

QString TDA_FireBird::XGetString(const QString &sql_text)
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

int TDA_FireBird::XRunSql(const QString &sql_text)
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

QDateTime TDA_FireBird::XGetTime()
{
    // The single-workstation edition answers with this computer's clock.
    return QDateTime::currentDateTime();
}

int TDA_FireBird::XGetMaxNumber(int, const QString &table_info, const QString &, int number_count)
{
    // One counter per table. The read and the addition are one statement on
    // a row lock, so concurrent callers in other processes never read the same
    // value; a caller that meets a concurrent update tries again.
    static const QString sql = QStringLiteral(
        "update ss_number set max_number = max_number + ? "
        "where rdb$db_key = (select first 1 rdb$db_key from ss_number where table_name = ?) "
        "returning old.max_number");
    for (int attempt = 0; attempt < 200; ++attempt) {
        try {
            db::PooledConnection c = db::ConnectionPool::acquire(connectionParams());
            auto t = c->begin();
            const dataset::RowValues row = t->executeReturning(sql, {number_count, table_info});
            t->commit();
            if (row.empty() || !row.front().isValid())
                return -1;
            return row.front().toInt();
        } catch (const db::DbError &e) {
            if (e.isConnectionLost())
                UniConnection1Error(e, false);
            if (!e.isConflict())
                return -1;
            QThread::msleep(5 + attempt % 20);
        }
    }
    return -1;
}

int TDA_FireBird::saveDelta(const DeltaBatch &batch, int capacity)
{
    bScriptError = false;
    if (batch.deltas.size() > capacity || batch.tables.size() > capacity)
        return -1;
    auto c = attach();
    if (!c)
        return -1;
    try {
        const std::vector<db::PacketFailure> failures =
            db::applyPackets(**c, batch.deltas, batch.tables, batch.sqlText, db::ApplyOptions{true, false}, true);
        connectionWorked();
        if (failures.empty())
            return 1;
        ShowMsg(kindWord(failures.front().error.kind) + failures.front().error.message, QStringLiteral("保存数据异常"));
    } catch (const db::DbError &e) {
        UniConnection1Error(e, false);
    }
    return -1;
}

int TDA_FireBird::XSaveDelta(const DeltaBatch &batch)
{
    return saveDelta(batch, 5);
}

int TDA_FireBird::XSaveDelta8(const DeltaBatch &batch)
{
    return saveDelta(batch, 8);
}

int TDA_FireBird::XSaveDelta12(const DeltaBatch &batch)
{
    return saveDelta(batch, 12);
}

int TDA_FireBird::XDownloadFile(const QString &, const QString &)
{
    return -1;
}

int TDA_FireBird::XUploadFile(const QString &, const QString &)
{
    return -1;
}

} // namespace kt::data
