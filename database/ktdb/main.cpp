// ktdb — builds system database files.
//
//   ktdb create FILE [--admin-password PASSWORD]
//
// Creates a new Firebird database file with every table, key, index and view
// of the system and the minimal first company; the administrator signs in as
// "admin" with the given password (default "admin"), stored with the password
// cipher. An existing file is never touched; a failed build leaves no file.

#include "common/cipher/passwordcipher.h"
#include "database/schema.h"
#include "database/starter.h"
#include "platform/db/connection.h"
#include "platform/db/connectionpool.h"
#include "platform/db/transaction.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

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

int usage()
{
    std::fprintf(stderr, "usage: ktdb create FILE [--admin-password PASSWORD]\n");
    return 2;
}

void build(const kt::db::ConnectionParams &params, const QString &adminPassword)
{
    auto connection = kt::db::Connection::createDatabase(params);
    const QStringList ddl = kt::schema::Schema::system().createStatements(kt::schema::Dialect::Firebird);
    {
        auto t = connection->begin();
        for (int i = 0; i < ddl.size(); ++i)
            t->execute(ddl.at(i));
        t->commit(); // tables exist for the rows only once committed
    }
    say(QStringLiteral("已创建 %1 个表、索引和视图").arg(ddl.size()));
    auto t = connection->begin();
    const QStringList rows = kt::schema::starterStatements();
    for (const QString &statement : rows)
        t->execute(statement);
    const qint64 updated = t->execute(QStringLiteral("update ss_user set user_passwd = ? where user_name = ?"),
                                      {kt::cipher::Encrypt(adminPassword, kt::cipher::storedPasswordKey()), QStringLiteral("admin")});
    if (updated != 1)
        throw kt::db::DbError(QStringLiteral("the starter company has no user admin"));
    t->commit();
    say(QStringLiteral("已写入首个公司（%1 条记录）").arg(rows.size()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.size() < 2 || args.at(0) != QLatin1String("create"))
        return usage();
    const QString file = QFileInfo(args.at(1)).absoluteFilePath();
    QString adminPassword = QStringLiteral("admin");
    bool passwordGiven = false;
    for (int i = 2; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--admin-password") && i + 1 < args.size())
            adminPassword = args.at(++i), passwordGiven = true;
        else
            return usage();
    }
    for (QChar c : adminPassword)
        if (c.unicode() < 1 || c.unicode() > 254)
            return fail(QStringLiteral("密码只能使用编码 1–254 的字符（password characters must be in 1..254)"), 2);
    if (QFileInfo::exists(file))
        return fail(QStringLiteral("文件已存在，不会覆盖：%1").arg(file));
    if (!QFileInfo(QFileInfo(file).absolutePath()).isDir())
        return fail(QStringLiteral("目录不存在：%1").arg(QFileInfo(file).absolutePath()));

    kt::db::ConnectionParams params;
    params.database = file;
    try {
        build(params, adminPassword);
    } catch (const std::exception &e) {
        kt::db::ConnectionPool::closeIdle();
        QFile::remove(file); // nothing half-built stays behind
        return fail(QStringLiteral("无法创建数据库：%1").arg(QString::fromUtf8(e.what())));
    }
    say(QStringLiteral("数据库已创建：%1").arg(file));
    // A password the administrator chose is not echoed; the default one is
    // told once so that the first sign-in is possible.
    if (passwordGiven)
        say(QStringLiteral("登录用户名：admin  密码：（--admin-password 指定的密码）"));
    else
        say(QStringLiteral("登录用户名：admin  密码：%1（请登录后修改）").arg(adminPassword));
    return 0;
}
