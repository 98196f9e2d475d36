/*
 * Tests FileStorage's mapping of client paths into a root folder, its chunked reads and its
 * appending uploads, each test against a fresh temporary directory. The Storage fixture builds a
 * root "files" holding a plain file, next to a file outside that root, and adds two symlinks
 * inside the root that point outward. Every refused path has to throw FileStorageError from
 * resolve, readChunk and appendChunk alike. Accepted paths may use backslashes, which come back as
 * forward-slash paths under the root.
 */
#include "server/filestorage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kt::server;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Member order matters: dir is declared first so that root, outside and storage can be built from
// it, and storage exists before the constructor body writes any files.
struct Storage {
    QTemporaryDir dir;
    QString root = dir.filePath(QStringLiteral("files"));
    QString outside = dir.filePath(QStringLiteral("secret.txt"));
    FileStorage storage{root};
    Storage()
    {
        writeFile(outside, "secret");
        writeFile(root + QStringLiteral("/docs/a.txt"), "a");
        // "up" links to the temporary dir, the root's parent, so "up/secret.txt" reaches the
        // outside file through a name that stays inside the root.
        QFile::link(dir.path(), root + QStringLiteral("/up"));
        QFile::link(outside, root + QStringLiteral("/docs/leak.txt"));
    }
};

} // namespace

TEST(FileStorage, PathsThatWouldLeaveTheRootAreRefused)
{
    Storage s;
    // Escapes by parent steps with either separator, absolute Unix and drive paths, both symlinks,
    // the empty path, a colon stream suffix, and "./", which names the root itself.
    const char *refused[] = {"../secret.txt", "docs\\..\\..\\secret.txt", "/etc/passwd", "C:\\Windows\\win.ini", "up/secret.txt",
                             "up\\secret.txt", "docs/leak.txt", "", "docs/a.txt:stream", "./"};
    for (const char *path : refused) {
        EXPECT_THROW(s.storage.resolve(QString::fromUtf8(path)), FileStorageError) << path;
        EXPECT_THROW(s.storage.readChunk(QString::fromUtf8(path), 1, 65536), FileStorageError) << path;
        EXPECT_THROW(s.storage.appendChunk(QString::fromUtf8(path), true, "x"), FileStorageError) << path;
    }
    // None of the refused appends touched the file outside the root.
    EXPECT_EQ(readFile(s.outside), QByteArray("secret"));
    EXPECT_EQ(s.storage.resolve(QStringLiteral("docs\\a.txt")), s.root + QStringLiteral("/docs/a.txt"));
    // "." segments and doubled separators are collapsed, and a non-ASCII name passes through
    // unchanged.
    EXPECT_EQ(s.storage.resolve(QStringLiteral("files\\./docs//新.txt")), s.root + QStringLiteral("/files/docs/新.txt"));
}

TEST(FileStorage, ChunksEndAtTheFilesEnd)
{
    Storage s;
    const QByteArray bytes(65537, 'b');
    writeFile(s.root + QStringLiteral("/big.bin"), bytes);
    writeFile(s.root + QStringLiteral("/exact.bin"), bytes.left(65536));
    const struct {
        const char *file;
        int sequence;
        int size;
    } cases[] = {
        {"exact.bin", 1, 65536}, {"exact.bin", 2, 0}, {"big.bin", 2, 1}, {"big.bin", 3, 0}, {"big.bin", 0, 0}, {"big.bin", -4, 0},
    };
    // Sequences count from 1 in 65536-byte chunks: big.bin (65537 bytes) gives 65536 bytes at 1,
    // its last byte at 2 and nothing at 3, while 0 and -4 read nothing instead of failing;
    // fileSize is reported on every call.
    for (const auto &c : cases) {
        const FileStorage::Chunk chunk = s.storage.readChunk(QLatin1String(c.file), c.sequence, 65536);
        EXPECT_TRUE(chunk.exists);
        EXPECT_EQ(chunk.data.size(), c.size) << c.file << " #" << c.sequence;
        EXPECT_EQ(chunk.fileSize, QLatin1String(c.file) == QLatin1String("big.bin") ? 65537 : 65536);
    }
    // A missing file is reported through exists being false, not by an exception.
    const FileStorage::Chunk missing = s.storage.readChunk(QStringLiteral("none.bin"), 1, 65536);
    EXPECT_FALSE(missing.exists);
    EXPECT_TRUE(missing.data.isEmpty());
}

TEST(FileStorage, UploadsStartAnewOrAppend)
{
    Storage s;
    const QString target = s.root + QStringLiteral("/new/folder/up.txt");
    // A first chunk creates the missing folders new/folder, and the second chunk is appended after
    // it.
    s.storage.appendChunk(QStringLiteral("new\\folder\\up.txt"), true, "first ");
    s.storage.appendChunk(QStringLiteral("new\\folder\\up.txt"), false, "second");
    EXPECT_EQ(readFile(target), QByteArray("first second"));
    s.storage.appendChunk(QStringLiteral("new\\folder\\up.txt"), true, QByteArray());
    EXPECT_EQ(readFile(target), QByteArray()) << "a first chunk replaces the file, also when empty";
    // A non-first chunk for a file that does not exist yet creates it.
    s.storage.appendChunk(QStringLiteral("late.txt"), false, "x");
    EXPECT_EQ(readFile(s.root + QStringLiteral("/late.txt")), QByteArray("x")) << "a later chunk creates a missing file";
}
