/*
 * Makes a widget put itself into a new tab of the main window when constructed, under the next
 * window tag, and on close remove that tab and delete itself unless FormCloseQuery refuses.
 */
#include "client/shell/templatemdiform.h"
#include "client/shell/appearance.h"
#include "client/shell/mainwindow.h"

#include <QCloseEvent>

namespace kt::shell {

TTemplateMDIForm::TTemplateMDIForm(TMainFrmOne *mainWindow, const QString &caption)
    : m_main(mainWindow), m_tag(mainWindow->nextWindowTag())
{
    setWindowTitle(caption);
    applyAppearance(this);
    m_main->hostWindow(this, caption, m_tag);
}

TTemplateMDIForm::~TTemplateMDIForm() = default;

void TTemplateMDIForm::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    m_main->RemovePage(m_tag);
    // deleteLater, since the widget is still inside its own event handler.
    deleteLater();
}

} // namespace kt::shell
