/*
 * Keeps one replaceable transfer function in a function-local static. When none is installed,
 * falls back to a plain FtpClient built from the session settings.
 */
#include "client/data/ftpfiles.h"
#include "client/foundation/session.h"

namespace kt::data {

using foundation::Session;

namespace {

FtpTransfer &installed()
{
    static FtpTransfer transfer;
    return transfer;
}

} // namespace

void setFtpTransfer(FtpTransfer transfer)
{
    installed() = std::move(transfer);
}

ftp::FtpSettings sessionFtpSettings()
{
    ftp::FtpSettings s;
    s.host = Session.ftp_server;
    // A port of zero or less falls back to 21.
    s.port = Session.ftp_port > 0 ? Session.ftp_port : 21;
    s.user = Session.ftp_user_name;
    s.password = Session.ftp_passwd;
    return s;
}

int transferByFtp(bool upload, const QString &serverPath, const QString &localPath)
{
    // An empty std::function tests false, so installing an empty one restores the fallback.
    if (installed())
        return installed()(upload, serverPath, localPath);
    const ftp::FtpClient client(sessionFtpSettings());
    return (upload ? client.upload(serverPath, localPath) : client.download(serverPath, localPath)).ok ? 1 : -1;
}

} // namespace kt::data
