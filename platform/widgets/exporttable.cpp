/*
 * Flattens a BandedView into an ExportTable and hands it to the writer picked by format or by file
 * extension. exportTableOf fills the headers and a numeric flag per visible column, walk then
 * appends group, group-footer and data rows depth first with their levels, and a footer row comes
 * last when a column has a summary and the view shows its footer. exportView chains both steps.
 */
#include "platform/widgets/exporttable.h"
#include "platform/widgets/bandedview.h"
#include "platform/widgets/exportwriters.h"

#include "platform/dataset/values.h"

#include <QFileInfo>

namespace kt::widgets {

namespace {

QString cellText(const BandedView &view, int dataRow, const ViewColumn *column)
{
    const EditorProperties &editor = column->editor();
    // Only check boxes and progress bars take the path below, which reads the stored value of the
    // model column.
    if (editor.kind != EditorKind::CheckBox && editor.kind != EditorKind::ProgressBar)
        return view.displayText(dataRow, column);
    // Drawn cells export their value.
    const BandedModel *model = view.model();
    const int c = view.columnIndex(column);
    const QVariant stored = model->storedValue(dataRow, c);
    if (!stored.isValid())
        return QString();
    const dataset::FieldType type = view.rows()->fieldType(model->fieldOf(c));
    if (editor.kind == EditorKind::CheckBox)
        return (editor.isChecked(type, stored) ? editor.checkedValue : editor.uncheckedValue).toString();
    return dataset::values::toText(type, stored);
}

void walk(const BandedView &view, const QList<ViewColumn *> &columns, const QModelIndex &parent, ExportTable &table)
{
    const BandedModel *model = view.model();
    const int n = model->rowCount(parent);
    for (int r = 0; r < n; ++r) {
        const QModelIndex index = model->index(r, 0, parent);
        ExportTable::Row row;
        row.level = model->level(index);
        switch (model->rowKind(index)) {
        case BandedModel::RowKind::Group:
            row.kind = ExportTable::Row::Kind::Group;
            // A group row puts its text in the first cell and pads the remaining columns with
            // blanks.
            row.cells.append(model->groupText(index));
            for (int c = 1; c < columns.size(); ++c)
                row.cells.append(QString());
            break;
        case BandedModel::RowKind::GroupFooter:
            row.kind = ExportTable::Row::Kind::GroupFooter;
            for (const ViewColumn *c : columns)
                row.cells.append(model->groupFooterText(index, view.columnIndex(c)));
            break;
        case BandedModel::RowKind::Data: {
            const int dataRow = model->dataRow(index);
            for (const ViewColumn *c : columns)
                row.cells.append(cellText(view, dataRow, c));
            break;
        }
        }
        table.rows.push_back(std::move(row));
        // Recursing right after each row puts every row's children directly beneath it, in model
        // order.
        walk(view, columns, index, table);
    }
}

} // namespace

ExportTable exportTableOf(const BandedView &view)
{
    ExportTable table;
    const QList<ViewColumn *> columns = view.visibleColumns();
    for (const ViewColumn *c : columns) {
        table.headers.append(c->caption());
        const int field = view.model()->fieldOf(view.columnIndex(c));
        const EditorKind kind = c->editor().kind;
        // A column counts as numeric only when it is bound to a field (index 0 or more) of a
        // numeric type and is neither a lookup nor a check box.
        table.numeric.push_back(field >= 0 && dataset::isNumericType(view.rows()->fieldType(field))
                                && kind != EditorKind::Lookup && kind != EditorKind::CheckBox);
    }
    walk(view, columns, QModelIndex(), table);
    bool anyFooter = false;
    ExportTable::Row footer;
    footer.kind = ExportTable::Row::Kind::Footer;
    for (const ViewColumn *c : columns) {
        anyFooter = anyFooter || c->footerSummary() != SummaryKind::None;
        footer.cells.append(view.footerText(c));
    }
    // A summary alone is not enough: the footer row is exported only when the view shows its
    // footer too.
    if (anyFooter && view.showFooter())
        table.rows.push_back(std::move(footer));
    return table;
}

ExportFormat exportFormatOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("txt"))
        return ExportFormat::Text;
    if (suffix == QLatin1String("xml"))
        return ExportFormat::Xml;
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return ExportFormat::Html;
    // Any other or missing extension, such as csv or none at all, falls back to Xlsx.
    return ExportFormat::Xlsx;
}

bool writeExport(const ExportTable &table, const QString &path, ExportFormat format, QString *error)
{
    switch (format) {
    case ExportFormat::Xlsx: return writeXlsx(table, path, error);
    case ExportFormat::Text: return writeText(table, path, error);
    case ExportFormat::Xml: return writeXml(table, path, error);
    case ExportFormat::Html: return writeHtml(table, path, error);
    }
    // Reached only for a format value outside the listed cases; error is left as it was.
    return false;
}

bool exportView(const BandedView &view, const QString &path, ExportFormat format, QString *error)
{
    return writeExport(exportTableOf(view), path, format, error);
}

} // namespace kt::widgets
