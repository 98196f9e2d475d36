/*
 * Draws a flow chart in a graphics scene owned by the view: each node is a selectable rectangle
 * with centred text, and each link is a path item with an arrow head. m_nodes pairs each node's
 * data with its rectangle. The rectangle also stores the node id as item data 0, which is how a
 * double-click is mapped back to a node. Nodes must be added before any link that names them,
 * since addLink looks up their rectangles.
 */
#include "platform/widgets/flowchart.h"
#include "platform/widgets/styles.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QMouseEvent>
#include <QPainterPath>
#include <QtMath>

namespace kt::widgets {

struct FlowChart::Placed {
    FlowNode node;
    QGraphicsRectItem *item = nullptr;
};

namespace {
// If the target lies wholly to the right, the arrow runs from the middle of one box's right side
// to the middle of the other's left side. Otherwise it runs from the bottom centre of one to the
// top centre of the other.
QGraphicsPathItem *arrow(const QRectF &from, const QRectF &to)
{
    // From the side of one box to the side of the other that faces it.
    const bool forward = to.center().x() >= from.center().x();
    const QPointF a = forward && to.left() > from.right() ? QPointF(from.right(), from.center().y())
                                                          : QPointF(from.center().x(), from.bottom());
    const QPointF b = forward && to.left() > from.right() ? QPointF(to.left(), to.center().y())
                                                          : QPointF(to.center().x(), to.top());
    QPainterPath path(a);
    path.lineTo(b);
    // The head is two 8-unit strokes drawn back from b at ±π/7 to the line. For a horizontal arrow
    // ending at b = (160, 30), the angle is 0 and one stroke ends at (160 - 7.21, 30 + 3.47).
    const double angle = std::atan2(b.y() - a.y(), b.x() - a.x());
    const double head = 8;
    path.moveTo(b);
    path.lineTo(b - QPointF(head * std::cos(angle - M_PI / 7), head * std::sin(angle - M_PI / 7)));
    path.moveTo(b);
    path.lineTo(b - QPointF(head * std::cos(angle + M_PI / 7), head * std::sin(angle + M_PI / 7)));
    auto *item = new QGraphicsPathItem(path);
    item->setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
    return item;
}
} // namespace

FlowChart::FlowChart(QWidget *parent)
    : QGraphicsView(new QGraphicsScene, parent)
{
    // The scene is created without a parent and then given the view as parent, so it is deleted
    // with the view.
    scene()->setParent(this);
    setRenderHint(QPainter::Antialiasing);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void FlowChart::clear()
{
    scene()->clear();
    m_nodes.clear();
    m_links = 0;
}

void FlowChart::addNode(const FlowNode &node, const QPointF &position, const QSizeF &size)
{
    auto placed = std::make_shared<Placed>();
    placed->node = node;
    // Without a valid colour the box gets a light default fill. The text colour is then picked
    // from the fill by textColorOn.
    auto *box = scene()->addRect(QRectF(position, size), QPen(QColor(0x50, 0x50, 0x50)),
                                 node.color.isValid() ? node.color : QColor(0xF4, 0xF7, 0xFB));
    box->setFlag(QGraphicsItem::ItemIsSelectable);
    // Item data 0 carries the node id that mouseDoubleClickEvent reads back.
    box->setData(0, node.id);
    auto *text = new QGraphicsSimpleTextItem(node.text, box);
    text->setBrush(textColorOn(box->brush().color()));
    const QRectF bounds = text->boundingRect();
    // The text is a child of the box, whose item position is the scene origin, so these scene
    // coordinates centre the text in the box.
    text->setPos(position.x() + (size.width() - bounds.width()) / 2, position.y() + (size.height() - bounds.height()) / 2);
    placed->item = box;
    m_nodes.push_back(placed);
}

void FlowChart::addNodeAt(const FlowNode &node, int level, int index)
{
    // Level 2, index 3 places the node at (310, 220), 10 units in from the corner.
    addNode(node, QPointF(level * kLevelSpacing + 10, index * kRowSpacing + 10));
}

bool FlowChart::addLink(int fromId, int toId)
{
    // A null rect means the id is not among the nodes.
    const QRectF from = nodeRect(fromId), to = nodeRect(toId);
    if (from.isNull() || to.isNull())
        return false;
    scene()->addItem(arrow(from, to));
    ++m_links;
    return true;
}

std::optional<FlowNode> FlowChart::node(int id) const
{
    // Ids are not checked for uniqueness when added. The lookup returns the first match, while
    // selectNode selects every match.
    for (const auto &p : m_nodes)
        if (p->node.id == id)
            return p->node;
    return std::nullopt;
}

QRectF FlowChart::nodeRect(int id) const
{
    for (const auto &p : m_nodes)
        if (p->node.id == id)
            return p->item->sceneBoundingRect().adjusted(0.5, 0.5, -0.5, -0.5);
    return QRectF();
}

std::optional<FlowNode> FlowChart::selectedNode() const
{
    for (const auto &p : m_nodes)
        if (p->item->isSelected())
            return p->node;
    return std::nullopt;
}

void FlowChart::selectNode(int id)
{
    scene()->clearSelection();
    for (const auto &p : m_nodes)
        if (p->node.id == id)
            p->item->setSelected(true);
}

void FlowChart::mouseDoubleClickEvent(QMouseEvent *event)
{
    QGraphicsView::mouseDoubleClickEvent(event);
    // Walks up from the item under the pointer, so a double-click on the text still finds its box.
    for (QGraphicsItem *item = itemAt(event->position().toPoint()); item; item = item->parentItem()) {
        if (item->data(0).isValid()) {
            const int id = item->data(0).toInt();
            selectNode(id);
            if (const auto n = node(id))
                emit nodeDoubleClicked(*n);
            return;
        }
    }
}

} // namespace kt::widgets
