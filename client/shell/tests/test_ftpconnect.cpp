// Stored files on an FTP server, as the client moves them: the main window's
// progress window carries every upload and download of the file helpers,
// shows itself while a transfer runs, and stops one when it is closed.

#include "client/data/dahelpers.h"
#include "client/data/ftpfiles.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "client/shell/ftpconnect.h"
#include "client/shell/mainwindow.h"
#include "platform/ftp/testsupport/ftpserver.h"

#include <QFile>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kt;
using foundation::Session;

namespace {

struct RecordingPresenter : foundation::MessagePresenter {
    QStringList messages;
    int showMessage(const QString &text, const QString &caption, int) override
    {
        messages << caption + QLatin1Char('|') + text;
        return foundation::IDOK;
    }
};

// Each test starts from a default session that uses the FTP file server with "\erp files" as the
// remote root. The checks expect that root as the "/erp files" folder under the server's root
// directory.
class FtpFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        foundation::setMessagePresenter(&presenter);
        Session = foundation::TSession();
        Session.file_server_type_number = foundation::FileServerType::Ftp;
        Session.ftp_file_path = QStringLiteral("\\erp files");
    }
    void TearDown() override
    {
        // The main window owns the transfer window, so it goes first. Then the transfer setting,
        // the session and the presenter are put back, so the next test starts from defaults.
        main.reset();
        data::setFtpTransfer({});
        Session = foundation::TSession();
        foundation::setMessagePresenter(nullptr);
    }
    // An empty password means the server's own; any other value, such as "wrong", is sent instead
    // so that the login fails. The ASSERT only returns from this helper, so a caller goes on with
    // a null window if none was found.
    void useServer(const ftp::testing::FtpServer &server, const QString &password = {})
    {
        Session.ftp_server = QStringLiteral("127.0.0.1");
        Session.ftp_port = server.port();
        Session.ftp_user_name = server.user();
        Session.ftp_passwd = password.isEmpty() ? server.password() : password;
        main = std::make_unique<shell::TMainFrmOne>();
        main->createFtpWindow();
        window = main->findChild<shell::TFtpConnect *>();
        ASSERT_TRUE(window);
    }
    // Fills size / 4 words from a generator seeded with the size, so equal sizes give equal bytes.
    // Every size used here is a multiple of four, so no byte stays uninitialized.
    QString writeLocal(const QString &name, qsizetype size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        QRandomGenerator(size).fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
        QFile f(local.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }
    static QByteArray contents(const QString &path)
    {
        QFile f(path);
        // A file that cannot be opened reads as empty, so a missing download compares unequal to
        // any non-empty original.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    RecordingPresenter presenter;
    QTemporaryDir local;
    std::unique_ptr<shell::TMainFrmOne> main;
    // Points into the main window's children, so it dangles after main.reset() until useServer
    // finds the new one.
    shell::TFtpConnect *window = nullptr;
};

} // namespace

TEST_F(FtpFiles, TheFileHelpersGoThroughTheProgressWindow)
{
    ftp::testing::FtpServer server(8 * 1024 * 1024);
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    useServer(server);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("文件传输"));
    EXPECT_EQ(window->size(), QSize(429, 26));

    const QString file = writeLocal(QStringLiteral("合同.pdf"), 6 * 1024 * 1024);
    bool shownWhileRunning = false;
    int largestPosition = 0;
    // Polls every 20 ms during the upload. It can only record anything if UploadFile keeps
    // handling events while the bytes go.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        shownWhileRunning = shownWhileRunning || window->isVisible();
        largestPosition = qMax(largestPosition, window->loadbar()->value());
    });
    watch.start(20);
    // The backslashes become folders under the session's root, so the file lands at "/erp
    // files/2026/12/合同.pdf" on the server.
    EXPECT_EQ(data::UploadFile(QStringLiteral("2026\\12\\合同.pdf"), file, 0), 1);
    watch.stop();
    EXPECT_TRUE(contents(server.root() + QStringLiteral("/erp files/2026/12/合同.pdf")) == contents(file));
    EXPECT_TRUE(shownWhileRunning);
    EXPECT_GT(largestPosition, 0) << "the bar moved while the bytes went";
    EXPECT_FALSE(window->isVisible()) << "hidden again afterwards";

    const QString back = local.filePath(QStringLiteral("back.pdf"));
    EXPECT_EQ(data::DownloadFile(QStringLiteral("2026\\12\\合同.pdf"), back, 0), 1);
    EXPECT_TRUE(contents(back) == contents(file));
    EXPECT_EQ(presenter.messages, QStringList{});
}

TEST_F(FtpFiles, FailuresAnswerMinusOneWithoutAMessage)
{
    ftp::testing::FtpServer server(256 * 1024);
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    useServer(server, QStringLiteral("wrong"));
    const QString file = writeLocal(QStringLiteral("a.bin"), 1024);
    EXPECT_EQ(data::UploadFile(QStringLiteral("a.bin"), file, 0), -1);
    EXPECT_EQ(data::DownloadFile(QStringLiteral("a.bin"), local.filePath(QStringLiteral("b.bin")), 0), -1);
    EXPECT_FALSE(QFile::exists(local.filePath(QStringLiteral("b.bin"))));

    // Closing the window (Esc, as the user would) stops a transfer that runs.
    main.reset();
    useServer(server);
    const QString big = writeLocal(QStringLiteral("big.bin"), 4 * 1024 * 1024);
    // Fires 300 ms into a 4 MiB upload; tying it to the window drops the timer if the window is
    // gone first. The cut-off upload answers -1 and leaves no file on the server.
    QTimer::singleShot(300, window, [this] { QTest::keyClick(window, Qt::Key_Escape); });
    EXPECT_EQ(data::UploadFile(QStringLiteral("big.bin"), big, 0), -1);
    EXPECT_FALSE(QFile::exists(server.root() + QStringLiteral("/erp files/big.bin")));
    EXPECT_EQ(presenter.messages, QStringList{});
}
