#include "server/serverlog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace kt::server;

namespace {

QStringList linesOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

TEST(ServerLog, OneLinePerEntryInTheMonthsFile)
{
    QTemporaryDir dir;
    setServerLogFolder(dir.path());
    EXPECT_EQ(serverLogFileName(QDate(2024, 3, 9)), QStringLiteral("server_info_202403.txt"));

    writeServerLogAt(QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59)), QStringLiteral(" <RunSql> update a\r\nset b = 1"));
    writeServerLogAt(QDateTime(QDate(2024, 2, 1), QTime(0, 0, 1)), QStringLiteral("文件不存在: a.txt"));
    EXPECT_EQ(linesOf(dir.filePath(QStringLiteral("server_info_202401.txt"))),
              QStringList{QStringLiteral("2024-01-31 23:59:59:  <RunSql> update a set b = 1")})
        << "line breaks of the text do not start new entries";
    EXPECT_EQ(linesOf(dir.filePath(QStringLiteral("server_info_202402.txt"))),
              QStringList{QStringLiteral("2024-02-01 00:00:01: 文件不存在: a.txt")})
        << "a new month starts a new file and leaves the old one alone";
}

TEST(ServerLog, EntriesFromManyThreadsStayWhole)
{
    QTemporaryDir dir;
    setServerLogFolder(dir.path());
    const QDateTime when(QDate(2024, 5, 1), QTime(12, 0));
    std::vector<std::unique_ptr<QThread>> writers;
    for (int t = 0; t < 8; ++t) {
        writers.emplace_back(QThread::create([t, when] {
            for (int i = 0; i < 200; ++i)
                writeServerLogAt(when, QStringLiteral("thread %1 entry %2 ").arg(t).arg(i) + QString(100, QLatin1Char('x')));
        }));
        writers.back()->start();
    }
    for (auto &w : writers)
        w->wait();
    const QStringList lines = linesOf(dir.filePath(QStringLiteral("server_info_202405.txt")));
    EXPECT_EQ(lines.size(), 8 * 200);
    for (const QString &line : lines)
        ASSERT_TRUE(line.startsWith(QStringLiteral("2024-05-01 12:00:00: thread ")) && line.endsWith(QString(100, QLatin1Char('x'))))
            << line.toStdString();
}
