// Before anything is written: the delete confirmation, the values a document
// must have, the quantities in stock units, and the document's number.

#include "client/data/dahelpers.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "client/formula/formulafunctions.h"
#include "client/saving/savefields.h"
#include "client/saving/saverun.h"
#include "client/model/componenttypes.h"
#include "client/model/datatypes.h"
#include "client/model/documentkinds.h"
#include "client/model/savemodes.h"

namespace kt::saving {

using foundation::Session;

namespace {

// A component whose save check asks for a value.
struct RequiredComponent {
    int type = 0;
    QString field;
    int dataType = 0;
    QString caption;
};

// Collects this table's components whose save_check_str contains check anywhere in it, so a check
// string holding several markers matches each of them.
std::vector<RequiredComponent> requiredComponents(DocumentModel &w, int table, const QString &check)
{
    std::vector<RequiredComponent> found;
    TClientDataSet rows;
    rows.cloneCursor(w.cds_component, true);
    for (rows.first(); !rows.eof(); rows.next()) {
        if (intField(rows, QStringLiteral("table_number")) != table || !textField(rows, QStringLiteral("save_check_str")).contains(check))
            continue;
        RequiredComponent c;
        c.type = intField(rows, QStringLiteral("component_type_number"));
        c.field = textField(rows, QStringLiteral("field_name")).trimmed();
        // A search-and-edit cell is filled through its shown text.
        if ((c.type == model::ComponentType::TreeSearchColumn || c.type == model::ComponentType::GridSearchColumn)
            && intField(rows, QStringLiteral("f_search_and_edit")) >= 1)
            c.field = textField(rows, QStringLiteral("editbutton_field_name")).trimmed();
        c.dataType = intField(rows, QStringLiteral("data_type_number"));
        c.caption = textField(rows, QStringLiteral("caption_name"));
        found.push_back(c);
    }
    return found;
}

// Integer and float components are empty when null; others also when ''.
bool emptyValue(const TClientDataSet &ds, const RequiredComponent &c)
{
    // A column the dataset lacks never counts as empty, so such a component passes.
    const dataset::TField *f = ds.findField(c.field);
    if (!f)
        return false;
    if (f->isNull())
        return true;
    // Numeric types are empty only when null, so an integer 0 passes a required check.
    return !model::DataType::isNumeric(c.dataType) && f->asString().isEmpty();
}

} // namespace

// Refuses to delete an unsaved document and stops when the type's before-delete formula yields a
// negative number. Otherwise it asks for confirmation, and only OK returns 1.
int SaveRun::confirmDelete()
{
    if (w.iDocStat == model::DocKind::New)
        return stop(QStringLiteral("尚未创建，不能删除"));
    const QString beforeDelete = w.orderTypeText("formula_before_delete");
    if (!beforeDelete.trimmed().isEmpty() && w.makeFormula(beforeDelete, false).toInt() < 0)
        return stop();
    if (foundation::ShowMsg(QStringLiteral("确定要删除吗？"), caption(), foundation::MB_OKCANCEL) != foundation::IDOK)
        return stop();
    return 1;
}

// For each aSave_DD_New entry with a table number from 1 to iTable_count-1 and a positive item,
// finds that item's row and sets the entry's field to 0. Entries whose table is closed, lacks the
// field or has no such row are skipped.
void SaveRun::clearDictionaryLinks()
{
    for (const model::TKTSaveDDNew &entry : w.aSave_DD_New) {
        if (entry.table_number <= 0 || entry.item_number <= 0 || entry.table_number >= w.iTable_count)
            continue;
        TClientDataSet *ds = w.aCds_Table[size_t(entry.table_number)];
        if (!ds || !ds->active() || !hasField(*ds, entry.field_name))
            continue;
        TClientDataSet row;
        row.cloneCursor(*ds, true);
        if (!row.locate(QStringLiteral("item_number"), entry.item_number))
            continue;
        row.edit();
        row.fieldByName(entry.field_name)->setValue(0);
        row.post();
    }
}

// Checks every writable table by its save mode and notes in changed whether any had pending
// changes; the first table that fails ends the run with -1. A row still being edited is posted
// first so its values take part in the checks. List tables are prepared only when they have
// changes.
int SaveRun::validateTables()
{
    w.bOrderEditValueChanged = false;
    for (const SaveTable &t : tables) {
        // Modes at or below ReadOnly are not written and are skipped.
        if (t.mode <= model::SaveMode::ReadOnly || !t.work || !t.work->active())
            continue;
        postRow(*t.work);
        if (t.work->changeCount() > 0)
            changed = true;
        int result = 1;
        switch (t.mode) {
        case model::SaveMode::Detail:
        case model::SaveMode::OperationLog:
            result = checkRequiredRows(t);
            if (result > 0)
                result = recomputeQuantities(t);
            break;
        case model::SaveMode::List:
        case model::SaveMode::ListDetail:
            if (t.work->changeCount() > 0)
                result = prepareList(t);
            break;
        case model::SaveMode::Master:
        case model::SaveMode::Companion:
            result = checkRequiredCurrentRow(t);
            break;
        default:
            break;
        }
        if (result < 0)
            return -1;
    }
    return 1;
}

// A required grid or tree component needs at least one row. Any other required component needs a
// value in every row, and the first empty one is shown.
int SaveRun::checkRequiredRows(const SaveTable &t)
{
    for (const RequiredComponent &c : requiredComponents(w, t.number, QStringLiteral("非空"))) {
        if (c.type == model::ComponentType::Grid || c.type == model::ComponentType::TreeList) {
            if (t.work->isEmpty())
                return stop(c.caption + QStringLiteral(" 不能为空"));
            continue;
        }
        TClientDataSet rows;
        rows.cloneCursor(*t.work, true);
        for (rows.first(); !rows.eof(); rows.next()) {
            if (emptyValue(rows, c)) {
                showRow(*t.work, rows);
                return stop(c.caption + QStringLiteral(" 不能为空"));
            }
        }
    }
    return 1;
}

// Master and companion tables check only the current row; an empty table passes.
int SaveRun::checkRequiredCurrentRow(const SaveTable &t)
{
    if (t.work->isEmpty())
        return 1;
    for (const RequiredComponent &c : requiredComponents(w, t.number, QStringLiteral("非空")))
        if (emptyValue(*t.work, c))
            return stop(c.caption + QStringLiteral(" 不能为空"));
    return 1;
}

// Works out each row's stock quantity from the order quantity and the two factors, rounded to 6
// decimals: order_quantity 3 with factor1 2 and factor2 5 gives 3 * 5 / 2 = 7.5. Tables lacking
// any of the four columns are left alone.
int SaveRun::recomputeQuantities(const SaveTable &t)
{
    TClientDataSet &ds = *t.work;
    for (const char *column : {"order_quantity", "quantity", "order_factor1", "order_factor2"})
        if (!hasField(ds, QLatin1String(column)))
            return 1;
    const bool units = hasField(ds, QStringLiteral("unit_number")) && hasField(ds, QStringLiteral("order_unit_number"));
    const bool prices = hasField(ds, QStringLiteral("unit_price")) && hasField(ds, QStringLiteral("total_value_er"));
    const bool stock = w.orderTypeInt("f_stock") > 0;
    const bool fifo = w.orderTypeInt("f_fifo") > 0;

    // The grid follows again once every row is recomputed.
    dataset::TDataSource *source = w.aDs_Table[size_t(t.number)].get();
    TClientDataSet *shown = source ? source->dataSet() : nullptr;
    if (source)
        source->setDataSet(nullptr);
    int result = 1;
    TClientDataSet rows;
    rows.cloneCursor(ds, true);
    for (rows.first(); !rows.eof() && result > 0; rows.next()) {
        rows.edit();
        double factor1 = floatField(rows, QStringLiteral("order_factor1"));
        double factor2 = floatField(rows, QStringLiteral("order_factor2"));
        // One unit for order and stock: the factors cannot be anything but 1.
        if (units && intField(rows, QStringLiteral("unit_number")) == intField(rows, QStringLiteral("order_unit_number"))
            && (factor1 != factor2 || factor1 <= 0)) {
            factor1 = factor2 = 1;
            setIfPresent(rows, QStringLiteral("order_factor1"), 1.0);
            setIfPresent(rows, QStringLiteral("order_factor2"), 1.0);
        }
        // A non-positive factor stops a stock document; otherwise the quantity is cleared to null.
        if (factor1 > 0 && factor2 > 0) {
            const double quantity = formula::RoundTo(floatField(rows, QStringLiteral("order_quantity")) * factor2 / factor1, -6);
            setIfPresent(rows, QStringLiteral("quantity"), quantity);
        } else if (stock) {
            rows.cancel();
            showRow(ds, rows);
            result = stop(QStringLiteral("请确定数量单位与库存单位转换比例"));
            break;
        } else {
            setIfPresent(rows, QStringLiteral("quantity"), QVariant());
        }
        // FIFO documents derive prices from the total: total 113, tax rate 13 and quantity 10 give
        // unit_price_notax 113 / 1.13 / 10 = 10 and unit_price 11.3.
        if (fifo) {
            const double quantity = floatField(rows, QStringLiteral("quantity"));
            if (prices && quantity > 0) {
                const double total = floatField(rows, QStringLiteral("total_value_er"));
                setIfPresent(rows, QStringLiteral("unit_price_notax"),
                             total / (floatField(rows, QStringLiteral("item_tax_rate")) / 100 + 1) / quantity);
                setIfPresent(rows, QStringLiteral("unit_price"), total / quantity);
            } else {
                setIfPresent(rows, QStringLiteral("unit_price_notax"), QVariant());
                setIfPresent(rows, QStringLiteral("unit_price"), QVariant());
            }
        }
        // Rows whose values did not change are cancelled instead of posted, so they gain no
        // change.
        if (rows.modified())
            rows.post();
        else
            rows.cancel();
    }
    if (source)
        source->setDataSet(shown);
    return result;
}

// A new document without a number reserves one for the master table's master field; a saved one
// takes its number from the master row. Without a master table nothing is done, and a reservation
// below 1 fails the save.
int SaveRun::reserveDocumentNumber()
{
    TClientDataSet *m = master();
    if (!m)
        return 1;
    if (w.iDocStat == model::DocKind::New && w.iOrder_number <= 0) {
        const SaveTable *mt = tableByNumber(w.iMaster_table);
        const int number = data::GetMaxNumber(Session.enterprise_number, mt ? mt->name : QString(), w.sMaster_field, 0, 1);
        if (number < 1)
            return fail(QStringLiteral("编号溢出，无法保存"));
        w.iOrder_number = number;
    } else if (w.iDocStat != model::DocKind::New && !m->isEmpty()) {
        w.iOrder_number = intField(*m, w.sMaster_field);
    }
    return 1;
}

} // namespace kt::saving
