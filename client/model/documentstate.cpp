// The document's state after loading and saving: the initial values of a
// new document, the caption with the verify state, the change-monitor
// snapshot, and the readable summary of a filter window's values.

#include "client/data/dahelpers.h"
#include "client/model/componenttypes.h"
#include "client/model/datatypes.h"
#include "client/model/documentkinds.h"
#include "client/model/documentmodel.h"
#include "client/model/fieldvalues.h"
#include "client/model/savemodes.h"

namespace kt::model {

using dataset::TClientDataSet;
using dataset::TField;

// ------------------------------------------------------------ frame9 … frame11

void DocumentModel::frame9_table_initData()
{
    // The gate stays cleared while the values are written and is opened again at the end; the
    // catch does not return, so a failure also reaches the reopening.
    clearGate();
    try {
        TClientDataSet components;
        // The clone walks and filters the component rows on its own cursor, so cds_component's
        // position and filter are left as they were.
        components.cloneCursor(cds_component, true);
        components.setFilter(QStringLiteral("init_data_str<>''"));
        components.setFiltered(true);
        if (!components.isEmpty()) {
            components.first();
            // The target table comes from the first component with a rule. Every later rule is
            // applied to that same table, and a field_name the table lacks is skipped.
            const int t = intField(components, "table_number");
            const int mode = tableSaveMode(t);
            // Only a table saved as master or companion gets initial values; a missing table or
            // any other save mode leaves the document as it is.
            if (TClientDataSet *target = tableAt(t); target && (mode == SaveMode::Master || mode == SaveMode::Companion)) {
                TClientDataSet &ds = *target;
                const QDateTime today = data::GetDate(0);
                // One edit and one post cover every field of the current row.
                ds.edit();
                for (components.first(); !components.eof(); components.next()) {
                    const QString rule = textField(components, "init_data_str");
                    TField *f = ds.findField(textField(components, "field_name"));
                    if (!f)
                        continue;
                    // Both texts are checked. A rule that holds both sets the date and then clears
                    // it, because the clear comes second.
                    if (rule.contains(QStringLiteral("当天")))
                        f->setValue(today);
                    if (rule.contains(QStringLiteral("空")))
                        f->clear();
                }
                ds.post();
                // Merging the change log makes the initial values part of the loaded data rather
                // than pending changes.
                ds.mergeChangeLog();
            }
        }
    } catch (const std::exception &e) {
        logError(QStringLiteral("frame9_table_initData ") + QString::fromUtf8(e.what()));
    }
    openGate();
}

void DocumentModel::frame10_init_doc_stat()
{
    // The step ends up in the log line, so a failure shows whether it came before the lock, in it,
    // or after.
    QString step = QStringLiteral("1");
    try {
        const QString name = orderTypeText("order_type_name");
        TClientDataSet *master = masterTable();
        const bool hasMaster = master && !master->isEmpty();
        // A role without the verify right gets a caption that tells only whether the document is
        // new, or the master's caption field for an existing one.
        if (right("f_verify") < 1) {
            QString suffix;
            if (iDocStat == DocKind::New) {
                suffix = QStringLiteral("【新建】");
            } else if (iDocStat == DocKind::Existing) {
                const QString field = orderTypeText("caption_field_name").trimmed();
                // The caption field must be named, the master row present and the column found;
                // otherwise the caption is the bare type name.
                if (!field.isEmpty() && hasMaster && master->findField(field))
                    suffix = QStringLiteral("【") + master->fieldByName(field)->asString() + QStringLiteral("】");
            }
            setCaption(name + suffix);
        } else if (hasMaster) {
            // The caption tells how far the document is verified; the lock needs the master row.
            iOld_verify_class_number = intField(*master, "verify_class_number");
            QString suffix;
            // The order matters. With f_verify 0 and verify class 2 the caption reads partly
            // verified. With f_verify 1 it reads verified whatever the class. With both 0 it reads
            // new or unverified.
            if (intField(*master, "f_verify") < 1 && iOld_verify_class_number > 0)
                suffix = QStringLiteral("【部分审核】");
            else if (intField(*master, "f_verify") >= 1)
                suffix = QStringLiteral("【已审核】");
            else
                suffix = iDocStat == DocKind::New ? QStringLiteral("【新建】") : QStringLiteral("【未审核】");
            setCaption(name + suffix);

            step = QStringLiteral("2");
            // The lock applies only when the role may not modify after verifying and at least one
            // verify class has been reached.
            m_view->applyVerifyLock(right("f_modify_after_verify") < 1 && iOld_verify_class_number > 0);
        } else {
            setCaption(name);
        }
        step = QStringLiteral("3");
        // Runs on all three caption paths, so the toolbar is refitted even without a master row.
        m_view->documentStateChanged();
    } catch (const std::exception &e) {
        logError(QStringLiteral("frame10_init_doc_stat  ") + step + QStringLiteral("   ") + QString::fromUtf8(e.what()));
    }
}

void DocumentModel::frame11_component_old_editbutton()
{
    // Without the monitor right nothing is snapshotted, and the gate is never touched.
    if (right("f_monitor") <= 0)
        return;
    clearGate();
    try {
        TClientDataSet components;
        components.cloneCursor(cds_component, true);
        for (components.first(); !components.eof(); components.next()) {
            const int type = intField(components, "component_type_number");
            const int number = intField(components, "component_number");
            TClientDataSet *table = tableAt(intField(components, "table_number"));
            // The component number is the key of both snapshot maps, so rows numbered 0 or below
            // are skipped.
            if (number <= 0 || !table)
                continue;
            const QString key = textField(components, "field_name");
            const QString shown = textField(components, "editbutton_field_name");
            if (type == ComponentType::SearchRow) {
                // A single search row keeps only the shown text of its table's current row.
                aOld_editbutton_value[number] = textField(*table, shown);
            } else if (type == ComponentType::GridSearchColumn || type == ComponentType::TreeSearchColumn) {
                QString snapshot;
                QHash<QString, QString> byKey;
                TClientDataSet rows;
                rows.cloneCursor(*table, true);
                byKey.reserve(rows.recordCount());
                // The columns found once: looked up by name on every line, they were most of this walk.
                const TField *keyField = fieldOrNull(rows, key);
                const TField *shownField = fieldOrNull(rows, shown);
                for (rows.first(); !rows.eof(); rows.next()) {
                    // A column the table lacks reads as empty text on every line.
                    const QString k = keyField ? keyField->asString() : QString();
                    const QString text = shownField ? shownField->asString() : QString();
                    // Appended piece by piece: the joined temporaries of each line were a third of this walk.
                    snapshot.append(QLatin1String("vorn_key_field_start")).append(k).append(text);
                    snapshot.append(QLatin1String("vorn_key_field_end")).append(k);
                    // The first line of a key is kept; one look-up adds it or finds it there.
                    const qsizetype known = byKey.size();
                    // operator[] inserts an empty entry for a new key, and the size comparison
                    // detects that. For keys 5 then 5 again, the first pass grows the size from 0
                    // to 1 and stores its text; the second leaves the size at 1 and keeps the
                    // first text.
                    QString &kept = byKey[k];
                    if (byKey.size() != known)
                        kept = text;
                }
                aOld_editbutton_value[number] = snapshot;
                aOld_editbutton_lines[number] = std::move(byKey);
            }
        }
    } catch (const std::exception &e) {
        logError(QStringLiteral("frame11_component_old_editbutton ") + QString::fromUtf8(e.what()));
    }
    openGate();
}

QString DocumentModel::initFilterCaption()
{
    try {
        QString caption;
        TClientDataSet components;
        components.cloneCursor(cds_component, true);
        for (components.first(); !components.eof(); components.next()) {
            const int type = intField(components, "component_type_number");
            // The editor rows of a vertical grid (check box … text).
            if (!((type >= ComponentType::CheckBoxRow && type <= ComponentType::EditListLookupRow) || type == ComponentType::TextRow))
                continue;
            TClientDataSet *table = tableAt(intField(components, "table_number"));
            if (!table)
                continue;
            const TField *f = table->findField(textField(components, "field_name"));
            // A trimmed empty value means the filter row is unset and adds nothing.
            const QString value = f ? f->asString().trimmed() : QString();
            if (value.isEmpty())
                continue;
            const QString label = textField(components, "caption_name");
            if (type == ComponentType::SearchRow) {
                // A search row shows the text of its edit-button column, not the stored key.
                caption += QStringLiteral(" [") + label + QLatin1Char(':') + textField(*table, textField(components, "editbutton_field_name"))
                           + QLatin1Char(']');
            } else if (type == ComponentType::LookupRow) {
                QString display;
                if (TClientDataSet *lookup = tableAt(intField(components, "lookup_table_number"))) {
                    TClientDataSet list;
                    list.cloneCursor(*lookup, true);
                    // When the key is not found in the lookup list, the piece still appears, as "
                    // [label:]".
                    if (list.locate(textField(components, "key_field_name"), f->value()))
                        display = textField(list, textField(components, "value_field_name"));
                }
                caption += QStringLiteral(" [") + label + QLatin1Char(':') + display + QLatin1Char(']');
            } else if (intField(components, "data_type_number") == DataType::Logical) {
                // A logical value names its row when it is set.
                if (f->asFloat() > 0)
                    caption += QStringLiteral(" [") + label + QLatin1Char(']');
            } else {
                // Label Name and value Box give " [Name:Box]".
                caption += QStringLiteral(" [") + label + QLatin1Char(':') + value + QLatin1Char(']');
            }
        }
        // Each piece starts with a space; when no row has a value the caption is empty.
        return caption;
    } catch (const std::exception &e) {
        logError(QStringLiteral("initFilterCaption ") + QString::fromUtf8(e.what()));
        // On a failure the caller gets an empty caption, as if no filter were set.
        return {};
    }
}

} // namespace kt::model
