#pragma once

// The signed-in administrator of a single-workstation database, as the
// document benchmarks start: a connection.ini of type 3 beside the database
// and the session's sign-in.

#include "client/foundation/session.h"
#include "client/shell/signin.h"
#include "common/cipher/passwordcipher.h"

#include <QDir>
#include <QFile>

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

} // namespace kt::bench
