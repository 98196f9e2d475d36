/*
 * The document window's frame. The constructor stacks a modal title bar (hidden until the window
 * is shown modally), a toolbar dock and a panel that rings the main component panel with four
 * empty margins, then attaches the save side to the model and applies the session font. The entry
 * points only hand opening to the model, which calls back through the view methods here
 * (typeCopied, buildControls through frame3_makeFrame, documentLoaded, showCaption). Hosting is
 * either a main-window tab with a tag from nextWindowTag or modal with bShow_Modal set, and later
 * methods branch on that flag and on the tag.
 */
#include "client/document/ktorder.h"
#include "platform/report/reportengine.h"
#include "client/document/componentbuilder.h"
#include "client/document/searchpopup.h"
#include "client/model/scriptflags.h"
#include "client/model/metadatacopy.h"
#include "client/data/dahelpers.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "client/shell/appearance.h"
#include "client/sessiondata/ktdm.h"
#include "client/saving/savepipeline.h"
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

TKTOrder::TKTOrder(QWidget *parent)
    : QWidget(parent)
    , m_model(this)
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
    // The close button goes through close(), so the window's closeEvent decides whether it really
    // closes.
    connect(modal_toolbar_close, &QToolButton::clicked, this, [this] { close(); });
    connect(modal_toolbar_max, &QToolButton::clicked, this, &TKTOrder::modal_toolbar_maxClick);
    connect(modal_toolbar_right, &QToolButton::clicked, this, &TKTOrder::modal_toolbar_rightClick);
    modal_toolbar_right->hide(); // only a detail window that follows a list docks
    // Both the bar and its caption are watched by this window's eventFilter.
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
    // Every margin starts with zero height. Left and right then get an unbounded maximum height
    // and zero width, so they stretch along their side with no thickness.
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

    // Done before FormCreate and before any entry point opens a document.
    saving::attachSaveSide(m_model);
    FormCreate();
}

TKTOrder::~TKTOrder()
{
    // The global may be null. When it is set, this window is dropped from its form cache so the
    // cache never hands out a deleted window.
    if (sessiondata::KTDM)
        sessiondata::KTDM->forgetCachedFrm(this);
    // Controls bound to the tables go before the tables.
    delete main_panel;
    // m_model is a member, so it is destroyed only after this body. The QWidget base deletes the
    // remaining children later still, so without this explicit delete the bound controls would
    // outlive the tables.
    main_panel = nullptr;
}

void TKTOrder::FormCreate()
{
    QFont f = font();
    // A size of 0 or less, or a blank family name, keeps the inherited font.
    if (Session.font_size > 0)
        f.setPointSize(Session.font_size);
    if (!Session.font_name.trimmed().isEmpty())
        f.setFamily(Session.font_name);
    setFont(f);
    modal_toolbar_caption->setFont(f);
    iDrag_com_number1 = 0;
}



QWidget *TKTOrder::hostWindow() const
{
    return window();
}

void TKTOrder::showCaption(const QString &caption)
{
    setWindowTitle(caption);
    modal_toolbar_caption->setText(caption);
    // A modal window also titles its enclosing dialog. A tab window updates its page caption only
    // once initFormShowMdi has given it a positive tag.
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
    pal.setColor(QPalette::Window, shell::formBackground());
    setPalette(pal);
    setAutoFillBackground(true);
    main_panel->setColor(shell::formBackground());
    if (shell::MainFrmOne) {
        // The main window hosts the window under this tag. An inactive page is neither shown nor
        // focused here.
        m_tag = shell::MainFrmOne->nextWindowTag();
        shell::MainFrmOne->hostWindow(this, windowCaption(), m_tag, b_active_page);
        if (!b_active_page)
            return;
    }
    show();
    setFocus();
}

void TKTOrder::initFormShowModal()
{
    bShow_Modal = true;
    m_model.sSave_Sql.clear();
    modal_tool_bar->show();
    modal_toolbar_caption->setText(windowCaption());
    const int width = m_model.orderTypeInt("form_width");
    const int height = m_model.orderTypeInt("form_height");
    // For example, width 0 and height 0 maximise the window, while width 800 and height 0 give 800
    // by the current height.
    if (width <= 0 && height <= 0) {
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        resize(width > 0 ? width : this->width(), height > 0 ? height : this->height());
    }
}

// ------------------------------------------------------------ entry points

int TKTOrder::initAppendDoc(int i_order_type_number)
{
    return m_model.openNew(i_order_type_number);
}

int TKTOrder::initModifyDoc(int i_order_type_number, int i_number)
{
    return m_model.openExisting(i_order_type_number, i_number);
}

int TKTOrder::initQuery(int i_order_type_number)
{
    return m_model.openQuery(i_order_type_number);
}

// ------------------------------------------------------------ what the model asks of its view

void TKTOrder::typeCopied()
{
    // Types for small screens cap the font size.
    const int cap = m_model.orderTypeInt("max_font_size_number");
    // Cap 2 means the session's medium size, 1 the small size, and any other value no limit. The
    // font only ever shrinks: 12 points with a small limit of 9 becomes 9, while 8 points stays 8.
    const int limit = cap == 2 ? Session.font_size_medium : cap == 1 ? Session.font_size_small : 0;
    if (limit > 0 && font().pointSize() > limit) {
        QFont f = font();
        f.setPointSize(limit);
        setFont(f);
    }
}

void TKTOrder::documentLoaded()
{
    // Only tab windows with a tag are marked, and only when either receipt flag is 1 or more.
    if (bShow_Modal || !shell::MainFrmOne || m_tag <= 0)
        return;
    const int message = m_model.orderTypeInt("f_receipt_message");
    const int loginout = m_model.orderTypeInt("f_receipt_message_loginout");
    if (message >= 1 || loginout >= 1)
        shell::MainFrmOne->MarkPage(m_tag, m_model.iMessage_Talking_Employee_Number, m_model.iOrder_type_number, loginout, message);
}

void TKTOrder::sessionFontChanged()
{
    if (!shell::MainFrmOne)
        return;
    // This changes the main window's font, not this window's.
    QFont f = shell::MainFrmOne->font();
    f.setPointSize(Session.font_size);
    shell::MainFrmOne->setFont(f);
}

DocumentModel *TKTOrder::relatedDocument(int flag) const
{
    // Parent maps to fParent_form, Child to fChild_form, and any other flag to nullptr. A QPointer
    // reads as null once its window is deleted.
    TKTOrder *other = flag == model::ScriptFlag::Parent ? fParent_form.data() : flag == model::ScriptFlag::Child ? fChild_form.data() : nullptr;
    return other ? &other->m_model : nullptr;
}

// ------------------------------------------------------------ frame3

int TKTOrder::frame3_makeFrame()
{
    try {
        // On the cached path the controls already exist, so each data source's dataset is cleared
        // while the panel is hidden, then the panel is shown again. Otherwise a builder failure
        // returns -1.
        if (m_model.bFrmCache) {
            main_panel->hide();
            for (auto &source : m_model.aDs_Table)
                if (source)
                    source->setDataSet(nullptr);
            main_panel->show();
        } else if (buildComponents() < 0) {
            return -1;
        }
        // Toolbars are shown on both paths.
        for (widgets::ToolBar *bar : main_BarDockControl->toolBars())
            bar->show();
        if (isVisible())
            repaint();
        return 1;
    } catch (const std::exception &e) {
        // The log says which path threw, and every exception ends in -1.
        m_model.logError((m_model.bFrmCache ? QStringLiteral("frame3_makeFrame  bFrmCache:") : QStringLiteral("frame3_makeFrame not bFrmCache:"))
                 + QString::fromUtf8(e.what()));
        return -1;
    }
}

int TKTOrder::buildComponents()
{
    return ComponentBuilder(*this).build();
}

// ------------------------------------------------------------ look-ups

int TKTOrder::findComByName(const QString &name)
{
    // Slots with number 0 or less are skipped. The first match wins when names repeat, and the
    // result is the index into aCom, not the component number.
    for (size_t i = 0; i < aCom.size(); ++i)
        if (aCom[i].number > 0 && aCom[i].name == name)
            return int(i);
    // A missing name goes to the error journal, except while the document is being deleted.
    if (!m_model.bDeleting)
        m_model.logError(QStringLiteral("findComByName 找不到控件") + name);
    return -1;
}

void TKTOrder::frame12_set_first_focus()
{
    // An empty name means no first focus. Otherwise the focus is set through the same property
    // call scripts use.
    if (!m_model.sFirstFocusComName.isEmpty())
        setControlPropertyByName(m_model.sFirstFocusComName, QStringLiteral("setfocus"), true);
}

} // namespace kt::document
