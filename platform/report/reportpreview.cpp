/*
 * A print-preview dialog over one prepared report: a toolbar of actions for printing, exporting,
 * zooming and turning pages sits above a scroll area holding a PreviewPage that draws the current
 * page. Every page turn goes through goToPage and every zoom change through setZoom; both clamp
 * the value and keep the page view, labels and action states in step. Printing and exports hand
 * the report to the output functions, with the file name taken from the report's name made safe
 * for the file system, and a host-set chooser may replace the save dialog. Ctrl with the mouse
 * wheel over the page zooms.
 */
#include "platform/report/reportpreview.h"

#include "platform/report/paper.h"
#include "platform/report/previewpage.h"
#include "platform/report/reportoutput.h"
#include "platform/report/windowparts.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace kt::report {

namespace {

// Each zoom step multiplies or divides by 1.25, and the zoom stays between 25 % and 500 %.
constexpr double kZoomStep = 1.25;
constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 5;

} // namespace

struct ReportPreview::Impl {
    PreparedReport report;
    QString name = QStringLiteral("报表");
    // Zero-based index of the shown page; the label shows it plus one.
    int page = 0;
    double zoom = 1;
    PreviewPage *pageView = nullptr;
    QScrollArea *scroll = nullptr;
    QLabel *pageLabel = nullptr;
    QLabel *zoomLabel = nullptr;
    QAction *first = nullptr, *prior = nullptr, *next = nullptr, *last = nullptr;
    // When set, it is asked for the export path in place of the save dialog; an empty answer
    // cancels.
    FileChooser chooseFile;
};

ReportPreview::ReportPreview(PreparedReport report, QWidget *parent) : QDialog(parent), d(std::make_unique<Impl>())
{
    d->report = std::move(report);
    setReportName(d->report.name);
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);

    auto *toolbar = new QToolBar(this);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolbar->setIconSize(QSize(18, 18));
    const auto addButton = [this, toolbar](const QString &text, const char *name, QStyle::StandardPixmap icon,
                                           const QKeySequence &key, auto slot) {
        // The button is btn_…, its action act_….
        const QByteArray actionName = "act_" + QByteArray(name).mid(4);
        QAction *action = makeAction(this, text, actionName.constData(), style()->standardIcon(icon), key);
        toolbar->addAction(action);
        toolbar->widgetForAction(action)->setObjectName(QLatin1String(name));
        // Connected with the dialog as context, so the slot goes away with the dialog.
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    addButton(QStringLiteral("打印"), "btn_print", QStyle::SP_FileDialogDetailedView, QKeySequence::Print, [this] {
        QPrinter printer(QPrinter::HighResolution);
        // The dialog offers the report's paper.
        const PageSetup &page = d->report.page;
        printer.setPageSize(QPageSize(QSizeF(page.width, page.height), QPageSize::Millimeter));
        printer.setPageOrientation(page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        QPrintDialog dialog(&printer, this);
        dialog.setWindowTitle(QStringLiteral("打印"));
        // The dialog's page range runs from 1 to the report's page count.
        dialog.setMinMax(1, int(d->report.pages.size()));
        dialog.setOption(QAbstractPrintDialog::PrintPageRange);
        if (dialog.exec() != QDialog::Accepted)
            return;
        QString error;
        if (!printTo(printer, &error))
            QMessageBox::warning(this, QStringLiteral("打印"), QStringLiteral("打印失败：%1").arg(error));
    });
    const auto exportWith = [this](const QString &title, const QString &suffix, const QString &filter,
                                   bool (ReportPreview::*write)(const QString &, QString *)) {
        // The proposed file is the report's name plus the suffix in the Documents folder, e.g.
        // 月报.pdf there; an empty path means the user cancelled.
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString proposed = QDir(folder).filePath(d->name + suffix);
        const QString path = d->chooseFile ? d->chooseFile(proposed, filter) : QFileDialog::getSaveFileName(this, title, proposed, filter);
        if (path.isEmpty())
            return;
        QString error;
        // The writer is a member-function pointer, so exportPdf and exportXlsx share one dialog
        // and error message.
        if (!(this->*write)(path, &error))
            QMessageBox::warning(this, title, QStringLiteral("导出失败：%1").arg(error));
    };
    addButton(QStringLiteral("导出PDF"), "btn_pdf", QStyle::SP_DialogSaveButton, {}, [exportWith] {
        exportWith(QStringLiteral("导出PDF"), QStringLiteral(".pdf"), QStringLiteral("PDF 文件 (*.pdf)"),
                   &ReportPreview::exportPdf);
    });
    addButton(QStringLiteral("导出Excel"), "btn_xlsx", QStyle::SP_DialogSaveButton, {}, [exportWith] {
        exportWith(QStringLiteral("导出Excel"), QStringLiteral(".xlsx"), QStringLiteral("Excel 工作簿 (*.xlsx)"),
                   &ReportPreview::exportXlsx);
    });
    toolbar->addSeparator();
    addButton(QStringLiteral("放大"), "btn_zoom_in", QStyle::SP_ArrowUp, QKeySequence::ZoomIn,
              [this] { setZoom(d->zoom * kZoomStep); });
    addButton(QStringLiteral("缩小"), "btn_zoom_out", QStyle::SP_ArrowDown, QKeySequence::ZoomOut,
              [this] { setZoom(d->zoom / kZoomStep); });
    addButton(QStringLiteral("适合页宽"), "btn_fit_width", QStyle::SP_TitleBarMaxButton, {}, [this] {
        // The zoom at which the page's width in millimetres times pixelsPerMm(1) fills the
        // viewport less the desk margin on both sides.
        const int room = d->scroll->viewport()->width() - 2 * PreviewPage::kDeskMargin;
        setZoom(room / pixelsPerMm(1) / d->report.pageSize().width());
    });
    d->zoomLabel = new QLabel(this);
    d->zoomLabel->setObjectName(QStringLiteral("lbl_zoom"));
    d->zoomLabel->setMinimumWidth(48);
    d->zoomLabel->setAlignment(Qt::AlignCenter);
    toolbar->addWidget(d->zoomLabel);
    toolbar->addSeparator();
    d->first = addButton(QStringLiteral("首页"), "btn_first", QStyle::SP_MediaSkipBackward, Qt::Key_Home,
                         [this] { goToPage(0); });
    d->prior = addButton(QStringLiteral("上一页"), "btn_prior", QStyle::SP_MediaSeekBackward, Qt::Key_PageUp,
                         [this] { goToPage(d->page - 1); });
    d->pageLabel = new QLabel(this);
    d->pageLabel->setObjectName(QStringLiteral("lbl_page"));
    d->pageLabel->setAlignment(Qt::AlignCenter);
    d->pageLabel->setContentsMargins(8, 0, 8, 0);
    toolbar->addWidget(d->pageLabel);
    d->next = addButton(QStringLiteral("下一页"), "btn_next", QStyle::SP_MediaSeekForward, Qt::Key_PageDown,
                        [this] { goToPage(d->page + 1); });
    d->last = addButton(QStringLiteral("末页"), "btn_last", QStyle::SP_MediaSkipForward, Qt::Key_End,
                        [this] { goToPage(int(d->report.pages.size()) - 1); });
    toolbar->addSeparator();
    addButton(QStringLiteral("关闭"), "btn_close", QStyle::SP_DialogCloseButton, {}, [this] { reject(); });

    // Created without a parent; setWidget makes the scroll area its owner.
    d->pageView = new PreviewPage(d->report);
    d->scroll = new QScrollArea(this);
    d->scroll->setObjectName(QStringLiteral("preview_scroll"));
    d->scroll->setWidget(d->pageView);
    d->scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    d->scroll->setFrameShape(QFrame::NoFrame);
    QPalette desk = d->scroll->palette();
    desk.setColor(QPalette::Window, deskColor());
    d->scroll->setPalette(desk);
    d->scroll->setBackgroundRole(QPalette::Window);
    // The filter sees Ctrl+wheel on the viewport before the scroll area scrolls; see eventFilter.
    d->scroll->viewport()->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(d->scroll, 1);

    if (const QScreen *screen = parent ? parent->screen() : QApplication::primaryScreen()) {
        const QRect room = screen->availableGeometry();
        // Four fifths of the screen's free width and nine tenths of its height, at least 800 ×
        // 600: a 1920 × 1040 area gives 1536 × 936.
        resize(std::max(800, room.width() * 4 / 5), std::max(600, room.height() * 9 / 10));
    } else {
        resize(1000, 760);
    }
    // Runs only after the labels and page actions exist, since setZoom and goToPage update them.
    setZoom(1);
    goToPage(0);
    d->scroll->setFocus(); // the keys scroll and turn the pages from the start
}

ReportPreview::~ReportPreview() = default;

const PreparedReport &ReportPreview::report() const
{
    return d->report;
}

int ReportPreview::currentPage() const
{
    return d->page;
}

void ReportPreview::goToPage(int page)
{
    const int count = int(d->report.pages.size());
    // Out-of-range pages are pulled to the nearest page; with no pages the index is 0, the label
    // reads 0 of 0 and all four page actions are disabled.
    d->page = std::clamp(page, 0, std::max(0, count - 1));
    d->pageView->showPage(d->page);
    d->pageLabel->setText(QStringLiteral("第 %1 页 共 %2 页").arg(count ? d->page + 1 : 0).arg(count));
    d->first->setEnabled(d->page > 0);
    d->prior->setEnabled(d->page > 0);
    d->next->setEnabled(d->page < count - 1);
    d->last->setEnabled(d->page < count - 1);
    // Each page change starts at the top of the new page.
    d->scroll->verticalScrollBar()->setValue(0);
}

double ReportPreview::zoom() const
{
    return d->zoom;
}

void ReportPreview::setZoom(double zoom)
{
    // E.g. two zoom-in steps from 100 % give 1.5625, shown as 156 %; one step from 4.5 gives
    // 5.625, clamped to 5.
    d->zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    d->pageView->setZoom(d->zoom);
    d->zoomLabel->setText(QStringLiteral("%1%").arg(std::lround(d->zoom * 100)));
}

bool ReportPreview::exportPdf(const QString &path, QString *error)
{
    return writePdf(d->report, path, error);
}

bool ReportPreview::exportXlsx(const QString &path, QString *error)
{
    return writeXlsx(d->report, path, error);
}

bool ReportPreview::printTo(QPrinter &printer, QString *error)
{
    // The preview's file-safe name is set first, so printReport keeps it instead of the report's
    // own name.
    printer.setDocName(d->name);
    if (!printReport(d->report, printer, error))
        return false;
    // Emitted only after every page in the range went to the printer or PDF file.
    emit printed();
    return true;
}

void ReportPreview::setFileChooser(FileChooser choose)
{
    d->chooseFile = std::move(choose);
}

void ReportPreview::setReportName(const QString &name)
{
    // The name becomes a file name: nothing in it may lead to another folder.
    QString file = name.trimmed();
    // Backslash, slash, colon, the wildcard and quote characters, angle brackets, the pipe and
    // control characters each become an underscore; then leading dots go, so "../月报" becomes
    // ".._月报" and then "_月报".
    file.replace(QRegularExpression(QStringLiteral(R"([\\/:*?"<>|\x00-\x1f])")), QStringLiteral("_"));
    while (file.startsWith(QLatin1Char('.')))
        file.remove(0, 1);
    // A name that ends up empty keeps the one before, at first "报表".
    if (!file.isEmpty())
        d->name = file;
}

bool ReportPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == d->scroll->viewport() && event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // One notch is 120 units, so one notch zooms by 1.25 and two in one event by 1.5625; a
            // purely horizontal wheel gives 0 and changes nothing.
            const double steps = wheel->angleDelta().y() / 120.0;
            if (steps != 0)
                setZoom(d->zoom * std::pow(kZoomStep, steps));
            // Ctrl+wheel is consumed even with no vertical movement, so the area never scrolls on
            // it; other wheel events scroll as usual.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kt::report
