#include "client/document/ktorder.h"
#include "client/document/componentbuilder.h"
#include "client/document/metadatacopy.h"
#include "client/data/dahelpers.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "client/shell/appearance.h"
#include "client/sessiondata/ktdm.h"
#include "client/sessiondata/maindata.h"
#include "client/shell/mainwindow.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/toolbars.h"

#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace kt::document {

using foundation::Session;

namespace {

QColor windowsColor(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

} // namespace

TKTOrder::TKTOrder(QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The modal title bar: caption, dock right, maximise, close (shown only modally).
    modal_tool_bar = new QWidget(this);
    auto *bar = new QHBoxLayout(modal_tool_bar);
    bar->setContentsMargins(8, 2, 2, 2);
    modal_toolbar_caption = new QLabel(modal_tool_bar);
    modal_toolbar_right = new QToolButton(modal_tool_bar);
    modal_toolbar_right->setText(QStringLiteral("⇥"));
    modal_toolbar_max = new QToolButton(modal_tool_bar);
    modal_toolbar_max->setText(QStringLiteral("□"));
    modal_toolbar_close = new QToolButton(modal_tool_bar);
    modal_toolbar_close->setText(QStringLiteral("✕"));
    bar->addWidget(modal_toolbar_caption, 1);
    bar->addWidget(modal_toolbar_right);
    bar->addWidget(modal_toolbar_max);
    bar->addWidget(modal_toolbar_close);
    modal_tool_bar->hide();
    outer->addWidget(modal_tool_bar);
    connect(modal_toolbar_close, &QToolButton::clicked, this, [this] { close(); });
    connect(modal_toolbar_max, &QToolButton::clicked, this, &TKTOrder::modal_toolbar_maxClick);
    connect(modal_toolbar_right, &QToolButton::clicked, this, &TKTOrder::modal_toolbar_rightClick);
    modal_toolbar_right->hide(); // only a detail window that follows a list docks
    modal_tool_bar->installEventFilter(this);
    modal_toolbar_caption->installEventFilter(this);

    main_BarDockControl = new widgets::BarDock(this);
    outer->addWidget(main_BarDockControl);

    // The component area with its four blank margins.
    auto *frame = new widgets::Panel(this);
    outer->addWidget(frame, 1);
    Bevel_top = new QWidget(frame);
    Bevel_bottom = new QWidget(frame);
    Bevel_left = new QWidget(frame);
    Bevel_right = new QWidget(frame);
    for (QWidget *b : {Bevel_top, Bevel_bottom, Bevel_left, Bevel_right}) {
        b->setFixedHeight(0);
        b->setMinimumWidth(0);
    }
    Bevel_left->setFixedHeight(QWIDGETSIZE_MAX);
    Bevel_right->setFixedHeight(QWIDGETSIZE_MAX);
    Bevel_left->setMinimumHeight(0);
    Bevel_right->setMinimumHeight(0);
    Bevel_left->setFixedWidth(0);
    Bevel_right->setFixedWidth(0);
    frame->addControl(Bevel_top, widgets::Align::Top);
    frame->addControl(Bevel_bottom, widgets::Align::Bottom);
    frame->addControl(Bevel_left, widgets::Align::Left);
    frame->addControl(Bevel_right, widgets::Align::Right);
    main_panel = new widgets::Panel(frame);
    frame->addControl(main_panel, widgets::Align::Client);
    main_panel->hide();

    m_formulas = std::make_unique<formula::FormulaEvaluator>(*this);
    FormCreate();
}

TKTOrder::~TKTOrder()
{
    if (sessiondata::KTDM)
        sessiondata::KTDM->forgetCachedFrm(this);
    // Controls bound to the tables go before the tables.
    delete main_panel;
    main_panel = nullptr;
}

void TKTOrder::FormCreate()
{
    QFont f = font();
    if (Session.font_size > 0)
        f.setPointSize(Session.font_size);
    if (!Session.font_name.trimmed().isEmpty())
        f.setFamily(Session.font_name);
    setFont(f);
    modal_toolbar_caption->setFont(f);
    resetState();
}

void TKTOrder::resetState()
{
    iDefault_print_company_number = 0;
    bDirty = bDirtyNew = bNext = bDelete = bDeleting = false;
    bFrmCache = false;
    aSave_DD_New.clear();
    iSave_DD_New_Count = 0;
    iParent_order_type_number = 0;
    iLink_parent_table_number = 0;
    sFirstFocusComName.clear();
    iDrag_com_number1 = 0;
}

QWidget *TKTOrder::hostWindow() const
{
    return window();
}

void TKTOrder::setWindowCaption(const QString &caption)
{
    m_caption = caption;
    setWindowTitle(caption);
    modal_toolbar_caption->setText(caption);
    if (bShow_Modal) {
        if (QWidget *w = window(); w && w != this)
            w->setWindowTitle(caption);
    } else if (shell::MainFrmOne && m_tag > 0) {
        shell::MainFrmOne->SetPageCaption(caption, m_tag, false);
    }
}

void TKTOrder::initFormShowMdi(bool b_active_page)
{
    bActive_Page = b_active_page;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, windowsColor(Session.form_color));
    setPalette(pal);
    setAutoFillBackground(true);
    main_panel->setColor(windowsColor(Session.form_color));
    if (shell::MainFrmOne) {
        m_tag = shell::MainFrmOne->nextWindowTag();
        shell::MainFrmOne->hostWindow(this, m_caption, m_tag, b_active_page);
        if (!b_active_page)
            return;
    }
    show();
    setFocus();
}

void TKTOrder::initFormShowModal()
{
    bShow_Modal = true;
    sSave_Sql.clear();
    modal_tool_bar->show();
    modal_toolbar_caption->setText(m_caption);
    int width = 0, height = 0;
    if (cds_order_type.active() && !cds_order_type.isEmpty()) {
        width = cds_order_type.fieldByName(QStringLiteral("form_width"))->asInteger();
        height = cds_order_type.fieldByName(QStringLiteral("form_height"))->asInteger();
    }
    if (width <= 0 && height <= 0) {
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        resize(width > 0 ? width : this->width(), height > 0 ? height : this->height());
    }
}

void TKTOrder::logError(const QString &text) const
{
    data::XSaveErrorMessage(iOrder_type_number, iOrder_number, text);
}

// ------------------------------------------------------------ entry points

int TKTOrder::runEntry(int i_order_type_number, int docStat, const std::function<int()> &load, bool initData)
{
    clearGate();
    iOrder_type_number = i_order_type_number;
    iDocStat = docStat;
    int result = 1;
    if (frame1_initData() < 0 || frame2_makeDataSet() < 0 || frame3_makeFrame() < 0 || frame5_beforeLoadData() < 0 || load() < 0) {
        result = -1;
    } else {
        if (initData)
            frame9_table_initData();
        frame11_component_old_editbutton();
    }
    openGate();
    return result;
}

int TKTOrder::initAppendDoc(int i_order_type_number)
{
    iOrder_number = -1;
    return runEntry(i_order_type_number, 1, [this] { return frame6_loadData(1); }, true);
}

int TKTOrder::initModifyDoc(int i_order_type_number, int i_number)
{
    iOrder_number = i_number;
    return runEntry(i_order_type_number, 2, [this] { return frame6_loadData(2); }, false);
}

int TKTOrder::initQuery(int i_order_type_number)
{
    return runEntry(i_order_type_number, 3, [this] { return frame6_loadData(3); }, false);
}

// ------------------------------------------------------------ frame1 … frame3

int TKTOrder::frame1_initData()
{
    int step = 1;
    try {
        const QString byType = QStringLiteral("order_type_number=") + QString::number(iOrder_type_number);
        if (sessiondata::MainDataSets) {
            sessiondata::MainDataSets->ReloadPV();
            copyRows(sessiondata::MainDataSets->cds_main_pv, cds_order_pv, byType);
            copyRows(sessiondata::MainDataSets->cds_main_verify, cds_verify, byType);
        }
        step = 2;
        if (bFrmCache) {
            // A cached window keeps its metadata; only the load queries start afresh.
            for (cds_table.first(); !cds_table.eof(); cds_table.next()) {
                cds_table.edit();
                cds_table.fieldByName(QStringLiteral("select_sql"))->setValue(cds_table.fieldByName(QStringLiteral("old_select_sql"))->value());
                cds_table.post();
            }
        } else {
            step = 3;
            if (!sessiondata::KTDM)
                throw std::runtime_error("the metadata set is not loaded");
            sessiondata::TKTDM &dm = *sessiondata::KTDM;
            copyRows(dm.kt_order_type, cds_order_type, byType);
            copyRows(dm.kt_table, cds_table, byType);
            copyRows(dm.kt_component, cds_component, byType);
            copyRows(dm.kt_backfill, cds_backfill, byType);
            copyRows(dm.kt_var, cds_var, byType);
            cds_icon.cloneCursor(dm.kt_icon, true);
            copyRows(dm.kt_save_dd, cds_save_dd, byType);
            copyRows(dm.kt_delete_check, cds_delete_check, byType);
            cds_clone_table.cloneCursor(cds_table, true);
            cds_clone_component.cloneCursor(cds_component, true);
            if (cds_order_type.isEmpty())
                throw std::runtime_error(QStringLiteral("document type %1 is not in the metadata").arg(iOrder_type_number).toStdString());
            step = 4;
            setWindowCaption(cds_order_type.fieldByName(QStringLiteral("order_type_name"))->asString());
        }
        step = 5;
        const int cap = cds_order_type.isEmpty() ? 0 : cds_order_type.fieldByName(QStringLiteral("max_font_size_number"))->asInteger();
        const int limit = cap == 2 ? Session.font_size_medium : cap == 1 ? Session.font_size_small : 0;
        if (limit > 0 && font().pointSize() > limit) {
            QFont f = font();
            f.setPointSize(limit);
            setFont(f);
        }
        return 1;
    } catch (const std::exception &e) {
        logError(QStringLiteral("frame1_initData error_pos:%1  %2").arg(step).arg(QString::fromUtf8(e.what())));
        return -1;
    }
}

int TKTOrder::frame2_makeDataSet()
{
    if (bFrmCache)
        return 1;
    try {
        aForm_Var.clear();
        for (cds_var.first(); !cds_var.eof(); cds_var.next())
            aForm_Var.push_back({cds_var.fieldByName(QStringLiteral("var_name"))->asString(), QVariant(),
                                 cds_var.fieldByName(QStringLiteral("data_type_number"))->asInteger()});
        iForm_Var_Count = int(aForm_Var.size());

        int highest = 0;
        for (cds_table.first(); !cds_table.eof(); cds_table.next())
            highest = std::max(highest, cds_table.fieldByName(QStringLiteral("table_number"))->asInteger());
        iTable_count = highest + 1;
        m_ownTableCount = iTable_count;
        const size_t n = size_t(iTable_count);
        aCds_Table.assign(n, nullptr);
        aDs_Table.clear();
        aDs_Table.resize(n);
        aCds_Save.clear();
        aCds_Save.resize(n);
        m_ownedTables.clear();
        m_ownedTables.resize(n);
        sTable = QStringList(iTable_count, QString());
        aMax_item_number.assign(n, 0);
        aMax_item_index.assign(n, 0);
        aMax_update_index.assign(n, 0);

        for (cds_table.first(); !cds_table.eof(); cds_table.next()) {
            const int t = cds_table.fieldByName(QStringLiteral("table_number"))->asInteger();
            if (t < 0)
                continue;
            if (!cds_table.fieldByName(QStringLiteral("clone_parent_table_name"))->asString().trimmed().isEmpty()) {
                iLink_parent_table_number = t;
            } else {
                m_ownedTables[size_t(t)] = std::make_unique<dataset::TClientDataSet>();
                aCds_Table[size_t(t)] = m_ownedTables[size_t(t)].get();
                aCds_Table[size_t(t)]->tag = t;
                aCds_Table[size_t(t)]->name = cds_table.fieldByName(QStringLiteral("table_formula_name"))->asString();
            }
            aDs_Table[size_t(t)] = std::make_unique<dataset::TDataSource>();
            sTable[t] = cds_table.fieldByName(QStringLiteral("table_formula_name"))->asString();
            if (cds_table.fieldByName(QStringLiteral("table_save_mode_number"))->asInteger() > 0) {
                aCds_Save[size_t(t)] = std::make_unique<dataset::TClientDataSet>();
                aCds_Save[size_t(t)]->tag = t;
            }
        }

        int slot = 0;
        for (cds_component.first(); !cds_component.eof(); cds_component.next()) {
            if (cds_component.fieldByName(QStringLiteral("f_formula_compile"))->asInteger() <= 0)
                continue;
            cds_component.edit();
            cds_component.fieldByName(QStringLiteral("script_array_index"))->setValue(slot++);
            cds_component.fieldByName(QStringLiteral("f_compiled"))->setValue(0);
            cds_component.post();
        }
        cds_component.mergeChangeLog();
        i_script_count = slot;
        return 1;
    } catch (const std::exception &e) {
        logError(QStringLiteral("frame2_MakeDataSet ") + QString::fromUtf8(e.what()));
        return -1;
    }
}

int TKTOrder::frame3_makeFrame()
{
    try {
        if (bFrmCache) {
            main_panel->hide();
            for (auto &source : aDs_Table)
                if (source)
                    source->setDataSet(nullptr);
            main_panel->show();
        } else if (buildComponents() < 0) {
            return -1;
        }
        for (widgets::ToolBar *bar : main_BarDockControl->toolBars())
            bar->show();
        if (isVisible())
            repaint();
        return 1;
    } catch (const std::exception &e) {
        logError((bFrmCache ? QStringLiteral("frame3_makeFrame  bFrmCache:") : QStringLiteral("frame3_makeFrame not bFrmCache:"))
                 + QString::fromUtf8(e.what()));
        return -1;
    }
}

int TKTOrder::buildComponents()
{
    return ComponentBuilder(*this).build();
}

int TKTOrder::addCopiedTable(const QString &name, const dataset::TClientDataSet &source)
{
    // A window used again (from the form cache) refreshes the copies it got before.
    for (int t = m_ownTableCount; t < iTable_count; ++t) {
        if (sTable.at(t) == name) {
            if (source.active())
                aCds_Table[size_t(t)]->setData(source.data());
            return t;
        }
    }
    const int t = iTable_count++;
    m_ownedTables.push_back(std::make_unique<dataset::TClientDataSet>());
    dataset::TClientDataSet *ds = m_ownedTables.back().get();
    ds->name = name;
    ds->tag = t;
    if (source.active())
        ds->setData(source.data());
    aCds_Table.push_back(ds);
    aDs_Table.push_back(std::make_unique<dataset::TDataSource>());
    aDs_Table.back()->setDataSet(ds);
    aCds_Save.push_back(nullptr);
    sTable << name;
    aMax_item_number.push_back(0);
    aMax_item_index.push_back(0);
    aMax_update_index.push_back(0);
    return t;
}

// ------------------------------------------------------------ look-ups

int TKTOrder::findComByName(const QString &name)
{
    for (size_t i = 0; i < aCom.size(); ++i)
        if (aCom[i].number > 0 && aCom[i].name == name)
            return int(i);
    if (!bDeleting)
        logError(QStringLiteral("findComByName 找不到控件") + name);
    return -1;
}

int TKTOrder::findTableByName(const QString &name)
{
    for (int t = 0; t < sTable.size(); ++t)
        if (!sTable.at(t).isEmpty() && sTable.at(t) == name)
            return t;
    logError(QStringLiteral("findTableByName 找不到表") + name);
    return -1;
}

int TKTOrder::findVarByName(const QString &name) const
{
    for (size_t i = 0; i < aForm_Var.size(); ++i)
        if (aForm_Var[i].name == name)
            return int(i);
    return -1;
}

QVariant TKTOrder::findVarValueByName(const QString &name) const
{
    const int i = findVarByName(name);
    return i < 0 ? QVariant() : aForm_Var[size_t(i)].value;
}

bool TKTOrder::findBackFill(const QString &table_field) const
{
    if (!sessiondata::KTDM)
        return false;
    for (const QString &f : sessiondata::KTDM->aBackFillField)
        if (f.compare(table_field, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TKTOrder::locateComponent(int component_number)
{
    return cds_clone_component.active()
           && cds_clone_component.locate(QStringLiteral("component_number"), component_number);
}

// ------------------------------------------------------------ formulas

QVariant TKTOrder::makeFormula(const QString &s_formula, bool b_variable_compile)
{
    // Value changes made by the formula itself must not trigger the window's reactions.
    GatePause pause(*this);
    QVariant result;
    int slot = -1;
    if (b_variable_compile && iCurrentComponentNumber > 0 && locateComponent(iCurrentComponentNumber)
        && cds_clone_component.fieldByName(QStringLiteral("f_formula_compile"))->asInteger() >= 1)
        slot = cds_clone_component.fieldByName(QStringLiteral("script_array_index"))->asInteger();
    if (slot >= 0) {
        result = m_formulas->evaluateCompiled(slot, s_formula);
        if (m_formulas->isCompiled(slot) && locateComponent(iCurrentComponentNumber)
            && cds_clone_component.fieldByName(QStringLiteral("f_compiled"))->asInteger() != 1) {
            cds_clone_component.edit();
            cds_clone_component.fieldByName(QStringLiteral("f_compiled"))->setValue(1);
            cds_clone_component.post();
            cds_clone_component.mergeChangeLog();
        }
    } else {
        result = m_formulas->evaluateShared(s_formula);
    }
    return result;
}

int TKTOrder::showMessage(const QString &text, const QString &caption, int flags)
{
    return foundation::ShowMsg(text, caption.trimmed().isEmpty() ? m_caption : caption, flags);
}

QDateTime TKTOrder::serverTime()
{
    return data::GetTime(0);
}

void TKTOrder::formulaFailed(const QString &prefix, const QString &errorText)
{
    QString formula;
    if (iCurrentComponentNumber > 0 && locateComponent(iCurrentComponentNumber))
        formula = cds_clone_component.fieldByName(QStringLiteral("variable_formula"))->asString();
    logError(prefix + errorText + QStringLiteral("  ") + QString::number(iCurrentComponentNumber) + QStringLiteral("  ") + formula);
}

} // namespace kt::document
