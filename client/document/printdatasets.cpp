/*
 * Builds the report datasets a document hands to the report engine. printAliases walks the
 * component rows of one table and keeps the printable ones. It turns them into field→caption
 * pairs, and for look-ups it first writes the looked-up text into each row's print field, so the
 * alias points at filled data. DocumentTableData copies every row of a table once and answers
 * value() by name through one lower-case name→column map that holds both aliases and field names.
 * SheetCellsData reads its spreadsheet on each value() call and returns empty values once the
 * sheet has been destroyed.
 */
#include "client/document/printdatasets.h"

#include "client/data/preparesql.h"
#include "client/model/componentrow.h"
#include "client/model/componenttypes.h"
#include "client/model/documentmodel.h"
#include "client/model/fieldvalues.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/spreadsheet.h"

#include <QHash>

namespace kt::document::printdata {

using dataset::TClientDataSet;
using model::ComponentRow;

namespace {

// Edits whose values a report may print, beside every column of a grid,
// tree list or vertical grid.
bool printable(int type, int parentType)
{
    // A row passes through its parent's type or through its own type, either one being enough:
    // type 9 passes under any parent, and any type passes under parent type 4.
    static const QList<int> parents{4, 5, 6, 21};
    static const QList<int> edits{55, 56, 57, 59, 60, 17, 9, 8, 66};
    return parents.contains(parentType) || edits.contains(type);
}

bool isSearchEdit(int type)
{
    return type == 30 || type == 39 || type == 48;
}

bool isLookup(int type)
{
    return type == 32 || type == 40 || type == 49 || type == 59;
}

struct PrintComponent {
    int type = 0;
    int parentType = 0;
    bool hidden = false;
    QString field, caption, editButtonField, lookupPrintField, valueField, keyField;
    int lookupTable = 0;
};

// The two passes over one cloned cursor let the second pass find each row's parent type whatever
// order parents and children are stored in. A parent number with no row gives type 0, which is in
// neither list, so such a row passes only by its own type.
std::vector<PrintComponent> componentsOf(model::DocumentModel &document, int table)
{
    TClientDataSet rows;
    rows.cloneCursor(document.cds_component, true);
    QHash<int, int> typeOf;
    for (rows.first(); !rows.eof(); rows.next())
        typeOf.insert(ComponentRow(rows).number(), ComponentRow(rows).type());
    std::vector<PrintComponent> out;
    for (rows.first(); !rows.eof(); rows.next()) {
        const ComponentRow row(rows);
        PrintComponent c;
        c.type = row.type();
        c.parentType = typeOf.value(row.parent());
        c.field = row.field().trimmed();
        c.caption = row.caption().trimmed();
        // Rows of other tables, or rows with an empty field or caption after trimming, are dropped
        // before the remaining text fields are read.
        if (row.table() != table || c.field.isEmpty() || c.caption.isEmpty() || !printable(c.type, c.parentType))
            continue;
        c.hidden = row.hidden();
        c.editButtonField = row.text("editbutton_field_name").trimmed();
        c.lookupPrintField = row.text("lookup_print_field_name").trimmed();
        c.valueField = row.text("value_field_name").trimmed();
        c.keyField = row.text("key_field_name").trimmed();
        c.lookupTable = row.integer("lookup_table_number");
        out.push_back(c);
    }
    return out;
}

// Writes the looked-up text of every row into the print field. Rows that
// carry no change keep none: the write is not logged for them.
void writeLookupTexts(model::DocumentModel &document, int table, const PrintComponent &c)
{
    // The look-up table number must be positive and inside aCds_Table; otherwise source stays null
    // and the check below returns without touching any row.
    TClientDataSet *target = document.aCds_Table.at(size_t(table));
    TClientDataSet *source = c.lookupTable > 0 && size_t(c.lookupTable) < document.aCds_Table.size()
                                 ? document.aCds_Table.at(size_t(c.lookupTable))
                                 : nullptr;
    // Every field the loop reads or writes must exist in the open datasets, or nothing is written
    // at all.
    if (!target || !target->active() || !source || !source->active() || !target->findField(c.lookupPrintField)
        || !target->findField(c.field) || !source->findField(c.keyField) || !source->findField(c.valueField))
        return;
    TClientDataSet lookup;
    lookup.cloneCursor(*source, true);
    TClientDataSet rows;
    rows.cloneCursor(*target, true);
    for (rows.first(); !rows.eof(); rows.next()) {
        const int key = rows.fieldByName(c.field)->asInteger();
        // A key of zero or less is taken as no choice, and such a row keeps whatever print text it
        // already had.
        if (key <= 0)
            continue;
        // A key the source does not contain writes a null value, which clears any older text in
        // the print field.
        const QVariant text = lookup.locate(c.keyField, key) ? lookup.fieldByName(c.valueField)->value() : QVariant();
        const bool unchanged = rows.updateStatus() == dataset::UpdateStatus::Unmodified;
        if (unchanged)
            rows.setLogChanges(false);
        rows.edit();
        model::setIfPresent(rows, c.lookupPrintField, text);
        rows.post();
        // Logging is switched back on right after the post, so later user edits of the same row
        // are logged as usual.
        if (unchanged)
            rows.setLogChanges(true);
    }
}

} // namespace

// A pair already present and an empty field name are both skipped. One field may still receive
// several different captions, and all of them are kept in order.
Aliases printAliases(model::DocumentModel &document, int table)
{
    Aliases aliases;
    auto add = [&](const QString &field, const QString &caption) {
        const QPair<QString, QString> alias{field, caption};
        if (!field.isEmpty() && !aliases.contains(alias))
            aliases << alias;
    };
    const TClientDataSet *ds = document.aCds_Table.at(size_t(table));
    // Each FF<i> column the table really has gets the i-th Firebird caption, e.g. FF2 present
    // gives (FF2, the third caption). A missing table stops the loop at once.
    for (int i = 0; ds && i < data::FirebirdCaptionAliases.size(); ++i)
        if (ds->findField(QStringLiteral("FF%1").arg(i)))
            add(QStringLiteral("FF%1").arg(i), data::FirebirdCaptionAliases.at(i));

    const std::vector<PrintComponent> components = componentsOf(document, table);
    for (const PrintComponent &c : components) {
        // A search edit is aliased by its edit-button field, not by its own field, and it adds
        // nothing when that field is empty.
        if (isSearchEdit(c.type)) {
            add(c.editButtonField, c.caption);
        } else if (isLookup(c.type) && !c.lookupPrintField.isEmpty()) {
            writeLookupTexts(document, table, c);
            // Only this pair gets the caption 单位_price_unit_name instead of plain 单位; every other
            // look-up keeps its caption unchanged.
            if (c.lookupPrintField.compare(QLatin1String("price_unit_name"), Qt::CaseInsensitive) == 0 && c.caption == QStringLiteral("单位"))
                add(c.lookupPrintField, c.caption + QLatin1Char('_') + c.lookupPrintField);
            else
                add(c.lookupPrintField, c.caption);
        } else {
            // A hidden column stands back for a shown one of the same field under another caption.
            const bool shownElsewhere = c.hidden && std::any_of(components.begin(), components.end(), [&](const PrintComponent &o) {
                                            // Example: a field Qty shown as Amount and hidden as
                                            // Count adds only Amount. A hidden row whose other
                                            // rows are all hidden, or all share its caption, is
                                            // still added.
                                            return &o != &c && !o.hidden && o.field.compare(c.field, Qt::CaseInsensitive) == 0
                                                   && o.caption != c.caption;
                                        });
            if (!shownElsewhere)
                add(c.field, c.caption);
        }
    }
    return aliases;
}

// Aliases enter m_names first, then every real field in lower case, and both kinds share m_column.
DocumentTableData::DocumentTableData(QString name, const TClientDataSet &table, const Aliases &aliases)
    : m_name(std::move(name))
{
    // The captions first: they are what a template's author knows the fields by.
    const int fields = table.fieldCount();
    QHash<QString, int> byField;
    for (int f = 0; f < fields; ++f)
        byField.insert(table.field(f)->fieldName().toLower(), f);
    for (const auto &[field, caption] : aliases) {
        const int column = byField.value(field.toLower(), -1);
        // An alias is skipped when its field is missing, when an earlier alias took the same
        // caption (ignoring case), or when the caption is itself a field name, so a real field
        // always keeps its own name. Example: (price, Price) is dropped because price is a field.
        if (column < 0 || m_column.contains(caption.toLower()) || byField.contains(caption.toLower()))
            continue;
        m_names << caption;
        m_column.insert(caption.toLower(), column);
    }
    // value() lower-cases the requested name, so these lower-case keys make every lookup
    // case-insensitive.
    for (int f = 0; f < fields; ++f) {
        const QString field = table.field(f)->fieldName().toLower();
        m_names << field;
        m_column.insert(field, f);
    }
    TClientDataSet rows;
    // The values are copied into m_rows now, so later changes to the table do not reach this
    // dataset.
    rows.cloneCursor(const_cast<TClientDataSet &>(table), false, true);
    m_rows.reserve(size_t(rows.recordCount()));
    for (rows.first(); !rows.eof(); rows.next()) {
        QVariantList row;
        row.reserve(fields);
        for (int f = 0; f < fields; ++f)
            row << rows.field(f)->value();
        m_rows.push_back(std::move(row));
    }
}

QVariant DocumentTableData::value(int row, const QString &fieldName) const
{
    // An unknown name or a row outside 0..rowCount()-1 gives an invalid QVariant.
    const int column = m_column.value(fieldName.toLower(), -1);
    if (row < 0 || row >= rowCount() || column < 0)
        return {};
    return m_rows[size_t(row)].at(column);
}

SheetCellsData::SheetCellsData(QString name, int componentNumber, widgets::SpreadSheet *sheet)
    : m_name(std::move(name)), m_tag(componentNumber), m_sheet(sheet)
{
}

QStringList SheetCellsData::fieldNames() const
{
    QStringList names;
    if (!m_sheet)
        return names;
    // Names run column by column: a sheet of 2 columns and 3 rows gives 0_0, 0_1, 0_2, 1_0, 1_1,
    // 1_2.
    for (int column = 0; column < m_sheet->columnCount(); ++column)
        for (int row = 0; row < m_sheet->rowCount(); ++row)
            names << QStringLiteral("%1_%2").arg(column).arg(row);
    return names;
}

// The text before the first "_" is the column index, the rest the row index.
QVariant SheetCellsData::value(int, const QString &fieldName) const
{
    const int cut = fieldName.indexOf(QLatin1Char('_'));
    // The row argument is ignored because the dataset has only one row. A tag of 0 or less, a
    // destroyed sheet or a name without '_' gives an empty value; "3_12" reads column 3, row 12.
    if (!m_sheet || m_tag <= 0 || cut < 0)
        return {};
    return m_sheet->cellText(fieldName.left(cut).toInt(), fieldName.mid(cut + 1).toInt());
}

} // namespace kt::document::printdata
