// KTServer from the administrator's side: ktsql and the connection builder
// through a remote section, and the service switches.

#include "ktserverprocess.h"

#include "client/data/dahelpers.h"
#include "client/data/preparesql.h"
#include "client/data/tests/fbfixture.h"
#include "client/foundation/session.h"
#include "platform/rpc/fingerprint.h"
#include "platform/rpc/tests/machineaddress.h"
#include "platform/rpc/tests/testcertificate.h"

#include <QFile>
#include <QSslCertificate>
#include <QTcpServer>

using namespace kt::server::testing;
using kt::foundation::Session;

namespace {

// status holds the exit code only after a normal exit. A crash leaves it at -1, which no case
// expects.
struct Outcome {
    int status = -1;
    QString out, err;
};

// Starts the named program with the given environment and waits up to a minute. The default
// environment is the test's own; the services test passes a copy with one extra variable. Standard
// output and error are read only after the wait, as UTF-8.
Outcome run(const char *name, const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program(name), args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Truncates before writing, so loops that reuse one connection.ini per case never see keys left
// behind by a longer earlier case. It returns the path so the call can sit inside another.
QString writeIni(const QString &path, const QString &text)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text.toUtf8());
    return path;
}

// Builds one [Connection1] section with CRLF line ends. extra is appended verbatim after
// ServerPort, so it may add keys to this section or start further sections, as the builder test
// does with [Connection2]. ConnectType=2 is the value that test later reads back as
// Session.connect_type.
QString remoteSectionAt(const QString &host, quint16 port, const QString &extra = {})
{
    return QStringLiteral("[Connection1]\r\nConnectType=2\r\nHost=%1\r\nServerPort=%2\r\n").arg(host).arg(port) + extra;
}

QString remoteSection(quint16 port, const QString &extra = {})
{
    return remoteSectionAt(QStringLiteral("127.0.0.1"), port, extra);
}

// An absent or unreadable file gives an empty array, which the certificate test takes to mean the
// file was not made.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lets the system pick a free loopback port, and the probe is destroyed on return. The port number
// therefore comes back with nothing listening behind it.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// Brackets each use of the connection builder: defaults go in before it. Afterwards the global
// Session is replaced by a fresh TSession and the caption aliases are emptied, so no case inherits
// connections or aliases from the one before. messages collects what the builder would have shown
// to the user.
struct SessionScope {
    kt::data::testing::PresenterScope messages;
    SessionScope() { kt::foundation::initSessionDefaults(); }
    ~SessionScope()
    {
        Session = kt::foundation::TSession();
        kt::data::FirebirdCaptionAliases.clear();
    }
};

} // namespace

// Runs the same queries through ktsql twice, first on the database file directly and then through
// the started server, and requires identical output both times.
TEST(KTServerTools, KtsqlGivesTheSameRowsRemotelyAsOnTheFile)
{
    ServerProcess server;
    // ktsql --encrypt prints the stored form of a password, which the direct section needs as its
    // UserPasswd.
    const QString key = run("ktsql", {QStringLiteral("--encrypt"), QStringLiteral("masterkey")}).out.trimmed();
    const QString direct = writeIni(server.path(QStringLiteral("direct.ini")),
                                    QStringLiteral("[Connection1]\r\nConnectType=3\r\nDBName=erp.fdb\r\nUserName=SYSDBA\r\nUserPasswd=%1\r\n").arg(key));
    const QStringList queries = {
        QStringLiteral("select top 5 rtrim(user_name)+'@' as 创建时间, employee_number, user_passwd from ss_user order by 1"),
        QStringLiteral("select table_name, field_name, max_number from ss_number order by 1, 2"),
    };
    QStringList onFile;
    // The direct results are all gathered before the server starts, with the same ktsql and the
    // same query order as the remote pass.
    for (const QString &q : queries) {
        const Outcome r = run("ktsql", {QStringLiteral("--ini"), direct, q});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        onFile << r.out;
    }

    ASSERT_TRUE(server.start()) << server.failure().toStdString(); // the file is the server's from here on
    const QString remote = writeIni(server.path(QStringLiteral("remote.ini")), remoteSection(server.port()));
    // Each remote output is compared with the direct output of the same index, through a remote
    // section pointing at the server's port.
    for (int i = 0; i < queries.size(); ++i) {
        const Outcome r = run("ktsql", {QStringLiteral("--ini"), remote, queries.at(i)});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, onFile.at(i));
    }
    EXPECT_TRUE(onFile.first().startsWith(QStringLiteral("FF8\t"))) << "the Firebird rewriting reached the remote path too";
    // A statement that fails on the server still leaves ktsql printing -1 for --run, instead of an
    // empty answer.
    EXPECT_EQ(run("ktsql", {QStringLiteral("--ini"), remote, QStringLiteral("--run"), QStringLiteral("update nowhere set a = 1")}).out,
              QStringLiteral("-1\n"));
}

// Checks first one good file with two remote sections, then a table of failing and data-center
// cases, each case under its own SessionScope.
TEST(KTServerTools, TheConnectionBuilderReachesTheServer)
{
    ServerProcess server;
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("connection.ini"));
    {
        SessionScope scope;
        // Connection2 points at the same server but carries AgentPort=4229, while Connection1 says
        // 3229, so the later value is the one that must win.
        writeIni(ini, remoteSection(server.port(), QStringLiteral("ServerName=ANY\r\nAgentPort=3229\r\n[Connection2]\r\nConnectType=2\r\n"
                                                                  "Host=127.0.0.1\r\nServerPort=%1\r\nAgentPort=4229\r\n").arg(server.port())));
        ASSERT_TRUE(kt::data::BuildConnections(ini)) << scope.messages.presenter.messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Session.connect_type, 2);
        EXPECT_EQ(Session.host, QStringLiteral("127.0.0.1"));
        EXPECT_EQ(Session.agent_port, 4229) << "the remote section read last sets the message server's port";
        // The second section must have produced a remote data access object, and the first must
        // keep the ServerName from its own section.
        ASSERT_TRUE(dynamic_cast<kt::data::TDA_Rem *>(Session.da[1].get()));
        EXPECT_EQ(Session.da[0]->sServerName, QStringLiteral("ANY"));
        EXPECT_EQ(kt::data::FirebirdCaptionAliases.size(), 15);
        // The query with the Chinese column alias goes through the remote path and still answers
        // with the first user.
        EXPECT_EQ(kt::data::GetString(QStringLiteral("select top 1 user_name as 创建时间 from ss_user")), QStringLiteral("admin"));
        EXPECT_EQ(kt::data::GetString(QStringLiteral("select top 1 user_name from ss_user"), 1), QStringLiteral("admin"));
    }

    // A port with no listener, used both for a plain failed connection and to make a company's own
    // server unreachable.
    const quint16 nothing = closedPort();
    // Company credentials added to a section. With these, the cases set a data center and expect
    // it to be consulted only when the section's own port fails.
    const QString company = QStringLiteral("RemoteName=co\r\nRemotePasswd=0A1B\r\n");
    const struct {
        const char *what;
        QString ini;
        bool dataCenter;
        QStringList messages;
    } cases[] = {
        {"nothing behind the port", remoteSection(nothing), false, {QStringLiteral("启动异常|无法连接到127.0.0.1")}},
        {"a port that is not a number", QStringLiteral("[Connection1]\r\nConnectType=2\r\nHost=127.0.0.1\r\nServerPort=x\r\n"), false,
         {QStringLiteral("启动异常|无法连接到127.0.0.1")}},
        {"a company whose server answers the probe", remoteSection(server.port(), company), true, {}},
        {"a company the data center cannot place", remoteSection(nothing, company), true,
         {QStringLiteral("启动异常|无法通过远程模式获取服务器地址")}},
    };
    // Every case rewrites the same connection.ini and starts from fresh session defaults.
    for (const auto &c : cases) {
        SessionScope scope;
        // The data center address is the running server itself, on loopback.
        if (c.dataCenter) {
            Session.data_center_host = QStringLiteral("127.0.0.1");
            Session.data_center_port = QString::number(server.port());
        }
        // The builder succeeds exactly when no message is expected. The first two cases fail on
        // connecting, the third connects directly, and the fourth fails after the data center
        // cannot give an address.
        EXPECT_EQ(kt::data::BuildConnections(writeIni(ini, c.ini)), c.messages.isEmpty()) << c.what;
        EXPECT_EQ(scope.messages.presenter.messages, c.messages) << c.what;
        // data_center_da must be non-null only in the last case, the one whose own port has
        // nothing behind it.
        EXPECT_EQ(Session.data_center_da != nullptr, c.dataCenter && !c.messages.isEmpty())
            << c.what << ": the data center is asked only when the company's server does not answer";
    }
}

// The server is given a certificate and key, and each case then changes only the client's TLS
// keys.
TEST(KTServerTools, EncryptsWhenConfigured)
{
    kt::rpc::testing::Certificate certificate;
    if (!certificate.made)
        GTEST_SKIP() << "openssl cannot make a test certificate here";
    ServerProcess server(QStringLiteral("TlsCertificate=%1\r\nTlsPrivateKey=%2\r\n").arg(certificate.cert, certificate.key));
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    QTemporaryDir dir;
    // The copy sits beside connection.ini, so the relative TlsCaFile=server.pem in the first case
    // names it.
    QFile::copy(certificate.cert, dir.filePath(QStringLiteral("server.pem")));
    // The last case shows that a server with a certificate refuses a plain client even on
    // loopback.
    const struct {
        const char *what;
        QString keys;
        bool connects;
        QString message;
    } cases[] = {
        {"checked against the server's own certificate", QStringLiteral("Tls=1\r\nTlsCaFile=server.pem\r\n"), true, {}},
        {"checked against the system's authorities only", QStringLiteral("Tls=1\r\n"), false,
         QStringLiteral("启动异常|无法连接到127.0.0.1：服务器 127.0.0.1 的证书不受信任")},
        {"not checked", QStringLiteral("Tls=1\r\nTlsVerify=0\r\n"), true, {}},
        {"without TLS (loopback)", QString(), false, QStringLiteral("启动异常|无法连接到127.0.0.1")},
    };
    for (const auto &c : cases) {
        SessionScope scope;
        const QString ini = writeIni(dir.filePath(QStringLiteral("connection.ini")), remoteSection(server.port(), c.keys));
        EXPECT_EQ(kt::data::BuildConnections(ini), c.connects) << c.what;
        if (c.connects) {
            EXPECT_EQ(kt::data::GetString(QStringLiteral("select user_name from ss_user")), QStringLiteral("admin")) << c.what;
        } else {
            // A refused case must leave exactly one message, and it must start with the expected
            // text. The full message is printed on mismatch.
            ASSERT_EQ(scope.messages.presenter.messages.size(), 1) << c.what;
            EXPECT_TRUE(scope.messages.presenter.messages.front().startsWith(c.message))
                << c.what << ": " << scope.messages.presenter.messages.front().toStdString();
        }
    }
}

// Listening on an outside address, the server makes and keeps a certificate of its own. The cases
// check which client settings accept that certificate.
TEST(KTServerTools, BeyondLoopbackItServesACertificateOfItsOwnThatTheKeyVouchesFor)
{
    const QHostAddress address = kt::rpc::testing::nonLoopbackIPv4();
    if (address.isNull())
        GTEST_SKIP() << "this computer has no IPv4 address beyond loopback";
    const QString host = address.toString();
    // The access key is stored in its encrypted form, and the same stored line goes into the
    // server config and into the client sections.
    const QString stored = run("ktsql", {QStringLiteral("--encrypt"), QStringLiteral("tls-2026-key")}).out.trimmed();
    const QString keyLine = QStringLiteral("AccessKey=%1\r\n").arg(stored);
    ServerProcess server(keyLine);
    server.setListenAddress(host);
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    const QString certificateFile = server.path(QStringLiteral("tls/certificate.pem"));
    const QByteArray certificate = contents(certificateFile);
    ASSERT_FALSE(certificate.isEmpty()) << "made on the first start";
    // The fingerprint, in readable form, must appear in the server log; that same form is what the
    // second case pins.
    const QString fingerprint = kt::rpc::certificateFingerprint(QSslCertificate(certificate));
    EXPECT_TRUE(server.log().contains(kt::rpc::readableFingerprint(fingerprint))) << server.log().toStdString();

    QTemporaryDir dir;
    // otherPin differs from the real fingerprint in its first two characters: a leading 00 becomes
    // 11, and anything else becomes 00, so it can never match.
    const QString otherPin = QString(fingerprint).replace(0, 2, fingerprint.startsWith(QLatin1String("00")) ? QStringLiteral("11") : QStringLiteral("00"));
    // With only the key the client accepts the certificate, and so does a matching pin or the
    // certificate given as authority. Without key, authority or pin it is untrusted, a wrong pin
    // is refused by fingerprint, and Tls=0 cannot connect at all.
    const struct {
        const char *what;
        QString keys;
        QString refusal; // the start of the message, when refused
    } cases[] = {
        {"the key and nothing else", keyLine, {}},
        {"the fingerprint pinned, as the log writes it", keyLine + QStringLiteral("TlsFingerprint=%1\r\n").arg(kt::rpc::readableFingerprint(fingerprint)), {}},
        {"the certificate as the authority", keyLine + QStringLiteral("TlsCaFile=%1\r\n").arg(certificateFile), {}},
        {"no key, no authority, no pin", QString(), QStringLiteral("启动异常|无法连接到%1：服务器 %1 的证书不受信任").arg(host)},
        {"another fingerprint pinned", keyLine + QStringLiteral("TlsFingerprint=%1\r\n").arg(otherPin),
         QStringLiteral("启动异常|无法连接到%1：服务器 %1 的证书指纹").arg(host)},
        {"plain, as TLS is turned off", keyLine + QStringLiteral("Tls=0\r\n"), QStringLiteral("启动异常|无法连接到%1").arg(host)},
    };
    for (const auto &c : cases) {
        SessionScope scope;
        const QString ini = writeIni(dir.filePath(QStringLiteral("connection.ini")), remoteSectionAt(host, server.port(), c.keys));
        EXPECT_EQ(kt::data::BuildConnections(ini), c.refusal.isEmpty()) << c.what;
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(kt::data::GetString(QStringLiteral("select user_name from ss_user")), QStringLiteral("admin")) << c.what;
        } else {
            ASSERT_EQ(scope.messages.presenter.messages.size(), 1) << c.what;
            EXPECT_TRUE(scope.messages.presenter.messages.front().startsWith(c.refusal))
                << c.what << ": " << scope.messages.presenter.messages.front().toStdString();
        }
    }

    // terminate must report exit code 0 before the restart on the same directory.
    EXPECT_EQ(server.terminate(), 0);
    ASSERT_TRUE(server.restart()) << server.failure().toStdString();
    EXPECT_EQ(contents(certificateFile), certificate) << "the certificate of the first start is used again";
    EXPECT_EQ(server.terminate(), 0);

    // A key file that cannot be used stops the start, saying which file.
    QFile key(server.path(QStringLiteral("tls/private-key.pem")));
    // Overwrites the private key made on the first start with bytes that are no key.
    ASSERT_TRUE(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
    key.write("garbage");
    key.close();
    // The restart must fail, name the key file in its failure, and leave no server running.
    EXPECT_FALSE(server.restart());
    EXPECT_TRUE(server.failure().contains(key.fileName())) << server.failure().toStdString();
    EXPECT_FALSE(server.running());
}

// With Tls=0 the server on an outside address makes no tls directory and logs the setting. A
// client that also says Tls=0 still connects in plain.
TEST(KTServerTools, TurnedOffTlsStaysPlainAndIsWarnedAbout)
{
    const QHostAddress address = kt::rpc::testing::nonLoopbackIPv4();
    if (address.isNull())
        GTEST_SKIP() << "this computer has no IPv4 address beyond loopback";
    ServerProcess server(QStringLiteral("Tls=0\r\n"));
    server.setListenAddress(address.toString());
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    EXPECT_FALSE(QFile::exists(server.path(QStringLiteral("tls")))) << "no certificate is made";
    // This log line with the setting is the warning that the test name refers to.
    EXPECT_TRUE(server.log().contains(QStringLiteral("[Server] Tls=0"))) << server.log().toStdString();
    QTemporaryDir dir;
    SessionScope scope;
    const QString ini = writeIni(dir.filePath(QStringLiteral("connection.ini")),
                                 remoteSectionAt(address.toString(), server.port(), QStringLiteral("Tls=0\r\n")));
    EXPECT_TRUE(kt::data::BuildConnections(ini)) << scope.messages.presenter.messages.join(QLatin1Char('\n')).toStdString();
}

// Installs and removes each of the two programs as a service, against a unit directory of the
// test's own.
TEST(KTServerTools, BothServersInstallAndRemoveTheirServices)
{
    const struct {
        const char *program, *unit, *description;
    } services[] = {{"KTServer", "VORNSERVER", "企业管理系统应用服务"}, {"KTServerAgent", "VORNSERVERAGENT", "企业管理系统消息服务"}};
    for (const auto &s : services) {
        SCOPED_TRACE(s.program);
        QTemporaryDir units;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // KT_SYSTEMD_UNIT_DIR redirects where the unit file is written, so the system's own units
        // are never touched.
        env.insert(QStringLiteral("KT_SYSTEMD_UNIT_DIR"), units.path());
        // The config file is never created; only its path is written into the unit.
        const QString config = units.filePath(QStringLiteral("etc/server.ini"));
        const Outcome installed = run(s.program, {QStringLiteral("-install"), QStringLiteral("--config"), config}, env);
        EXPECT_EQ(installed.status, 0) << installed.err.toStdString();
        QFile unit(units.filePath(QLatin1String(s.unit) + QStringLiteral(".service")));
        ASSERT_TRUE(unit.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(unit.readAll());
        EXPECT_TRUE(text.contains(QStringLiteral("Description=") + QString::fromUtf8(s.description))) << text.toStdString();
        // ExecStart quotes the program path, the --config switch and the config path each on its
        // own.
        EXPECT_TRUE(text.contains(QStringLiteral("ExecStart=\"%1\" \"--config\" \"%2\"").arg(program(s.program), config))) << text.toStdString();
        EXPECT_EQ(run(s.program, {QStringLiteral("-uninstall")}, env).status, 0);
        EXPECT_FALSE(unit.exists());
        // The exit codes checked are 0 for a done install or uninstall, 1 when the unit is already
        // gone, and 2 for an unknown switch.
        EXPECT_EQ(run(s.program, {QStringLiteral("-uninstall")}, env).status, 1) << "nothing left to remove";
        EXPECT_EQ(run(s.program, {QStringLiteral("--bogus")}, env).status, 2);
    }
}

// The server is configured with an access key. ktsql and the connection builder are then tried
// without it, with another key, and with the right one.
TEST(KTServerTools, AnInstallationWithAnAccessKeyServesOnlyClientsThatKnowIt)
{
    const QString stored = run("ktsql", {QStringLiteral("--encrypt"), QStringLiteral("青禾-2026-key")}).out.trimmed();
    // The stored form of a different key, so it is well formed but does not match.
    const QString wrong = run("ktsql", {QStringLiteral("--encrypt"), QStringLiteral("a guess")}).out.trimmed();
    ServerProcess server(QStringLiteral("AccessKey=%1\r\n").arg(stored));
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    QTemporaryDir dir;
    const QString query = QStringLiteral("select user_name from ss_user where employee_number = 1");
    const struct {
        const char *what;
        QString keys;
        bool served;
        const char *refusal;
    } cases[] = {
        {"without the key", QString(), false, "需要访问密钥"},
        {"with a wrong key", QStringLiteral("AccessKey=%1\r\n").arg(wrong), false, "访问密钥不正确"},
        {"with the key", QStringLiteral("AccessKey=%1\r\n").arg(stored), true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString ini = writeIni(dir.filePath(QStringLiteral("connection.ini")), remoteSection(server.port(), c.keys));
        // On refusal ktsql exits 1 and writes the server's reason after 拒绝了连接： on standard error.
        // When served, it prints the column header and the one row.
        const Outcome r = run("ktsql", {QStringLiteral("--ini"), ini, query});
        EXPECT_EQ(r.status, c.served ? 0 : 1) << r.err.toStdString();
        if (c.served) {
            EXPECT_EQ(r.out, QStringLiteral("USER_NAME\nadmin\n"));
        } else {
            EXPECT_TRUE(r.err.contains(QStringLiteral("拒绝了连接：") + QString::fromUtf8(c.refusal))) << r.err.toStdString();
        }
        // The client's connection builder says the same in its message box.
        SessionScope scope;
        // The scope is made after the ktsql run and ends with the iteration, so each builder call
        // starts from defaults.
        EXPECT_EQ(kt::data::BuildConnections(ini), c.served);
        if (!c.served)
            EXPECT_EQ(scope.messages.presenter.messages,
                      QStringList{QStringLiteral("启动异常|应用服务器 127.0.0.1 拒绝了连接：") + QString::fromUtf8(c.refusal)});
    }
    // The plain key must not appear in the log, while the wrong key must leave a refusal line
    // there that names the caller's address.
    EXPECT_FALSE(server.log().contains(QStringLiteral("青禾-2026-key"))) << "the key is never logged";
    EXPECT_TRUE(server.log().contains(QStringLiteral("拒绝了来自 127.0.0.1 的数据：访问密钥不正确"))) << server.log().toStdString();
}
