/*
 * Draws a report template as an editable page and turns mouse, key, wheel and drop input into
 * edits on a DesignerDocument. Bands are stacked top to bottom, each a caption strip of fixed
 * pixel height followed by a body whose millimetre height is scaled by the zoom. relayout
 * recomputes these band tops whenever the document or the zoom changes, and every hit test and
 * rectangle is derived from them. A drag records the original rectangles at the press, and each
 * move reapplies the whole offset from the start under one merge key until release. Objects are
 * painted through the same preparedItemOf and renderPage path as printed pages.
 */
#include "platform/report/designercanvas.h"

#include "platform/report/bandkinds.h"
#include "platform/report/designerdocument.h"
#include "platform/report/paper.h"
#include "platform/report/preparedreport.h"
#include "platform/report/reportoutput.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kt::report {

const char *const DesignerCanvas::kTextMime = "application/x-kt-report-text";

namespace {

// Handle side in pixels; kEdgeGrip is the pixel tolerance given to thin objects and to band bottom
// edges.
constexpr int kHandleSize = 7;
constexpr int kEdgeGrip = 3;
// Zoom limits that setZoom enforces.
constexpr double kMinZoom = 0.5;
constexpr double kMaxZoom = 4;
const QColor kSelection(0x1e, 0x6f, 0xd9);

double printedWidth(const PageSetup &page)
{
    // A landscape page prints across its height.
    return page.landscape ? page.height : page.width;
}

// Caption colours by the part of the report a band belongs to.
QColor captionColor(BandKind kind)
{
    switch (kind) {
    case BandKind::PageHeader:
    case BandKind::PageFooter: return QColor(0xdd, 0xe4, 0xee);
    case BandKind::ReportTitle:
    case BandKind::Summary: return QColor(0xe6, 0xdf, 0xf0);
    case BandKind::MasterData:
    case BandKind::DetailData: return QColor(0xf6, 0xe3, 0xc4);
    case BandKind::GroupHeader:
    case BandKind::GroupFooter: return QColor(0xd9, 0xee, 0xdb);
    default: return QColor(0xe8, 0xec, 0xd8);
    }
}

// A barcode whose content comes from the data has nothing to encode yet:
// it shows the bars of a sample number with its expression written below.
void showBarcodeSample(PreparedPage &page)
{
    // The first item is the barcode. The caption is copied from it before its text is replaced, so
    // the caption keeps the expression as written.
    PreparedItem &bars = page.items.front();
    PreparedItem caption = bars;
    bars.text = QStringLiteral("1234567890");
    caption.kind = ObjectKind::Text;
    caption.hAlign = 1;
    caption.vAlign = 2;
    caption.wordWrap = false;
    caption.frame = FrameNone;
    caption.fill = Qt::white;
    // Point size becomes millimetres through 25.4/72, then is multiplied by 1.5 line spacing. A 10
    // pt font gives about 5.3 mm, and the caption covers at most that much at the bottom of the
    // barcode's box, or the whole box when it is shorter.
    const double lineHeight = caption.font.pointSize * 25.4 / 72 * 1.5;
    caption.rect.setTop(std::max(caption.rect.top(), caption.rect.bottom() - lineHeight));
    page.items.push_back(caption);
}

Qt::CursorShape handleCursor(int handle)
{
    // Handles go round the rectangle from the top-left corner.
    static const Qt::CursorShape shapes[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                             Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                             Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    // handle must be 0–7, as handleAt returns it.
    return shapes[handle];
}

double snap(double mm)
{
    // Positions and sizes snap to whole millimetres.
    return std::round(mm);
}

} // namespace

DesignerCanvas::DesignerCanvas(DesignerDocument &document, QWidget *parent) : QWidget(parent), m_document(document)
{
    setObjectName(QStringLiteral("page_view"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Any document change redoes the layout, since band heights and band order decide every
    // position; a selection change only repaints.
    connect(&m_document, &DesignerDocument::changed, this, &DesignerCanvas::relayout);
    connect(&m_document, &DesignerDocument::selectionChanged, this, qOverload<>(&QWidget::update));
    relayout();
}

double DesignerCanvas::pixelsPerMm() const
{
    return kt::report::pixelsPerMm(m_zoom);
}

void DesignerCanvas::setZoom(double zoom)
{
    // Clamped to 0.5–4; an unchanged zoom emits nothing.
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    relayout();
    emit zoomChanged(m_zoom);
}

void DesignerCanvas::setTool(std::optional<ObjectKind> tool)
{
    m_tool = tool;
    setCursor(m_tool ? Qt::CrossCursor : Qt::ArrowCursor);
}

void DesignerCanvas::relayout()
{
    const ReportTemplate &report = m_document.report();
    const double scale = pixelsPerMm();
    // y runs in widget pixels. Each caption adds a fixed kCaptionHeight whatever the zoom, and
    // each body adds its height in mm times the scale.
    double y = kDeskMargin + report.page.marginTop * scale;
    m_bandTops.clear();
    for (const Band &band : report.bands) {
        m_bandTops.push_back(y);
        y += kCaptionHeight + band.height * scale;
    }
    // The page height leaves out the desk margin above the page, which pageRect adds back as its
    // top.
    m_pageHeight = y + report.page.marginBottom * scale - kDeskMargin;
    // The widget sizes itself to the page plus one desk margin beyond its right and bottom edges.
    resize(sizeHint());
    updateGeometry();
    update();
}

QSize DesignerCanvas::sizeHint() const
{
    const QRectF page = pageRect();
    return QSize(int(std::ceil(page.right())) + kDeskMargin, int(std::ceil(page.bottom())) + kDeskMargin);
}

QRectF DesignerCanvas::pageRect() const
{
    return QRectF(kDeskMargin, kDeskMargin, printedWidth(m_document.report().page) * pixelsPerMm(), m_pageHeight);
}

QRectF DesignerCanvas::bandCaptionRect(int band) const
{
    // An out-of-range band gives a null rectangle, which bandBodyRect passes on.
    if (band < 0 || band >= int(m_bandTops.size()))
        return {};
    const PageSetup &page = m_document.report().page;
    const double scale = pixelsPerMm();
    const double left = kDeskMargin + page.marginLeft * scale;
    // Captions and bodies span the page between its left and right margins.
    const double width = (printedWidth(page) - page.marginLeft - page.marginRight) * scale;
    return QRectF(left, m_bandTops[band], width, kCaptionHeight);
}

QRectF DesignerCanvas::bandBodyRect(int band) const
{
    const QRectF caption = bandCaptionRect(band);
    if (caption.isNull())
        return {};
    return QRectF(caption.left(), caption.bottom(), caption.width(),
                  m_document.report().bands[band].height * pixelsPerMm());
}

QRectF DesignerCanvas::objectRect(const QString &name) const
{
    // An unknown name gives a null rectangle.
    const int band = m_document.bandIndexOfObject(name);
    if (band < 0)
        return {};
    const QRectF body = bandBodyRect(band);
    // Object rectangles are in millimetres from the top-left of their band's body.
    const QRectF mm = m_document.object(name)->rect;
    const double scale = pixelsPerMm();
    return QRectF(body.left() + mm.left() * scale, body.top() + mm.top() * scale, mm.width() * scale,
                  mm.height() * scale);
}

int DesignerCanvas::bandAt(QPointF point) const
{
    for (int i = 0; i < int(m_bandTops.size()); ++i) {
        const QRectF body = bandBodyRect(i);
        // A band's hit area runs from its caption top to its body bottom, across the full page
        // width including the margins.
        if (point.y() >= m_bandTops[i] && point.y() < body.bottom() && point.x() >= pageRect().left() &&
            point.x() < pageRect().right())
            return i;
    }
    return -1;
}

QString DesignerCanvas::objectAt(QPointF point) const
{
    const auto &bands = m_document.report().bands;
    // Bands and objects are searched last to first, the reverse of painting order, so the object
    // drawn on top wins.
    for (int b = int(bands.size()) - 1; b >= 0; --b) {
        for (auto it = bands[b].objects.rbegin(); it != bands[b].objects.rend(); ++it) {
            // Thin lines get a few pixels of grip.
            if (objectRect(it->name).adjusted(-kEdgeGrip, -kEdgeGrip, kEdgeGrip, kEdgeGrip).contains(point))
                return it->name;
        }
    }
    return {};
}

QPointF DesignerCanvas::toBandMm(int band, QPointF point) const
{
    const QRectF body = bandBodyRect(band);
    // Points in the caption map to negative y.
    return (point - body.topLeft()) / pixelsPerMm();
}

std::vector<QRectF> DesignerCanvas::handleRects(const QRectF &object) const
{
    const QPointF points[] = {object.topLeft(),     QPointF(object.center().x(), object.top()),
                              object.topRight(),    QPointF(object.right(), object.center().y()),
                              object.bottomRight(), QPointF(object.center().x(), object.bottom()),
                              object.bottomLeft(),  QPointF(object.left(), object.center().y())};
    std::vector<QRectF> handles;
    for (const QPointF &p : points)
        handles.emplace_back(p.x() - kHandleSize / 2.0, p.y() - kHandleSize / 2.0, kHandleSize, kHandleSize);
    return handles;
}

// Handles exist only while exactly one object is selected and it is the current one. Each handle
// grabs one pixel beyond its square.
int DesignerCanvas::handleAt(QPointF point) const
{
    const QString current = m_document.currentObject();
    if (current.isEmpty() || m_document.selectedObjects().size() != 1)
        return -1;
    const std::vector<QRectF> handles = handleRects(objectRect(current));
    for (int i = 0; i < int(handles.size()); ++i)
        if (handles[i].adjusted(-1, -1, 1, 1).contains(point))
            return i;
    return -1;
}

int DesignerCanvas::bandEdgeAt(QPointF point) const
{
    for (int i = 0; i < int(m_bandTops.size()); ++i) {
        const QRectF body = bandBodyRect(i);
        // Where two band edges are close, the first band in order wins.
        if (std::abs(point.y() - body.bottom()) <= kEdgeGrip && point.x() >= body.left() && point.x() <= body.right())
            return i;
    }
    return -1;
}

void DesignerCanvas::updateCursor(QPointF point)
{
    // Cursor priority is placing tool, handle, object, band edge, then arrow, the same order
    // mousePressEvent tests them.
    if (m_tool) {
        setCursor(Qt::CrossCursor);
    } else if (const int handle = handleAt(point); handle >= 0) {
        setCursor(handleCursor(handle));
    } else if (!objectAt(point).isEmpty()) {
        setCursor(Qt::SizeAllCursor);
    } else if (bandEdgeAt(point) >= 0) {
        setCursor(Qt::SplitVCursor);
    } else {
        setCursor(Qt::ArrowCursor);
    }
    const int band = bandAt(point);
    if (band < 0) {
        emit hoverText({});
        return;
    }
    const QPointF mm = toBandMm(band, point);
    // Y is clamped at 0 because the caption above the body maps to negative millimetres.
    emit hoverText(QStringLiteral("%1    X %2 mm  Y %3 mm")
                       .arg(bandCaption(m_document.report().bands[band]))
                       .arg(mm.x(), 0, 'f', 0)
                       .arg(std::max(0.0, mm.y()), 0, 'f', 0));
}

void DesignerCanvas::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    const QPointF point = event->position();
    m_drag = {};
    // Non-left presses never start a drag. A right click on a selected object keeps the whole
    // selection for the context menu.
    if (event->button() != Qt::LeftButton) {
        // A right click selects what it is over, for the context menu.
        if (const QString name = objectAt(point); !name.isEmpty()) {
            if (!m_document.selectedObjects().contains(name))
                m_document.selectObjects({name});
        } else if (const int band = bandAt(point); band >= 0) {
            m_document.selectBand(m_document.report().bands[band].name);
        }
        return;
    }
    if (m_tool) {
        const int band = bandAt(point);
        if (band < 0)
            return;
        const QPointF at = toBandMm(band, point);
        // A new object's corner is clamped into the body, so a click on the caption places the
        // object at the body's top.
        const QString name = m_document.addObject(*m_tool, band, QPointF(std::max(0.0, at.x()), std::max(0.0, at.y())));
        emit objectPlaced(name);
        return;
    }
    m_drag.start = point;
    // Each press gets a fresh merge key from the counter, so the edits of one drag merge together
    // but never with another drag's.
    m_drag.mergeKey = QStringLiteral("drag%1").arg(++m_dragCount);
    // Handles are tested before objects, so a handle lying over a neighbouring object resizes the
    // current one.
    if (const int handle = handleAt(point); handle >= 0) {
        const QString current = m_document.currentObject();
        m_drag.gesture = Gesture::Resize;
        m_drag.handle = handle;
        m_drag.objects = {{current, m_document.object(current)->rect}};
        return;
    }
    const QString name = objectAt(point);
    if (!name.isEmpty()) {
        // Ctrl or Shift toggles the object in the selection and starts no drag.
        if (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) {
            m_document.toggleObject(name);
            return;
        }
        if (!m_document.selectedObjects().contains(name))
            m_document.selectObjects({name});
        m_drag.gesture = Gesture::Move;
        // The original rectangles of every selected object are kept for the whole drag.
        for (const QString &selected : m_document.selectedObjects())
            m_drag.objects.emplace_back(selected, m_document.object(selected)->rect);
        return;
    }
    if (const int band = bandEdgeAt(point); band >= 0) {
        m_document.selectBand(m_document.report().bands[band].name);
        m_drag.gesture = Gesture::BandHeight;
        m_drag.band = band;
        m_drag.bandHeight = m_document.report().bands[band].height;
        return;
    }
    // A click on the page outside every band clears the selection.
    if (const int band = bandAt(point); band >= 0)
        m_document.selectBand(m_document.report().bands[band].name);
    else
        m_document.clearSelection();
}

void DesignerCanvas::mouseMoveEvent(QMouseEvent *event)
{
    // Without a drag, or with the left button up, movement only updates the cursor and the hover
    // text.
    if (m_drag.gesture == Gesture::None || !(event->buttons() & Qt::LeftButton)) {
        updateCursor(event->position());
        return;
    }
    dragTo(event->position());
}

void DesignerCanvas::dragTo(QPointF point)
{
    // The offset is always measured from the press point and applied to the original rectangles,
    // so snapping each step to whole millimetres never accumulates rounding.
    const QPointF delta = (point - m_drag.start) / pixelsPerMm();
    // Nothing changes until the pointer has moved 3 pixels (Manhattan length), so a plain click
    // edits nothing. Once past that, moved stays true for the rest of the drag.
    if (!m_drag.moved && (point - m_drag.start).manhattanLength() < 3)
        return;
    m_drag.moved = true;
    switch (m_drag.gesture) {
    case Gesture::None:
        break;
    case Gesture::Move:
        m_document.edit(m_drag.mergeKey, [&](ReportTemplate &report) {
            for (const auto &[name, rect] : m_drag.objects)
                if (ReportObject *object = report.findObject(name))
                    object->rect.moveTopLeft(QPointF(snap(rect.left() + delta.x()), snap(rect.top() + delta.y())));
        });
        break;
    case Gesture::Resize: {
        const auto &[name, rect] = m_drag.objects.front();
        const ReportObject *object = m_document.object(name);
        // Lines may shrink to zero thickness; other objects keep at least 1 mm on each axis.
        const double least = object && object->kind == ObjectKind::Line ? 0 : 1;
        double left = rect.left(), top = rect.top(), right = rect.right(), bottom = rect.bottom();
        // Handle numbers follow handleRects: 0 top-left, 1 top, 2 top-right, 3 right, 4
        // bottom-right, 5 bottom, 6 bottom-left, 7 left. Dragging handle 4 by 10.4 mm to the right
        // from a right edge at 30 gives round(40.4) = 40.
        const int h = m_drag.handle;
        if (h == 0 || h == 6 || h == 7)
            left = std::min(snap(left + delta.x()), right - least);
        if (h == 2 || h == 3 || h == 4)
            right = std::max(snap(right + delta.x()), left + least);
        if (h == 0 || h == 1 || h == 2)
            top = std::min(snap(top + delta.y()), bottom - least);
        if (h == 4 || h == 5 || h == 6)
            bottom = std::max(snap(bottom + delta.y()), top + least);
        m_document.edit(m_drag.mergeKey, [&](ReportTemplate &report) {
            if (ReportObject *o = report.findObject(name))
                o->rect = QRectF(QPointF(left, top), QPointF(right, bottom));
        });
        break;
    }
    case Gesture::BandHeight: {
        // Band height snaps to whole millimetres, with a floor of 1 mm.
        const double height = std::max(1.0, snap(m_drag.bandHeight + delta.y()));
        const int band = m_drag.band;
        m_document.edit(m_drag.mergeKey, [&](ReportTemplate &report) { report.bands[band].height = height; });
        break;
    }
    }
}

void DesignerCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_drag.gesture != Gesture::None) {
        // The release point is applied once more so the last motion is not lost.
        dragTo(event->position());
        // Moves that never crossed the threshold skip band reassignment.
        if (m_drag.gesture == Gesture::Move && m_drag.moved)
            finishMove();
        // Ends the merge so the next edit starts a fresh one.
        m_document.closeMerge();
    }
    m_drag = {};
    updateCursor(event->position());
}

// An object dropped with its centre on another band moves into that band;
// the others stay inside their band's top-left corner.
void DesignerCanvas::finishMove()
{
    const double scale = pixelsPerMm();
    for (const auto &[name, original] : m_drag.objects) {
        // Objects no longer in any band are skipped.
        const int from = m_document.bandIndexOfObject(name);
        if (from < 0)
            continue;
        // The object's drawn position decides the band: its centre picks the target band, and a
        // centre outside every band keeps the object's own band.
        const QRectF onView = objectRect(name);
        int to = bandAt(onView.center());
        if (to < 0)
            to = from;
        const QRectF body = bandBodyRect(to);
        QRectF rect = m_document.object(name)->rect;
        // The new corner is measured from the target body in mm, snapped, and clamped to 0.
        rect.moveTopLeft(QPointF(std::max(0.0, snap((onView.left() - body.left()) / scale)),
                                 std::max(0.0, snap((onView.top() - body.top()) / scale))));
        if (to != from) {
            // Both branches use the drag's merge key, so a band change joins the same edit as the
            // move.
            m_document.moveObjectToBand(name, to, rect, m_drag.mergeKey);
        } else {
            m_document.edit(m_drag.mergeKey, [&](ReportTemplate &report) { report.findObject(name)->rect = rect; });
        }
    }
}

void DesignerCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QString name = objectAt(event->position());
    const ReportObject *object = m_document.object(name);
    // Lines and rectangles have no text to edit.
    if (object && object->kind != ObjectKind::Line && object->kind != ObjectKind::Rect) {
        m_document.selectObjects({name});
        emit textEditRequested();
    }
}

void DesignerCanvas::keyPressEvent(QKeyEvent *event)
{
    const bool objects = !m_document.selectedObjects().isEmpty();
    const bool resize = event->modifiers() & Qt::ShiftModifier;
    QPointF step;
    switch (event->key()) {
    // removeSelection serves here as it does for the context menu's band deletion.
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        m_document.removeSelection();
        return;
    // Each arrow key gives a step of one unit along one axis.
    case Qt::Key_Left: step = {-1, 0}; break;
    case Qt::Key_Right: step = {1, 0}; break;
    case Qt::Key_Up: step = {0, -1}; break;
    case Qt::Key_Down: step = {0, 1}; break;
    case Qt::Key_Escape:
        // Escape first drops a placing tool, then clears a selection, and only when neither is
        // present passes the key on.
        if (m_tool) {
            setTool(std::nullopt);
            emit objectPlaced({});
            return;
        }
        if (objects || !m_document.selectedBand().isEmpty()) {
            m_document.clearSelection();
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Arrow keys do nothing when no object is selected; with Shift they resize the current object
    // instead of moving the selection.
    if (!objects)
        return;
    if (resize)
        m_document.resizeCurrent(step.x(), step.y());
    else
        m_document.nudgeSelection(step.x(), step.y());
}

void DesignerCanvas::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        // Without Ctrl the event is ignored, so Qt passes it on to the parent widget.
        event->ignore();
        return;
    }
    // One notch is 120 units and multiplies the zoom by 1.25; two notches give 1.5625, which
    // setZoom then clamps.
    setZoom(m_zoom * std::pow(1.25, event->angleDelta().y() / 120.0));
}

void DesignerCanvas::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    // The menu follows the selection that the right-click press has already set; with nothing
    // selected, no menu shows.
    if (!m_document.selectedObjects().isEmpty()) {
        menu.addAction(QStringLiteral("删除对象"), this, [this] { m_document.removeSelection(); });
    } else if (const QString band = m_document.selectedBand(); !band.isEmpty()) {
        // The band name is captured by value, so each action works on the band that was selected
        // when the menu opened.
        menu.addAction(QStringLiteral("上移带区"), this, [this, band] { m_document.moveBand(band, -1); });
        menu.addAction(QStringLiteral("下移带区"), this, [this, band] { m_document.moveBand(band, 1); });
        menu.addSeparator();
        menu.addAction(QStringLiteral("删除带区"), this, [this] { m_document.removeSelection(); });
    }
    if (!menu.isEmpty())
        menu.exec(event->globalPos());
}

void DesignerCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(QLatin1String(kTextMime)))
        event->acceptProposedAction();
}

void DesignerCanvas::dragMoveEvent(QDragMoveEvent *event)
{
    // Drops are offered only over a band.
    if (event->mimeData()->hasFormat(QLatin1String(kTextMime)) && bandAt(event->position()) >= 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void DesignerCanvas::dropEvent(QDropEvent *event)
{
    const int band = bandAt(event->position());
    if (band < 0 || !event->mimeData()->hasFormat(QLatin1String(kTextMime)))
        return;
    // The payload is read as UTF-8 text and becomes the new text object's content.
    const QString text = QString::fromUtf8(event->mimeData()->data(QLatin1String(kTextMime)));
    const QPointF at = toBandMm(band, event->position());
    m_document.addObject(ObjectKind::Text, band, QPointF(std::max(0.0, at.x()), std::max(0.0, at.y())), text);
    event->acceptProposedAction();
    setFocus(Qt::OtherFocusReason);
}

void DesignerCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The widget is marked opaque, so each paint must first fill its whole rectangle.
    painter.fillRect(rect(), deskColor());
    const QRectF page = pageRect();
    drawPaper(painter, page.toAlignedRect());

    // The margins as dotted guides down the page.
    const PageSetup &setup = m_document.report().page;
    const double scale = pixelsPerMm();
    painter.setPen(QPen(QColor(0xb8, 0xb8, 0xb8), 1, Qt::DotLine));
    for (double x : {page.left() + setup.marginLeft * scale, page.right() - setup.marginRight * scale})
        painter.drawLine(QPointF(x, page.top()), QPointF(x, page.bottom()));

    for (int i = 0; i < int(m_bandTops.size()); ++i)
        paintBand(painter, i);
    // Selection outlines are painted last so they sit above all bands.
    paintSelection(painter);
}

void DesignerCanvas::paintBand(QPainter &painter, int index) const
{
    const Band &band = m_document.report().bands[index];
    const QRectF caption = bandCaptionRect(index);
    const QRectF body = bandBodyRect(index);
    const bool selected = m_document.selectedBand() == band.name;

    // A selected band's caption is a darker shade of its kind's colour.
    painter.fillRect(caption, selected ? captionColor(band.kind).darker(125) : captionColor(band.kind));
    painter.setPen(QColor(0x9a, 0x9a, 0x9a));
    painter.drawLine(caption.topLeft(), caption.topRight());
    QFont font = painter.font();
    font.setPointSizeF(8.5);
    font.setBold(selected);
    painter.setFont(font);
    painter.setPen(QColor(0x30, 0x30, 0x30));
    const QRectF textRect = caption.adjusted(6, 0, -6, 0);
    const QString height = QStringLiteral("%1 mm").arg(band.height, 0, 'f', 0);
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignRight, height);
    // The room left of the height label, less a 12-pixel gap, in which the band caption is elided.
    const int room = int(textRect.width()) - painter.fontMetrics().horizontalAdvance(height) - 12;
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(bandCaption(band), Qt::ElideRight, room));

    paintGrid(painter, body);
    painter.setPen(QPen(QColor(0xa0, 0xa0, 0xa0), 1, Qt::DashLine));
    painter.drawLine(body.bottomLeft(), body.bottomRight());
    if (selected) {
        painter.setPen(QPen(kSelection, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(body.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    for (const ReportObject &object : band.objects)
        paintObject(painter, object, body);
}

void DesignerCanvas::paintGrid(QPainter &painter, const QRectF &body) const
{
    const double scale = pixelsPerMm();
    // Every tenth millimetre gets the darker line colour.
    const int every = scale >= 6 ? 1 : 5; // whole millimetres when there is room to see them
    painter.save();
    painter.setClipRect(body);
    // Lines start one step in from the body's edge and stop before its right or bottom edge.
    for (int mm = every;; mm += every) {
        const double x = body.left() + mm * scale;
        if (x >= body.right())
            break;
        painter.setPen(mm % 10 == 0 ? QColor(0xdc, 0xe2, 0xea) : QColor(0xee, 0xf1, 0xf5));
        painter.drawLine(QPointF(x, body.top()), QPointF(x, body.bottom()));
    }
    for (int mm = every;; mm += every) {
        const double y = body.top() + mm * scale;
        if (y >= body.bottom())
            break;
        painter.setPen(mm % 10 == 0 ? QColor(0xdc, 0xe2, 0xea) : QColor(0xee, 0xf1, 0xf5));
        painter.drawLine(QPointF(body.left(), y), QPointF(body.right(), y));
    }
    painter.restore();
}

void DesignerCanvas::paintObject(QPainter &painter, const ReportObject &object, const QRectF &body) const
{
    const double scale = pixelsPerMm();
    const QRectF onView(body.left() + object.rect.left() * scale, body.top() + object.rect.top() * scale,
                        object.rect.width() * scale, object.rect.height() * scale);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Where nothing marks an object's bounds on paper, a faint outline shows them.
    if (object.kind == ObjectKind::Text && object.frame != FrameAll) {
        painter.setPen(QPen(QColor(0xa8, 0xa8, 0xa8), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(onView);
    }
    // A picture with no image yet shows a grey placeholder labelled with its expression, if it has
    // one.
    if (object.kind == ObjectKind::Picture && object.picture.isEmpty()) {
        painter.setPen(QPen(QColor(0x90, 0x90, 0x90), 1, Qt::DashLine));
        painter.setBrush(QColor(0xf2, 0xf2, 0xf2));
        painter.drawRect(onView);
        painter.setPen(QColor(0x60, 0x60, 0x60));
        painter.drawText(onView.adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWordWrap,
                         object.text.isEmpty() ? QStringLiteral("图片") : QStringLiteral("图片\n") + object.text);
        painter.restore();
        return;
    }
    PreparedPage one;
    // A one-item page reuses the printing renderer, so the canvas shows the object as it will
    // print.
    one.items.push_back(preparedItemOf(object)); // drawn as printed, expressions as written
    if (object.kind == ObjectKind::Barcode && object.text.contains(QLatin1Char('[')))
        showBarcodeSample(one);
    // An expression's source is longer than the value it gives: it stays on
    // one line inside its box instead of wrapping over its neighbours.
    if (object.kind == ObjectKind::Text && object.text.contains(QLatin1Char('['))) {
        one.items.front().wordWrap = false;
        painter.setClipRect(onView.adjusted(-1, -1, 1, 1), Qt::IntersectClip);
    }
    // Item rectangles are in band millimetres, so the painter is moved to the body's top-left and
    // renderPage is given the pixels per mm.
    painter.translate(body.topLeft());
    renderPage(one, painter, scale);
    painter.restore();
}

void DesignerCanvas::paintSelection(QPainter &painter) const
{
    const QString current = m_document.currentObject();
    for (const QString &name : m_document.selectedObjects()) {
        const QRectF onView = objectRect(name);
        painter.setPen(QPen(kSelection, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(onView);
        // Filled handles mark only a single current selection, the same case in which handleAt
        // lets them be dragged.
        const bool primary = name == current && m_document.selectedObjects().size() == 1;
        painter.setPen(primary ? QPen(Qt::white) : QPen(kSelection));
        painter.setBrush(primary ? QBrush(kSelection) : QBrush(Qt::white));
        for (const QRectF &handle : handleRects(onView))
            painter.drawRect(handle);
    }
}

} // namespace kt::report
