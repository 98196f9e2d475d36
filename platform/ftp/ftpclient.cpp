#include "platform/ftp/ftpclient.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace kt::ftp {

namespace {

void initialiseCurl()
{
    static std::once_flag once;
    // curl_global_init must run once before any easy handle, so call_once guards it across every
    // client and thread.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Easy {
    CURL *handle = curl_easy_init();
    // The POSTQUOTE list lives here so it is freed with the handle, after curl_easy_perform has
    // used it.
    curl_slist *commands = nullptr;
    ~Easy()
    {
        curl_slist_free_all(commands);
        curl_easy_cleanup(handle);
    }
};

struct ProgressState {
    const Progress *progress = nullptr;
    bool upload = false;
    bool stopped = false;
};

int onProgress(void *data, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal, curl_off_t uploaded)
{
    auto *state = static_cast<ProgressState *>(data);
    // No callback, or an empty std::function, means the transfer always continues.
    if (!state->progress || !*state->progress)
        return 0;
    const bool goOn = state->upload ? (*state->progress)(qint64(uploaded), qint64(uploadTotal))
                                    : (*state->progress)(qint64(downloaded), qint64(downloadTotal));
    state->stopped = !goOn;
    // A non-zero return makes libcurl abort the transfer; stopped lets finish mark the result as
    // cancelled rather than a plain failure.
    return goOn ? 0 : 1;
}

size_t writeToFile(char *data, size_t size, size_t count, void *file)
{
    const qint64 n = qint64(size * count);
    // Returning anything but size*count tells libcurl the write failed, which ends the transfer
    // with an error.
    return static_cast<QFile *>(file)->write(data, n) == n ? size * count : 0;
}

size_t readFromFile(char *buffer, size_t size, size_t count, void *file)
{
    const qint64 n = static_cast<QFile *>(file)->read(buffer, qint64(size * count));
    // 0 at the end of the file ends the upload; a read error aborts it.
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

QByteArray quoteName(const QString &name)
{
    return name.toUtf8();
}

} // namespace

FtpClient::FtpClient(FtpSettings settings) : m_settings(std::move(settings))
{
    initialiseCurl();
}

QString FtpClient::urlPath(const QString &serverPath, QString *error)
{
    // Both separators are accepted and empty parts are dropped, so "\files\a.txt" and
    // "files//a.txt" give the same parts.
    QString text = serverPath;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList parts = text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : std::as_const(parts)) {
        // "." and ".." would move the request to another folder once the server resolves the path,
        // so they are refused rather than encoded.
        if (part == QLatin1String(".") || part == QLatin1String("..")) {
            *error = QStringLiteral("the path may not name \".\" or \"..\": %1").arg(serverPath);
            return {};
        }
        for (QChar c : part) {
            // Any character below 0x20, or DEL, is refused; "a\r\nDELE b" would otherwise carry a
            // second command.
            if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
                *error = QStringLiteral("the path holds a control character");
                return {};
            }
        }
    }
    if (parts.isEmpty()) {
        *error = QStringLiteral("the path names no file");
        return {};
    }
    QString out;
    for (const QString &part : std::as_const(parts))
        out += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(part));
    return out;
}

namespace {

// The settings every transfer shares; false with the reason when the path is refused.
bool prepare(Easy &easy, const FtpSettings &s, const QString &serverPath, ProgressState &state, QString *error)
{
    const QString path = FtpClient::urlPath(serverPath, error);
    // urlPath returns empty only with a reason in *error.
    if (path.isEmpty())
        return false;
    // A port of 0 or less falls back to 21.
    const QByteArray url = QStringLiteral("ftp://%1:%2%3").arg(s.host.trimmed()).arg(s.port > 0 ? s.port : 21).arg(path).toUtf8();
    curl_easy_setopt(easy.handle, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy.handle, CURLOPT_PROTOCOLS_STR, "ftp");
    // libcurl copies string options, so the temporary UTF-8 buffers may go away after each call.
    curl_easy_setopt(easy.handle, CURLOPT_USERNAME, s.user.toUtf8().constData());
    curl_easy_setopt(easy.handle, CURLOPT_PASSWORD, s.password.toUtf8().constData());
    curl_easy_setopt(easy.handle, CURLOPT_IPRESOLVE, CURL_IPRESOLVE_V4);
    curl_easy_setopt(easy.handle, CURLOPT_TRANSFERTEXT, 0L); // binary
    curl_easy_setopt(easy.handle, CURLOPT_CONNECTTIMEOUT, long(s.connectTimeoutSeconds));
    // Together with the next line, a transfer slower than 1 byte per second for stalledSeconds is
    // aborted, which catches a server that stopped answering.
    curl_easy_setopt(easy.handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy.handle, CURLOPT_LOW_SPEED_TIME, long(s.stalledSeconds));
    curl_easy_setopt(easy.handle, CURLOPT_NOSIGNAL, 1L);
    // libcurl's progress callbacks are off by default; this turns them on for onProgress.
    curl_easy_setopt(easy.handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy.handle, CURLOPT_XFERINFOFUNCTION, onProgress);
    // state must outlive curl_easy_perform; both callers keep it on their stack for the whole
    // transfer.
    curl_easy_setopt(easy.handle, CURLOPT_XFERINFODATA, &state);
    return true;
}

FtpResult finish(CURLcode code, const ProgressState &state)
{
    FtpResult r;
    r.ok = code == CURLE_OK;
    // cancelled can be true while ok is false; error then holds libcurl's abort message.
    r.cancelled = state.stopped;
    if (!r.ok)
        r.error = QString::fromUtf8(curl_easy_strerror(code));
    return r;
}

} // namespace

FtpResult FtpClient::download(const QString &serverPath, const QString &localPath, const Progress &progress) const
{
    Easy easy;
    ProgressState state{&progress, false, false};
    // refused keeps ok false and is returned before any connection when the path or the local file
    // is refused.
    FtpResult refused;
    if (!prepare(easy, m_settings, serverPath, state, &refused.error))
        return refused;
    // Bytes go to "<localPath>.part", so the existing file is untouched until the transfer is
    // complete.
    const QString partial = localPath + QStringLiteral(".part");
    QFile file(partial);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        refused.error = file.errorString();
        return refused;
    }
    curl_easy_setopt(easy.handle, CURLOPT_WRITEFUNCTION, writeToFile);
    curl_easy_setopt(easy.handle, CURLOPT_WRITEDATA, &file);
    FtpResult r = finish(curl_easy_perform(easy.handle), state);
    // Buffered bytes can still fail at flush, so a transfer that libcurl reports as done still
    // fails when the file was not fully written.
    const bool written = file.flush() && file.error() == QFileDevice::NoError;
    file.close();
    if (r.ok && !written) {
        r.ok = false;
        r.error = file.errorString();
    }
    if (!r.ok) {
        QFile::remove(partial);
        return r;
    }
    // Only a whole file replaces the old one.
    QFile::remove(localPath);
    // QFile::rename does not replace an existing file, which is why the old one is removed first.
    if (!QFile::rename(partial, localPath)) {
        QFile::remove(partial);
        r.ok = false;
        r.error = QStringLiteral("cannot put the file in place: %1").arg(localPath);
    }
    return r;
}

FtpResult FtpClient::upload(const QString &serverPath, const QString &localPath, const Progress &progress) const
{
    Easy easy;
    ProgressState state{&progress, true, false};
    FtpResult refused;
    QFile file(localPath);
    // The local file is opened before connecting, so a missing source fails without touching the
    // server.
    if (!file.open(QIODevice::ReadOnly)) {
        refused.error = file.errorString();
        return refused;
    }
    // The bytes go to "<name>.part" first; the rename that follows them replaces the old file whole.
    if (!prepare(easy, m_settings, serverPath + QStringLiteral(".part"), state, &refused.error))
        return refused;
    // Only the file name goes into the commands, so they name files in the server folder of the
    // transfer.
    const QString name = QFileInfo(QString(serverPath).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    // The leading "*" tells libcurl to carry on if DELE fails, as it does when no old file exists
    // yet.
    easy.commands = curl_slist_append(easy.commands, QByteArray("*DELE " + quoteName(name)).constData());
    easy.commands = curl_slist_append(easy.commands, QByteArray("RNFR " + quoteName(name + QStringLiteral(".part"))).constData());
    easy.commands = curl_slist_append(easy.commands, QByteArray("RNTO " + quoteName(name)).constData());
    // libcurl sends POSTQUOTE commands only after a successful transfer, so a failed or stopped
    // upload leaves the old file in place.
    curl_easy_setopt(easy.handle, CURLOPT_POSTQUOTE, easy.commands);
    curl_easy_setopt(easy.handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(easy.handle, CURLOPT_READFUNCTION, readFromFile);
    curl_easy_setopt(easy.handle, CURLOPT_READDATA, &file);
    // The size gives libcurl the upload total that onProgress passes on.
    curl_easy_setopt(easy.handle, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    // Folders in the path that do not exist yet are created on the server.
    curl_easy_setopt(easy.handle, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_RETRY));
    return finish(curl_easy_perform(easy.handle), state);
}

} // namespace kt::ftp
