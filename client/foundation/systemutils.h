#pragma once

#include <QString>

namespace kt::foundation {

// True when a TCP connection to host:port opens within 5 seconds.
bool PortOpen(const QString &host, int port, int timeoutMs = 5000);

// Deletes every file in the folder and its sub-folders; the folders stay. Always true.
bool DeleteFolderFiles(const QString &folder);

} // namespace kt::foundation
