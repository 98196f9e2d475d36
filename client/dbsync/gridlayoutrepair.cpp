/*
 * Completes the saved column layouts of partly saved grids and removes layout rows whose component
 * no longer exists in ss_frame_size. Component rows from fm_order_com and layout rows are matched
 * through one key built from order type and component number, and each component is grouped as a
 * column under its parent grid. Grids are completed only when no employee has an enterprise number
 * above zero. The removal of orphaned layouts runs in either case, and the layout table is saved
 * only when it holds changes.
 */
#include "client/dbsync/gridlayoutrepair.h"
#include "client/dbsync/transfer.h"
#include "platform/dataset/field.h"

#include <QHash>
#include <QMap>
#include <algorithm>
#include <optional>

namespace kt::dbsync {

namespace {

constexpr int GridComponent = 4;
// Children of a grid that are not columns.
bool isGridColumnType(int type) { return type != 7 && type != 61; }

// Packs both numbers into one key: order type 3 and component 12 give 30012. Component numbers
// must stay below 10000 for keys to stay distinct and for dividing by 10000 to give back the order
// type.
qint64 componentKey(qint64 orderType, qint64 component) { return orderType * 10000 + component; }

struct Column {
    int component = 0;
    int width = 0;
    std::optional<int> band;
    int position = 0;
};

std::optional<int> intOrNone(const dataset::TField *f)
{
    if (!f || f->isNull())
        return std::nullopt;
    return f->asInteger();
}

void setIntOrNull(dataset::TField *f, const std::optional<int> &v)
{
    if (v)
        f->setValue(*v);
    else
        f->clear();
}

// Sets *many when at least one employee has an enterprise number above zero, and an empty result
// counts as none. Returns false only when the query fails, with the reason in *why.
bool manyEnterprises(data::TDA &da, bool *many, QString *why)
{
    dataset::TClientDataSet ds;
    if (!load(da, ds, QStringLiteral("select count(*) as n from dd_employee where enterprise_number > 0"), why))
        return false;
    ds.first();
    *many = !ds.isEmpty() && ds.field(0)->asInteger() > 0;
    return true;
}

} // namespace

bool repairGridLayouts(data::TDA &da, int *changed, QString *why)
{
    *changed = 0;
    bool perEnterprise = false;
    if (!manyEnterprises(da, &perEnterprise, why))
        return false;
    dataset::TClientDataSet components, layouts;
    if (!load(da, components,
              QStringLiteral("select order_type_number, component_number, parent_component_number, component_type_number,"
                             " component_width, band_index, component_index from fm_order_com"),
              why)
        || !load(da, layouts, QStringLiteral("select * from ss_frame_size"), why))
        return false;

    dataset::TField *lType = layouts.fieldByName(QStringLiteral("order_type_number"));
    dataset::TField *lComponent = layouts.fieldByName(QStringLiteral("component_number"));
    dataset::TField *lWidth = layouts.fieldByName(QStringLiteral("ss_component_width"));
    dataset::TField *lIndex = layouts.fieldByName(QStringLiteral("ss_grid_index"));
    dataset::TField *lBand = layouts.fieldByName(QStringLiteral("ss_grid_band_index"));
    QHash<qint64, int> layoutRow; // component key → row number in layouts
    for (layouts.first(); !layouts.eof(); layouts.next())
        layoutRow.insert(componentKey(lType->asInteger(), lComponent->asInteger()), layouts.recNo());

    QHash<qint64, int> typeOf;                   // component key → component type
    QMap<qint64, QList<Column>> columnsOfGrid;  // grid key → its columns
    // Every component goes into typeOf, so the removal below keeps the layout of any existing
    // component. Only children that have a parent and pass isGridColumnType become columns.
    for (components.first(); !components.eof(); components.next()) {
        const int orderType = components.field(0)->asInteger();
        const qint64 key = componentKey(orderType, components.field(1)->asInteger());
        typeOf.insert(key, components.field(3)->asInteger());
        if (components.field(2)->isNull() || !isGridColumnType(components.field(3)->asInteger()))
            continue;
        columnsOfGrid[componentKey(orderType, components.field(2)->asInteger())].append(
            Column{components.field(1)->asInteger(), components.field(4)->asInteger(), intOrNone(components.field(5)),
                   components.field(6)->asInteger()});
    }

    if (!perEnterprise) {
        for (auto grid = columnsOfGrid.begin(); grid != columnsOfGrid.end(); ++grid) {
            // Parents that are not of type GridComponent, or are missing from fm_order_com, are
            // skipped.
            if (typeOf.value(grid.key(), -1) != GridComponent)
                continue;
            const qint64 orderType = grid.key() / 10000;
            QList<Column> &columns = grid.value();
            const auto saved = [&](const Column &c) { return layoutRow.contains(componentKey(orderType, c.component)); };
            // A grid with no saved column has nothing to follow and a fully saved one needs
            // nothing, so only partly saved grids change.
            if (std::none_of(columns.cbegin(), columns.cend(), saved) || std::all_of(columns.cbegin(), columns.cend(), saved))
                continue;
            // Columns without a band sort first as band -1, and stable_sort keeps the load order
            // of ties.
            std::stable_sort(columns.begin(), columns.end(), [](const Column &a, const Column &b) {
                return std::pair(a.band.value_or(-1), a.position) < std::pair(b.band.value_or(-1), b.position);
            });
            int running = 0;
            std::optional<int> previousBand;
            for (const Column &c : columns) {
                const qint64 key = componentKey(orderType, c.component);
                const auto row = layoutRow.constFind(key);
                if (row != layoutRow.cend()) {
                    layouts.setRecNo(*row);
                    // A saved index sets where counting continues. After a saved column at index 5
                    // in band 0, the next unsaved column without a band gets index 6 and band 0.
                    // Unsaved columns before any saved one count from 1.
                    if (!lIndex->isNull()) {
                        running = lIndex->asInteger();
                        previousBand = intOrNone(lBand);
                        continue;
                    }
                }
                ++running;
                // The column's own band wins. Otherwise it inherits band 0 only from a predecessor
                // in band 0, and stays without a band after anything else.
                const std::optional<int> band = c.band ? c.band : (previousBand == 0 ? std::optional<int>(0) : std::nullopt);
                // With no layout row, a new one is appended with the column's width. A row whose
                // index is null is edited where setRecNo above left the cursor.
                if (row == layoutRow.cend()) {
                    layouts.append();
                    lType->setValue(int(orderType));
                    lComponent->setValue(c.component);
                    lWidth->setValue(c.width);
                } else {
                    layouts.edit();
                }
                lIndex->setValue(running);
                setIntOrNull(lBand, band);
                layouts.post();
                layoutRow.insert(key, layouts.recNo());
                previousBand = band;
                ++*changed;
            }
        }
    }

    // Layouts of components that are gone.
    for (layouts.first(); !layouts.eof();) {
        // deleteRecord moves to the following row, so next() is called only when the row stays.
        if (!typeOf.contains(componentKey(lType->asInteger(), lComponent->asInteger()))) {
            layouts.deleteRecord();
            ++*changed;
        } else {
            layouts.next();
        }
    }
    // With no changes nothing is written and the call succeeds.
    return layouts.changeCount() == 0 || save(da, QStringLiteral("ss_frame_size"), layouts, why);
}

} // namespace kt::dbsync
