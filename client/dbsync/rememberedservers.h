#pragma once

// The application servers the synchronisation tool connected to, kept in
// toolupdatelog.ini in the current folder: one address per line, each line
// starting with a one-digit tag ("9 " + address as the tool writes them).

#include <QString>
#include <QStringList>

namespace kt::dbsync {

struct RememberedServer {
    int tag = 9;
    QString address;
};

// The addresses of the first five lines that start with a digit and have
// an address after it.
QList<RememberedServer> readRememberedServers(const QString &path);

// Writes the file anew: used first, then every other address once. The
// file is replaced whole or not at all; false when it could not be.
bool rememberServer(const QString &path, const QString &used, const QStringList &others);

} // namespace kt::dbsync
