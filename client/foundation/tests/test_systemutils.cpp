/*
 * Tests PortOpen against a local listener before and after it closes, and DeleteFolderFiles on a
 * nested tree that holds a dot-named file.
 */
#include "client/foundation/systemutils.h"

#include <QDir>
#include <QFile>
#include <QDirIterator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kt::foundation;

TEST(SystemUtils, PortOpenSeesListeningAndClosedPorts)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    EXPECT_TRUE(PortOpen(QStringLiteral("127.0.0.1"), server.serverPort()));
    // The port is read before close so that the same, no longer listening port can be tried
    // afterwards.
    const quint16 port = server.serverPort();
    server.close();
    EXPECT_FALSE(PortOpen(QStringLiteral("127.0.0.1"), port));
    // Port 0 and an empty host fail through the argument checks, without a connection being tried.
    EXPECT_FALSE(PortOpen(QStringLiteral("127.0.0.1"), 0));
    EXPECT_FALSE(PortOpen(QString(), 80));
}

TEST(SystemUtils, DeleteFolderFilesKeepsTheFolders)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("a/b"));
    for (const char *name : {"x.txt", "a/y.txt", "a/b/z.txt", "a/b/.hidden"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1");
    }
    EXPECT_TRUE(DeleteFolderFiles(dir.path()));
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("a/b"))).exists());
    // Hidden files are listed as well, so the dot-named file must be gone too.
    QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    EXPECT_FALSE(it.hasNext());
}
