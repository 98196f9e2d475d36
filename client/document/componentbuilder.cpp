// The build loop: margins, the component table, one factory call per row in
// the loaded order (containers before what they contain), the splitters,
// then the component area is shown.
//
// The loaded order follows the creation order of the component types, which
// cannot say everything: a panel on a tab sheet (panels are made before
// pages), or a panel inside a panel of a higher component_index, would come
// before its parent and be left without one. Such a row waits for its
// parent and is built right after it.

#include "client/document/componentbuilder.h"
#include "client/document/buildcontext.h"
#include "client/document/builderregistry.h"
#include "client/document/componentsplitters.h"
#include "client/document/ktorder.h"
#include "platform/widgets/panel.h"

#include <QHash>
#include <QSet>
#include <functional>

namespace kt::document {

using builder::BuildContext;

namespace {

void sizeMargins(TKTOrder &w)
{
    const ComponentRow type(w.model().cds_order_type);
    const bool known = w.model().cds_order_type.active() && !w.model().cds_order_type.isEmpty();
    const auto extent = [&](const char *column) { return known ? std::max(0, type.integer(column)) : 0; };
    w.Bevel_top->setFixedHeight(extent("top_height"));
    w.Bevel_bottom->setFixedHeight(extent("bottom_height"));
    w.Bevel_left->setFixedWidth(extent("left_width"));
    w.Bevel_right->setFixedWidth(extent("right_width"));
}

void sizeComponentTable(TKTOrder &w)
{
    int highest = 0;
    dataset::TClientDataSet &rows = w.model().cds_component;
    const ComponentRow row(rows);
    for (rows.first(); !rows.eof(); rows.next())
        highest = std::max(highest, row.number());
    w.aCom.assign(size_t(highest + 1), TKTCom{});
    w.iCom_length = highest + 1;
}

// Component numbers in build order: the loaded order, each row that comes
// before its parent moved to just after it (rows of a parent cycle keep
// their loaded order at the end).
std::vector<int> buildOrder(dataset::TClientDataSet &rows)
{
    std::vector<std::pair<int, int>> loaded; // number, parent
    QSet<int> present;
    const ComponentRow row(rows);
    for (rows.first(); !rows.eof(); rows.next()) {
        if (row.number() < 1)
            continue;
        loaded.emplace_back(row.number(), row.parent());
        present.insert(row.number());
    }
    std::vector<int> order;
    QSet<int> placed;
    QHash<int, QList<int>> waiting; // parent → its children that came first
    std::function<void(int)> place = [&](int number) {
        if (placed.contains(number))
            return;
        placed.insert(number);
        order.push_back(number);
        for (int child : waiting.take(number))
            place(child);
    };
    for (const auto &[number, parent] : loaded) {
        if (parent >= 1 && parent != number && present.contains(parent) && !placed.contains(parent))
            waiting[parent].append(number);
        else
            place(number);
    }
    for (const auto &[number, parent] : loaded)
        place(number);
    return order;
}

void buildRow(TKTOrder &w)
{
    BuildContext ctx(w, w.model().cds_component);
    if (ctx.number < 1)
        return; // component numbers index aCom: a row without one cannot be built
    TKTCom &c = ctx.com();
    c.number = ctx.number;
    c.name = ctx.row.name();
    c.type_number = ctx.type;
    c.parent_number = std::max(0, ctx.row.parent());
    c.bandindex = 0;
    c.b_enabled_when_verified = ctx.row.integer("f_enabled_when_verified") > 0;
    if (ctx.row.style("FirstFocus"))
        w.model().sFirstFocusComName = ctx.row.name();
    if (builder::Factory factory = builder::factoryFor(ctx.type))
        factory(ctx);
}

} // namespace

int ComponentBuilder::build()
{
    TKTOrder &w = m_window;
    int current = 0;
    try {
        sizeMargins(w);
        sizeComponentTable(w);
        dataset::TClientDataSet &rows = w.model().cds_component;
        for (const int number : buildOrder(rows)) {
            current = number;
            if (locateComponentRow(rows, number))
                buildRow(w);
        }
        current = 0;
        builder::buildSplitters(w, current);
        // The tables and band indexes written into the rows are the window's
        // own bookkeeping, not changes of the metadata.
        rows.mergeChangeLog();
        w.main_panel->show();
        w.main_panel->update();
        return 1;
    } catch (const std::exception &e) {
        w.model().logError(QStringLiteral("ktorder_frame create com:") + QString::number(current) + QStringLiteral("   ")
                   + QString::fromUtf8(e.what()));
        return -1;
    }
}

} // namespace kt::document
