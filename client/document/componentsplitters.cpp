/*
 * Gives components a draggable splitter once all of them are built, walking a cloned cursor over
 * the component rows and taking every row whose splitter_size is positive. Each splitter is made
 * on the parent of the component's outer control, on the side of its edge alignment, and placed
 * next to that control. Its layout position is kept in a "tag" property. The component number
 * being handled is written to current first, so an exception can be logged against it. Moving a
 * splitter announces SplitterMoved and marks the window's layout as changed.
 */
#include "client/document/componentsplitters.h"
#include "client/document/buildcontext.h"
#include "platform/widgets/splitter.h"

namespace kt::document::builder {

namespace {

bool isPanelHosted(int type)
{
    // These editors sit inside a host panel, so the splitter must stand beside the panel, not the
    // editor.
    return type == ComponentType::Memo || type == ComponentType::Picture || type == ComponentType::UnboundMemo;
}

// Where the splitter stands when it is laid out, as recorded in its tag:
// top (top and bottom splitters) or left (left and right ones) × 10 +
// the alignment; showing it again puts it back there.
int splitterTag(const QRect &g, int align)
{
    // A Top-aligned control at y = 0 that is 80 high gives (0 + 80) × 10 + align = 800 + align;
    // Bottom and Right use the near edge instead.
    switch (align) {
    case AlignType::Top: return (g.top() + g.height()) * 10 + align;
    case AlignType::Bottom: return g.top() * 10 + align;
    case AlignType::Left: return (g.left() + g.width()) * 10 + align;
    default: return g.left() * 10 + align;
    }
}

void buildSplitter(TKTOrder &w, const ComponentRow &row)
{
    const int align = row.integer("align_type_number");
    const int number = row.number();
    if (align < AlignType::Top || align > AlignType::Right || number < 1 || number >= int(w.aCom.size()))
        return; // a splitter works only beside a control aligned to an edge
    // A component that is not a widget gets no splitter.
    QWidget *control = outerControlOf(w.aCom[size_t(number)]);
    if (!control)
        return;
    const widgets::Align side = align == AlignType::Top      ? widgets::Align::Top
                                : align == AlignType::Bottom ? widgets::Align::Bottom
                                : align == AlignType::Left   ? widgets::Align::Left
                                                             : widgets::Align::Right;
    // The splitter is as thick as splitter_size and a sibling of the control.
    auto *splitter = new widgets::Splitter(side, row.integer("splitter_size"), control->parentWidget());
    splitter->setObjectName(splitterNameOf(row.name()));
    splitter->setProperty("tag", splitterTag(control->geometry(), align));
    splitter->placeBeside(control);
    // A splitter beside a hidden control starts hidden.
    splitter->setVisible(!control->isHidden());
    QObject::connect(splitter, &widgets::Splitter::moved, splitter, [&w, number] {
        announceEvent(w, "SplitterMoved", number);
        w.SplitterMoved(number);
    });
}

} // namespace

void buildSplitters(TKTOrder &w, int &current)
{
    dataset::TClientDataSet rows;
    rows.cloneCursor(w.model().cds_component, true);
    const ComponentRow row(rows);
    for (rows.first(); !rows.eof(); rows.next()) {
        if (row.integer("splitter_size") <= 0)
            continue;
        current = row.number();
        buildSplitter(w, row);
    }
}

QString splitterNameOf(const QString &component_name)
{
    return QStringLiteral("ktorder_splitter_") + component_name;
}

QWidget *outerControlOf(const TKTCom &component)
{
    auto *widget = qobject_cast<QWidget *>(component.com);
    // Only when the panel-hosted editor really has a parent does the parent stand in for it.
    if (widget && isPanelHosted(component.type_number) && widget->parentWidget())
        return widget->parentWidget();
    return widget;
}

} // namespace kt::document::builder
