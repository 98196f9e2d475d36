/*
 * Runs one FTP upload or download on a worker thread while the dialog shows its progress and the
 * calling thread waits in a local event loop. DownloadFile and UploadFile both go through
 * transfer, which starts the worker, waits for it to finish and then hides the dialog. The
 * worker's progress callback queues bar updates back to the dialog's thread and reads m_stop to
 * decide whether to go on. closeEvent and reject set m_stop, so closing the window ends the
 * transfer at the client's next progress call.
 */
#include "client/shell/ftpconnect.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QPointer>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>
#include <limits>

namespace kt::shell {

TFtpConnect::TFtpConnect(ftp::FtpSettings settings, QWidget *parent) : QDialog(parent), m_settings(std::move(settings))
{
    setWindowTitle(QStringLiteral("文件传输"));
    m_loadbar = new QProgressBar(this);
    m_loadbar->setObjectName(QStringLiteral("loadbar"));
    m_loadbar->setTextVisible(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_loadbar);
    setFixedSize(429, 26);
}

void TFtpConnect::IdFTP1Work(qint64 done, qint64 total)
{
    // Sizes beyond an int's range are shown in kilobytes.
    const int shift = total > std::numeric_limits<int>::max() ? 10 : 0;
    // With a 3221225472-byte total the shift is 10, so the maximum becomes 3145728; qMax keeps it
    // at least 1, so a zero total still gives a valid range.
    m_loadbar->setMaximum(int(qMax<qint64>(total >> shift, 1)));
    // done is clamped to total before the shift, so the bar never passes its maximum.
    m_loadbar->setValue(int(qMin(done, total) >> shift));
    m_loadbar->repaint();
}

int TFtpConnect::transfer(bool upload, const QString &serverPath, const QString &localPath)
{
    // The local event loop below keeps handling events, so a second call can arrive while one
    // runs; it fails at once.
    if (m_running)
        return -1; // one transfer at a time
    m_running = true;
    m_stop = false;
    m_loadbar->setValue(0);
    show();
    repaint();

    // self becomes null if the dialog is destroyed, so progress updates queued before that do
    // nothing.
    QPointer<TFtpConnect> self(this);
    ftp::FtpResult result;
    QEventLoop loop;
    // Everything is captured by reference; that holds only because transfer waits for the thread
    // before result and the paths go out of scope.
    QThread *worker = QThread::create([&, self] {
        const ftp::FtpClient client(m_settings);
        const ftp::Progress progress = [this, self](qint64 done, qint64 total) {
            QMetaObject::invokeMethod(
                this, [this, self, done, total] { if (self) IdFTP1Work(done, total); }, Qt::QueuedConnection);
            // Returning false asks the client to stop; m_stop is atomic because it is written on
            // the GUI thread and read on the worker.
            return !m_stop.load();
        };
        result = upload ? client.upload(serverPath, localPath, progress) : client.download(serverPath, localPath, progress);
    });
    // Ending the loop on finished keeps the GUI responsive meanwhile, so queued progress updates
    // and close requests are still handled.
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    // wait ensures the thread has fully ended before it is deleted.
    worker->wait();
    delete worker;

    m_running = false;
    m_loadbar->setValue(0);
    hide();
    return result.ok ? 1 : -1;
}

int TFtpConnect::DownloadFile(const QString &server_path, const QString &to_path)
{
    return transfer(false, server_path, to_path);
}

int TFtpConnect::UploadFile(const QString &server_path, const QString &from_path)
{
    return transfer(true, server_path, from_path);
}

void TFtpConnect::closeEvent(QCloseEvent *event)
{
    // Closing only hides the window; a transfer that runs is stopped.
    m_stop = true;
    m_loadbar->setValue(0);
    event->ignore();
    hide();
}

void TFtpConnect::reject()
{
    // Escape takes the same path as closing: the transfer is told to stop and the window only
    // hides.
    m_stop = true;
    hide();
}

} // namespace kt::shell
