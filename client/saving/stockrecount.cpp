/*
 * Recounts every stock balance from the live document lines and writes back only what differs.
 * kLineBalances sums each key's receipts minus issues. The rows of im_warehouse_stock are then
 * walked once: the first row of a key gets the counted value when it differs at 8 decimals, and
 * later rows of the same key are deleted. Counted keys with no row and a nonzero count are
 * appended. Each edit, delete and append adds to wrongKeys, and the changes go to the server in
 * one delta batch, only when that count is above 0.
 */
#include "client/saving/stockrecount.h"

#include "client/data/dahelpers.h"
#include "client/formula/formulafunctions.h"
#include "client/foundation/session.h"
#include "client/saving/postingline.h"

#include <QSet>

namespace kt::saving {

using dataset::TClientDataSet;
using model::floatField;

namespace {

double to8(double v)
{
    return formula::RoundTo(v, -8);
}

// What the live lines say each key holds: receipts minus issues, a transfer
// line counting on both of its warehouses.
const QString kLineBalances = QStringLiteral(
    "select warehouse_number, material_number, stock_mapping_number1, stock_mapping_number2, stock_mapping_number3, sum(q) as quantity from ("
    " select in_party_number as warehouse_number, material_number, coalesce(stock_mapping_number1,0) as stock_mapping_number1,"
    " coalesce(stock_mapping_number2,0) as stock_mapping_number2, coalesce(stock_mapping_number3,0) as stock_mapping_number3,"
    " coalesce(quantity,0) as q from im_order_item where f_delete=0 and in_party_number>0"
    " union all"
    " select out_party_number as warehouse_number, material_number, coalesce(stock_mapping_number1,0) as stock_mapping_number1,"
    " coalesce(stock_mapping_number2,0) as stock_mapping_number2, coalesce(stock_mapping_number3,0) as stock_mapping_number3,"
    " -coalesce(quantity,0) as q from im_order_item where f_delete=0 and out_party_number>0"
    " ) as m group by warehouse_number, material_number, stock_mapping_number1, stock_mapping_number2, stock_mapping_number3");

} // namespace

StockRecount recountStockBalances()
{
    StockRecount out;
    TClientDataSet lines, stock;
    if (data::GetData(lines, kLineBalances) != 1 || data::GetData(stock, QStringLiteral("select * from im_warehouse_stock")) != 1) {
        out.result = -1;
        return out;
    }
    QHash<StockKey, double> counted;
    std::vector<StockKey> countedOrder;
    for (lines.first(); !lines.eof(); lines.next()) {
        const StockKey key = StockKey::of(lines);
        // The query groups by key, so each key is inserted once; countedOrder keeps query order
        // for the appends below.
        counted.insert(key, to8(floatField(lines, "quantity")));
        countedOrder.push_back(key);
    }

    // A key's first row takes the counted balance; a second row of the same
    // key would count it twice and goes.
    QSet<StockKey> seen;
    // The loop calls next only for kept rows, relying on deleteRecord to leave the cursor on the
    // following row.
    for (stock.first(); !stock.eof();) {
        const StockKey key = StockKey::of(stock);
        if (seen.contains(key)) {
            stock.deleteRecord();
            ++out.wrongKeys;
            continue;
        }
        seen.insert(key);
        // A row whose key has no live lines is counted as 0; it is set to 0 when it differs, not
        // deleted.
        const double balance = counted.value(key);
        if (to8(floatField(stock, "quantity")) != balance) {
            stock.edit();
            stock.fieldByName(QStringLiteral("quantity"))->setValue(balance);
            stock.post();
            ++out.wrongKeys;
        }
        stock.next();
    }
    for (const StockKey &key : countedOrder) {
        // Keys already seen have a row; a count of 0 needs none.
        if (seen.contains(key) || counted.value(key) == 0)
            continue;
        stock.append();
        const QVariantList values = key.values();
        const QStringList columns = kStockKeyFields.split(QLatin1Char(';'));
        for (int i = 0; i < columns.size(); ++i)
            stock.fieldByName(columns.at(i))->setValue(values.at(i));
        stock.fieldByName(QStringLiteral("quantity"))->setValue(counted.value(key));
        if (foundation::Session.xb_web)
            model::setIfPresent(stock, QStringLiteral("enterprise_number"), foundation::Session.enterprise_number);
        stock.post();
        ++out.wrongKeys;
    }
    if (out.wrongKeys == 0)
        return out;
    data::DeltaBatch batch;
    batch.deltas << stock.delta();
    batch.tables << QStringLiteral("im_warehouse_stock");
    // A failed save sets result to -1, while wrongKeys still gives the count.
    if (data::SaveDelta(batch) < 0)
        out.result = -1;
    return out;
}

} // namespace kt::saving
