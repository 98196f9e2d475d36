#include "server/serverlog.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>

namespace kt::server {

namespace {

QMutex g_lock;
QString g_folder;

} // namespace

void setServerLogFolder(const QString &folder)
{
    QMutexLocker locker(&g_lock);
    g_folder = folder;
}

QString serverLogFileName(const QDate &date)
{
    return QStringLiteral("server_info_") + date.toString(QStringLiteral("yyyyMM")) + QStringLiteral(".txt");
}

void WriteServerLog(const QString &text)
{
    writeServerLogAt(QDateTime::currentDateTime(), text);
}

void writeServerLogAt(const QDateTime &when, const QString &text)
{
    static const QRegularExpression lineBreaks(QStringLiteral("\r\n|\r|\n"));
    QString line = when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(": ") + text;
    line.replace(lineBreaks, QStringLiteral(" "));
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    QMutexLocker locker(&g_lock);
    // Opened for appending on every entry, so that the message server's
    // entries in the same file (another process) are never overwritten.
    QFile file(QDir(g_folder).filePath(serverLogFileName(when.date())));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(bytes);
}

} // namespace kt::server
