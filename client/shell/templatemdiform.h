#pragma once

#include <QWidget>

namespace kt::shell {

class TMainFrmOne;

// The base of every window shown inside a tab of the main window: it puts
// itself into a new tab when created and removes the tab when it closes.
class TTemplateMDIForm : public QWidget {
    Q_OBJECT
public:
    TTemplateMDIForm(TMainFrmOne *mainWindow, const QString &caption);
    ~TTemplateMDIForm() override;

    int tag() const { return m_tag; }
    TMainFrmOne *mainWindow() const { return m_main; }

protected:
    // Windows override this for their own close checks; false keeps them open.
    virtual bool FormCloseQuery() { return true; }
    void closeEvent(QCloseEvent *event) override;

private:
    TMainFrmOne *m_main;
    int m_tag;
};

} // namespace kt::shell
