// Keeping the user's grid layout of a document type: the widths, order,
// bands and grouping of the grid and tree-list columns go to ss_frame_size
// when the window closes, and into the session's metadata rows, so that the
// next window of the type (in this session or a later one) is built with them.

#include "client/document/ktorder.h"
#include "client/data/dahelpers.h"
#include "client/data/errorjournal.h"
#include "client/foundation/session.h"
#include "client/sessiondata/ktdm.h"
#include "platform/widgets/bandedheader.h"
#include "platform/widgets/bandedview.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/verticalgrid.h"

#include <optional>
#include <stdexcept>

namespace kt::document {

using foundation::Session;

namespace {

// One stored column: numbers only.
struct ColumnLayout {
    int component_number = 0;
    int width = 0;
    int index = 0;
    std::optional<int> group;   // group level + 1; none when not grouped
    std::optional<int> band;    // none when the view has fewer than two bands
    bool hasGroupColumn = true; // tree lists store no grouping
};

QString sqlNumber(const std::optional<int> &value)
{
    return value ? QString::number(*value) : QStringLiteral("null");
}

QString insertStatement(int type, const ColumnLayout &c)
{
    QString columns = QStringLiteral(" (order_type_number, component_number,ss_component_width,ss_grid_index");
    QString values = QStringLiteral("  values (") + QString::number(type) + QLatin1Char(',') + QString::number(c.component_number)
                     + QLatin1Char(',') + QString::number(c.width) + QLatin1Char(',') + QString::number(c.index);
    if (c.hasGroupColumn) {
        columns += QStringLiteral(",ss_grid_group_Index");
        values += QLatin1Char(',') + sqlNumber(c.group);
    }
    columns += QStringLiteral(",ss_grid_band_Index");
    values += QLatin1Char(',') + sqlNumber(c.band);
    if (Session.xb_web) {
        columns += QStringLiteral(",enterprise_number");
        values += QLatin1Char(',') + QString::number(Session.enterprise_number);
    }
    return QStringLiteral(" insert into ss_frame_size ") + columns + QLatin1Char(')') + values + QStringLiteral(");");
}

// The column's place in the order the user sees: all columns of the view
// count, hidden and grouped ones included, so that the stored indexes keep
// every column's place.
int positionOf(const widgets::BandedView &view, const widgets::ViewColumn *column)
{
    const int logical = view.columnIndex(column);
    return view.header() ? view.header()->visualIndex(logical) : logical;
}

ColumnLayout layoutOf(const widgets::BandedView &view, const widgets::ViewColumn *column, int number, bool grid)
{
    ColumnLayout c;
    c.component_number = number;
    c.width = column->width();
    const int position = positionOf(view, column);
    c.index = grid ? position * 100 + 100 : position * 10 + 10;
    c.hasGroupColumn = grid;
    // The level among the grid's grouped columns, outermost 0; the builder
    // gives it back as the column's group index.
    if (const auto *g = qobject_cast<const widgets::Grid *>(&view); grid && g && column->groupIndex() >= 0)
        if (const qsizetype level = g->groupedColumns().indexOf(const_cast<widgets::ViewColumn *>(column)); level >= 0)
            c.group = int(level) + 1;
    if (view.bandCount() >= 2)
        c.band = view.bandOf(column);
    return c;
}

void setIfPresent(dataset::TClientDataSet &ds, const char *field, const QVariant &value)
{
    if (dataset::TField *f = ds.findField(QLatin1String(field)))
        f->setValue(value);
}

QVariant valueOf(const std::optional<int> &v)
{
    return v ? QVariant(*v) : QVariant();
}

// The session's metadata rows of the type get the stored layout, and the
// type's rows are put back in the order the start-up query gives them (by
// band and stored index), which is the order the builder makes columns in.
void updateComponentCache(dataset::TClientDataSet &cache, int type, const std::vector<ColumnLayout> &columns)
{
    for (const ColumnLayout &c : columns) {
        if (!cache.locate(QStringLiteral("order_type_number;component_number"), QVariantList{type, c.component_number}))
            continue;
        cache.edit();
        setIfPresent(cache, "component_width", c.width);
        setIfPresent(cache, "component_index", c.index);
        setIfPresent(cache, "group_index", valueOf(c.group));
        setIfPresent(cache, "band_index", valueOf(c.band));
        setIfPresent(cache, "s_order_type_number", type);
        setIfPresent(cache, "ss_component_width", c.width);
        setIfPresent(cache, "ss_grid_index", c.index);
        setIfPresent(cache, "ss_grid_group_Index", valueOf(c.group));
        setIfPresent(cache, "ss_grid_band_Index", valueOf(c.band));
        cache.post();
    }
    cache.mergeChangeLog();

    static const char *const order[] = {"order_type_number", "create_order",    "ss_grid_band_Index",
                                        "ss_grid_index",     "component_index", "component_number"};
    QStringList keys;
    for (const char *k : order)
        if (cache.findField(QLatin1String(k)))
            keys << QLatin1String(k);
    dataset::DataPacket packet;
    {
        dataset::TClientDataSet typeRows;
        typeRows.cloneCursor(cache, true);
        typeRows.setFilter(QStringLiteral("order_type_number=") + QString::number(type));
        typeRows.setFiltered(true);
        typeRows.setIndexFieldNames(keys.join(QLatin1Char(';')));

        const auto rowOf = [](dataset::TClientDataSet &ds) {
            dataset::RowValues row;
            row.reserve(size_t(ds.fieldCount()));
            for (int i = 0; i < ds.fieldCount(); ++i)
                row.push_back(ds.field(i)->storedValue());
            return row;
        };
        packet.fields = cache.fieldList();
        dataset::TClientDataSet all;
        all.cloneCursor(cache, true);
        bool placed = false;
        for (all.first(); !all.eof(); all.next()) {
            if (intField(all, "order_type_number") != type) {
                packet.rows.push_back(rowOf(all));
                continue;
            }
            if (placed)
                continue;
            // The type's rows stay where its block was, in their new order.
            for (typeRows.first(); !typeRows.eof(); typeRows.next())
                packet.rows.push_back(rowOf(typeRows));
            placed = true;
        }
    }
    cache.setData(std::move(packet));
}

} // namespace

bool TKTOrder::layoutChanged()
{
    if (bFrame_size_changed)
        return true;
    // A vertical grid's row headers can be widened without an event.
    dataset::TClientDataSet rows;
    rows.cloneCursor(m_model.cds_component, true);
    for (const TKTCom &c : aCom) {
        if (c.type_number != ComponentType::VerticalGrid || !c.com)
            continue;
        auto *grid = qobject_cast<widgets::VerticalGrid *>(c.com);
        if (!grid || !locateComponentRow(rows, c.number))
            continue;
        const int captionWidth = intField(rows, "caption_width");
        if (captionWidth > 0 && grid->rowHeaderWidth() != captionWidth)
            return true;
    }
    return false;
}

void TKTOrder::save_frame_size()
{
    DocumentModel &d = m_model;
    try {
        if (Session.font_size != Session.font_size_small || !Session.frame_size_enabled)
            return;
        if (!layoutChanged())
            return;

        const int type = d.iOrder_type_number;
        std::vector<ColumnLayout> columns;
        dataset::TClientDataSet rows;
        rows.cloneCursor(d.cds_component, true);
        for (rows.first(); !rows.eof(); rows.next()) {
            const int number = intField(rows, "component_number");
            const int kind = intField(rows, "component_type_number");
            const int parent = intField(rows, "parent_component_number");
            if (number < 1 || number >= int(aCom.size()) || parent < 1 || parent >= int(aCom.size()))
                continue;
            const int parentKind = aCom[size_t(parent)].type_number;
            const bool grid = parentKind == ComponentType::Grid && kind != ComponentType::GridBand && kind != ComponentType::PopupMenu;
            const bool tree = parentKind == ComponentType::TreeList && kind != ComponentType::TreeBand && kind != ComponentType::PopupMenu;
            if (!grid && !tree)
                continue;
            auto *column = qobject_cast<widgets::ViewColumn *>(aCom[size_t(number)].com);
            auto *view = qobject_cast<widgets::BandedView *>(aCom[size_t(parent)].com);
            if (!column || !view || view->columnIndex(column) < 0)
                continue; // nothing was built for it
            columns.push_back(layoutOf(*view, column, number, grid));
        }

        QString batch = QStringLiteral(" delete from ss_frame_size where order_type_number=") + QString::number(type) + QLatin1Char(';');
        for (const ColumnLayout &c : columns)
            batch += insertStatement(type, c);
        batch += QStringLiteral(" update ss_company set cache_update_datetime=getdate()");
        if (data::RunSql(batch) < 0)
            throw std::runtime_error("the database refused the layout");
        bFrame_size_changed = false;

        if (sessiondata::KTDM)
            updateComponentCache(sessiondata::KTDM->kt_component, type, columns);
    } catch (const std::exception &e) {
        data::XSaveErrorMessage(d.iOrder_type_number, d.iOrder_number, QStringLiteral("save_frame_size ") + QString::fromUtf8(e.what()));
    }
}

} // namespace kt::document
