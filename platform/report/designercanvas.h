#pragma once

#include "platform/report/reportmodel.h"

#include <QWidget>
#include <optional>
#include <vector>

// The page in the designer: the printable width of the page with the bands
// stacked top to bottom, each under a caption strip, on a millimetre grid,
// and their objects drawn as they print (expressions as their source text).
//
// With the mouse: a click selects an object (Ctrl+click adds to or takes
// from the selection) or a band (click its caption or an empty spot of it);
// dragging moves the selected objects in whole millimetres, also into
// another band; the square handles of the selected object resize it, the
// lower edge of a band changes its height. With a placing tool chosen, a
// click on a band puts a new object there. Fields dragged from the field
// list become text objects where they are dropped. Keys: Delete removes,
// the arrows move by a millimetre, Shift+arrows resize.
//
// Geometry: at zoom 1 a millimetre is 96/25.4 pixels; the page starts
// kDeskMargin pixels from the widget's top-left corner; a band's objects
// start at the page's left margin and below the band's caption strip.
namespace kt::report {

class DesignerDocument;

class DesignerCanvas : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDeskMargin = 24;
    static constexpr int kCaptionHeight = 18;
    // What a drag from the field list carries: the text to place.
    static const char *const kTextMime;

    explicit DesignerCanvas(DesignerDocument &document, QWidget *parent = nullptr);

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    double pixelsPerMm() const;

    // The object kind a click places, or nullopt for selecting.
    std::optional<ObjectKind> tool() const { return m_tool; }
    void setTool(std::optional<ObjectKind> tool);

    // Where things are, in this widget's pixels.
    QRectF pageRect() const;
    QRectF bandCaptionRect(int band) const;
    QRectF bandBodyRect(int band) const;
    QRectF objectRect(const QString &name) const;
    // The band whose caption or body holds the point, -1 for none.
    int bandAt(QPointF point) const;
    // The topmost object under the point, empty for none.
    QString objectAt(QPointF point) const;

    QSize sizeHint() const override;

signals:
    // A placing tool put its object: the designer returns to selecting.
    void objectPlaced(const QString &name);
    // Double-click on an object with a text.
    void textEditRequested();
    void zoomChanged(double zoom);
    // What lies under the mouse, for the status line.
    void hoverText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    enum class Gesture { None, Move, Resize, BandHeight };
    struct Drag {
        Gesture gesture = Gesture::None;
        QPointF start;
        std::vector<std::pair<QString, QRectF>> objects; // as they were when the drag began
        int handle = -1;
        int band = -1;
        double bandHeight = 0;
        QString mergeKey;
        bool moved = false;
    };

    void relayout();
    QPointF toBandMm(int band, QPointF point) const;
    std::vector<QRectF> handleRects(const QRectF &object) const;
    int handleAt(QPointF point) const;
    int bandEdgeAt(QPointF point) const;
    void updateCursor(QPointF point);
    void dragTo(QPointF point);
    void finishMove();
    void paintBand(QPainter &painter, int band) const;
    void paintGrid(QPainter &painter, const QRectF &body) const;
    void paintObject(QPainter &painter, const ReportObject &object, const QRectF &body) const;
    void paintSelection(QPainter &painter) const;

    DesignerDocument &m_document;
    double m_zoom = 1;
    std::optional<ObjectKind> m_tool;
    std::vector<double> m_bandTops; // top of each caption strip
    double m_pageHeight = 0;
    Drag m_drag;
    int m_dragCount = 0;
};

} // namespace kt::report
