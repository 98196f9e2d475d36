// Copy as new: a new document that starts with this one's header, companion
// and line values; numbers, stamps, verification and back-filled columns are
// left behind, so the copy refers to nothing the original was made from.

#include "client/data/dahelpers.h"
#include "client/foundation/textutils.h"
#include "client/model/documentkinds.h"
#include "client/model/documentmodel.h"
#include "client/model/fieldvalues.h"
#include "client/model/savemodes.h"

namespace kt::model {

using dataset::TClientDataSet;

// Takes a name-and-value copy of each table's rows, reloads the window as an empty new document,
// then appends the copied rows to the fresh datasets. Values are matched by field name, so a
// column the reloaded dataset lacks is dropped without error.
void DocumentModel::copyAsNew()
{
    GatePause pause(*this);
    TClientDataSet tables;
    // The table list is walked through its own cursor. The reload below walks cds_table again and
    // reorders it by table number.
    tables.cloneCursor(cds_table, true);
    struct Snapshot {
        int table;
        int mode;
        QList<QList<std::pair<QString, QVariant>>> rows;
    };
    std::vector<Snapshot> snapshots;
    for (tables.first(); !tables.eof(); tables.next()) {
        const int t = intField(tables, "table_number"), mode = intField(tables, "table_save_mode_number");
        TClientDataSet *ds = tableAt(t);
        // Only tables with a dataset and a save mode from SaveMode::Master to SaveMode::Detail
        // inclusive are copied; all other tables load afresh.
        if (!ds || mode < SaveMode::Master || mode > SaveMode::Detail)
            continue;
        // A pending edit is settled first, so that the snapshot reads posted values.
        ds->checkBrowseMode();
        Snapshot s{t, mode, {}};
        TClientDataSet walk;
        walk.cloneCursor(*ds, true);
        for (walk.first(); !walk.eof(); walk.next()) {
            QList<std::pair<QString, QVariant>> row;
            for (int i = 0; i < walk.fieldCount(); ++i)
                row.append({walk.field(i)->fieldName(), walk.field(i)->value()});
            s.rows.append(row);
        }
        snapshots.push_back(std::move(s));
    }

    // With DocKind::New, frame6_loadData runs the document tables' load queries with "1=0" and
    // appends one fresh master row.
    iDocStat = DocKind::New;
    frame5_beforeLoadData();
    frame6_loadData(DocKind::New);
    for (const Snapshot &s : snapshots) {
        TClientDataSet *ds = tableAt(s.table);
        if (!ds)
            continue;
        ds->disableControls();
        TClientDataSet filled;
        // These are the columns that fm_order_backfill lists for this table; they are cleared on
        // copied detail rows only.
        data::GetData(filled, QStringLiteral(" select distinct backfill_field_name  from fm_order_backfill as a where backfill_table_name='%1'")
                                  .arg(foundation::QuoteSql(tableName(s.table))));
        QStringList backFilled;
        if (filled.active())
            for (filled.first(); !filled.eof(); filled.next())
                backFilled << filled.field(0)->asString().trimmed();
        // This also drops the master row that frame6_loadData appended; the copied master row
        // takes its place.
        ds->emptyDataSet();
        for (const auto &row : s.rows) {
            ds->append();
            for (const auto &[name, value] : row)
                if (dataset::TField *f = ds->findField(name))
                    f->setValue(value);
            // The line maxima are raised so that new lines number after the copied ones: copied
            // item_number values 1, 2 and 5 give 5. Each line's master key becomes -1, as in a
            // document not yet saved.
            if (s.mode == SaveMode::Detail) {
                aMax_item_number[size_t(s.table)] = std::max(aMax_item_number[size_t(s.table)], intField(*ds, "item_number"));
                aMax_item_index[size_t(s.table)] = std::max(aMax_item_index[size_t(s.table)], intField(*ds, "item_index"));
                if (dataset::TField *key = ds->findField(sMaster_field))
                    key->setValue(-1);
                for (const QString &name : backFilled)
                    if (dataset::TField *f = ds->findField(name))
                        f->clear();
            }
            ds->post();
        }
        ds->first();
        ds->enableControls();
    }
    if (TClientDataSet *master = tableAt(iMaster_table); master && !master->isEmpty()) {
        master->edit();
        if (dataset::TField *key = master->findField(sMaster_field))
            key->setValue(-1);
        // Verification and stamp columns are cleared where the master has them. iOrder_number -1
        // matches the state frame6_loadData gives a new document.
        for (const char *f : {"operate_datetime", "modify_number", "modify_datetime", "verify_number", "verify_datetime", "f_verify",
                              "verify_class_number"})
            if (dataset::TField *field = master->findField(QLatin1String(f)))
                field->clear();
        master->post();
        iOrder_number = -1;
    }
    // The table initialisation runs after the rows are in place, and the type's copy formula runs
    // last.
    frame9_table_initData();
    if (const QString formula = textField(cds_order_type, "formula_after_copy_new"); !formula.trimmed().isEmpty())
        makeFormula(formula, false);
}

} // namespace kt::model
