#pragma once

#include <QString>
#include <QStringList>

// How the client tells its user something: the application's modal message
// box. Code below the user interface reports through ShowMsg; the desktop
// program installs a presenter that shows real message boxes, the command-line
// tools one that writes to standard error.
namespace kt::foundation {

// Windows message-box flags and button results, as the metadata scripts pass them.
enum MessageBoxFlags : int {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum MessageBoxResult : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    virtual int showMessage(const QString &text, const QString &caption, int flags) = 0;
    // The modal SQL inspection window that follows a failed read.
    virtual void inspectSql(const QString &sql) { (void)sql; }
};

// Writes "caption: text" to standard error and answers with the first button.
class ConsoleMessagePresenter : public MessagePresenter {
public:
    int showMessage(const QString &text, const QString &caption, int flags) override;
};

// The presenter stays owned by the caller; nullptr restores the console one.
void setMessagePresenter(MessagePresenter *presenter);
MessagePresenter &messagePresenter();

// Never throws: a presenter that fails answers with the refusing button
// (OK for a plain message, No or Cancel for a question).
int ShowMsg(const QString &text, const QString &caption = {}, int flags = MB_OK) noexcept;

// Messages held back: while one lives, ShowMsg and the SQL inspection only
// record what they would have shown, and answer with the refusing button.
// For a step that reports its failure in its own words (and journals these).
class HeldMessages {
public:
    HeldMessages();
    ~HeldMessages();
    HeldMessages(const HeldMessages &) = delete;
    HeldMessages &operator=(const HeldMessages &) = delete;
    const QStringList &texts() const { return m_texts; }

private:
    friend class HeldPresenter;
    QStringList m_texts;
    HeldMessages *m_outer;
};

// "The application is told to terminate": the running program ends at its
// next chance (the desktop program quits its event loop, a tool exits).
void requestTerminate();
bool terminateRequested();
void clearTerminateRequest(); // for tools and tests that carry on after one
void setTerminateHandler(void (*handler)());

} // namespace kt::foundation
