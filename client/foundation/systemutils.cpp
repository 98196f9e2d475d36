/*
 * Checks that a TCP port answers by opening one connection and dropping it, and deletes the files
 * of a folder tree while keeping its folders.
 */
#include "client/foundation/systemutils.h"

#include <QDirIterator>
#include <QFile>
#include <QTcpSocket>

namespace kt::foundation {

bool PortOpen(const QString &host, int port, int timeoutMs)
{
    // Ports outside 1 to 65535 and blank hosts answer false at once, with no connection tried.
    if (port <= 0 || port > 65535 || host.trimmed().isEmpty())
        return false;
    QTcpSocket socket;
    socket.connectToHost(host.trimmed(), quint16(port));
    const bool open = socket.waitForConnected(timeoutMs);
    socket.abort();
    return open;
}

bool DeleteFolderFiles(const QString &folder)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Owner write permission is added first so that read-only files can be removed too; a
        // failed removal is skipped.
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
        QFile::remove(path);
    }
    return true;
}

} // namespace kt::foundation
