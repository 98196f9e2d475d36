/*
 * Keeps clients' file requests inside one root folder and moves files through it in chunks.
 * resolve() is the gate every other method passes first: it rebuilds the path one component at a
 * time below the root and throws FileStorageError on anything that could leave it. readChunk() and
 * appendChunk() then open the resolved path themselves with O_NOFOLLOW and hand the descriptor to
 * a QFile that closes it, while describe() turns a refusal into a plain false.
 */
#include "server/filestorage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace kt::server {

namespace {

// The message carries the client's path, never the resolved one, so the root folder does not
// appear in it.
[[noreturn]] void refuse(const QString &clientPath, const QString &why)
{
    throw FileStorageError(QStringLiteral("拒绝访问文件 %1：%2").arg(clientPath, why));
}

// Opens without following a link in the last component, so that a link put
// in place after the path was checked is not followed either.
int openNoFollow(const QString &path, int flags)
{
    // The mode only counts when O_CREAT is passed, as appendChunk() does.
    return ::open(QFile::encodeName(path).constData(), flags | O_NOFOLLOW | O_CLOEXEC, 0644);
}

} // namespace

FileStorage::FileStorage(QString root) : m_root(QDir::cleanPath(std::move(root))) {}

QString FileStorage::resolve(const QString &clientPath) const
{
    QString relative = clientPath;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (relative.startsWith(QLatin1Char('/')) || (relative.size() >= 2 && relative.at(1) == QLatin1Char(':')))
        refuse(clientPath, QStringLiteral("不接受绝对路径"));
    // Empty parts are dropped, so "a//b/" gives a and b; "" or "./." leaves path at the root and
    // is refused below.
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path = m_root;
    for (const QString &part : parts) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String(".."))
            refuse(clientPath, QStringLiteral("不接受 .."));
        if (part.contains(QLatin1Char(':')) || part.contains(QChar(0)))
            refuse(clientPath, QStringLiteral("文件名中有不允许的字符"));
        path += QLatin1Char('/') + part;
        // Checked after each component, so a link anywhere along the way is refused; a component
        // that does not exist yet is no link and passes.
        if (QFileInfo(path).isSymLink())
            refuse(clientPath, QStringLiteral("路径经过符号链接"));
    }
    if (path == m_root)
        refuse(clientPath, QStringLiteral("没有文件名"));
    return path;
}

FileStorage::Chunk FileStorage::readChunk(const QString &clientPath, int sequence, int chunkSize) const
{
    const QString path = resolve(clientPath);
    Chunk chunk;
    const QFileInfo info(path);
    if (!info.exists())
        return chunk;
    chunk.exists = true;
    const int fd = openNoFollow(path, O_RDONLY);
    QFile file;
    // A directory exists but is no file, so it throws rather than reporting a missing file.
    if (fd < 0 || !info.isFile() || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        throw FileStorageError(QStringLiteral("无法打开文件 %1").arg(clientPath));
    }
    chunk.fileSize = file.size();
    // Converting to qint64 before multiplying keeps large offsets from overflowing int; e.g.
    // sequence 3 with chunkSize 1000 on a 2500-byte file gives offset 2000 and a 500-byte chunk,
    // and sequence 4 gives offset 3000 and no data.
    const qint64 offset = qint64(sequence - 1) * chunkSize;
    if (sequence >= 1 && offset < chunk.fileSize) {
        if (!file.seek(offset))
            throw FileStorageError(QStringLiteral("无法读取文件 %1").arg(clientPath));
        chunk.data = file.read(qMin<qint64>(chunkSize, chunk.fileSize - offset));
    }
    return chunk;
}

void FileStorage::appendChunk(const QString &clientPath, bool first, const QByteArray &data) const
{
    const QString path = resolve(clientPath);
    if (first) {
        // Removing first makes a new upload replace the old file rather than append to it.
        if (QFileInfo::exists(path) && !QFile::remove(path))
            throw FileStorageError(QStringLiteral("无法替换文件 %1").arg(clientPath));
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            throw FileStorageError(QStringLiteral("无法创建文件夹 %1").arg(QFileInfo(clientPath).path()));
        resolve(clientPath); // the folders just made are ours; check nothing else slipped in
    }
    const int fd = openNoFollow(path, O_WRONLY | O_CREAT | O_APPEND);
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        throw FileStorageError(QStringLiteral("无法写入文件 %1").arg(clientPath));
    }
    if (file.write(data) != data.size() || !file.flush())
        throw FileStorageError(QStringLiteral("无法写入文件 %1").arg(clientPath));
}

bool FileStorage::describe(const QString &clientPath, qint64 *size, QDateTime *modified) const
{
    try {
        const QFileInfo info(resolve(clientPath));
        if (!info.isFile())
            return false;
        *size = info.size();
        *modified = info.lastModified();
        return true;
    } catch (const FileStorageError &) {
        return false;
    }
}

} // namespace kt::server
