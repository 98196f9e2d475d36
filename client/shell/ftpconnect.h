#pragma once

#include "platform/ftp/ftpclient.h"

#include <QDialog>
#include <atomic>

class QProgressBar;

namespace kt::shell {

// The small window that shows a file going to or coming from the FTP server.
// It is made once when the installation keeps its files there and is shown
// only while a transfer runs; the transfer itself runs on a thread of its own,
// so the program stays responsive, and closing the window stops it. Results:
// 1 success, -1 failure, without a message.
class TFtpConnect : public QDialog {
    Q_OBJECT
public:
    explicit TFtpConnect(ftp::FtpSettings settings, QWidget *parent = nullptr);

    int DownloadFile(const QString &server_path, const QString &to_path);
    int UploadFile(const QString &server_path, const QString &from_path);

    QProgressBar *loadbar() const { return m_loadbar; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    int transfer(bool upload, const QString &serverPath, const QString &localPath);
    void IdFTP1Work(qint64 done, qint64 total);

    ftp::FtpSettings m_settings;
    QProgressBar *m_loadbar;
    std::atomic<bool> m_stop{false};
    bool m_running = false;
};

} // namespace kt::shell
