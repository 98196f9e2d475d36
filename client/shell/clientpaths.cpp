/*
 * Resolves the executable's folder, which setExeDir can override, and builds paths inside it; an
 * empty override restores the real folder.
 */
#include "client/shell/clientpaths.h"

#include <QCoreApplication>
#include <QDir>

namespace kt::shell {

namespace {
QString g_exeDir;
}

QString exeDir()
{
    return g_exeDir.isEmpty() ? QCoreApplication::applicationDirPath() : g_exeDir;
}

void setExeDir(const QString &folder)
{
    g_exeDir = folder;
}

QString besideExe(const QString &fileName)
{
    return QDir(exeDir()).filePath(fileName);
}

} // namespace kt::shell
