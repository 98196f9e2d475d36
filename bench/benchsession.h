#pragma once

// The signed-in administrator of a single-workstation database, as the
// document benchmarks start: a connection.ini of type 3 beside the database
// and the session's sign-in.

#include "client/foundation/session.h"
#include "client/shell/signin.h"
#include "common/cipher/passwordcipher.h"
#include "database/systemdatabase.h"
#include "platform/db/connectionpool.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

namespace kt::bench {

// True when admin signed in on the database file; folder gets connection.ini.
inline bool signInOnWorkstation(const QString &folder, const QString &database)
{
    QFile ini(QDir(folder).filePath(QStringLiteral("connection.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    ini.write(QStringLiteral("[Connection1]\r\nConnectType=3\r\nUserName=SYSDBA\r\nUserPasswd=%1\r\nDBName=%2\r\n")
                  .arg(cipher::Encrypt(QStringLiteral("masterkey"), cipher::storedPasswordKey()), database)
                  .toUtf8());
    ini.close();
    foundation::initSessionDefaults();
    foundation::Session.work_dir = folder;
    shell::SignInContext context;
    context.connectionIni = ini.fileName();
    return shell::signIn(QStringLiteral("admin"), QStringLiteral("admin"), context) == 1;
}

// A new database file of the starter company in a folder of its own; fill
// adds what a benchmark needs before anyone signs in.
struct StarterDatabase {
    explicit StarterDatabase(const std::function<void(const db::ConnectionParams &)> &fill = {})
    {
        params.database = dir.filePath(QStringLiteral("erp.fdb"));
        schema::createSystemDatabase(params, QStringLiteral("admin"));
        if (fill)
            fill(params);
        db::ConnectionPool::closeIdle();
    }
    bool signIn() const { return signInOnWorkstation(dir.path(), params.database); }

    QTemporaryDir dir;
    db::ConnectionParams params;
};

} // namespace kt::bench
