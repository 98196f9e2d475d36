/*
 * Implements the desktop program's message boxes and SQL inspection window, and plays the
 * notification sound with an external player.
 */
#include "client/shell/qtmessages.h"
#include "client/foundation/session.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kt::shell {

using namespace foundation;

// The low four bits of flags choose the button set and the next four choose the icon; for example,
// MB_OKCANCEL | MB_ICONQUESTION gives a question icon with OK and Cancel. An unknown button set
// gets OK alone.
int QtMessagePresenter::showMessage(const QString &text, const QString &caption, int flags)
{
    QMessageBox box(QApplication::activeWindow());
    // An empty caption falls back to the application title.
    box.setWindowTitle(caption.isEmpty() ? Session.app_title : caption);
    box.setText(text);
    switch (flags & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct Button {
        QMessageBox::StandardButton button;
        int result;
        const char *text;
    };
    std::vector<Button> buttons;
    switch (flags & 0xF) {
    case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK, "确定"}, {QMessageBox::Cancel, IDCANCEL, "取消"}}; break;
    case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES, "是"}, {QMessageBox::No, IDNO, "否"}}; break;
    case MB_YESNOCANCEL:
        buttons = {{QMessageBox::Yes, IDYES, "是"}, {QMessageBox::No, IDNO, "否"}, {QMessageBox::Cancel, IDCANCEL, "取消"}};
        break;
    default: buttons = {{QMessageBox::Ok, IDOK, "确定"}}; break;
    }
    // The standard buttons are added together first, then relabelled with the texts from the
    // table.
    QMessageBox::StandardButtons set;
    for (const Button &b : buttons)
        set |= b.button;
    box.setStandardButtons(set);
    for (const Button &b : buttons)
        box.button(b.button)->setText(QString::fromUtf8(b.text));
    // exec returns the StandardButton that was pressed, which is mapped back to its ID; anything
    // not in the table gives IDCANCEL.
    const int pressed = box.exec();
    for (const Button &b : buttons)
        if (pressed == b.button)
            return b.result;
    return IDCANCEL;
}

void QtMessagePresenter::inspectSql(const QString &sql)
{
    // The statement for the user to read or copy, above an (empty) result grid.
    QDialog window(QApplication::activeWindow());
    window.setWindowTitle(QStringLiteral("DebugSQL"));
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new QPlainTextEdit(sql, &window);
    edit->setReadOnly(true);
    layout->addWidget(edit, 1);
    auto *grid = new QTableWidget(&window);
    grid->horizontalHeader()->setStretchLastSection(true);
    // The statement and the grid share the height in a 1:2 ratio.
    layout->addWidget(grid, 2);
    auto *close = new QPushButton(QStringLiteral("关闭"), &window);
    QObject::connect(close, &QPushButton::clicked, &window, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    window.resize(640, 420);
    window.exec();
}

void PlayNotifySound()
{
    // Files are tried in order. The first file that exists is played by the first player that is
    // found and starts; if none starts, the later files are not tried.
    QStringList candidates = {QDir(Session.work_dir).filePath(QStringLiteral("Media/notify.wav")),
                              QStringLiteral("/usr/share/sounds/freedesktop/stereo/message.oga")};
    for (const QString &file : candidates) {
        if (!QFileInfo::exists(file))
            continue;
        for (const char *player : {"paplay", "aplay"}) {
            const QString path = QStandardPaths::findExecutable(QLatin1String(player));
            // startDetached returns without waiting for playback to finish.
            if (!path.isEmpty() && QProcess::startDetached(path, {file}))
                return;
        }
        return;
    }
}

} // namespace kt::shell
