// An exception that escapes an event handler stops at the program's event
// loop: it is journaled and shown, and the program goes on.

#include "client/data/errorjournal.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "client/shell/guardedapplication.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

struct Recorder : kt::foundation::MessagePresenter {
    QStringList messages;
    int showMessage(const QString &text, const QString &caption, int) override
    {
        messages << caption + QLatin1Char('|') + text;
        return kt::foundation::IDOK;
    }
};

// Throws from its event handler, as a failing window handler would.
class Throwing : public QObject {
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("handler failed");
        return QObject::event(e);
    }
};

TEST(GuardedApplication, AnEscapedExceptionIsJournaledShownAndTheLoopGoesOn)
{
    QTemporaryDir work;
    kt::foundation::Session.work_dir = work.path();
    Recorder recorder;
    kt::foundation::setMessagePresenter(&recorder);

    Throwing target;
    target.setObjectName(QStringLiteral("btn_save"));
    bool laterEventRan = false;
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QTimer::singleShot(0, [&] {
        laterEventRan = true;
        QCoreApplication::quit();
    });
    QCoreApplication::exec();

    EXPECT_TRUE(laterEventRan) << "the event loop went on";
    ASSERT_FALSE(recorder.messages.isEmpty());
    EXPECT_TRUE(recorder.messages.last().contains(QStringLiteral("程序运行中发生意外错误"))) << recorder.messages.join('\n').toStdString();
    EXPECT_TRUE(recorder.messages.last().contains(QStringLiteral("handler failed")));
    // No database to write to: the line is in the local journal.
    QFile journal(kt::data::localErrorJournalPath());
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(journal.readAll()).contains(QStringLiteral("unexpected QObject btn_save  handler failed")));
    kt::foundation::setMessagePresenter(nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    kt::shell::GuardedApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
