#pragma once

#include <QString>

namespace kt::shell {

// Where the client finds the files that live beside its executable
// (connection.ini, serverlist.ini, log.ini, the updater). Tests point it at a
// folder of their own.
QString exeDir();
void setExeDir(const QString &folder); // empty: the executable's own folder
QString besideExe(const QString &fileName);

} // namespace kt::shell
