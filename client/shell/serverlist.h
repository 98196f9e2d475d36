#pragma once

#include <QString>
#include <array>

namespace kt::shell {

// One entry of serverlist.ini.
struct ServerInfo {
    int index = 0;
    QString host;
    QString ServerPort;
    QString AgentPort;
    QString ServerName;
    QString ServerDesc;
    QString RemoteName;
    QString RemotePasswd; // in clear, in memory only
};

// Entries 1..20 of serverlist.ini (sections "server1" … "server20"); an
// entry without ServerDesc stays empty. Entry 0 is never used.
using ServerList = std::array<ServerInfo, 21>;
ServerList readServerList(const QString &path);

// A password stored with the password cipher, in clear; empty when blank or unreadable.
QString decryptOrEmpty(const QString &stored);

} // namespace kt::shell
