#pragma once

// Converting files with LibreOffice for tests that want workbooks written by
// a real office program. Each run gets a private profile and home folder
// inside the caller's temporary folder, so that runs never meet a user's
// profile or one another.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QUrl>

namespace kt::excel::office {

inline QString libreOfficeProgram()
{
    for (const char *name : {"libreoffice", "soffice"})
        if (const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name)); !path.isEmpty())
            return path;
    return {};
}

// Converts source into workDir with a filter such as "xlsx", "xls" or
// "csv:Text - txt - csv (StarCalc):44,34,76,1". CSV sources are read as
// UTF-8, comma-separated, with dates and other special numbers recognised.
// Returns the converted file, or the reason in *error and an empty path.
inline QString convertWithLibreOffice(const QString &source, const QString &filter, const QString &workDir,
                                      QString *error)
{
    const QString program = libreOfficeProgram();
    if (program.isEmpty()) {
        *error = QStringLiteral("libreoffice is not installed");
        return {};
    }
    const QString home = QDir(workDir).filePath(QStringLiteral("lo-home"));
    QDir().mkpath(home);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    QProcess lo;
    lo.setProcessEnvironment(env);
    lo.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(QDir(home).filePath(QStringLiteral("profile"))).toString(),
                     QStringLiteral("--headless"), QStringLiteral("--norestore")};
    if (source.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        args << QStringLiteral("--infilter=CSV:44,34,76,1,,1033,false,true");
    args << QStringLiteral("--convert-to") << filter << QStringLiteral("--outdir") << workDir << source;
    lo.start(program, args);
    if (!lo.waitForFinished(180000)) {
        lo.kill();
        lo.waitForFinished();
        *error = QStringLiteral("libreoffice did not finish: ") + QString::fromLocal8Bit(lo.readAll());
        return {};
    }
    const QString extension = filter.section(u':', 0, 0);
    const QString target = QDir(workDir).filePath(QFileInfo(source).completeBaseName() + u'.' + extension);
    if (lo.exitCode() != 0 || !QFileInfo::exists(target)) {
        *error = QStringLiteral("libreoffice failed: ") + QString::fromLocal8Bit(lo.readAll());
        return {};
    }
    return target;
}

} // namespace kt::excel::office
