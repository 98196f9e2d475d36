/*
 * Tests BuildConnections on a real Firebird file and on unreachable servers. It checks that a good
 * section fills Session, that each bad configuration shows its own startup message, that an
 * unreadable or in-use file is refused, and that eight processes reserving from one counter never
 * collide. Each test holds a Scope that records messages and, on exit, resets Session, the caption
 * aliases and the terminate request, so no test leaks state into the next. Expected messages are
 * compared in the recording presenter's "caption|text" form.
 */
#include "fbfixture.h"
#include "reserveworkers.h"

#include "client/data/dahelpers.h"
#include "client/data/preparesql.h"
#include "client/foundation/session.h"
#include "common/cipher/passwordcipher.h"
#include "platform/ini/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace kt::data;
using namespace kt::data::testing;
using kt::foundation::Session;

namespace {

struct Scope {
    PresenterScope messages;
    ~Scope()
    {
        Session = kt::foundation::TSession();
        FirebirdCaptionAliases.clear();
        kt::foundation::clearTerminateRequest();
    }
};

QString writeIni(const QTemporaryDir &dir, const QString &text)
{
    // Always names the file connection.ini in dir, so a second call in the same dir replaces it.
    const QString path = dir.filePath(QStringLiteral("connection.ini"));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text.toUtf8());
    return path;
}

QString firebirdSection(const QString &dbName, const QString &password)
{
    // The password argument is the stored, encrypted form; Host is a placeholder that the first
    // test reads back unchanged.
    return QStringLiteral("[Connection1]\nConnectType=3\nHost=ignored\nUserName=SYSDBA\nDBName=%1\nUserPasswd=%2\n")
        .arg(dbName, password);
}

QString encrypted(const QString &password)
{
    // BuildConnections must decrypt this back; the first test checks the result in sSaPasswd.
    return kt::cipher::Encrypt(password, kt::cipher::storedPasswordKey());
}

} // namespace

TEST(BuildConnections, AFirebirdSectionConnects)
{
    Scope scope;
    FirebirdFile file;
    // A bare file name, resolved against the ini's directory, which here also holds the database.
    const QString ini = writeIni(file.dir, firebirdSection(QStringLiteral("erp.fdb"), encrypted(QStringLiteral("masterkey"))));
    ASSERT_TRUE(BuildConnections(ini)) << scope.messages.presenter.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Session.connect_type, 3);
    EXPECT_EQ(Session.host, QStringLiteral("ignored"));
    ASSERT_TRUE(Session.da[0]);
    EXPECT_EQ(Session.da[0]->sDBName, file.params.database) << "a relative file is found beside connection.ini";
    EXPECT_EQ(Session.da[0]->sSaPasswd, QStringLiteral("masterkey"));
    // Only the first slot is filled from a single Connection1 section.
    for (int i = 1; i < 5; ++i)
        EXPECT_FALSE(Session.da[size_t(i)]);
    EXPECT_EQ(FirebirdCaptionAliases.size(), 15);
    // The alias in this query is one the Firebird rewrite replaces, so getting PO-1 back shows the
    // rewritten query reached the engine.
    EXPECT_EQ(GetString(QStringLiteral("select order_code as 创建时间 from im_order_head")), QStringLiteral("PO-1"));
    EXPECT_TRUE(scope.messages.presenter.messages.isEmpty());
}

// Only the undecodable password requests termination, and for that case the return value is not
// checked. A null ini means no file is written at all.
TEST(BuildConnections, BadConfigurationsGiveTheirMessages)
{
    FirebirdFile file;
    const struct {
        const char *what;
        QString ini;
        QString message;
        bool terminates;
    } cases[] = {
        {"no file", QString(), QStringLiteral("启动异常|未设置连接模式"), false},
        {"no ConnectType", QStringLiteral("[Connection1]\nHost=x\n"), QStringLiteral("启动异常|未设置连接模式"), false},
        {"only a second section", QStringLiteral("[Connection2]\nConnectType=3\n"), QStringLiteral("启动异常|未设置连接模式"), false},
        {"missing database file", firebirdSection(file.dir.filePath(QStringLiteral("none.fdb")), encrypted(QStringLiteral("x"))),
         QStringLiteral("启动异常|无法连接到") + file.dir.filePath(QStringLiteral("none.fdb")), false},
        {"undecodable password", firebirdSection(file.params.database, QStringLiteral("XYZ")),
         QStringLiteral("启动异常|无法解析数据库密码"), true},
        // Nothing listens on port 1: the direct back-ends of a database server say which host they could not reach.
        {"SQL Server not reachable", QStringLiteral("[Connection1]\nConnectType=1\nHost=127.0.0.1\nPort=1\nDBName=erp\nUserName=sa\n"),
         QStringLiteral("启动异常|无法连接到127.0.0.1"), false},
        {"PostgreSQL not reachable",
         QStringLiteral("[Connection1]\nConnectType=1\nProvider=PostgreSQL\nHost=127.0.0.1\nPort=1\nDBName=erp\nUserName=kt\n"),
         QStringLiteral("启动异常|无法连接到127.0.0.1"), false},
    };
    for (const auto &c : cases) {
        Scope scope;
        QTemporaryDir dir;
        const QString path = c.ini.isNull() ? dir.filePath(QStringLiteral("connection.ini")) : writeIni(dir, c.ini);
        const bool built = BuildConnections(path);
        if (!c.terminates) {
            EXPECT_FALSE(built) << c.what;
        }
        EXPECT_EQ(scope.messages.presenter.messages.value(0), c.message) << c.what;
        EXPECT_EQ(kt::foundation::terminateRequested(), c.terminates) << c.what;
        // The missing-database case must not create the file it failed to open.
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.fdb")))) << "nothing is created";
    }
}

TEST(BuildConnections, AnUnreadableFileSaysSo)
{
    Scope scope;
    QTemporaryDir dir;
    // A directory in the file's place makes reading fail; the message gives the bare file name,
    // not the path.
    QDir(dir.path()).mkdir(QStringLiteral("connection.ini"));
    EXPECT_FALSE(BuildConnections(dir.filePath(QStringLiteral("connection.ini"))));
    EXPECT_EQ(scope.messages.presenter.messages, QStringList{QStringLiteral("启动异常|无法读取配置文件:connection.ini")});
}

TEST(BuildConnections, AFileInUseByAnotherProgramCannotBeOpened)
{
    Scope scope;
    FirebirdFile file;
    // Drops this process's idle connections from the fixture, so the isql-fb process is the one
    // holding the file.
    kt::db::ConnectionPool::closeIdle();
    // Another program holds the file with the embedded engine.
    QProcess holder;
    holder.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), file.params.database});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("select 1 from rdb$database;\n");
    // Waiting for its answer ensures isql-fb has the database attached before BuildConnections
    // tries to open it.
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    const QString ini = writeIni(file.dir, firebirdSection(file.params.database, encrypted(QStringLiteral("masterkey"))));
    EXPECT_FALSE(BuildConnections(ini));
    EXPECT_EQ(scope.messages.presenter.messages.value(0), QStringLiteral("启动异常|无法连接到") + file.params.database);
    // Closing its input lets isql-fb exit before the temporary directory goes away.
    holder.closeWriteChannel();
    holder.waitForFinished(10000);
}

TEST(Counters, EightProcessesNeverGetTheSameNumber)
{
    // Several programs on one file need the engine in its multi-process
    // (classic) mode: a private Firebird root whose configuration says so.
    const QDir system(QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0"));
    if (!system.exists(QStringLiteral("plugins")))
        GTEST_SKIP() << "no Firebird installation at " << system.path().toStdString();
    FirebirdFile file;
    kt::db::ConnectionPool::closeIdle();
    QTemporaryDir root;
    // The private root links every entry of the system installation except firebird.conf, which is
    // written fresh with Classic mode. FIREBIRD and FIREBIRD_LOCK below point the workers at this
    // root and at a lock directory inside it.
    for (const QString &entry : system.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (entry != QLatin1String("firebird.conf"))
            QFile::link(system.filePath(entry), root.filePath(entry));
    {
        QFile conf(root.filePath(QStringLiteral("firebird.conf")));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write("ServerMode = Classic\n");
    }
    const QString ini = writeIni(file.dir, firebirdSection(file.params.database, encrypted(QStringLiteral("masterkey"))));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), root.path());
    env.insert(QStringLiteral("FIREBIRD_LOCK"), root.filePath(QStringLiteral("lock")));
    // 41 is the value the fixture seeds into the im_order_head counter.
    expectEveryNumberOnce(ini, 8, 40, 41, env);
}
