#pragma once

#include <QColor>
#include <QGraphicsView>
#include <optional>

namespace kt::widgets {

// A node of a flow chart: its text and colour, and what a handler needs
// when it is double-clicked (a number and a text of the caller's choosing).
struct FlowNode {
    int id = 0;
    QString text;
    QColor color;
    int tag = 0;
    QString data;
};

// A simple flow chart: rectangles joined by arrows. The nodes are placed by
// the caller, or in columns by level and rows by index.
class FlowChart : public QGraphicsView {
    Q_OBJECT
    Q_PROPERTY(int tag MEMBER m_tag)
public:
    static constexpr int kLevelSpacing = 150;
    static constexpr int kRowSpacing = 70;

    explicit FlowChart(QWidget *parent = nullptr);

    void clear();
    void addNode(const FlowNode &node, const QPointF &position, const QSizeF &size = QSizeF(120, 40));
    // Places a node in column `level` (150 apart) and row `index`.
    void addNodeAt(const FlowNode &node, int level, int index);
    // An arrow between two nodes; false when either is missing.
    bool addLink(int fromId, int toId);

    int nodeCount() const { return int(m_nodes.size()); }
    int linkCount() const { return m_links; }
    std::optional<FlowNode> node(int id) const;
    std::optional<FlowNode> selectedNode() const;
    void selectNode(int id);
    QRectF nodeRect(int id) const; // in scene coordinates

signals:
    void nodeDoubleClicked(const kt::widgets::FlowNode &node);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    struct Placed;
    std::vector<std::shared_ptr<Placed>> m_nodes;
    int m_links = 0;
    int m_tag = 0;
};

} // namespace kt::widgets

Q_DECLARE_METATYPE(kt::widgets::FlowNode)
