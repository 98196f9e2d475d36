/*
 * Sets up each setup-window test: a temporary installation folder, a recording runner, and the
 * window opened on both. A timer firing every 5 ms acts as the user on message boxes. It records
 * each box's text and clicks its first button, so tests can press buttons that open modal dialogs
 * without blocking.
 */
#include "setupfixture.h"
#include "database/systemdatabase.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace kt::setup::testing {

namespace {
// One database of the system for the whole run, copied for each test.
QString templateDatabase()
{
    static QTemporaryDir dir;
    // The database is created once, on the first call, and lives in a static temporary folder
    // until the process ends. Each test gets its own copy.
    static const QString file = [] {
        const QString f = dir.filePath(QStringLiteral("template.fdb"));
        db::ConnectionParams p;
        p.database = f;
        schema::createSystemDatabase(p, QStringLiteral("admin-pw"), {}, schema::StarterContent::CompanyOnly);
        return f;
    }();
    return file;
}
} // namespace

SetupFixture::SetupFixture()
{
    m_modalWatch.setInterval(5);
    QObject::connect(&m_modalWatch, &QTimer::timeout, [this] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Each box is handled once: m_lastModal skips the same box on later ticks, and a box
        // without buttons is left alone.
        if (!box || box == m_lastModal || box->buttons().isEmpty())
            return;
        m_lastModal = box;
        boxes << box->text();
        QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
    });
    m_modalWatch.start();
}

SetupFixture::~SetupFixture() = default;

QString SetupFixture::path(const QString &name) const
{
    return folder.filePath(name);
}

void SetupFixture::writeIni(const QString &text) const
{
    QFile f(path(QStringLiteral("server.ini")));
    // A failed ASSERT here returns from writeIni only; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

QByteArray SetupFixture::iniBytes() const
{
    QFile f(path(QStringLiteral("server.ini")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void SetupFixture::copyDatabase(const QString &name) const
{
    ASSERT_TRUE(QFile::copy(templateDatabase(), path(name)));
}

TMainFrame &SetupFixture::open(bool systemd)
{
    window = std::make_unique<TMainFrame>(SetupEnvironment{folder.path(), &runner, systemd});
    window->show();
    return *window;
}

void SetupFixture::typeInto(QLineEdit *edit, const QString &text)
{
    QTest::mouseClick(edit, Qt::LeftButton);
    // Ctrl+A and then Delete empty the field, so the typed text replaces its contents instead of
    // being added to them.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void SetupFixture::click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton);
}

} // namespace kt::setup::testing
