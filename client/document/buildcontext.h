#pragma once

// What one factory of the component builder works with: the window, the
// component row being built, its TKTCom entry and its parent, and the few
// rules every family shares (placement, geometry, tables, icons, events).

#include "client/model/componentrow.h"
#include "client/document/ktorder.h"

#include <QIcon>

namespace kt::document::builder {

// Whether component_xp_top stands in for the top on Windows XP and older.
enum class TopRule { Design, XpAware };

class BuildContext {
public:
    BuildContext(TKTOrder &window, dataset::TClientDataSet &rows);

    TKTOrder &window;
    dataset::TClientDataSet &rows; // cds_component, standing on this component's row
    ComponentRow row;
    const int number;
    const int type;

    TKTCom &com() const;
    // The parent component when it is in the table, else nullptr.
    TKTCom *parent() const;
    template <class T> T *parentAs() const;
    // Where a windowed component goes: main_panel for a top-level row, else
    // the parent's ctrl (nullptr when the parent built none: the control then
    // has no parent control, as the metadata asks).
    QWidget *parentControl() const;

    // Records what was built, names it after the component and stamps it
    // with the component number and type (the event wiring reads them).
    void record(QObject *object, QWidget *control);

    // ----- windowed controls
    void placeOnParent(QWidget *control) const;
    int top(TopRule rule) const; // -1: keep the control's own top
    // Width, height, left and top, each only when the row gives it (> 0).
    void applyGeometry(QWidget *control, TopRule rule) const;
    void applyAlign(QWidget *control) const; // align_type_number > 0
    void applyHidden(QWidget *control) const; // f_invisible = 1

    // ----- tables
    dataset::TDataSource *source(int table) const; // the window's data source, or nullptr
    // Grids, tree lists and vertical grids: their own row's table.
    void takeOwnTable() const;
    // Columns, rows and bands: the table of the container. Columns and rows
    // also write it into their component row, so that look-ups by
    // component find the right table later.
    void inheritTable(const TKTCom &container, bool intoRow) const;

    // The picture of icon_number from cds_icon (null when none or not found).
    QIcon icon() const;
};

// Tells the window's observer (onControlEvent) which handler a control is
// about to call for which component.
void announceEvent(TKTOrder &window, const char *handler, int component_number);

// The component number and type stamped on a built object (0 when none).
int componentNumberOf(const QObject *object);
int componentTypeOf(const QObject *object);

template <class T>
T *BuildContext::parentAs() const
{
    TKTCom *p = parent();
    return p ? qobject_cast<T *>(p->com) : nullptr;
}

} // namespace kt::document::builder
