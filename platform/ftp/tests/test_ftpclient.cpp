/*
 * Tests FtpClient end to end against a throwaway local server from FtpServer; the tests read and
 * write that server's root folder directly to check what arrived. They cover folder creation and
 * the replacing of existing files in both directions, and a 50 MiB round trip with its progress
 * reports. They also cover the failures that must leave old files as they were, and the paths
 * urlPath refuses.
 */
#include "platform/ftp/ftpclient.h"
#include "platform/ftp/testsupport/ftpserver.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace kt::ftp;
using kt::ftp::testing::FtpServer;

namespace {

FtpSettings settingsOf(const FtpServer &server)
{
    FtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = server.port();
    s.user = server.user();
    s.password = server.password();
    // A short stall limit keeps a test whose server was killed from waiting the default minute.
    s.stalledSeconds = 10;
    return s;
}

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // Fills size/4 32-bit words from a seeded generator, so each seed gives the same bytes; every
    // size used here is a multiple of 4.
    QRandomGenerator(seed).fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Creates the parent folders, including those inside the server root.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A missing file reads as empty, which no expected content here is.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(FtpClient, UploadsIntoNewFoldersAndDownloadsOverAnOldFile)
{
    FtpServer server;
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    QTemporaryDir local;
    const FtpClient client(settingsOf(server));

    const QByteArray first = randomBytes(4096, 1);
    writeFile(local.filePath(QStringLiteral("c.txt")), first);
    // A leading backslash and a non-ASCII name with a space; folders a and b do not exist yet on
    // the server.
    FtpResult r = client.upload(QStringLiteral("\\a\\b\\附件 c.txt"), local.filePath(QStringLiteral("c.txt")));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(readFile(server.root() + QStringLiteral("/a/b/附件 c.txt")), first) << "both folders were made, the file stored whole";
    // The rename at the end of the upload leaves no ".part" file behind.
    EXPECT_FALSE(QFile::exists(server.root() + QStringLiteral("/a/b/附件 c.txt.part")));

    // A second upload replaces the file; a download replaces the local one.
    const QByteArray second = randomBytes(10000, 2);
    writeFile(local.filePath(QStringLiteral("c.txt")), second);
    // Same path without the leading separator, so both spellings reach the same file.
    ASSERT_TRUE(client.upload(QStringLiteral("a\\b\\附件 c.txt"), local.filePath(QStringLiteral("c.txt"))).ok);
    EXPECT_EQ(readFile(server.root() + QStringLiteral("/a/b/附件 c.txt")), second);
    writeFile(local.filePath(QStringLiteral("back.txt")), QByteArray("old content"));
    // "back.txt" already holds other content, so this checks that the download replaced it.
    r = client.download(QStringLiteral("a/b/附件 c.txt"), local.filePath(QStringLiteral("back.txt")));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(readFile(local.filePath(QStringLiteral("back.txt"))), second);
    EXPECT_FALSE(QFile::exists(local.filePath(QStringLiteral("back.txt.part"))));
}

TEST(FtpClient, FiftyMegabytesTravelWholeWithProgress)
{
    FtpServer server;
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    QTemporaryDir local;
    const FtpClient client(settingsOf(server));
    // 50 MiB, large enough for several progress reports in each direction.
    const QByteArray big = randomBytes(50 * 1024 * 1024, 3);
    writeFile(local.filePath(QStringLiteral("big.bin")), big);

    // Upload first, so the download reads back the file just sent.
    for (const bool upload : {true, false}) {
        qint64 last = -1, total = 0;
        int calls = 0;
        bool backwards = false;
        const Progress progress = [&](qint64 done, qint64 all) {
            // Notes any report whose done count is lower than the one before it.
            backwards = backwards || done < last;
            last = done;
            total = qMax(total, all);
            ++calls;
            return true;
        };
        const FtpResult r = upload ? client.upload(QStringLiteral("store\\big.bin"), local.filePath(QStringLiteral("big.bin")), progress)
                                   : client.download(QStringLiteral("store\\big.bin"), local.filePath(QStringLiteral("back.bin")), progress);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_FALSE(backwards) << (upload ? "upload" : "download");
        // The last report must show every byte moved, and the largest total must be the whole
        // size.
        EXPECT_EQ(last, big.size()) << (upload ? "upload" : "download");
        EXPECT_EQ(total, big.size()) << (upload ? "upload" : "download");
        EXPECT_GT(calls, 2);
    }
    EXPECT_TRUE(readFile(local.filePath(QStringLiteral("back.bin"))) == big) << "byte for byte";
}

TEST(FtpClient, FailuresLeaveNothingHalfWritten)
{
    QTemporaryDir local;
    const QByteArray old("the copy the user had");
    const QString target = local.filePath(QStringLiteral("kept.bin"));

    // Wrong password: refused, the local file untouched.
    {
        FtpServer server;
        ASSERT_TRUE(server.start()) << server.failure().toStdString();
        writeFile(server.root() + QStringLiteral("/f.bin"), randomBytes(1000, 4));
        FtpSettings wrong = settingsOf(server);
        wrong.password = QStringLiteral("nope");
        writeFile(target, old);
        // Both directions must fail at login; the upload reads target as its source, and target
        // must stay unchanged too.
        EXPECT_FALSE(FtpClient(wrong).download(QStringLiteral("f.bin"), target).ok);
        EXPECT_FALSE(FtpClient(wrong).upload(QStringLiteral("g.bin"), target).ok);
        EXPECT_EQ(readFile(target), old);
        EXPECT_FALSE(QFile::exists(target + QStringLiteral(".part")));
        EXPECT_FALSE(QFile::exists(server.root() + QStringLiteral("/g.bin")));
    }
    // The server goes away in the middle of a download.
    {
        // Throttled to 256 KiB per second, the 8 MiB file takes about 32 seconds, so the kill
        // lands mid-transfer.
        FtpServer slow(256 * 1024);
        ASSERT_TRUE(slow.start()) << slow.failure().toStdString();
        writeFile(slow.root() + QStringLiteral("/big.bin"), randomBytes(8 * 1024 * 1024, 5));
        bool killed = false;
        const FtpResult r = FtpClient(settingsOf(slow)).download(QStringLiteral("big.bin"), target, [&](qint64 done, qint64) {
            // Kills the server once past 300 KiB, only once, and lets the transfer go on so that
            // libcurl sees the connection drop.
            if (done > 300 * 1024 && !killed) {
                killed = true;
                slow.kill();
            }
            return true;
        });
        EXPECT_TRUE(killed);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(readFile(target), old) << "the old file stays as it was";
        EXPECT_FALSE(QFile::exists(target + QStringLiteral(".part")));
    }
    // The user stops an upload: nothing replaces the file on the server.
    {
        FtpServer slow(256 * 1024);
        ASSERT_TRUE(slow.start()) << slow.failure().toStdString();
        writeFile(slow.root() + QStringLiteral("/doc.bin"), old);
        writeFile(local.filePath(QStringLiteral("new.bin")), randomBytes(4 * 1024 * 1024, 6));
        const FtpResult r = FtpClient(settingsOf(slow)).upload(QStringLiteral("doc.bin"), local.filePath(QStringLiteral("new.bin")),
                                                                [](qint64 done, qint64) { return done < 300 * 1024; });
        EXPECT_FALSE(r.ok);
        // A stop by the callback is reported as cancelled as well as not ok.
        EXPECT_TRUE(r.cancelled);
        EXPECT_EQ(readFile(slow.root() + QStringLiteral("/doc.bin")), old);
    }
}

TEST(FtpClient, PathsThatCouldChangeTheRequestAreRefused)
{
    // Each path with the URL path it must give; an empty url means urlPath must refuse the path.
    const struct {
        const char *path;
        const char *url; // empty: refused
    } cases[] = {
        {"\\files\\a.txt", "/files/a.txt"},
        {"files/sub dir/图.png", "/files/sub%20dir/%E5%9B%BE.png"},
        {"a%2F..%2Fb", "/a%252F..%252Fb"},
        {"..\\secret", ""},
        {"a\\.\\b", ""},
        {"a\r\nDELE b", ""},
        {"\\", ""},
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_EQ(FtpClient::urlPath(QString::fromUtf8(c.path), &error), QString::fromUtf8(c.url)) << c.path;
        // An error must be given exactly when the path is refused.
        EXPECT_EQ(error.isEmpty(), *c.url != 0) << c.path;
    }
}
