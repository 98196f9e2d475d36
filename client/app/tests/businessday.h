#pragma once

// The client program run for one sign-in of the day, driven as a person
// drives it: the sign-in dialog typed into, then the menu page, the
// document windows and their toolbars clicked. Message boxes are answered
// with their first button (确定 or 是) and remembered; screens of the steps
// are written when KT_SCREENS_DIR names a folder.

#include "client/document/ktorder.h"
#include "client/shell/mainlist.h"
#include "client/shell/mainwindow.h"

#include <QStringList>
#include <functional>

namespace kt::day {

class ClientRun {
public:
    ClientRun(QString user, QString password);

    // Runs the program body of KTErp: signs in, hands the main window to
    // work, then closes it as the user does. The program's exit status.
    int run(const std::function<void(ClientRun &)> &work);

    shell::TMainFrmOne &main() const { return *m_main; }
    shell::TMain_List &menuPage() const { return *m_menu; }

    // Opens a menu entry of a block with two clicks; the document window of
    // the tab it opened, or nullptr.
    document::TKTOrder *openFromMenu(int block, int entry);
    // The window of the current tab.
    document::TKTOrder *currentWindow() const;
    // Waits for the condition with the event loop running (at most 10 s).
    static bool eventually(const std::function<bool()> &condition);

    // The texts of the message boxes that came up ("title|text"), oldest first.
    QStringList boxes;

    // Writes a picture of the window (the main window when null) as NN-name.png.
    void screen(const QString &name, QWidget *window = nullptr);
    // The folder for screens, or empty when none are wanted.
    static QString screensDir();

    // The driver's start inside the program, once its application object exists.
    void drive();

private:
    void signInWhenAsked();
    void workWhenMainWindowShows();
    void answerMessageBoxes();

    QString m_user, m_password;
    std::function<void(ClientRun &)> m_work;
    shell::TMainFrmOne *m_main = nullptr;
    shell::TMain_List *m_menu = nullptr;
};

} // namespace kt::day
