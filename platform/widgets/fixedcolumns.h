#pragma once

#include "platform/widgets/viewcolumns.h"

#include <QObject>

namespace kt::widgets {

class BandedHeader;
class BandedTreeView;
class BandedView;

// Keeps the columns of the bands fixed at one edge in sight while the other
// columns scroll sideways: a second view of the same rows, sharing model,
// selection and cell look, laid over the grid's view at that edge and
// showing only the fixed columns. It scrolls up and down, opens and closes
// groups together with the grid's view.
class FixedColumns : public QObject {
    Q_OBJECT
public:
    FixedColumns(BandedView *owner, BandFixed side);

    BandedTreeView *view() const { return m_view; }
    BandedHeader *header() const { return m_header; }
    // The width it covers; 0 when no band is fixed at its edge.
    int coveredWidth() const;
    // Shows the fixed columns as the grid's header has them, and places itself.
    void sync();
    void place();
    // Opens and closes its rows as the grid's view has them.
    void mirrorExpansion();

private:
    BandedView *m_owner;
    BandFixed m_side;
    BandedTreeView *m_view;
    BandedHeader *m_header;
    QList<int> m_columns; // the fixed columns, left to right
};

} // namespace kt::widgets
