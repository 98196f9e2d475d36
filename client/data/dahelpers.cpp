/*
 * Routes each data call by server number to the back-end held in Session.da, and builds those
 * back-ends from connection.ini at start-up. Each forwarding helper first asks serverDa for the
 * back-end. When serverDa returns null, the helper returns -1, an empty string or an invalid time
 * instead of calling it. Query text is adapted with PrepareSql for the back-end's own dialect
 * before it is sent. Stored files travel by Session.file_server_type_number: through the
 * application server, as a shared-folder copy, or by FTP. BuildConnections must run before any
 * helper, since it fills Session.da, Session.connect_type, Session.host and, in web mode,
 * Session.web_functions.
 */
#include "client/data/dahelpers.h"
#include "client/data/ftpfiles.h"
#include "client/data/preparesql.h"
#include "client/data/tda_firebird.h"
#include "client/data/tda_postgresql.h"
#include "client/data/tda_rem.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "client/foundation/textutils.h"
#include "common/cipher/passwordcipher.h"
#include "common/contracts/viduvazir.h"
#include "platform/ini/inifile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kt::data {

using foundation::Session;
using foundation::ShowMsg;

TDA *serverDa(int server_number)
{
    // The bounds test comes before the index, so a negative number, one past the five slots and an
    // empty slot all end in the same message and a null return.
    if (server_number < 0 || server_number >= int(Session.da.size()) || !Session.da[size_t(server_number)]) {
        ShowMsg(QStringLiteral("服务器 %1 没有设置连接").arg(server_number), QStringLiteral("数据访问"));
        return nullptr;
    }
    return Session.da[size_t(server_number)].get();
}

int GetData(dataset::TClientDataSet &dataset, const QString &sql_text, int server_number)
{
    TDA *da = serverDa(server_number);
    // -1 marks an unconfigured server here, the same value RunSql, SaveDelta and the file helpers
    // use.
    return da ? da->XGetData(dataset, PrepareSql(da->sqlDialect(), sql_text, false)) : -1;
}

QString GetString(const QString &sql_text, int server_number)
{
    TDA *da = serverDa(server_number);
    // An unconfigured server yields an empty string, which a caller cannot tell apart from an
    // empty result.
    return da ? da->XGetString(PrepareSql(da->sqlDialect(), sql_text, false)) : QString();
}

int RunSql(const QString &sql_text, int server_number)
{
    TDA *da = serverDa(server_number);
    // RunSql is the only helper that passes true as PrepareSql's third argument.
    return da ? da->XRunSql(PrepareSql(da->sqlDialect(), sql_text, true)) : -1;
}

QDateTime GetTime(int server_number)
{
    TDA *da = serverDa(server_number);
    // An invalid default QDateTime marks an unconfigured server, and GetDate passes it on
    // unchanged.
    return da ? da->XGetTime() : QDateTime();
}

QDateTime GetDate(int server_number)
{
    const QDateTime t = GetTime(server_number);
    // A time of 15:42 on some day becomes 00:00 of that same day, while an invalid time stays
    // invalid.
    return t.isValid() ? t.date().startOfDay() : t;
}

int GetMaxNumber(int enterprise_number, const QString &table_info, const QString &field_info, int server_number, int number_count)
{
    TDA *da = serverDa(server_number);
    // Any result of zero or less shows a second message, including the -1 of an unconfigured
    // server after serverDa's own message. The value is still returned unchanged.
    const int result = da ? da->XGetMaxNumber(enterprise_number, table_info, field_info, number_count) : -1;
    if (result <= 0)
        ShowMsg(QStringLiteral("XGetMaxNumber<=0"), QString());
    return result;
}

int SaveDelta(const DeltaBatch &batch, int server_number)
{
    TDA *da = serverDa(server_number);
    // SaveDelta and SaveDelta12 differ only in the back-end method they call.
    return da ? da->XSaveDelta(batch) : -1;
}

int SaveDelta12(const DeltaBatch &batch, int server_number)
{
    TDA *da = serverDa(server_number);
    return da ? da->XSaveDelta12(batch) : -1;
}

void SetLargeFileTimeOut(int server_number)
{
    // There is no result to report, so an unconfigured server shows only serverDa's message.
    if (TDA *da = serverDa(server_number))
        da->XSetLageFileTimeOut();
}

namespace {

// A stored file's path below a base folder; stored paths use either separator.
QString storedFilePath(const QString &base, const QString &server_path)
{
    QString relative = server_path;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString root = base;
    root.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Trailing separators are dropped, except a lone "/", and leading ones are dropped from the
    // relative part, so one "/" joins them. For example, base "D:\files\" and "\a\b.doc" give
    // "D:/files/a/b.doc".
    while (root.endsWith(QLatin1Char('/')) && root.size() > 1)
        root.chop(1);
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    return root + QLatin1Char('/') + relative;
}

// The copy goes first to a ".part" file beside the target, and the target is replaced only after
// that copy succeeded, so a failed copy leaves the old target as it was.
bool copyOver(const QString &from, const QString &to)
{
    // A missing source returns false before anything at the target is touched.
    if (!QFileInfo::exists(from))
        return false;
    const QString partial = to + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a stale .part file and then the old target are removed
    // first.
    QFile::remove(partial);
    if (!QFile::copy(from, partial))
        return false;
    QFile::remove(to);
    // If the rename fails, false is returned and the copy stays under its .part name.
    return QFile::rename(partial, to);
}

} // namespace

int DownloadFile(const QString &server_path, const QString &to_path, int server_number)
{
    // The result is 1 on success and -1 on failure. It is 0 for a file-server type that no case
    // handles, and no message is shown in that case.
    switch (Session.file_server_type_number) {
    case foundation::FileServerType::ApplicationServer: {
        TDA *da = serverDa(server_number);
        // The back-end gets the full stored path: Session.file_path, a backslash, then the
        // relative path.
        return da ? da->XDownloadFile(Session.file_path + QLatin1Char('\\') + server_path, to_path) : -1;
    }
    case foundation::FileServerType::SharedFolder:
        if (!copyOver(storedFilePath(Session.file_path, server_path), to_path)) {
            ShowMsg(QStringLiteral("无法复制文件：") + server_path, QStringLiteral("文件传输"));
            return -1;
        }
        return 1;
    case foundation::FileServerType::Ftp:
        // FTP uses its own base folder, Session.ftp_file_path. transferByFtp shows no message,
        // unlike the shared-folder case.
        return transferByFtp(false, Session.ftp_file_path + QLatin1Char('\\') + server_path, to_path);
    default:
        return 0;
    }
}

int UploadFile(const QString &server_path, const QString &from_path, int server_number)
{
    switch (Session.file_server_type_number) {
    case foundation::FileServerType::ApplicationServer: {
        TDA *da = serverDa(server_number);
        return da ? da->XUploadFile(Session.file_path + QLatin1Char('\\') + server_path, from_path) : -1;
    }
    case foundation::FileServerType::SharedFolder: {
        const QString target = storedFilePath(Session.file_path, server_path);
        // The target folder is made first, since QFile::copy fails without it. A mkpath failure
        // surfaces as the copy failing.
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!copyOver(from_path, target)) {
            ShowMsg(QStringLiteral("无法复制文件：") + from_path, QStringLiteral("复制文件失败"));
            return -1;
        }
        return 1;
    }
    case foundation::FileServerType::Ftp:
        return transferByFtp(true, Session.ftp_file_path + QLatin1Char('\\') + server_path, from_path);
    default:
        return 0;
    }
}

// The text is trimmed first, so blanks around the value in the ini file do not matter.
QString DecodeDbPassword(const QString &text)
{
    try {
        return cipher::Decrypt(text.trimmed(), cipher::storedPasswordKey());
    } catch (const cipher::ConversionError &) {
        ShowMsg(QStringLiteral("无法解析数据库密码"), QStringLiteral("启动异常"));
        // Control still reaches the return below, so the caller continues with an empty password.
        foundation::requestTerminate();
        return {};
    }
}

QString defaultConnectionIniPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("connection.ini"));
}

namespace {

const QString kStartupCaption = QStringLiteral("启动异常");

// A relative database file is taken from the folder of connection.ini.
QString resolveDatabaseFile(const QString &iniPath, const QString &dbName)
{
    const QString name = dbName.trimmed();
    // A name containing a colon is kept as written, like an absolute path. For example,
    // "data/shop.fdb" with the ini in C:/app becomes C:/app/data/shop.fdb.
    if (name.isEmpty() || QDir::isAbsolutePath(name) || name.contains(QLatin1Char(':')))
        return name;
    return QFileInfo(iniPath).absoluteDir().filePath(name);
}

} // namespace

QString webFunctionListSql(int dialect)
{
    // Firebird pads procedure names, so they are trimmed and lower-cased to compare with the other
    // dialects' names.
    if (dialect == foundation::ConnectType::Firebird)
        return QStringLiteral("select lower(trim(rdb$procedure_name)) from rdb$procedures where rdb$procedure_name starting with 'FN_'");
    // The underscore is escaped so that like matches it literally rather than as any one
    // character. Any other dialect falls through to the SQL Server query.
    if (dialect == int(contracts::SqlDialect::PostgreSql))
        return QStringLiteral("select p.proname from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
                              "where n.nspname = current_schema() and p.proname like 'fn\\_%'");
    return QStringLiteral(" select name from dbo.sysobjects where xtype in (N'FN', N'IF', N'TF')  and left(name,3)='fn_'");
}

bool BuildConnections(const QString &iniPath)
{
    ini::IniFile ini;
    try {
        ini = ini::IniFile(iniPath);
    } catch (const ini::IniError &) {
        ShowMsg(QStringLiteral("无法读取配置文件:connection.ini"), kStartupCaption);
        return false;
    }
    // The five sections Connection1 to Connection5 fill slots 0 to 4. The first failing connection
    // returns false and leaves the later sections unread.
    for (int i = 0; i < 5; ++i) {
        const QString section = QStringLiteral("Connection%1").arg(i + 1);
        const int type = ini.readInteger(section, QStringLiteral("ConnectType"), 0);
        switch (type) {
        case foundation::ConnectType::SqlServer: {
            // The slot's old back-end is dropped first, and the new one is stored before Connect,
            // so a back-end that failed to connect stays in the slot.
            Session.da[size_t(i)].reset();
            // Provider=PostgreSQL reaches a PostgreSQL server the same way.
            const bool postgreSql = ini.readString(section, QStringLiteral("Provider")).compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0;
            // TDA_PostgreSql is held through a TDA_SQL2000 pointer, so it reads the same settings
            // fields.
            std::shared_ptr<TDA_SQL2000> da = postgreSql ? std::make_shared<TDA_PostgreSql>() : std::make_shared<TDA_SQL2000>();
            da->sHost = ini.readString(section, QStringLiteral("Host"));
            da->sPort = ini.readString(section, QStringLiteral("Port"));
            da->sDBName = ini.readString(section, QStringLiteral("DBName"));
            da->bWindowsAuthentication = ini.readString(section, QStringLiteral("Authentication")).compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0;
            da->sSa = ini.readString(section, QStringLiteral("UserName"));
            // An empty UserPasswd leaves the password unset instead of decoding it. The Firebird
            // case passes even an empty value to DecodeDbPassword.
            if (const QString stored = ini.readString(section, QStringLiteral("UserPasswd")); !stored.isEmpty())
                da->sSaPasswd = DecodeDbPassword(stored);
            Session.da[size_t(i)] = da;
            if (!da->Connect()) {
                ShowMsg(QStringLiteral("无法连接到") + da->sHost, kStartupCaption);
                return false;
            }
            break;
        }
        case foundation::ConnectType::Remote: {
            Session.da[size_t(i)].reset();
            auto da = std::make_shared<TDA_Rem>();
            da->sHost = ini.readString(section, QStringLiteral("Host"));
            // ServerPort defaults to 1228 and AgentPort to 1229. Every Remote section overwrites
            // Session.agent_port, so the last one read wins.
            da->sPort = ini.readString(section, QStringLiteral("ServerPort"), QStringLiteral("1228"));
            da->sDBName = ini.readString(section, QStringLiteral("DBName"));
            da->sServerName = ini.readString(section, QStringLiteral("ServerName"));
            da->readSecuritySettings(ini, section, QFileInfo(iniPath).absolutePath());
            Session.agent_port = ini.readInteger(section, QStringLiteral("AgentPort"), 1229);
            const QString remoteName = ini.readString(section, QStringLiteral("RemoteName"));
            const QString remotePasswd = ini.readString(section, QStringLiteral("RemotePasswd"));
            Session.da[size_t(i)] = da;
            // A company that the data center knows is looked up there when its
            // own address does not answer within a second.
            bool lookUp = !remoteName.isEmpty() && !remotePasswd.isEmpty() && !Session.data_center_host.isEmpty()
                          && !Session.data_center_server_name.isEmpty() && !Session.data_center_port.isEmpty();
            if (lookUp) {
                // A separate probe with the same address, port, name and security settings carries
                // the short time-outs, so da keeps its normal ones. After a success the probe is
                // closed and the look-up is skipped.
                TDA_Rem probe;
                probe.sHost = da->sHost;
                probe.sPort = da->sPort;
                probe.sServerName = da->sServerName;
                probe.readSecuritySettings(ini, section, QFileInfo(iniPath).absolutePath());
                probe.useProbeTimeouts();
                if (probe.Connect()) {
                    probe.Deactivate();
                    lookUp = false;
                }
            }
            if (lookUp) {
                auto center = std::make_shared<TDA_Rem>();
                center->sHost = Session.data_center_host;
                center->sPort = Session.data_center_port;
                center->sServerName = Session.data_center_server_name;
                // The data-center back-end stays in Session.data_center_da even when its look-up
                // fails.
                Session.data_center_da = center;
                QString address;
                if (center->Connect()) {
                    // An exception from the look-up leaves the address empty, so it ends in the
                    // same message as a failed connection.
                    try {
                        address = center->XGetCompanyAddress(remoteName, remotePasswd);
                    } catch (const std::exception &) {
                    }
                }
                if (address.isEmpty()) {
                    ShowMsg(QStringLiteral("无法通过远程模式获取服务器地址"), kStartupCaption);
                    return false;
                }
                // Only the host is replaced by the looked-up address; port and server name stay
                // those of the section.
                da->sHost = address;
                if (!da->Connect()) {
                    ShowMsg(QStringLiteral("通过远程模式无法连接到") + da->sHost, kStartupCaption);
                    return false;
                }
            } else if (!da->Connect()) {
                // The message gives the refusal reason if there is one, else the trust problem,
                // else only the host.
                ShowMsg(!da->accessRefusal().isEmpty() ? QStringLiteral("应用服务器 %1 拒绝了连接：%2").arg(da->sHost, da->accessRefusal())
                        : !da->trustProblem().isEmpty() ? QStringLiteral("无法连接到%1：%2").arg(da->sHost, da->trustProblem())
                                                        : QStringLiteral("无法连接到") + da->sHost,
                        kStartupCaption);
                return false;
            }
            break;
        }
        case foundation::ConnectType::Firebird: {
            Session.da[size_t(i)].reset();
            auto da = std::make_shared<TDA_FireBird>();
            da->sHost = ini.readString(section, QStringLiteral("Host"));
            da->sSa = ini.readString(section, QStringLiteral("UserName"));
            da->sDBName = resolveDatabaseFile(iniPath, ini.readString(section, QStringLiteral("DBName")));
            da->sSaPasswd = DecodeDbPassword(ini.readString(section, QStringLiteral("UserPasswd")));
            Session.da[size_t(i)] = da;
            if (!da->Connect()) {
                ShowMsg(QStringLiteral("无法连接到") + da->sDBName, kStartupCaption);
                return false;
            }
            break;
        }
        default:
            // A type that no case handles fails only for the first section. Later sections skip
            // with continue, which also skips the Session update below.
            if (i == 0) {
                ShowMsg(QStringLiteral("未设置连接模式"), kStartupCaption);
                return false;
            }
            continue;
        }
        // Only the first section sets Session.connect_type and Session.host, taken from slot 0,
        // the main database.
        if (i == 0) {
            Session.connect_type = type;
            Session.host = Session.da[0]->sHost;
        }
    }

    // Firebird cannot carry the Chinese captions, whether the file is local or behind the application server.
    if (Session.da[0] && Session.da[0]->sqlDialect() == foundation::ConnectType::Firebird)
        FirebirdCaptionAliases = firebirdCaptions();
    else
        FirebirdCaptionAliases.clear();

    // In web mode, the fn_ functions are read from server 0 in slot 0's dialect. An empty list
    // fails start-up.
    if (Session.xb_web) {
        dataset::TClientDataSet functions;
        GetData(functions, webFunctionListSql(Session.da[0] ? Session.da[0]->sqlDialect() : foundation::ConnectType::SqlServer));
        Session.web_functions.clear();
        // When the data set is not active, the loop is skipped and the list stays empty, which
        // leads to the message below.
        if (functions.active())
            for (functions.first(); !functions.eof(); functions.next())
                Session.web_functions << functions.field(0)->asString();
        if (Session.web_functions.isEmpty()) {
            ShowMsg(QStringLiteral("系统配置文件设置不正确，无法连接到服务器"), kStartupCaption);
            return false;
        }
    }
    return true;
}

} // namespace kt::data
