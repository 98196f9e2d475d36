/*
 * Turns the old and new lines of one document into net stock changes per key and checks them
 * before building the rows to write. saveData_stockinout fills three StockChanges sets. cds_inout
 * gets the net difference between the saved and shown lines. cds_inout_old and cds_inout_new get
 * the full movements when an existing document changes date. saveData_stock then runs
 * checkDateMove, reads the current rows into cds_save_stock and applies cds_inout both to them and
 * to a balance rebuilt at the document's date by historyQuery, rejecting any negative result
 * through fail.
 */
#include "client/saving/stockposting.h"

#include "client/data/dahelpers.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "client/model/documentkinds.h"
#include "client/model/documentmodel.h"

namespace kt::saving {

using dataset::TClientDataSet;
using foundation::Session;
using model::floatField;
using model::intField;

namespace {

const QString kQuantity = QStringLiteral("quantity");

QString dayText(const QDateTime &d)
{
    return d.date().toString(QStringLiteral("yyyy-MM-dd"));
}

// The five key columns of a sub-query b, c, d or e joined to a.
QString joinOnKey(const QString &alias)
{
    QStringList parts;
    for (const QString &column : kStockKeyFields.split(QLatin1Char(';')))
        parts << alias + QLatin1Char('.') + column + QStringLiteral("=a.") + column;
    return parts.join(QStringLiteral(" and "));
}

// Quantities of live document lines per key that receive (in_party_number)
// or issue (out_party_number), under a condition on the lines.
QString movementSums(const QString &warehouseColumn, const QString &sumName, const QString &lineCondition, const QString &alias)
{
    // %1 is used three times: renamed to warehouse_number so joinOnKey can match it to a, filtered
    // to positive values, and grouped on. Deleted lines and lines with quantity 0 or less add
    // nothing; a key without matching lines gets null, which the callers coalesce to 0.
    return QStringLiteral(" left join (select %1 as warehouse_number, material_number, stock_mapping_number1, stock_mapping_number2, "
                          "stock_mapping_number3, sum(quantity) as %2 from im_order_item where f_delete=0 and %1>0 and quantity>0 and (%3)"
                          " group by %1, material_number, stock_mapping_number1, stock_mapping_number2, stock_mapping_number3) as %4 on ")
               .arg(warehouseColumn, sumName, lineCondition, alias)
           + joinOnKey(alias);
}

QString keyColumnsOfA()
{
    return QStringLiteral(" a.warehouse_number,a.material_number, a.stock_mapping_number1,a.stock_mapping_number2,a.stock_mapping_number3");
}

} // namespace

void StockChanges::add(const StockKey &key, double quantity)
{
    // m_index holds each key's position in m_rows, so a repeated key adds to its row and the
    // first-seen order stays. Example: add(k,5) then add(k,-3) leaves one row k holding 2; a net
    // of 0 stays as a row.
    const auto it = m_index.constFind(key);
    if (it != m_index.cend()) {
        m_rows[*it].second += quantity;
        return;
    }
    m_index.insert(key, m_rows.size());
    m_rows.emplace_back(key, quantity);
}

QString StockChanges::condition(const QString &warehouseColumn) const
{
    std::vector<StockKey> keys;
    keys.reserve(m_rows.size());
    for (const auto &[key, quantity] : m_rows)
        keys.push_back(key);
    return keyCondition(keys, warehouseColumn);
}

void StockChanges::clear()
{
    // Both containers are cleared together, or the index would point past the end of m_rows.
    m_rows.clear();
    m_index.clear();
}

StockPosting::StockPosting(model::DocumentModel &document)
    : w(document)
{
}

bool StockPosting::dateMoved() const
{
    return w.iDocStat == model::DocKind::Existing && w.dNew_Date != w.dOld_Date && !w.bDeleting;
}

void StockPosting::saveData_stockinout(const PostingLine &saved, const PostingLine &shown)
{
    // With a date move, both versions' full movements are noted whatever the net change: receipts
    // positive, issues negative, and lines with quantity 0 or less left out.
    if (dateMoved()) {
        if (saved.quantity > 0) {
            if (saved.in_party_number > 0)
                cds_inout_old.add(StockKey::inSide(saved), saved.quantity);
            if (saved.out_party_number > 0)
                cds_inout_old.add(StockKey::outSide(saved), -saved.quantity);
        }
        if (shown.quantity > 0) {
            if (shown.in_party_number > 0)
                cds_inout_new.add(StockKey::inSide(shown), shown.quantity);
            if (shown.out_party_number > 0)
                cds_inout_new.add(StockKey::outSide(shown), -shown.quantity);
        }
    }
    // An unchanged movement adds nothing to the net change, though the date movements noted above
    // are kept.
    if (saved.sameMovement(shown))
        return;
    // The saved line is taken back and the shown one applied. A saved receipt of 10 and a shown
    // receipt of 12 on the same key give -10 then +12, a net +2; issues take the opposite signs.
    if (saved.in_party_number > 0)
        cds_inout.add(StockKey::inSide(saved), -saved.quantity);
    if (shown.in_party_number > 0)
        cds_inout.add(StockKey::inSide(shown), shown.quantity);
    if (saved.out_party_number > 0)
        cds_inout.add(StockKey::outSide(saved), saved.quantity);
    if (shown.out_party_number > 0)
        cds_inout.add(StockKey::outSide(shown), -shown.quantity);
}

int StockPosting::fail(int material_number)
{
    // Reads the material's code, name and extra text for the message; the function always returns
    // -1, so callers can return it directly.
    const QString text = data::GetString(
        QStringLiteral("select coalesce(material_id,'')+' '+material_name+' '+coalesce(material_1,'')  from dd_material_master where material_number=")
        + QString::number(material_number));
    foundation::ShowMsg(QStringLiteral(" 物料：") + text + QStringLiteral(" 库存数量不足"), w.caption());
    return -1;
}

bool StockPosting::shortNow(int material_number)
{
    // Only keys of this material that this save reduces are read again; with none, or when the
    // read fails, no shortage is reported.
    std::vector<StockKey> keys;
    for (const auto &[key, change] : cds_inout.rows())
        if (key.material_number == material_number && change < 0)
            keys.push_back(key);
    TClientDataSet now;
    if (keys.empty() || data::GetData(now, QStringLiteral("select * from im_warehouse_stock where ") + keyCondition(keys)) != 1)
        return false;
    QHash<StockKey, double> balance;
    for (now.first(); !now.eof(); now.next())
        balance[StockKey::of(now)] += floatField(now, kQuantity);
    for (const auto &[key, change] : cds_inout.rows())
        if (key.material_number == material_number && roundQuantity(balance.value(key) + change) < 0) {
            fail(material_number);
            return true;
        }
    return false;
}

int StockPosting::checkDateMove()
{
    std::vector<StockKey> moved;
    for (const StockChanges *set : {&cds_inout_new, &cds_inout_old})
        for (const auto &[key, quantity] : set->rows())
            moved.push_back(key);
    if (moved.empty())
        return 1;
    const QString keys = keyCondition(moved);
    // The receipt and issue conditions come from the key condition by renaming its first column;
    // only terms starting with " (warehouse_number=" are changed.
    const QString receipts = QString(keys).replace(QStringLiteral(" (warehouse_number="), QStringLiteral(" (in_party_number="));
    const QString issues = QString(keys).replace(QStringLiteral(" (warehouse_number="), QStringLiteral(" (out_party_number="));
    const QString day = dayText(w.dNew_Date);
    const QString number = QString::number(w.iOrder_number);
    TClientDataSet balances;
    if (w.dOld_Date > w.dNew_Date) {
        // Moved earlier: the balance at the end of the new day, with the
        // document's new movements on it, may not be negative.
        const QString sql = QStringLiteral(" select") + keyColumnsOfA()
                            + QStringLiteral(", round(coalesce(a.quantity,0)+coalesce(c.sum_issue,0)-coalesce(b.sum_receipt,0),6) as quantity"
                                             " from ( select * from im_warehouse_stock where ")
                            + keys + QStringLiteral(" ) as a")
                            + movementSums(QStringLiteral("in_party_number"), QStringLiteral("sum_receipt"),
                                           QStringLiteral("order_date>'") + day + QStringLiteral("' and (") + receipts + QLatin1Char(')'), QStringLiteral("b"))
                            + movementSums(QStringLiteral("out_party_number"), QStringLiteral("sum_issue"),
                                           QStringLiteral("order_date>'") + day + QStringLiteral("' and (") + issues + QLatin1Char(')'), QStringLiteral("c"));
        // The query rolls back everything dated after the new day, including the document's stored
        // lines, since its old date is later: current balance plus later issues minus later
        // receipts. Example: 4 now, 6 issued later and 3 received later give 7 at the end of the
        // new day; a new issue of 10 leaves -3 and fails.
        if (data::GetData(balances, sql) != 1)
            return -1;
        QHash<StockKey, double> atDay;
        // order keeps query order and then the new keys, so the first negative key in that order
        // names the material.
        std::vector<StockKey> order;
        for (balances.first(); !balances.eof(); balances.next()) {
            const StockKey key = StockKey::of(balances);
            if (!atDay.contains(key))
                order.push_back(key);
            atDay[key] = floatField(balances, kQuantity);
        }
        for (const auto &[key, quantity] : cds_inout_new.rows()) {
            if (!atDay.contains(key))
                order.push_back(key);
            // Only cds_inout_new is added; cds_inout_old serves for its keys alone.
            atDay[key] = roundQuantity(atDay.value(key) + quantity);
        }
        for (const StockKey &key : order)
            if (atDay.value(key) < 0)
                return fail(key.material_number);
        return 1;
    }
    // Moved later: without the document, the balance just before the new day
    // may not be negative.
    const QString sql = QStringLiteral(" select") + keyColumnsOfA() + QStringLiteral(" from ( select * from im_warehouse_stock where ") + keys
                        + QStringLiteral(" ) as a")
                        + movementSums(QStringLiteral("in_party_number"), QStringLiteral("sum_receipt"),
                                       QStringLiteral("order_date>='") + day + QStringLiteral("' and (") + receipts + QLatin1Char(')'), QStringLiteral("b"))
                        + movementSums(QStringLiteral("out_party_number"), QStringLiteral("sum_issue"),
                                       QStringLiteral("order_date>='") + day + QStringLiteral("' and (") + issues + QLatin1Char(')'), QStringLiteral("c"))
                        + movementSums(QStringLiteral("in_party_number"), QStringLiteral("sum_receipt"),
                                       QStringLiteral("order_number=") + number + QStringLiteral(" and (") + receipts + QLatin1Char(')'), QStringLiteral("d"))
                        + movementSums(QStringLiteral("out_party_number"), QStringLiteral("sum_issue"),
                                       QStringLiteral("order_number=") + number + QStringLiteral(" and (") + issues + QLatin1Char(')'), QStringLiteral("e"))
                        + QStringLiteral(" where round(coalesce(a.quantity,0)+coalesce(c.sum_issue,0)-coalesce(b.sum_receipt,0)")
                        + QStringLiteral(" -coalesce(d.sum_receipt,0)+coalesce(e.sum_issue,0),6)<0");
    // The query returns only keys that go negative: current balance plus issues from the new day
    // on, minus receipts from then on, then minus the receipts (d) and plus the issues (e) of
    // every stored line with this order number. Any row fails the save, naming the first row's
    // material.
    if (data::GetData(balances, sql) != 1)
        return -1;
    if (!balances.isEmpty()) {
        balances.first();
        return fail(intField(balances, "material_number"));
    }
    return 1;
}

QString StockPosting::historyQuery(const QString &keyCondition, const QString &day) const
{
    // Lines that come after the document: later days and, for an existing document, higher order
    // numbers on its own day. For a new document only later days count.
    QString later = QStringLiteral("order_date>'") + day + QLatin1Char('\'');
    if (w.iDocStat == model::DocKind::Existing)
        later += QStringLiteral(" or (order_date='") + day + QStringLiteral("' and order_number>") + QString::number(w.iOrder_number) + QLatin1Char(')');
    const QString receipts = cds_inout.condition(QStringLiteral("in_party_number"));
    const QString issues = cds_inout.condition(QStringLiteral("out_party_number"));
    // The balance just after the document's place: the current quantity with later issues added
    // back and later receipts taken off, limited to cds_inout's keys.
    return QStringLiteral(" select round(coalesce(a.quantity,0)+coalesce(c.sum_issue,0)-coalesce(b.sum_receipt,0),6) as quantity, ")
           + keyColumnsOfA() + QStringLiteral(" from ( select * from im_warehouse_stock where ") + keyCondition + QStringLiteral(" ) as a")
           + movementSums(QStringLiteral("in_party_number"), QStringLiteral("sum_receipt"),
                          QStringLiteral("(") + later + QStringLiteral(") and (") + receipts + QLatin1Char(')'), QStringLiteral("b"))
           + movementSums(QStringLiteral("out_party_number"), QStringLiteral("sum_issue"),
                          QStringLiteral("(") + later + QStringLiteral(") and (") + issues + QLatin1Char(')'), QStringLiteral("c"));
}

int StockPosting::saveData_stock()
{
    // The date check needs both dates valid, and its failure stops the save before any row is
    // read.
    if (dateMoved() && w.dNew_Date.isValid() && w.dOld_Date.isValid() && checkDateMove() < 0)
        return -1;
    if (cds_inout.isEmpty())
        return 1;

    const QString keys = cds_inout.condition();
    if (data::GetData(cds_save_stock, QStringLiteral("select * from im_warehouse_stock where ") + keys) != 1)
        return -1;

    // The balance right after the document's place in history, unless the
    // document is dated today and nothing can come after it.
    const bool history = w.dNew_Date.isValid() && w.dNew_Date.date() != data::GetDate(0).date();
    QHash<StockKey, double> afterDocument;
    std::vector<StockKey> historyOrder;
    // An invalid new date also skips the history check.
    if (history) {
        TClientDataSet his;
        if (data::GetData(his, historyQuery(keys, dayText(w.dNew_Date))) != 1)
            return -1;
        for (his.first(); !his.eof(); his.next()) {
            const StockKey key = StockKey::of(his);
            if (!afterDocument.contains(key))
                historyOrder.push_back(key);
            afterDocument[key] = floatField(his, kQuantity);
        }
    }

    for (const auto &[key, change] : cds_inout.rows()) {
        if (history) {
            if (!afterDocument.contains(key))
                historyOrder.push_back(key);
            // Keys without history rows start at 0. Example: a balance of 1 after the document and
            // a change of -3 give -2, which fails below even when today's balance stays positive.
            afterDocument[key] = roundQuantity(afterDocument.value(key) + change);
        }
        // An existing row is edited only when the rounded sum differs. A missing key gets a new
        // row holding just the change, with enterprise_number set in web sessions.
        if (cds_save_stock.locate(kStockKeyFields, key.values())) {
            const double balance = roundQuantity(floatField(cds_save_stock, kQuantity) + change);
            if (balance != floatField(cds_save_stock, kQuantity)) {
                cds_save_stock.edit();
                cds_save_stock.fieldByName(kQuantity)->setValue(balance);
                cds_save_stock.post();
            }
        } else {
            cds_save_stock.append();
            const QVariantList values = key.values();
            const QStringList columns = kStockKeyFields.split(QLatin1Char(';'));
            for (int i = 0; i < columns.size(); ++i)
                cds_save_stock.fieldByName(columns.at(i))->setValue(values.at(i));
            cds_save_stock.fieldByName(kQuantity)->setValue(roundQuantity(change));
            if (Session.xb_web)
                model::setIfPresent(cds_save_stock, QStringLiteral("enterprise_number"), Session.enterprise_number);
            cds_save_stock.post();
        }
    }

    // History is checked before today's balances; on either failure cds_save_stock is emptied, so
    // no stock rows go with the save.
    for (const StockKey &key : historyOrder)
        if (afterDocument.value(key) < 0) {
            cds_save_stock.emptyDataSet();
            return fail(key.material_number);
        }
    // Rows that were read but not touched are checked too, so a negative balance already stored on
    // one of the keys also fails.
    for (cds_save_stock.first(); !cds_save_stock.eof(); cds_save_stock.next())
        if (floatField(cds_save_stock, kQuantity) < 0) {
            const int material = intField(cds_save_stock, "material_number");
            cds_save_stock.emptyDataSet();
            return fail(material);
        }
    return 1;
}

} // namespace kt::saving
