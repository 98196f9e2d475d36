#pragma once

#include "platform/ftp/ftpclient.h"

#include <functional>

namespace kt::data {

// How stored files travel when they are kept on an FTP server: the main
// window puts its progress window here at start-up; without one (tools,
// tests) the transfer runs without a window. 1 success, -1 failure; no
// message is shown here, the caller decides.
using FtpTransfer = std::function<int(bool upload, const QString &serverPath, const QString &localPath)>;
void setFtpTransfer(FtpTransfer transfer);
int transferByFtp(bool upload, const QString &serverPath, const QString &localPath);

// The session's FTP server, user and password.
ftp::FtpSettings sessionFtpSettings();

} // namespace kt::data
