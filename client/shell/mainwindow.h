#pragma once

#include "client/sessiondata/ktdm.h"
#include "client/sessiondata/maindata.h"

#include <QMainWindow>
#include <QPointer>
#include <memory>

class QTabWidget;
class QTimer;
class QToolButton;

namespace kt::shell {

class MessageEndpoint;
class TFtpConnect;
class TMain_List;

// The client's main window: a maximised frame whose client area is a page
// control with one tab per open window. It loads the company, permissions and
// metadata once after sign-in (initMain) and owns the tab mechanics that every
// hosted window uses.
class TMainFrmOne : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainFrmOne(QWidget *parent = nullptr);
    ~TMainFrmOne() override;

    sessiondata::MainData data;
    bool bStartScroll = false;
    bool bMessageConnected = false;
    QPointer<TMain_List> fm_main_list;

    // Loads company, permissions and metadata into the data module; throws
    // sessiondata::StartupError ("无法读取环境变量") on failure.
    void initMain(sessiondata::TKTDM &dm);
    void loadPV() { data.loadPV(); }
    void ReloadPV() { data.ReloadPV(); }
    void changeMessageStatus(const QString &caption = {});
    // Signs in to the message server through the endpoint (made on the first
    // call), then shows in the status label whether it is connected.
    void createMessageForm();
    // The FTP progress window, and the file helpers sent through it.
    void createFtpWindow();
    MessageEndpoint *messageForm() const { return m_messageForm.get(); }

    // Tabs
    int AddPage(const QString &caption, bool activate);
    void RemovePage(int tag);
    int SetPageCaption(const QString &caption, int tag, bool activate);
    int FlashPage(int tag);
    int MarkPage(int tag, int talkingEmployeeNumber, int orderTypeNumber, int receiptLoginout, int receiptMessage);
    QTabWidget *mainPage() const { return main_page; }
    int pageTag(int index) const;
    QString pageHint(int index) const;
    QString pageHelpKeyword(int index) const;
    bool pageFlashing(int index) const;

    // Used by TTemplateMDIForm.
    int nextWindowTag() { return ++m_lastTag; }
    void hostWindow(QWidget *window, const QString &caption, int tag, bool activate = true);
    QWidget *hostedWindow(int tag) const;

    // Asked when the window closes; the tests answer it.
    bool confirmExit();
    // Closes without asking: the system asked the program to end.
    void closeOnRequest();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    int lastPageWithTag(int tag) const;
    void setPageProperty(int index, const QString &key, const QVariant &value);
    QVariant pageProperty(int index, const QString &key) const;
    void pageChanged(int index);
    void closeRequested(int index);
    void blink();
    void refreshPageList();

    QTabWidget *main_page;
    QTimer *Timer1;
    QToolButton *m_pageList;
    int m_lastTag = 0;
    bool m_blinkOn = false;
    bool m_closingOnRequest = false;
    std::unique_ptr<MessageEndpoint> m_messageForm;
    TFtpConnect *m_ftp = nullptr; // made at start-up when files are kept on an FTP server
};

// The one main window of the process.
extern TMainFrmOne *MainFrmOne;

} // namespace kt::shell
