#pragma once

// Files to and from an FTP server, on libcurl: binary transfers, the server's
// folders created as needed, progress reported as it goes and a way to stop.
// Neither side is ever left half-written: a download lands in "<file>.part"
// and replaces the local file only once it is whole; an upload goes to
// "<name>.part" on the server and is renamed over the old file at the end.

#include <QString>
#include <functional>

namespace kt::ftp {

struct FtpSettings {
    QString host;
    int port = 21;
    QString user;
    QString password;
    int connectTimeoutSeconds = 15;
    // A transfer that moves no byte for this long is given up (the server is gone).
    int stalledSeconds = 60;
};

// Called as bytes move; returning false stops the transfer.
using Progress = std::function<bool(qint64 done, qint64 total)>;

struct FtpResult {
    bool ok = false;
    bool cancelled = false;
    QString error; // libcurl's words, for logs; callers decide what to show
};

class FtpClient {
public:
    explicit FtpClient(FtpSettings settings);

    // serverPath is relative to the FTP root, with "\\" or "/" between folders.
    FtpResult download(const QString &serverPath, const QString &localPath, const Progress &progress = {}) const;
    FtpResult upload(const QString &serverPath, const QString &localPath, const Progress &progress = {}) const;

    // The path as a URL path: "/" between the parts, each part percent-encoded.
    // Empty (with the reason) for a path with no file name, a "." or ".." part,
    // or a control character, which could change what the server is asked.
    static QString urlPath(const QString &serverPath, QString *error);

private:
    FtpSettings m_settings;
};

} // namespace kt::ftp
