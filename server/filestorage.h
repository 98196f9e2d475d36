#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <stdexcept>

namespace kt::server {

// A stored file that cannot be reached: a path that would leave the storage
// root, or a file or folder that cannot be opened or written.
class FileStorageError : public std::runtime_error {
public:
    explicit FileStorageError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// The files clients download and upload, kept below one root folder. A
// client's path is read relative to the root with either separator; a path
// that is absolute, names a drive, climbs with "..", or passes through a
// symbolic link is refused, so no request reaches a file outside the root.
class FileStorage {
public:
    explicit FileStorage(QString root);

    const QString &root() const { return m_root; }

    // The file's full path below the root; throws FileStorageError when refused.
    QString resolve(const QString &clientPath) const;

    struct Chunk {
        bool exists = false;
        QByteArray data;   // empty at or past the end
        qint64 fileSize = 0;
    };
    // Chunk `sequence` (from 1) of chunkSize bytes. A missing file gives
    // exists = false; an unreadable one throws.
    Chunk readChunk(const QString &clientPath, int sequence, int chunkSize) const;

    // Appends bytes to the file; `first` starts it anew (creating its
    // folders). Throws when the file cannot be written.
    void appendChunk(const QString &clientPath, bool first, const QByteArray &data) const;

    // Size and last change of an existing regular file below the root.
    bool describe(const QString &clientPath, qint64 *size, QDateTime *modified) const;

private:
    QString m_root;
};

} // namespace kt::server
