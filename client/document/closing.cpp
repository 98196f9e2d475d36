// How a document window ends: the unsaved-changes question, leaving its tab,
// reporting to the parent window, and going into the form cache or away.
// Also the modal dialog a window is shown in.

#include "client/document/ktorder.h"
#include "client/saving/savepipeline.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "client/sessiondata/ktdm.h"
#include "client/shell/mainwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace kt::document {

using dataset::TClientDataSet;

namespace {

// The frameless dialog a modal window lives in: closing it by Escape or by the
// window manager goes through the window's own close handling, and the
// window's title bar moves it.
class ModalHost : public QDialog {
public:
    // The window is moved into the dialog's layout with a one-pixel margin, and the dialog filters
    // the modal tool bar's events so that dragging that bar drags the dialog.
    ModalHost(TKTOrder &order, QWidget *parent)
        : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
        , m_order(order)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(1, 1, 1, 1);
        layout->addWidget(&order);
        setWindowTitle(order.windowCaption());
        order.modal_tool_bar->installEventFilter(this);
    }

    // Escape goes through the window's own close, so the unsaved-changes question is asked; the
    // dialog itself ends only when the window's closeEvent calls done() on it.
    void reject() override { m_order.close(); }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // While the window is still shown, the dialog closes only if the window agrees to close; a
        // Cancel on the unsaved-changes question keeps both open.
        if (m_order.isVisible() && !m_order.close()) {
            event->ignore();
            return;
        }
        QDialog::closeEvent(event);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_order.modal_tool_bar) {
            if (event->type() == QEvent::MouseButtonPress) {
                // The grab point is stored relative to the dialog's corner: pressing at (500,300)
                // with the dialog at (400,250) stores (100,50), and moving to (600,400) puts the
                // dialog at (500,350).
                m_drag = static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - frameGeometry().topLeft();
            } else if (event->type() == QEvent::MouseMove && (static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton)) {
                // A maximized dialog stays where it is.
                if (!isMaximized())
                    move(static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_drag);
            }
        }
        // The events are passed on, not consumed, so the tool bar still gets its own clicks.
        return QDialog::eventFilter(watched, event);
    }

private:
    TKTOrder &m_order;
    QPoint m_drag;
};

} // namespace

void TKTOrder::showModal()
{
    // The dialog is owned by the main window when there is one, else by whatever window is active.
    QWidget *owner = shell::MainFrmOne ? static_cast<QWidget *>(shell::MainFrmOne) : QApplication::activeWindow();
    // Set before the dialog runs, so closeEvent leaves tabs alone and ends the dialog instead.
    bShow_Modal = true;
    ModalHost host(*this, owner);
    // The dialog is at least 320 × 200, or the window's size when larger.
    host.resize(size().expandedTo(QSize(320, 200)));
    if (windowState() & Qt::WindowMaximized)
        host.setWindowState(Qt::WindowMaximized);
    show();
    // Blocks until closeEvent calls done() on the dialog or the dialog is closed.
    host.exec();
    // The window outlives its dialog when it is cached or kept by its opener.
    if (parentWidget() == &host) {
        // Unparenting keeps the stack-held dialog, which deletes its children when destroyed, from
        // deleting the window.
        hide();
        setParent(nullptr);
    }
}

int TKTOrder::saveData(model::SaveRequest request)
{
    return saving::saveData(m_model, request);
}

// Reports a save to the parent only when asked to; with no parent form the request is dropped for
// good, so later saves skip it.
void TKTOrder::reportSaved()
{
    if (!bUpdate_parent_when_save)
        return;
    if (!fParent_form) {
        bUpdate_parent_when_save = false;
        return;
    }
    raiseDocSave(true);
}

void TKTOrder::raiseDocSave(bool dirty)
{
    if (!OnDocSave)
        return;
    const DocumentModel &d = m_model;
    // The key passed to the parent is the master table's sMaster_field value, or 0 without a
    // master table.
    const int key = d.masterTable() ? intField(*d.masterTable(), d.sMaster_field) : 0;
    OnDocSave(dirty, d.iParent_Component_number, iUpdate_type, this, sUpdate_list_field_name, iUpdate_List_table_number, key);
}

// Returns 1 when the close may go on and -1 to keep the window open; an exception is logged and
// lets the close go on.
int TKTOrder::frame_closeCheckModify()
{
    try {
        DocumentModel &d = m_model;
        // Types without f_close_check_mod, and documents being deleted, are never asked about.
        if (d.orderTypeInt("f_close_check_mod") <= 0 || d.bDelete)
            return 1;
        // A document the role may not save is not asked about.
        if (d.rightsEnforced()) {
            TClientDataSet *master = d.masterTable();
            if (!master || master->isEmpty())
                return 1;
            // A verified document is not asked about either.
            if (intField(*master, "f_verify") > 0)
                return 1;
            if (d.iDocStat == DocKind::New && d.right("f_new") < 1)
                return 1;
            if (d.iDocStat == DocKind::Existing && d.right("f_modify") < 1)
                return 1;
            // With f_modify_self, only the operator's own documents are asked about.
            if (d.right("f_modify_self") > 0 && intField(*master, "operator_number") != foundation::Session.employee_number)
                return 1;
        }

        // Edits still open count too.
        bool changed = false;
        std::vector<int> lists;
        {
            DocumentModel::GatePause pause(m_model); // posting open edits must not set off reactions
            TClientDataSet tables;
            tables.cloneCursor(m_model.cds_table, true);
            for (tables.first(); !tables.eof(); tables.next()) {
                const int mode = intField(tables, "table_save_mode_number");
                const int t = intField(tables, "table_number");
                TClientDataSet *table = d.tableAt(t);
                // Only tables whose save mode lies from Master to ListDetail, and that exist, are
                // checked.
                if (mode < SaveMode::Master || mode > SaveMode::ListDetail || !table)
                    continue;
                TClientDataSet &ds = *table;
                // An edit still open is posted, so its change shows in changeCount().
                if (ds.state() != dataset::DataSetState::Browse)
                    ds.post();
                changed = changed || ds.changeCount() > 0;
                if (SaveMode::isListTable(mode))
                    lists.push_back(t);
            }
        }
        if (!changed)
            return 1;

        // Yes saves and closes only if saving succeeds; Cancel keeps the window; No throws away
        // the changes of list tables.
        const int answer = foundation::ShowMsg(QStringLiteral("已作修改，是否要保存？"), windowCaption(), foundation::MB_YESNOCANCEL);
        if (answer == foundation::IDCANCEL)
            return -1;
        if (answer == foundation::IDYES)
            return saveData() > 0 ? 1 : -1;
        for (int t : lists) {
            // Each list table loses its data source before its pending changes are cancelled, and
            // it is left without one.
            d.aDs_Table[size_t(t)]->setDataSet(nullptr);
            d.aCds_Table[size_t(t)]->cancelUpdates();
        }
        return 1;
    } catch (const std::exception &e) {
        m_model.logError(QStringLiteral("frame_closeCheckModify   ") + QString::fromUtf8(e.what()));
        return 1;
    }
}

void TKTOrder::closeEvent(QCloseEvent *event)
{
    // step names the stage reached, for the error log.
    QString step = QStringLiteral("1");
    try {
        // The layout is saved first, even when the close is then refused.
        save_frame_size();
        step = QStringLiteral("2");
        if (frame_closeCheckModify() < 0) {
            event->ignore();
            return;
        }
        step = QStringLiteral("3");
        // Passing a result and going on keeps the window where it is: a tab
        // stays open, a modal window only ends its dialog.
        const bool staysOpen = bUpdate_parent && m_model.bDirty && m_model.bNext;
        // A tab-hosted window refuses the close, reports, and clears both flags, so the next close
        // really closes.
        if (staysOpen && !bShow_Modal) {
            event->ignore();
            raiseDocSave(m_model.bDirty);
            m_model.bDirty = m_model.bNext = false;
            return;
        }
        event->accept();
        // m_tag is zeroed before the tab is removed, so OnFormClose below then receives 0.
        if (!bShow_Modal && shell::MainFrmOne && m_tag > 0) {
            const int tag = m_tag;
            m_tag = 0;
            shell::MainFrmOne->RemovePage(tag);
        }
        if (OnFormClose)
            OnFormClose(m_tag);
        // Inside a ModalHost, the top-level window is that dialog, so its exec() returns.
        if (auto *host = qobject_cast<QDialog *>(window()); host && host != static_cast<QWidget *>(this))
            host->done(QDialog::Accepted);

        step = QStringLiteral("4");
        // Update-parent windows report their result and are deleted (or kept when
        // bDont_free_tables), never cached.
        if (bUpdate_parent) {
            raiseDocSave(m_model.bDirty);
            // A modal window passing a result ends only its dialog; showModal then unparents it
            // and it is kept.
            if (staysOpen) {
                m_model.bDirty = m_model.bNext = false;
                return;
            }
            if (!bDont_free_tables)
                deleteLater();
            return;
        }

        step = QStringLiteral("5");
        if (bScroll_Detail && fParent_form && fParent_form->fScroll_Load_Detail_Form == this)
            fParent_form->fScroll_Load_Detail_Form = nullptr;
        // A type with f_frm_cache is hidden and handed to the form cache under its type number
        // instead of being deleted.
        if (m_model.orderTypeInt("f_frm_cache") > 0 && sessiondata::KTDM) {
            hide();
            m_model.bFrmCache = true;
            sessiondata::KTDM->CacheFrm(this, m_model.iOrder_type_number);
        } else if (!bDont_free_tables) {
            deleteLater();
        }
    } catch (const std::exception &e) {
        // Logged as "FormClose-" + step + three blanks + the message; the close stays accepted
        // when the exception came after step 3.
        m_model.logError(QStringLiteral("FormClose-") + step + QStringLiteral("   ") + QString::fromUtf8(e.what()));
    }
}

// Removes the tab, takes the window out of the form cache and deletes it, whatever its flags.
void TKTOrder::closeFailed()
{
    if (!bShow_Modal && shell::MainFrmOne && m_tag > 0) {
        const int tag = m_tag;
        m_tag = 0;
        shell::MainFrmOne->RemovePage(tag);
    }
    hide();
    if (sessiondata::KTDM)
        sessiondata::KTDM->forgetCachedFrm(this);
    deleteLater();
}

// Clears everything tied to one opening (parent and child links, modal and update-parent flags,
// new-item lists, first focus), so a cached window can be opened again from a clean state; the
// child form is deleted.
void TKTOrder::resetForReuse()
{
    if (fChild_form) {
        fChild_form->deleteLater();
        fChild_form = nullptr;
    }
    fParent_form = nullptr;
    m_model.iParent_Component_number = 0;
    fParent_is_key_search = false;
    m_model.iSave_DD_New_Count = 0;
    m_model.aSave_DD_New.clear();
    m_model.iThis_time_operator_item_number = 0;
    bList_UpDown = false;
    m_model.iParent_order_type_number = 0;
    m_model.iLink_parent_table_number = 0;
    bUpdate_parent = bUpdate_parent_when_save = false;
    bShow_Modal = false;
    m_model.iMessage_Talking_Employee_Number = 0;
    show_modal_main_form = nullptr;
    bActive_Page = false;
    bScroll_Detail = false;
    m_model.sFirstFocusComName.clear();
    modal_tool_bar->hide();
}

} // namespace kt::document
