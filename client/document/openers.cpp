/*
 * Opens document windows of each kind and registers these openers with the shell. OpenWindow
 * dispatches on a function name to append, query, modal query, modal append or the synchronisation
 * tool, and installWindowOpeners hands OpenWindow, OpenMessageWindow and two lambdas to the shell.
 * Tab and modal-append windows come from LoadOrCreateFrm, which reuses a cached window of the type
 * or makes a new one. Building a window keeps one order: set iDocStat, clearGate, set
 * iOrder_type_number, run frame1 to frame3, then frame5 and frame6, then openGate. A negative
 * result from any step stops the build, and the window is closed or deleted.
 */
#include "client/document/openers.h"
#include "client/dbsync/ui/setupdbsync.h"
#include "client/document/ktorder.h"
#include "client/data/dahelpers.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "client/sessiondata/ktdm.h"
#include "client/sessiondata/maindata.h"
#include "client/shell/mainwindow.h"
#include "client/shell/windowopeners.h"

#include <QPointer>

namespace kt::document {

using dataset::TClientDataSet;

namespace {

// The new-document right of the role for a type; a type without rights, or
// whose rights are not enforced, is not restricted.
bool mayCreate(int type)
{
    // Without main data sets, or with the purview set not open, nothing restricts creation.
    if (!sessiondata::MainDataSets || !sessiondata::MainDataSets->cds_main_pv.active())
        return true;
    TClientDataSet pv;
    pv.cloneCursor(sessiondata::MainDataSets->cds_main_pv, true);
    if (!pv.locate(QStringLiteral("order_type_number"), type))
        return true;
    // A restricted type (f_purview > 0) needs f_new > 0. For example, f_purview 1 with f_new 0
    // gives false, while f_purview 0 gives true whatever f_new holds.
    return intField(pv, "f_purview") <= 0 || intField(pv, "f_new") > 0;
}

void setTabCaption(TKTOrder &w, bool activate)
{
    // Only a window with a positive tag gets a tab caption, and only while the main frame exists.
    if (shell::MainFrmOne && w.windowTag() > 0)
        shell::MainFrmOne->SetPageCaption(w.windowCaption(), w.windowTag(), activate);
}

// Runs the building steps of a window whose document state is set.
bool buildSteps(TKTOrder &w)
{
    // The && chain stops at the first step that returns a negative value. A step that returns 0
    // counts as success.
    return w.model().frame1_initData() >= 0 && w.model().frame2_makeDataSet() >= 0 && w.frame3_makeFrame() >= 0;
}

// A window prepared invisibly as a query floating inside its owner.
TKTOrder *floatingQuery(int type, QWidget *owner)
{
    // The window is hidden before initQuery, so it is built without showing.
    auto *w = new TKTOrder(owner);
    w->hide();
    w->bShow_Modal = true;
    // Here a result below 1 fails, whereas OpenQueryWindow fails only below 0. A failed window is
    // deleted and nullptr is returned.
    if (w->initQuery(type) < 1) {
        delete w;
        return nullptr;
    }
    w->initFormShowModal();
    return w;
}

void placeInside(TKTOrder &w, QWidget *owner, QPoint at)
{
    if (!owner)
        return;
    // A negative coordinate means centre the window. For example, an owner of 800x600 and a window
    // of 300x200 give (250, 200).
    if (at.x() < 0 || at.y() < 0)
        at = QPoint((owner->width() - w.width()) / 2, (owner->height() - w.height()) / 2);
    // The clamps keep the window inside the owner. The std::max(0, …) keeps the upper bound at or
    // above 0, so a window 900 wide in an owner 800 wide lands at x = 0.
    at.setX(std::clamp(at.x(), 0, std::max(0, owner->width() - w.width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, owner->height() - w.height())));
    w.move(at);
}

} // namespace

TKTOrder *LoadOrCreateFrm(int i_order_type)
{
    if (sessiondata::KTDM) {
        // A window of this type taken from KTDM is reset and returned in place of a new one.
        if (auto *cached = qobject_cast<TKTOrder *>(sessiondata::KTDM->takeCachedFrm(i_order_type))) {
            cached->resetForReuse();
            return cached;
        }
    }
    auto *w = new TKTOrder();
    w->setWindowCaption(QStringLiteral("新页面"));
    return w;
}

void OpenAppendWindow(int type)
{
    // Rights are checked before any window is taken from the cache or created.
    if (!mayCreate(type)) {
        foundation::ShowMsg(QStringLiteral("没有新增权限"), QStringLiteral("新建"));
        return;
    }
    TKTOrder *w = LoadOrCreateFrm(type);
    w->initFormShowMdi(true);
    // initFormShowMdi runs before initAppendDoc, and a failed start is closed through closeFailed.
    if (w->initAppendDoc(type) < 0) {
        w->closeFailed();
        return;
    }
    setTabCaption(*w, true);
}

FilterOutcome askQueryFilter(int type, TKTOrder *parent, std::unique_ptr<TKTOrder> &filter)
{
    filter.reset();
    // The filter type is read from fm_order_type. An empty or non-numeric result gives 0 through
    // toInt, which means None.
    const int filterType = data::GetString(QStringLiteral("select filter_order_type_number from fm_order_type where order_type_number=")
                                           + QString::number(type))
                               .trimmed()
                               .toInt();
    if (filterType <= 0)
        return FilterOutcome::None;
    // The unique_ptr destroys the window on FailedToStart and Cancelled. Only a confirmed window
    // leaves through `filter`.
    std::unique_ptr<TKTOrder> window(new TKTOrder());
    window->hide();
    window->bDont_free_tables = true;
    window->bShow_Modal = true;
    window->model().iFilter_Query_order_type_number = type;
    if (parent) {
        window->fParent_form = parent;
        parent->fChild_form = window.get();
    }
    const bool ready = window->initQuery(filterType) > 0;
    if (parent) {
        window->model().iParent_order_type_number = parent->model().iOrder_type_number;
        parent->fChild_form = window.get();
    }
    if (!ready)
        return FilterOutcome::FailedToStart;
    window->initFormShowModal();
    // showModal returns after the user leaves the filter window, and bDirty then tells whether it
    // was confirmed.
    window->showModal();
    // The link is cleared after the window closes, so the parent no longer points at a window that
    // may be destroyed on return.
    if (parent)
        parent->fChild_form = nullptr;
    if (!window->model().bDirty)
        return FilterOutcome::Cancelled;
    filter = std::move(window);
    return FilterOutcome::Confirmed;
}

bool buildQueryWindow(TKTOrder &target, int type, TKTOrder *filter)
{
    // The document state is set before buildSteps because the steps run on it.
    target.model().iDocStat = DocKind::Query;
    target.model().clearGate();
    target.model().iOrder_type_number = type;
    target.model().sFilter_Caption = filter ? filter->model().initFilterCaption() : QString();
    if (!buildSteps(target))
        return false;
    if (filter) {
        TClientDataSet tables;
        tables.cloneCursor(filter->model().cds_table, true);
        // Removing the filter makes the loop visit every table row of the filter window.
        tables.setFiltered(false);
        for (tables.first(); !tables.eof(); tables.next()) {
            const int t = intField(tables, "table_number");
            // Only numbers from 1 to iTable_count - 1 with an existing data set are copied. With
            // iTable_count 3, tables 1 and 2 can be copied and table 0 is skipped.
            if (t > 0 && t < filter->model().iTable_count && filter->model().aCds_Table[size_t(t)])
                target.model().addCopiedTable(tables.fieldByName(QStringLiteral("table_formula_name"))->asString(), *filter->model().aCds_Table[size_t(t)]);
        }
    }
    // Loading happens after the filter's tables are added.
    return target.model().frame5_beforeLoadData() >= 0 && target.model().frame6_loadData(DocKind::Query) >= 0;
}

void showTabCaption(TKTOrder &w, bool activate) { setTabCaption(w, activate); }

void OpenQueryWindow(int type)
{
    std::unique_ptr<TKTOrder> filter;
    const FilterOutcome outcome = askQueryFilter(type, nullptr, filter);
    // None falls through to a plain query. Cancelled and FailedToStart open nothing.
    if (outcome == FilterOutcome::Cancelled || outcome == FilterOutcome::FailedToStart)
        return;
    TKTOrder *target = LoadOrCreateFrm(type);
    target->initFormShowMdi(true);
    if (outcome == FilterOutcome::None) {
        if (target->initQuery(type) < 0) {
            target->closeFailed();
            return;
        }
    } else if (!buildQueryWindow(*target, type, filter.get())) {
        target->closeFailed();
        return;
    } else {
        // Only the filter path opens the gate here.
        target->model().openGate();
    }
    setTabCaption(*target, true);
}

TKTOrder *OpenModalQueryWindow(int type, QWidget *owner)
{
    // The window has owner as its parent and is returned already visible.
    TKTOrder *w = floatingQuery(type, owner);
    if (!w)
        return nullptr;
    placeInside(*w, owner, QPoint(-1, -1));
    w->show();
    w->raise();
    return w;
}

void OpenModalAppendWindow(int type)
{
    TKTOrder *w = LoadOrCreateFrm(type);
    w->hide();
    w->bDont_free_tables = true;
    // The same order of state, gate and type as buildQueryWindow, but for a new document.
    w->model().iDocStat = DocKind::New;
    w->model().clearGate();
    w->model().iOrder_type_number = type;
    if (buildSteps(*w)) {
        w->initFormShowModal();
        if (w->model().frame5_beforeLoadData() >= 0) {
            // Each pass reloads and shows the window modally again while the user confirmed
            // (bDirty) and asked for the next one (bNext). Any other close, or a failed load, ends
            // the loop.
            do {
                // A window that closed into the form cache is still in use here.
                if (sessiondata::KTDM)
                    sessiondata::KTDM->forgetCachedFrm(w);
                w->model().clearGate();
                if (w->model().frame6_loadData(w->model().iDocStat) < 0)
                    break;
                w->model().openGate();
                w->showModal();
            } while (w->model().bDirty && w->model().bNext);
        }
    }
    // After the loop the window is either hidden and cached under its type with bDont_free_tables
    // reset, or deleted.
    if (w->model().bFrmCache && sessiondata::KTDM) {
        w->hide();
        w->bDont_free_tables = false;
        sessiondata::KTDM->forgetCachedFrm(w);
        sessiondata::KTDM->CacheFrm(w, type);
    } else {
        delete w;
    }
}

void OpenMessageWindow(int type, int talking_employee_number, bool activate)
{
    TKTOrder *w = LoadOrCreateFrm(type);
    w->model().iDocStat = DocKind::Query;
    w->initFormShowMdi(false);
    w->model().clearGate();
    w->model().iOrder_type_number = type;
    w->model().iMessage_Talking_Employee_Number = talking_employee_number;
    // The || chain stops at the first failing step, and the window is then closed through
    // closeFailed.
    if (!buildSteps(*w) || w->model().frame5_beforeLoadData() < 0 || w->model().frame6_loadData(DocKind::Query) < 0) {
        w->closeFailed();
        return;
    }
    w->model().openGate();
    setTabCaption(*w, activate);
    // The flags are cleared after loading, so the message window starts unchanged and with no next
    // document requested.
    w->model().bDirty = w->model().bNext = false;
}

// The synchronisation tool, one window at a time. It overwrites whole
// tables of either database, so only the system administrator's role of a
// single-company database may open it, whatever the menu shows.
void OpenSyncTool(QWidget *owner)
{
    if (foundation::Session.xb_web || foundation::Session.role_number.trimmed() != QLatin1String("1")) {
        foundation::ShowMsg(QStringLiteral("只有系统管理员可以使用数据同步"), QStringLiteral("数据同步"));
        return;
    }
    // The QPointer becomes null once the tool is destroyed, so the next call creates a new one.
    // Otherwise the existing tool is shown, raised and activated.
    static QPointer<dbsync::TSetup_DBSync> open;
    if (!open)
        open = new dbsync::TSetup_DBSync(owner ? owner->window() : nullptr);
    open->show();
    open->raise();
    open->activateWindow();
}

void OpenWindow(const QString &function_name, int order_type_number, QWidget *owner)
{
    // Types 0 and below open nothing, whatever the function name.
    if (order_type_number <= 0)
        return;
    // An exception from any opener is logged with the type number and the function name and is not
    // rethrown.
    try {
        if (function_name == QLatin1String("kt_order"))
            OpenAppendWindow(order_type_number);
        else if (function_name == QLatin1String("kt_query"))
            OpenQueryWindow(order_type_number);
        else if (function_name == QLatin1String("kt_modal_query"))
            OpenModalQueryWindow(order_type_number, owner);
        else if (function_name == QLatin1String("kt_modal_append"))
            OpenModalAppendWindow(order_type_number);
        else if (function_name == QLatin1String("kt_dbsync"))
            OpenSyncTool(owner);
    } catch (const std::exception &e) {
        data::XSaveErrorMessage(order_type_number, 0,
                                QStringLiteral("frame1_initData  ") + function_name + QStringLiteral("   ") + QString::fromUtf8(e.what()));
    }
}

void installWindowOpeners()
{
    // Each assignment replaces the opener the shell held before.
    shell::WindowOpeners &o = shell::windowOpeners();
    o.openWindow = OpenWindow;
    o.openMessageWindow = OpenMessageWindow;
    // Opens an existing document as a floating window inside owner at `at`, where negative
    // coordinates centre it. A document that fails to start is deleted and nothing is shown.
    o.openFloatingDocument = [](int type, int number, QWidget *owner, QPoint at) {
        auto *w = new TKTOrder(owner);
        w->hide();
        w->bShow_Modal = true;
        if (w->initModifyDoc(type, number) < 0) {
            delete w;
            return;
        }
        w->initFormShowModal();
        placeInside(*w, owner, at);
        w->show();
        w->raise();
    };
    // A failed query yields a default PreparedWindow. A prepared window is placed but not shown,
    // and its reminder and warning values come from the model.
    o.prepareQuery = [](int type, QWidget *owner) {
        shell::PreparedWindow prepared;
        if (TKTOrder *w = floatingQuery(type, owner)) {
            placeInside(*w, owner, QPoint(-1, -1));
            prepared.window = w;
            prepared.remind = w->model().bMain_remind;
            prepared.remindToday = w->model().bMain_remind_show_today;
            prepared.warningCount = w->model().iMain_warning_count;
            prepared.warningToday = w->model().bMain_warning_show_today;
        }
        return prepared;
    };
}

} // namespace kt::document
