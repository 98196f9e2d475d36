// ktdb — builds system database files.
//
//   ktdb create [--dialect firebird|postgresql] TARGET [--admin-password PASSWORD] [--purchaser-password PASSWORD] [--web]
//   ktdb ddl --dialect firebird|sqlserver|postgresql [--web]
//   ktdb sync SOURCE DEST [--dry-run] [options of ktsync]
//   ktdb update FILE DEST
//
// create makes a new database with every table, key, index and view of the
// system and the minimal first company: TARGET is a Firebird database file, or
// postgresql://user@host:port/name for a new database on a PostgreSQL server
// (the password in the address, or in PGPASSWORD so that it stays out of the
// process list). The administrator signs in as "admin" with the given
// password (default "admin"), the purchaser as "张采购" with his (default
// "1234"), both stored with the password cipher. An existing
// file or database is never touched; a failed build leaves nothing behind.
// --web makes a database that serves several enterprises: the first company
// becomes enterprise 1, the template of every enterprise registered later,
// and the table functions of that mode are created with it.
//
// ddl prints the tables, keys, indexes and views as a script for the engine's
// own tool (isql-fb, sqlcmd or psql), for a site that builds the database there;
// --web adds the table functions of a database that serves several enterprises.
//
// sync and update are the synchronisation tool's (ktsync, installed beside
// this program): sync brings DEST to the structure of SOURCE (see ktsync for
// metadata and table copies), update applies an update file to DEST.

#include "database/schema.h"
#include "database/systemdatabase.h"
#include "platform/db/connectionparams.h"
#include "platform/db/dberror.h"
#include "platform/db/enginesignals.h"
#include "platform/service/stopflag.h"

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

void say(const QString &text)
{
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

int fail(const QString &text, int status = 1)
{
    std::fprintf(stderr, "ktdb: %s\n", text.toUtf8().constData());
    return status;
}

// Thrown out of the build when a stop was requested.
struct Interrupted {};

int usage()
{
    std::fprintf(stderr, "usage: ktdb create [--dialect firebird|postgresql] FILE|postgresql://USER@HOST:PORT/NAME [--admin-password PASSWORD] [--purchaser-password PASSWORD] [--web]\n"
                         "       ktdb ddl --dialect firebird|sqlserver|postgresql [--web]\n"
                         "       ktdb sync SOURCE DEST [--dry-run] [ktsync options]\n"
                         "       ktdb update FILE DEST\n");
    return 2;
}

// ktdb ddl --dialect NAME
int printDdl(const QStringList &args)
{
    using kt::schema::Dialect;
    static const QList<std::pair<QString, Dialect>> dialects = {
        {QStringLiteral("firebird"), Dialect::Firebird},
        {QStringLiteral("sqlserver"), Dialect::SqlServer},
        {QStringLiteral("postgresql"), Dialect::PostgreSql},
    };
    const bool web = args.size() == 4 && args.at(3) == QLatin1String("--web");
    if ((args.size() != 3 && !web) || args.at(1) != QLatin1String("--dialect"))
        return usage();
    for (const auto &[name, dialect] : dialects) {
        if (args.at(2) == name) {
            const kt::schema::Schema &schema = kt::schema::Schema::system();
            QStringList statements = schema.createStatements(dialect, web ? kt::schema::Tenancy::Enterprises : kt::schema::Tenancy::Single);
            if (web) // a database that serves several enterprises: their table functions too
                statements << schema.tableFunctionStatements(dialect);
            std::fputs(kt::schema::createScript(statements, dialect).toUtf8().constData(), stdout);
            return std::fflush(stdout) == 0 ? 0 : fail(QStringLiteral("无法写出脚本"));
        }
    }
    return usage();
}

// ktdb create [--dialect NAME] TARGET [--admin-password PASSWORD] [--purchaser-password PASSWORD] [--web]
int createDatabase(const QStringList &args)
{
    QString target, dialect;
    QString adminPassword = QStringLiteral("admin");
    QString purchaserPassword = QStringLiteral("1234");
    bool passwordGiven = false, purchaserPasswordGiven = false;
    kt::schema::Tenancy tenancy = kt::schema::Tenancy::Single;
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--web"))
            tenancy = kt::schema::Tenancy::Enterprises;
        else if (args.at(i) == QLatin1String("--admin-password") && i + 1 < args.size())
            adminPassword = args.at(++i), passwordGiven = true;
        else if (args.at(i) == QLatin1String("--purchaser-password") && i + 1 < args.size())
            purchaserPassword = args.at(++i), purchaserPasswordGiven = true;
        else if (args.at(i) == QLatin1String("--dialect") && i + 1 < args.size())
            dialect = args.at(++i);
        else if (target.isEmpty() && !args.at(i).startsWith(QLatin1String("--")))
            target = args.at(i);
        else
            return usage();
    }
    if (target.isEmpty())
        return usage();
    for (QChar c : adminPassword + purchaserPassword)
        if (c.unicode() < 1 || c.unicode() > 254)
            return fail(QStringLiteral("密码只能使用编码 1–254 的字符（password characters must be in 1..254)"), 2);

    const bool server = target.contains(QLatin1String("://"));
    std::optional<kt::db::ConnectionParams> parsed = server ? kt::db::parseDatabaseAddress(target) : std::nullopt;
    if (server && (!parsed || parsed->engine != kt::db::Engine::PostgreSql))
        return fail(QStringLiteral("无法识别的数据库地址：%1").arg(target), 2);
    const QString expected = server ? QStringLiteral("postgresql") : QStringLiteral("firebird");
    if (!dialect.isEmpty() && dialect != expected)
        return fail(QStringLiteral("--dialect %1 与数据库地址不符").arg(dialect), 2);
    kt::db::ConnectionParams params;
    if (server) {
        params = *parsed;
        if (params.password.isEmpty())
            params.password = qEnvironmentVariable("PGPASSWORD");
    } else {
        const QString file = QFileInfo(target).absoluteFilePath();
        if (QFileInfo::exists(file))
            return fail(QStringLiteral("文件已存在，不会覆盖：%1").arg(file));
        if (!QFileInfo(QFileInfo(file).absolutePath()).isDir())
            return fail(QStringLiteral("目录不存在：%1").arg(QFileInfo(file).absolutePath()));
        params.database = file;
    }

    // A stop request ends the build at its next step; the half-made file is removed.
    kt::service::stopflag::install();
    kt::db::leaveStopSignalsToTheProgram();
    const auto progress = [](const QString &text) {
        say(text);
        if (kt::service::stopflag::raised())
            throw Interrupted{};
    };
    try {
        kt::schema::createSystemDatabase(params, adminPassword, progress, kt::schema::StarterContent::WithDocuments, tenancy,
                                          purchaserPassword);
    } catch (const Interrupted &) {
        return fail(QStringLiteral("已中止，未创建数据库"), 128 + kt::service::stopflag::raised());
    } catch (const std::exception &e) {
        return fail(QStringLiteral("无法创建数据库：%1").arg(QString::fromUtf8(e.what())));
    }

    say(QStringLiteral("数据库已创建：%1").arg(kt::db::displayAddress(params)));
    // A password the administrator chose is not echoed; the default one is
    // told once so that the first sign-in is possible.
    if (passwordGiven)
        say(QStringLiteral("登录用户名：admin  密码：（--admin-password 指定的密码）"));
    else
        say(QStringLiteral("登录用户名：admin  密码：%1（请登录后修改）").arg(adminPassword));
    if (purchaserPasswordGiven)
        say(QStringLiteral("采购员：张采购  密码：（--purchaser-password 指定的密码）"));
    else
        say(QStringLiteral("采购员：张采购  密码：%1（请登录后修改）").arg(purchaserPassword));
    return 0;
}

// Hands the command line to ktsync, which replaces this process, so that
// its output, exit status and stop signals are the user's own.
int runSyncTool(QStringList args)
{
    const QString tool = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ktsync"));
    if (!QFileInfo(tool).isExecutable())
        return fail(QStringLiteral("找不到同步工具：") + tool);
    args.prepend(tool);
    std::vector<QByteArray> owned;
    for (const QString &a : std::as_const(args))
        owned.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &a : owned)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv.front(), argv.data());
    return fail(QStringLiteral("无法启动同步工具：") + tool);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    const QString command = args.value(0);
    if (command == QLatin1String("create"))
        return createDatabase(args);
    if (command == QLatin1String("ddl"))
        return printDdl(args);
    if (command == QLatin1String("sync") && args.size() >= 3)
        return runSyncTool(args.mid(1));
    if (command == QLatin1String("update") && args.size() == 3)
        return runSyncTool({QStringLiteral("--update"), args.at(1), args.at(2)});
    return usage();
}
