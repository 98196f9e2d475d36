/*
 * Provides the report designer dialog. DesignerDocument holds the template being edited, and the
 * canvas, properties panel and actions all work on that one document. Toolbar, menu and canvas
 * actions call the document's edit, undo, redo and remove methods. The document's changed,
 * selectionChanged and modifiedChanged signals refresh the action states and the window title.
 * Saving goes through a save handler set by the host, and closing with unsaved changes asks first.
 */
#include "platform/report/reportdesigner.h"

#include "platform/report/bandkinds.h"
#include "platform/report/designercanvas.h"
#include "platform/report/designerdocument.h"
#include "platform/report/designericons.h"
#include "platform/report/designerproperties.h"
#include "platform/report/fieldlist.h"
#include "platform/report/pagesetupdialog.h"
#include "platform/report/paper.h"
#include "platform/report/reportpreview.h"
#include "platform/report/windowparts.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kt::report {

// The document holds the template moved in by the constructor. `engine` is a reference that must
// outlive the designer. The widget pointers are kept for later use once the layouts have parented
// the widgets.
struct ReportDesigner::Impl {
    Impl(ReportTemplate report, ReportEngine &engine) : document(std::move(report)), engine(engine) {}

    DesignerDocument document;
    ReportEngine &engine;
    std::function<bool(const ReportTemplate &, bool)> saveHandler;
    DesignerCanvas *canvas = nullptr;
    DesignerProperties *properties = nullptr;
    FieldList *fields = nullptr;
    QStatusBar *status = nullptr;
    QLabel *zoomLabel = nullptr;
    QAction *selectTool = nullptr;
    QAction *undo = nullptr;
    QAction *redo = nullptr;
    QAction *remove = nullptr;
    QMenu *bandMenu = nullptr;
};

ReportDesigner::ReportDesigner(ReportTemplate report, ReportEngine &engine, QWidget *parent)
    : QDialog(parent), d(std::make_unique<Impl>(std::move(report), engine))
{
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    DesignerDocument &document = d->document;

    // The page in the middle.
    d->canvas = new DesignerCanvas(document);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("page_scroll"));
    scroll->setWidget(d->canvas);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll->setFrameShape(QFrame::NoFrame);
    // Painting the scroll area's background in deskColor makes the space around the canvas look
    // like the desk in the preview.
    QPalette desk = scroll->palette();
    desk.setColor(QPalette::Window, deskColor());
    scroll->setPalette(desk);
    scroll->setBackgroundRole(QPalette::Window);

    // Properties and fields on the right.
    d->properties = new DesignerProperties(document, engine);
    auto *propertyScroll = new QScrollArea;
    propertyScroll->setWidget(d->properties);
    propertyScroll->setWidgetResizable(true);
    propertyScroll->setFrameShape(QFrame::NoFrame);
    propertyScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->fields = new FieldList;
    // The field list is filled once, from whatever datasets and functions the engine has at this
    // point.
    d->fields->fill(engine.datasets(), engine.functions());
    auto *fieldPanel = new QWidget;
    auto *fieldLayout = new QVBoxLayout(fieldPanel);
    fieldLayout->setContentsMargins(4, 4, 4, 0);
    auto *fieldTitle = new QLabel(QStringLiteral("字段、函数和变量（双击插入，拖到带区上放置）"));
    fieldTitle->setWordWrap(true);
    fieldLayout->addWidget(fieldTitle);
    fieldLayout->addWidget(d->fields, 1);
    auto *side = new QSplitter(Qt::Vertical);
    side->addWidget(propertyScroll);
    side->addWidget(fieldPanel);
    side->setStretchFactor(0, 3);
    side->setStretchFactor(1, 2);
    side->setMinimumWidth(300);

    auto *split = new QSplitter(Qt::Horizontal);
    split->addWidget(scroll);
    split->addWidget(side);
    split->setStretchFactor(0, 1);
    // Extra width goes to the page, and the side panel keeps its size. The page pane cannot be
    // collapsed.
    split->setStretchFactor(1, 0);
    split->setCollapsible(0, false);
    split->setSizes({900, 340});

    // The object tools on the left.
    auto *tools = new QToolBar;
    tools->setObjectName(QStringLiteral("object_tools"));
    tools->setOrientation(Qt::Vertical);
    tools->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tools->setIconSize(QSize(24, 24));
    // A QActionGroup is exclusive by default, so exactly one tool is checked at a time, starting
    // with the select tool.
    auto *toolGroup = new QActionGroup(this);
    d->selectTool = makeAction(this, QStringLiteral("选择"), "act_select", selectToolIcon());
    d->selectTool->setCheckable(true);
    d->selectTool->setChecked(true);
    toolGroup->addAction(d->selectTool);
    tools->addAction(d->selectTool);
    // A tool of nullopt means selecting and moving rather than placing a new object.
    connect(d->selectTool, &QAction::triggered, this, [this] { d->canvas->setTool(std::nullopt); });
    const std::pair<ObjectKind, const char *> kinds[] = {{ObjectKind::Text, "act_add_text"},
                                                         {ObjectKind::Line, "act_add_line"},
                                                         {ObjectKind::Rect, "act_add_rect"},
                                                         {ObjectKind::Picture, "act_add_picture"},
                                                         {ObjectKind::Barcode, "act_add_barcode"}};
    QList<QAction *> objectTools;
    for (const auto &[kind, name] : kinds) {
        QAction *action = makeAction(this, objectKindTitle(kind), name, objectToolIcon(kind));
        action->setCheckable(true);
        action->setToolTip(QStringLiteral("%1：选中后在带区上单击放置").arg(objectKindTitle(kind)));
        toolGroup->addAction(action);
        tools->addAction(action);
        objectTools << action;
        connect(action, &QAction::triggered, this, [this, kind] {
            d->canvas->setTool(kind);
            d->canvas->setFocus();
            d->status->showMessage(QStringLiteral("在带区上单击放置%1，Esc 取消").arg(objectKindTitle(kind)));
        });
    }
    tools->addSeparator();
    d->bandMenu = new QMenu(QStringLiteral("添加带区"), this);
    d->bandMenu->setObjectName(QStringLiteral("menu_add_band"));
    for (BandKind kind : allBandKinds()) {
        QAction *action = d->bandMenu->addAction(bandKindTitle(kind));
        action->setObjectName(QStringLiteral("act_band_") + bandNamePrefix(kind));
        connect(action, &QAction::triggered, this, [this, kind] {
            QString dataset;
            // A data band needs a dataset. The user picks one from the engine's list or, if the
            // engine has none, types a name. Cancelling either dialog adds no band. Other band
            // kinds get an empty dataset.
            if (isDataBand(kind)) {
                QStringList names;
                for (const ReportDatasetPtr &candidate : d->engine.datasets())
                    names << candidate->name();
                bool ok = false;
                dataset = names.isEmpty()
                              ? QInputDialog::getText(this, QStringLiteral("添加带区"), QStringLiteral("数据集名称："),
                                                      QLineEdit::Normal, QString(), &ok)
                              : QInputDialog::getItem(this, QStringLiteral("添加带区"),
                                                      QStringLiteral("%1的数据集：").arg(bandKindTitle(kind)), names, 0,
                                                      false, &ok);
                if (!ok)
                    return;
            }
            d->document.addBand(kind, dataset.trimmed());
        });
    }
    auto *addBand = new QToolButton;
    addBand->setObjectName(QStringLiteral("btn_add_band"));
    addBand->setText(QStringLiteral("添加带区"));
    addBand->setIcon(addBandIcon());
    addBand->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    addBand->setPopupMode(QToolButton::InstantPopup);
    addBand->setMenu(d->bandMenu);
    tools->addWidget(addBand);
    // After an object is placed, the designer returns to the select tool and clears the placing
    // hint. A new text object opens text editing at once.
    connect(d->canvas, &DesignerCanvas::objectPlaced, this, [this](const QString &name) {
        d->selectTool->setChecked(true);
        d->canvas->setTool(std::nullopt);
        d->status->clearMessage();
        const ReportObject *placed = d->document.object(name);
        if (placed && placed->kind == ObjectKind::Text)
            d->properties->editText();
    });

    // File and edit actions along the top.
    QAction *save = makeAction(this, QStringLiteral("保存"), "act_save", style()->standardIcon(QStyle::SP_DialogSaveButton),
                               QKeySequence(Qt::CTRL | Qt::Key_S));
    // `this->` is needed because the local QAction named `save` hides the member function inside
    // the lambda.
    connect(save, &QAction::triggered, this, [this] { this->save(false); });
    QAction *saveAs = makeAction(this, QStringLiteral("另存为"), "act_save_as");
    connect(saveAs, &QAction::triggered, this, [this] { this->save(true); });
    d->undo = makeAction(this, QStringLiteral("撤销"), "act_undo", style()->standardIcon(QStyle::SP_ArrowBack),
                         QKeySequence(Qt::CTRL | Qt::Key_Z));
    connect(d->undo, &QAction::triggered, &document, &DesignerDocument::undo);
    d->redo = makeAction(this, QStringLiteral("重做"), "act_redo", style()->standardIcon(QStyle::SP_ArrowForward),
                         QKeySequence(Qt::CTRL | Qt::Key_Y));
    connect(d->redo, &QAction::triggered, &document, &DesignerDocument::redo);
    d->remove = makeAction(this, QStringLiteral("删除"), "act_delete", style()->standardIcon(QStyle::SP_TrashIcon));
    d->remove->setToolTip(QStringLiteral("删除所选对象或带区 (Delete)"));
    connect(d->remove, &QAction::triggered, &document, &DesignerDocument::removeSelection);
    QAction *pageSetup = makeAction(this, QStringLiteral("页面设置"), "act_page_setup",
                                    style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    // The dialog starts from the current page. Cancel leaves the template alone, and OK writes the
    // new page through document.edit like any other change.
    connect(pageSetup, &QAction::triggered, this, [this] {
        PageSetupDialog dialog(d->document.report().page, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        const PageSetup page = dialog.pageSetup();
        d->document.edit({}, [&](ReportTemplate &report) { report.page = page; });
    });
    // The properties panel's page setup request reuses the same action, so both open the same
    // dialog.
    connect(d->properties, &DesignerProperties::pageSetupRequested, pageSetup, &QAction::trigger);
    QAction *preview = makeAction(this, QStringLiteral("预览"), "act_preview",
                                  style()->standardIcon(QStyle::SP_FileDialogContentsView), QKeySequence(Qt::Key_F5));
    connect(preview, &QAction::triggered, this, [this] {
        QString error;
        // The template is prepared on each preview. On failure, the engine's error text is shown
        // and no window opens. The prepared report is moved into the preview, which runs modally.
        std::optional<PreparedReport> prepared = d->engine.prepare(d->document.report(), &error);
        if (!prepared) {
            QMessageBox::warning(this, QStringLiteral("预览"), QStringLiteral("报表无法生成：\n%1").arg(error));
            return;
        }
        ReportPreview window(std::move(*prepared), this);
        window.setReportName(d->document.report().name);
        window.exec();
    });
    QAction *zoomIn = makeAction(this, QStringLiteral("放大"), "act_zoom_in", style()->standardIcon(QStyle::SP_ArrowUp),
                                 QKeySequence::ZoomIn);
    // Each step multiplies or divides by 1.25, so zooming in and back out returns to the same
    // value. For example, 1 becomes 1.25 and then 1.5625. The label is updated through
    // zoomChanged.
    connect(zoomIn, &QAction::triggered, this, [this] { d->canvas->setZoom(d->canvas->zoom() * 1.25); });
    QAction *zoomOut = makeAction(this, QStringLiteral("缩小"), "act_zoom_out",
                                  style()->standardIcon(QStyle::SP_ArrowDown), QKeySequence::ZoomOut);
    connect(zoomOut, &QAction::triggered, this, [this] { d->canvas->setZoom(d->canvas->zoom() / 1.25); });
    QAction *close = makeAction(this, QStringLiteral("关闭"), "act_close", style()->standardIcon(QStyle::SP_DialogCloseButton));
    connect(close, &QAction::triggered, this, &ReportDesigner::reject);

    auto *top = new QToolBar;
    top->setObjectName(QStringLiteral("designer_toolbar"));
    top->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    top->setIconSize(QSize(18, 18));
    top->addActions({save, saveAs});
    top->addSeparator();
    top->addActions({d->undo, d->redo, d->remove});
    top->addSeparator();
    top->addActions({pageSetup, preview});
    top->addSeparator();
    top->addActions({zoomIn, zoomOut});
    d->zoomLabel = new QLabel;
    d->zoomLabel->setObjectName(QStringLiteral("lbl_zoom"));
    d->zoomLabel->setMinimumWidth(48);
    d->zoomLabel->setAlignment(Qt::AlignCenter);
    top->addWidget(d->zoomLabel);
    auto *spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    top->addWidget(spacer);
    top->addAction(close);

    auto *menus = new QMenuBar;
    QMenu *file = menus->addMenu(QStringLiteral("文件(&F)"));
    file->addActions({save, saveAs});
    file->addSeparator();
    file->addActions({pageSetup, preview});
    file->addSeparator();
    file->addAction(close);
    QMenu *edit = menus->addMenu(QStringLiteral("编辑(&E)"));
    edit->addActions({d->undo, d->redo});
    edit->addSeparator();
    edit->addAction(d->remove);
    QMenu *insert = menus->addMenu(QStringLiteral("插入(&I)"));
    insert->addActions(objectTools);
    insert->addSeparator();
    insert->addMenu(d->bandMenu);
    QMenu *view = menus->addMenu(QStringLiteral("视图(&V)"));
    view->addActions({zoomIn, zoomOut});

    d->status = new QStatusBar;
    d->status->setSizeGripEnabled(false);
    // Hover text is shown only when no placing tool is active, so the placing hint stays visible.
    connect(d->canvas, &DesignerCanvas::hoverText, this, [this](const QString &text) {
        if (d->canvas->tool() == std::nullopt)
            d->status->showMessage(text);
    });

    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    middle->addWidget(tools);
    middle->addWidget(split, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menus);
    layout->addWidget(top);
    layout->addLayout(middle, 1);
    layout->addWidget(d->status);

    connect(d->canvas, &DesignerCanvas::textEditRequested, d->properties, &DesignerProperties::editText);
    connect(d->canvas, &DesignerCanvas::zoomChanged, this,
            [this](double zoom) { d->zoomLabel->setText(QStringLiteral("%1%").arg(qRound(zoom * 100))); });
    connect(d->fields, &FieldList::insertRequested, this, [this](const QString &text) {
        // insertIntoText returns false when it cannot insert the text. In that case a hint shows
        // for 5 seconds instead.
        if (!d->properties->insertIntoText(text))
            d->status->showMessage(QStringLiteral("请先在页面上选择一个文本对象，或把字段拖到带区上"), 5000);
    });
    // Recomputes the undo, redo and delete states and the title. "[*]" is Qt's placeholder that
    // setWindowModified shows or hides.
    const auto updateActions = [this] {
        d->undo->setEnabled(d->document.canUndo());
        d->redo->setEnabled(d->document.canRedo());
        d->remove->setEnabled(!d->document.selectedObjects().isEmpty() || !d->document.selectedBand().isEmpty());
        const QString name = d->document.report().name;
        setWindowTitle(name.isEmpty() ? QStringLiteral("报表设计[*]") : QStringLiteral("报表设计 - %1[*]").arg(name));
    };
    connect(&document, &DesignerDocument::changed, this, updateActions);
    connect(&document, &DesignerDocument::selectionChanged, this, updateActions);
    connect(&document, &DesignerDocument::modifiedChanged, this, &QWidget::setWindowModified);
    // The signals fire only on later changes, so the starting state is set by calling the lambda
    // once.
    updateActions();
    d->zoomLabel->setText(QStringLiteral("100%"));

    const QScreen *screen = parent ? parent->screen() : QApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1400, 900);
    // The window takes 90% of the screen's free area, but is no smaller than 1280 × 860 or the
    // whole area if that is smaller. For example, 1920 × 1040 gives 1728 × 936, and 1366 × 728
    // gives 1280 × 728. With no screen, 1400 × 900 is used.
    resize(std::max(room.width() * 9 / 10, std::min(1280, room.width())),
           std::max(room.height() * 9 / 10, std::min(860, room.height())));
}

ReportDesigner::~ReportDesigner() = default;

// The reference points into the document, so it follows every later edit.
const ReportTemplate &ReportDesigner::currentTemplate() const
{
    return d->document.report();
}

bool ReportDesigner::isModified() const
{
    return d->document.isModified();
}

void ReportDesigner::setModified(bool modified)
{
    d->document.setModified(modified);
}

QString ReportDesigner::selectedObject() const
{
    return d->document.currentObject();
}

// An empty name clears the selection instead of selecting.
void ReportDesigner::selectObject(const QString &name)
{
    if (name.isEmpty())
        d->document.clearSelection();
    else
        d->document.selectObjects({name});
}

void ReportDesigner::setSaveHandler(std::function<bool(const ReportTemplate &, bool)> save)
{
    d->saveHandler = std::move(save);
}

// Without a handler, nothing is saved and the template stays modified. The handler receives the
// template and the saveAs flag. A false result leaves the modified flag set. Only a true result
// clears it and shows a 3-second message.
bool ReportDesigner::save(bool saveAs)
{
    if (!d->saveHandler)
        return false;
    d->document.closeMerge();
    if (!d->saveHandler(d->document.report(), saveAs))
        return false;
    d->document.setModified(false);
    d->status->showMessage(QStringLiteral("已保存"), 3000);
    return true;
}

QRect ReportDesigner::objectViewRect(const QString &name) const
{
    // The canvas rect is rounded to whole pixels by toRect.
    return d->canvas->objectRect(name).toRect();
}

QRect ReportDesigner::bandViewRect(const QString &bandName) const
{
    return d->canvas->bandBodyRect(d->document.bandIndex(bandName)).toRect();
}

// QDialog's close and Esc also come here. Yes saves, and if saving fails the designer stays open.
// No closes without saving. Cancel, or dismissing the question, keeps the designer open.
void ReportDesigner::reject()
{
    if (d->document.isModified()) {
        QMessageBox ask(QMessageBox::Question, QStringLiteral("报表设计"), QStringLiteral("报表已修改，是否保存？"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
        ask.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
        ask.button(QMessageBox::No)->setText(QStringLiteral("否"));
        ask.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
        ask.setDefaultButton(QMessageBox::Yes);
        switch (ask.exec()) {
        case QMessageBox::Yes:
            if (!save(false))
                return;
            break;
        case QMessageBox::No:
            break;
        default:
            return;
        }
    }
    QDialog::reject();
}

} // namespace kt::report
