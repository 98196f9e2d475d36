/*
 * Loads up to twenty server entries from an INI file into a fixed array indexed by section number,
 * decrypting each stored remote password. A missing or unreadable file is not an error: the
 * IniError is swallowed and reading goes on from the default-constructed list.
 */
#include "client/shell/serverlist.h"
#include "common/cipher/passwordcipher.h"
#include "platform/ini/inifile.h"

namespace kt::shell {

QString decryptOrEmpty(const QString &stored)
{
    // A blank or whitespace-only value returns a null string before the cipher is tried.
    if (stored.trimmed().isEmpty())
        return {};
    try {
        // A value the cipher cannot convert also yields a null string.
        return cipher::Decrypt(stored.trimmed(), cipher::storedPasswordKey());
    } catch (const cipher::ConversionError &) {
        return {};
    }
}

ServerList readServerList(const QString &path)
{
    ini::IniFile list;
    try {
        list = ini::IniFile(path);
    } catch (const ini::IniError &) {
    }
    ServerList entries;
    for (int i = 1; i <= 20; ++i) {
        const QString section = QStringLiteral("server%1").arg(i);
        const QString desc = list.readString(section, QStringLiteral("ServerDesc"));
        if (desc.isEmpty())
            continue;
        // Entry i goes to slot i, so a gap such as server3 without ServerDesc leaves slot 3
        // default with index 0.
        ServerInfo &e = entries[size_t(i)];
        e.index = i;
        e.ServerDesc = desc;
        e.host = list.readString(section, QStringLiteral("Host"), QStringLiteral("localhost"));
        e.ServerPort = list.readString(section, QStringLiteral("ServerPort"), QStringLiteral("1228"));
        e.AgentPort = list.readString(section, QStringLiteral("AgentPort"), QStringLiteral("1229"));
        e.ServerName = list.readString(section, QStringLiteral("ServerName"));
        e.RemoteName = list.readString(section, QStringLiteral("RemoteName"));
        e.RemotePasswd = decryptOrEmpty(list.readString(section, QStringLiteral("RemotePasswd")));
    }
    return entries;
}

} // namespace kt::shell
