/*
 * Carries out the XFunction operations that move data between the window's tables and its charts,
 * flow charts, spreadsheets and grids. Each operation finds its control by component name through
 * control<>(), which gives null for an unknown name or for a control of another class. It finds
 * its table through table(), which accepts only an active table and otherwise shows a message.
 * When either is missing, the operation does nothing. The flow chart reads rows through a cloned
 * cursor, and the multi-select write restores the cursor from a bookmark, so neither leaves the
 * window's own cursor moved.
 */
#include "client/document/scriptwidgets.h"

#include "client/data/dahelpers.h"
#include "client/document/documentstyles.h"
#include "client/document/ktorder.h"
#include "client/foundation/messages.h"
#include "client/model/scriptflags.h"
#include "client/sessiondata/maindata.h"
#include "client/shell/progresswindow.h"
#include "platform/dataset/fieldtypes.h"
#include "platform/widgets/barchart.h"
#include "platform/widgets/flowchart.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/spreadsheet.h"

namespace kt::document {

using dataset::TClientDataSet;
using dataset::TField;

namespace {

// findComByName gives -1 for an unknown name, and qobject_cast gives null when the component is of
// another class, so a grid's name asked for as a chart yields null.
template <class Control>
Control *control(TKTOrder &window, const QString &name)
{
    const int i = window.findComByName(name);
    return i >= 0 ? qobject_cast<Control *>(window.aCom[size_t(i)].com) : nullptr;
}

// A table that exists but is not active counts as missing, so the message is shown for both cases
// and every caller gets null.
TClientDataSet *table(TKTOrder &window, const QString &name)
{
    TClientDataSet *ds = window.model().scriptTable(name, model::ScriptFlag::This);
    if (ds && ds->active())
        return ds;
    foundation::ShowMsg(QStringLiteral("未找到数据集：") + name, QStringLiteral("XGetValue"));
    return nullptr;
}

// A field holds a sheet as text (UTF-8) or as bytes.
QByteArray bytesOf(const TField &f)
{
    // Text fields are re-encoded as UTF-8, which is the same encoding saveSheetToField uses when
    // it writes, so a saved sheet loads back byte for byte.
    return dataset::isTextType(f.dataType()) ? f.asString().toUtf8() : f.asBytes();
}

// A node's colour: a Windows colour value or a colour word.
QColor colorOf(const TField *f)
{
    // A missing or null colour field gives an invalid QColor instead of a colour.
    if (!f || f->isNull())
        return {};
    if (dataset::isNumericType(f->dataType()))
        return colorOfWindowsValue(quint32(f->asInteger()));
    return widgets::colorFromWord(f->asString());
}

QColor headerColorOfWord(const QString &word)
{
    // The test is a case-insensitive substring match in this fixed order, so the first hit wins.
    // For example, "clGreen clRed" gives red because clred is tested first, and a word matching
    // none gives an invalid colour that leaves the header as it is.
    for (const char *name : {"clred", "clyellow", "clgray", "clgreen", "clblue"})
        if (word.contains(QLatin1String(name), Qt::CaseInsensitive))
            return widgets::colorFromWord(QLatin1String(name));
    return {};
}

} // namespace

void fillChartSeries(TKTOrder &window, const QString &chart, const QString &tableName, int series, const QString &valueField,
                     const QString &labelField)
{
    auto *bars = control<widgets::BarChart>(window, chart);
    // The table is looked up even when the chart is missing, so an unknown table is still reported
    // to the user.
    TClientDataSet *rows = table(window, tableName);
    if (bars && rows)
        bars->fillSeries(series, *rows, valueField, labelField);
}

void fillFlowChart(TKTOrder &window, const QString &chart, const QString &nodeTable, const QString &linkTable)
{
    auto *flow = control<widgets::FlowChart>(window, chart);
    TClientDataSet *nodes = table(window, nodeTable);
    // The link table is looked up only after the node table is found, so a missing node table
    // produces one message, not two.
    TClientDataSet *links = nodes ? table(window, linkTable) : nullptr;
    if (!flow || !nodes || !links)
        return;
    // The chart is cleared first, so repeated calls replace the nodes and links instead of adding
    // to them.
    flow->clear();
    // Walked through cursors of their own: the window's cursors stay put.
    TClientDataSet walk;
    walk.cloneCursor(*nodes, false);
    for (walk.first(); !walk.eof(); walk.next()) {
        widgets::FlowNode node;
        node.id = model::intField(walk, "flow_id");
        node.text = model::textField(walk, "flow_text");
        node.color = colorOf(walk.findField(QStringLiteral("flow_color")));
        node.tag = model::intField(walk, "order_number");
        node.data = model::textField(walk, "order_type_number");
        // flow_level and object_index give the node's place, while the other fields above only
        // describe it.
        flow->addNodeAt(node, model::intField(walk, "flow_level"), model::intField(walk, "object_index"));
    }
    // The same cursor object is re-pointed at the link table, and it is reached only after every
    // node has been added.
    walk.cloneCursor(*links, false);
    for (walk.first(); !walk.eof(); walk.next())
        flow->addLink(model::intField(walk, "from_id"), model::intField(walk, "to_id"));
}

void addGridColumn(TKTOrder &window, const QString &gridCaptionField, int band, int width, const QString &colourWord)
{
    // For example, "Orders ; Amount; amount " gives grid "Orders", caption " Amount" and field
    // "amount". A missing part reads as an empty string, and the caption is not trimmed.
    const QStringList parts = gridCaptionField.split(QLatin1Char(';'));
    auto *grid = control<widgets::Grid>(window, parts.value(0).trimmed());
    if (!grid)
        return;
    widgets::ViewColumn *column = grid->addColumn(parts.value(2).trimmed(), parts.value(1));
    column->setBandIndex(band);
    // A width of 0 or less keeps the column's default width.
    if (width > 0)
        column->setWidth(width);
    if (const QColor header = headerColorOfWord(colourWord); header.isValid())
        column->setCaptionColor(header);
}

void saveSheetToField(TKTOrder &window, const QString &sheet, const QString &tableName, const QString &field)
{
    auto *cells = control<widgets::SpreadSheet>(window, sheet);
    TClientDataSet *ds = table(window, tableName);
    if (!cells || !ds)
        return;
    TField *target = ds->fieldByName(field);
    // The sheet is saved before edit() is called, and the field's type decides between storing
    // text and storing raw bytes.
    const QByteArray saved = cells->save();
    ds->edit();
    if (dataset::isTextType(target->dataType()))
        target->setValue(QString::fromUtf8(saved));
    else
        target->setValue(saved);
    // Posted at once, so the sheet is written into the record without the caller having to post.
    ds->post();
}

void loadSheetFromField(TKTOrder &window, const QString &sheet, const QString &tableName, const QString &field)
{
    auto *cells = control<widgets::SpreadSheet>(window, sheet);
    TClientDataSet *ds = table(window, tableName);
    if (!cells || !ds)
        return;
    const TField *source = ds->fieldByName(field);
    // On an empty table the sheet keeps its content, but it is still switched to the form look
    // below.
    if (!ds->isEmpty())
        cells->load(bytesOf(*source));
    // Shown as a form, not as a sheet being worked on (rows keep their heights).
    cells->setShowGrid(false);
    cells->setHeadersShown(false);
}

void loadSheetTemplate(TKTOrder &window, const QString &sheet, const QString &column)
{
    auto *cells = control<widgets::SpreadSheet>(window, sheet);
    sessiondata::MainData *main = sessiondata::MainDataSets;
    if (!cells || !main)
        return;
    TClientDataSet &templates = main->cds_main_template;
    // The templates are loaded only on first use and then stay in the main data's cache, so later
    // calls skip the query.
    if (!templates.active())
        data::GetData(templates, QStringLiteral("select * from ss_template_file"));
    // The sheet is loaded from the named column of the template table's current row.
    if (templates.active() && !templates.isEmpty())
        cells->load(bytesOf(*templates.fieldByName(column)));
}

bool indexLikeGrid(model::DocumentModel &document, const QString &tableName, const widgets::Grid &grid)
{
    QStringList fields, descending;
    // The columns come in sort order. For example, sorting by date descending and then by number
    // gives fields "date;number" and descending "date".
    for (const auto &[column, desc] : grid.sortedColumns()) {
        fields << column->dataField();
        if (desc)
            descending << column->dataField();
    }
    if (fields.isEmpty())
        return false;
    // The index name is the same on every call.
    document.Script_AddIndex(tableName, QStringLiteral("index1"), fields.join(QLatin1Char(';')), descending.join(QLatin1Char(';')));
    return true;
}

void indexTableLikeGrid(TKTOrder &window, const QString &tableName, const QString &gridName)
{
    auto *grid = control<widgets::Grid>(window, gridName);
    TClientDataSet *ds = table(window, tableName);
    // When the grid has no sort keys, indexLikeGrid does nothing, and the empty index name puts
    // the table back in its own order.
    if (grid && ds && !indexLikeGrid(window.model(), tableName, *grid))
        ds->setIndexName(QString());
}

// The table is the one bound to the grid's component through its table_number, not one found by
// name.
void writeSelectedRows(TKTOrder &window, const QString &gridName, const QString &field, const QVariant &value)
{
    const int i = window.findComByName(gridName);
    auto *grid = i >= 0 ? qobject_cast<widgets::BandedView *>(window.aCom[size_t(i)].com) : nullptr;
    // For an unknown grid this falls back to table 0, but the null grid then returns before the
    // table is used.
    const int t = i >= 0 ? window.aCom[size_t(i)].table_number : 0;
    TClientDataSet *ds = window.model().tableAt(t);
    if (!grid || !ds || ds->isEmpty())
        return;
    ds->checkBrowseMode();
    // The grid's rows are the dataset's records in its order; a written
    // value may move a row, so the rows are held by bookmark first.
    const dataset::Bookmark start = ds->bookmark();
    std::vector<dataset::Bookmark> rows;
    for (const int row : grid->selectedDataRows()) {
        // Selected data rows are zero-based and record numbers one-based, so row 0 is record 1.
        ds->setRecNo(row + 1);
        rows.push_back(ds->bookmark());
    }
    // The table's name lets Script_SetValue address the same table, and it writes to the current
    // record that gotoBookmark has just set.
    const QString name = window.model().sTable.value(t);
    shell::TLoadFrmProgress progress(QStringLiteral("正在处理 ..."), &window);
    progress.show();
    for (size_t n = 0; n < rows.size(); ++n) {
        ds->gotoBookmark(rows[n]);
        window.model().Script_SetValue(name, field, value, model::ScriptFlag::This);
        // Each row is posted before the next bookmark is visited.
        ds->post();
        // The position is a whole-number percentage of rows done. For example, 3 rows give 33, 66
        // and then 100.
        progress.setPosition(int((n + 1) * 100 / rows.size()));
    }
    // The cursor returns only when the starting bookmark is still valid; otherwise it stays on the
    // last written row.
    if (ds->bookmarkValid(start))
        ds->gotoBookmark(start);
}

} // namespace kt::document
