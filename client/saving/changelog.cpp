/*
 * Builds the change-log rows of one save. The constructor collects, per base table, the components
 * marked f_monitor_modify, and open reads the empty shape of ss_monitor into cds_save_monitor.
 * saveData_monitor compares each monitored component's text in the stored and the edited row and
 * appends one readable row when something differs. Nothing is logged when the type lacks the
 * f_monitor right or no component is monitored, and saveData_monitor does nothing until open has
 * succeeded. For search and lookup components the compared text is the shown text, not the stored
 * key.
 */
#include "client/saving/changelog.h"

#include "client/data/dahelpers.h"
#include "client/foundation/session.h"
#include "client/model/componenttypes.h"
#include "client/model/documentmodel.h"
#include "client/model/fieldvalues.h"

namespace kt::saving {

using dataset::TClientDataSet;
using foundation::Session;
using model::intField;
using model::textField;
namespace ComponentType = model::ComponentType;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

ChangeLog::ChangeLog(model::DocumentModel &document, const QDateTime &now)
    : w(document)
    , m_now(now)
{
    if (w.right("f_monitor") <= 0 || !w.cds_component.active() || !w.cds_component.findField(QStringLiteral("f_monitor_modify")))
        return;
    // A table's fields include those of the tables that are clones of it.
    QHash<int, int> baseOf;
    TClientDataSet tables;
    tables.cloneCursor(w.cds_table, true);
    for (tables.first(); !tables.eof(); tables.next()) {
        const int clone = intField(tables, "clone_table_number");
        baseOf.insert(intField(tables, "table_number"), clone > 0 ? clone : intField(tables, "table_number"));
    }
    TClientDataSet components;
    components.cloneCursor(w.cds_component, true);
    for (components.first(); !components.eof(); components.next()) {
        if (intField(components, "f_monitor_modify") <= 0)
            continue;
        Monitored c;
        c.number = intField(components, "component_number");
        c.type = intField(components, "component_type_number");
        c.caption = textField(components, "caption_name");
        c.field = textField(components, "field_name");
        c.shownField = textField(components, "editbutton_field_name");
        c.lookupTable = intField(components, "lookup_table_number");
        c.keyField = textField(components, "key_field_name");
        c.valueField = textField(components, "value_field_name");
        const int table = intField(components, "table_number");
        // A table missing from baseOf keeps its own number.
        m_monitored[baseOf.value(table, table)].push_back(c);
        m_active = true;
    }
}

bool ChangeLog::open()
{
    // The shape of the log without reading it.
    return data::GetData(cds_save_monitor, QStringLiteral(" select top 0 * from ss_monitor")) == 1;
}

QString ChangeLog::getComEditValue(const Monitored &c, const TClientDataSet &row, bool b_save_table) const
{
    switch (c.type) {
    case ComponentType::TreeSearchColumn:
    case ComponentType::GridSearchColumn: {
        // The edited row holds the shown text in shownField. The stored row's text is the one kept
        // for this component under the row's key value, and empty when nothing is kept for the
        // component.
        if (!b_save_table)
            return textField(row, c.shownField);
        // What the row showed when loaded, kept per key. (Searched for in the
        // key list, every changed line scanned all lines, and a key that began
        // another one could find that one's text.)
        const auto kept = w.aOld_editbutton_lines.constFind(c.number);
        return kept == w.aOld_editbutton_lines.cend() ? QString() : kept->value(textField(row, c.field));
    }
    case ComponentType::SearchRow:
        return b_save_table ? w.aOld_editbutton_value.value(c.number) : textField(row, c.shownField);
    case ComponentType::LookupRow:
    case ComponentType::TreeLookupColumn:
    case ComponentType::GridLookupColumn:
    case ComponentType::LookupCombo: {
        const int key = intField(row, c.field);
        // Lookup kinds show the looked-up value. A key below 1, no lookup table or no matching row
        // gives empty text; the search runs on a clone of the table's cursor.
        TClientDataSet *lookup = key < 1 ? nullptr : w.tableAt(c.lookupTable);
        if (!lookup)
            return {};
        TClientDataSet walk;
        walk.cloneCursor(*lookup, true);
        return walk.locate(c.keyField, key) ? textField(walk, c.valueField) : QString();
    }
    default:
        return textField(row, c.field);
    }
}

int ChangeLog::saveData_monitor(int i_flag, int i_table, const TClientDataSet *saved, const TClientDataSet *shown)
{
    const auto it = m_monitored.constFind(i_table);
    if (!m_active || it == m_monitored.cend() || !cds_save_monitor.active())
        return 1;
    QStringList lines;
    QString oldPart, newPart;
    for (const Monitored &c : *it) {
        const QString before = saved ? getComEditValue(c, *saved, true) : QString();
        const QString after = shown ? getComEditValue(c, *shown, false) : QString();
        // Deletion lists only non-blank stored values; a master change lists each changed field
        // with both values; a line change gathers the changed fields into one before part and one
        // after part; added and removed lines list every monitored field.
        switch (i_flag) {
        case DocumentDeleted:
            if (!before.trimmed().isEmpty())
                lines << c.caption + QStringLiteral("：") + before + QLatin1Char(';');
            break;
        case MasterChanged:
            if (before != after)
                lines << c.caption + QStringLiteral(" 由：  ") + before + QStringLiteral(" 改为：  ") + after + QLatin1Char(';');
            break;
        case LineChanged:
            if (before != after) {
                oldPart += c.caption + QLatin1Char(':') + before + QLatin1Char(' ');
                newPart += c.caption + QLatin1Char(':') + after + QLatin1Char(' ');
            }
            break;
        default:
            lines << c.caption + QLatin1Char(':') + (i_flag == LineAdded ? after : before) + QLatin1Char(' ');
            break;
        }
    }
    QString text;
    switch (i_flag) {
    case DocumentDeleted:
    case LineRemovedWithDocument:
        // Removal with the document collects every field, as in the default case, but is headed as
        // a whole-document deletion with the order type's name.
        text = lines.isEmpty() ? QString() : QStringLiteral("整单删除 ") + w.orderTypeText("order_type_name") + kCrLf + lines.join(kCrLf);
        break;
    case LineChanged:
        text = oldPart.isEmpty() ? QString() : QStringLiteral("由：   ") + oldPart + kCrLf + QStringLiteral("改为:  ") + newPart;
        break;
    case LineAdded:
        text = lines.isEmpty() ? QString() : QStringLiteral("添加行 ") + lines.join(QString());
        break;
    case LineRemoved:
        text = lines.isEmpty() ? QString() : QStringLiteral("删除行 ") + lines.join(QString());
        break;
    default:
        text = lines.join(kCrLf);
        break;
    }
    // Nothing differs, so no row is appended.
    if (text.isEmpty())
        return 1;

    // Line numbers come from the edited row for an added line, from the stored row for LineChanged
    // and later flags (3, 5 and 6, since 4 is taken first), and not at all for the master flags.
    const TClientDataSet *numbers = i_flag == LineAdded ? shown : i_flag >= LineChanged ? saved : nullptr;
    cds_save_monitor.append();
    auto set = [&](const char *column, const QVariant &value) { model::setIfPresent(cds_save_monitor, QLatin1String(column), value); };
    set("order_number", w.iOrder_number);
    set("operator_number", Session.employee_number);
    set("operate_datetime", m_now);
    set("order_type_number", w.iOrder_type_number);
    set("doc_stat", w.iDocStat);
    set("monitor_str", text);
    if (numbers)
        for (const char *column : {"item_number", "mapping_order_number", "mapping_item_number"})
            if (const int n = intField(*numbers, column); n > 0)
                set(column, n);
    set("table_number", i_table);
    // The enterprise number is written only in web sessions.
    if (Session.xb_web)
        set("enterprise_number", Session.enterprise_number);
    cds_save_monitor.post();
    return 1;
}

} // namespace kt::saving
