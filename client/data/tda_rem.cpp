/*
 * Carries each data-access operation to the application server as one call on the VIDuvazir proxy,
 * picking the plain or "_2013" form by whether sServerName is blank. Connect opens the channel,
 * proves the service with GetTime and learns the database's dialect, which sqlDialect narrows to
 * 3, 4 or 2 for PrepareSql. The channel options are shared state: the constructor sets the normal
 * values, useProbeTimeouts and readSecuritySettings change them, and the large-file pair swaps the
 * request timeout and size limit. Save batches are padded to fixed arrays of 5, 8 or 12.
 */
#include "client/data/tda_rem.h"
#include "platform/rpc/access.h"
#include "client/data/dahelpers.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "platform/ini/inifile.h"

#include <QDir>
#include <QFile>

namespace kt::data {

using foundation::ShowMsg;

namespace {

// The channel's settings for ordinary work, and the large-file switch.
constexpr int kConnectTimeoutMs = 50000;
constexpr int kRequestTimeoutMs = 100000;
constexpr qint64 kNormalMessageSize = 10485760;
// The large-file settings allow nine times the normal message size and five times the request
// timeout.
constexpr int kLargeRequestTimeoutMs = 500000;
constexpr qint64 kLargeMessageSize = 94371840;
// Offsets of chunks are 32-bit on the server.
constexpr qint64 kMaxFileSize = qint64(2147483647);

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

TDA_Rem::TDA_Rem()
{
    iConnectType = foundation::ConnectType::Remote;
    rpc::ChannelOptions &o = m_channel.options();
    o.connectTimeoutMs = kConnectTimeoutMs;
    o.requestTimeoutMs = kRequestTimeoutMs;
    o.maxMessageSize = kNormalMessageSize;
}

// These values stay on the channel; XSetLageFileTimeOutCancel puts back only the request timeout
// and message size.
void TDA_Rem::useProbeTimeouts()
{
    rpc::ChannelOptions &o = m_channel.options();
    o.connectTimeoutMs = 1000;
    o.requestTimeoutMs = 1000;
    o.autoReconnect = false;
}

void TDA_Rem::Deactivate()
{
    m_channel.close();
}

// A blank AccessKey leaves the key empty; any other is decoded with the password cipher and kept
// as UTF-8 bytes.
void TDA_Rem::readSecuritySettings(const ini::IniFile &ini, const QString &section, const QString &iniFolder)
{
    const QString key = ini.readString(section, QStringLiteral("AccessKey"));
    m_channel.options().accessKey = key.trimmed().isEmpty() ? QByteArray() : DecodeDbPassword(key).toUtf8();
    rpc::ClientTlsOptions &tls = m_channel.options().tls;
    // An absent Tls key gives std::nullopt, leaving the choice to the host rule; any value other
    // than 1 turns encryption off.
    tls.enabled = ini.valueExists(section, QStringLiteral("Tls")) ? std::optional(ini.readInteger(section, QStringLiteral("Tls"), 0) == 1)
                                                                    : std::nullopt;
    // TlsVerify defaults to 1; only an explicit 0 stops verification.
    tls.verifyPeer = ini.readInteger(section, QStringLiteral("TlsVerify"), 1) != 0;
    const QString ca = ini.readString(section, QStringLiteral("TlsCaFile"));
    // A relative CA path is resolved against the ini file's folder; an absolute one is kept and a
    // blank one stays blank.
    tls.caFile = ca.isEmpty() ? ca : QDir(iniFolder).absoluteFilePath(ca);
    tls.fingerprint = ini.readString(section, QStringLiteral("TlsFingerprint"));
}

// Copies only the access key and TLS settings; the other channel's timeouts and message size are
// left as they are.
void TDA_Rem::copySecurityTo(rpc::ChannelOptions &options) const
{
    options.accessKey = m_channel.options().accessKey;
    options.tls = m_channel.options().tls;
}

// A port that is not a number in 1..65535 fails before the channel is touched, so the refusal and
// trust texts of the previous attempt stay; only an access-denied remote error records a reason.
bool TDA_Rem::Connect()
{
    bool numeric = false;
    const int port = sPort.trimmed().toInt(&numeric);
    if (!numeric || port <= 0 || port > 65535)
        return false;
    m_accessRefusal.clear();
    m_trustProblem.clear();
    try {
        m_channel.setEndpoint(sHost.trimmed(), quint16(port));
        m_channel.open();
        m_service.GetTime(); // a host that accepts connections but does not run the service fails here
    } catch (const rpc::RemoteException &e) {
        if (e.className() == rpc::kAccessDenied)
            m_accessRefusal = e.message();
        m_channel.close();
        return false;
    } catch (const rpc::TrustError &e) {
        m_trustProblem = e.message();
        m_channel.close();
        return false;
    } catch (const std::exception &) {
        m_channel.close();
        return false;
    }
    // A transport failure while asking the dialect also closes the channel and makes Connect fail.
    try {
        m_dialect = m_service.GetSqlDialect();
    } catch (const rpc::RemoteException &) {
        m_dialect = int(contracts::SqlDialect::SqlServer); // a server from before the dialect could be asked
    } catch (const std::exception &) {
        m_channel.close();
        return false;
    }
    return true;
}

// Firebird and PostgreSQL pass through; SQL Server and any other number the server sends are
// reported as 2.
int TDA_Rem::sqlDialect() const
{
    if (m_dialect == int(contracts::SqlDialect::Firebird) || m_dialect == int(contracts::SqlDialect::PostgreSql))
        return m_dialect;
    return 2;
}

// Returns 1 after filling the data set; on invalid data or an exception the plain form gives -1
// and the routed form gives whatever error_flag holds.
int TDA_Rem::XGetData(dataset::TClientDataSet &clientDataSet, const QString &sql_text)
{
    qint32 error_flag = 0; // stays 0 when the call fails before an answer arrives
    try {
        const QVariant data = sServerName.isEmpty() ? m_service.ReturnData(sql_text)
                                                    : m_service.ReturnData_2013(sql_text, error_flag, sServerName);
        if (!data.isValid())
            return sServerName.isEmpty() ? -1 : error_flag; // the query failed on the server, which logged it
        clientDataSet.setData(data.toByteArray());
        return 1;
    } catch (const std::exception &) {
        return sServerName.isEmpty() ? -1 : error_flag;
    }
}

// Unlike XGetData, no exception is caught here or in XRunSql, so transport and server errors reach
// the caller.
QString TDA_Rem::XGetString(const QString &sql_text)
{
    return sServerName.isEmpty() ? m_service.GetString(sql_text) : m_service.GetString_2013(sql_text, sServerName);
}

int TDA_Rem::XRunSql(const QString &sql_text)
{
    return sServerName.isEmpty() ? m_service.RunSql(sql_text) : m_service.RunSql_2013(sql_text, sServerName);
}

QDateTime TDA_Rem::XGetTime()
{
    return m_service.GetTime();
}

// An enterprise number above 0 always takes the EP form, passing sServerName even when it is
// blank.
int TDA_Rem::XGetMaxNumber(int enterprise_number, const QString &table_info, const QString &field_info, int number_count)
{
    if (enterprise_number > 0)
        return m_service.GetMaxNumber_2013EP(enterprise_number, table_info, field_info, number_count, sServerName);
    return sServerName.isEmpty() ? m_service.GetMaxNumber(table_info, field_info, number_count)
                                 : m_service.GetMaxNumber_2013(table_info, field_info, number_count, sServerName);
}

// Fails with -1 before any remote call when either list is longer than N; otherwise copies into
// fixed N-slot arrays, so with N=5 and three tables, slots 3 and 4 go as a blank name and an
// invalid QVariant.
template <size_t N, class Send> int TDA_Rem::saveBatch(const DeltaBatch &batch, Send send)
{
    if (batch.deltas.size() > qsizetype(N) || batch.tables.size() > qsizetype(N))
        return -1;
    std::array<QVariant, N> deltas;
    std::array<QString, N> tables;
    for (qsizetype i = 0; i < batch.tables.size(); ++i)
        tables[size_t(i)] = batch.tables.at(i);
    for (qsizetype i = 0; i < batch.deltas.size(); ++i)
        if (!batch.deltas.at(i).isEmpty())
            deltas[size_t(i)] = batch.deltas.at(i);
    return send(deltas, tables);
}

int TDA_Rem::XSaveDelta(const DeltaBatch &batch)
{
    return saveBatch<5>(batch, [&](const auto &deltas, const auto &tables) {
        return sServerName.isEmpty() ? m_service.SaveDelta(deltas, tables, batch.sqlText)
                                     : m_service.SaveDelta_2013(deltas, tables, batch.sqlText, sServerName);
    });
}

int TDA_Rem::XSaveDelta8(const DeltaBatch &batch)
{
    return saveBatch<8>(batch, [&](const auto &deltas, const auto &tables) {
        return sServerName.isEmpty() ? m_service.SaveDelta8(deltas, tables, batch.sqlText)
                                     : m_service.SaveDelta8_2013(deltas, tables, batch.sqlText, sServerName);
    });
}

int TDA_Rem::XSaveDelta12(const DeltaBatch &batch)
{
    return saveBatch<12>(batch, [&](const auto &deltas, const auto &tables) {
        return sServerName.isEmpty() ? m_service.SaveDelta12(deltas, tables, batch.sqlText)
                                     : m_service.SaveDelta12_2013(deltas, tables, batch.sqlText, sServerName);
    });
}

int TDA_Rem::XDownloadFile(const QString &server_path, const QString &to_path)
{
    try {
        QFile file(to_path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error(file.errorString().toStdString());
        qint64 received = 0;
        // Chunks are requested by sequence number from 1 until the server answers with an empty
        // one.
        for (qint32 sequence = 1;; ++sequence) {
            QByteArray filedata;
            qint64 filesize = 0;
            m_service.downloadsequence(server_path, sequence, filedata, filesize);
            if (filedata.isEmpty())
                break;
            received += filedata.size();
            // The running total is checked after each chunk, so the download stops once it passes
            // kMaxFileSize.
            if (received > kMaxFileSize)
                throw std::runtime_error("the file is larger than 2 GiB");
            // A short write is reported but the loop goes on, so the call can still return 1.
            if (file.write(filedata) < filedata.size())
                ShowMsg(QStringLiteral("XDownloadFile error"), QStringLiteral("error"));
        }
        return 1;
    } catch (const std::exception &) {
        ShowMsg(QStringLiteral("下载文件失败"), QStringLiteral("文件传输")); // the part written so far stays
        return -1;
    }
}

int TDA_Rem::XUploadFile(const QString &server_path, const QString &from_path)
{
    QFile file(from_path);
    if (!file.exists())
        return -1;
    try {
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(file.errorString().toStdString());
        if (file.size() > kMaxFileSize)
            throw std::runtime_error("the file is larger than 2 GiB");
        // The first chunk goes also when it is empty, so that an empty file is created.
        bool first = true;
        for (;;) {
            const QByteArray chunk = file.read(contracts::kFileChunkSize);
            if (file.error() != QFileDevice::NoError)
                throw std::runtime_error(file.errorString().toStdString());
            // A later empty read means the previous full chunk was the last: for a file of exactly
            // two chunks, two calls go and the third read ends the loop.
            if (chunk.isEmpty() && !first)
                break;
            m_service.uploadchunk(first, server_path, chunk);
            first = false;
            // A chunk shorter than kFileChunkSize ends the file without an extra read; an empty
            // file stops here after its one empty chunk.
            if (chunk.size() < contracts::kFileChunkSize)
                break;
        }
        return 1;
    } catch (const std::exception &e) {
        ShowMsg(errorText(e), QStringLiteral("复制文件失败"));
        return -1;
    }
}

QVariant TDA_Rem::XGetUpdateInfo()
{
    return m_service.GetUpdateInfo();
}

// Holds for the requests that follow on this channel until XSetLageFileTimeOutCancel; the connect
// timeout is not changed.
int TDA_Rem::XSetLageFileTimeOut()
{
    m_channel.options().maxMessageSize = kLargeMessageSize;
    m_channel.options().requestTimeoutMs = kLargeRequestTimeoutMs;
    return 1;
}

int TDA_Rem::XSetLageFileTimeOutCancel()
{
    m_channel.options().maxMessageSize = kNormalMessageSize;
    m_channel.options().requestTimeoutMs = kRequestTimeoutMs;
    return 1;
}

// Passes sServerName even when it is blank; exceptions from the call reach the caller.
QString TDA_Rem::XGetCompanyAddress(const QString &company_server_name, const QString &company_server_password)
{
    return m_service.GetCompanyAddress(company_server_name, company_server_password, sServerName);
}

} // namespace kt::data
