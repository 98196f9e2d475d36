/*
 * Converts between dataset rows and the FIFO structures, and matches issues to receipts in memory.
 * readMovements turns view rows of one side into FifoMovement values. appendMatch and matchOf
 * write and read im_fifo rows through the shared column names "<side>_date", "<side>_order_number"
 * and "<side>_item_number". matchFromScratch walks both position-ordered lists, lowering each
 * movement's left as quantities are matched.
 */
#include "client/saving/fifoledger.h"

#include "client/data/dahelpers.h"
#include "client/foundation/session.h"
#include "client/model/fieldvalues.h"
#include "client/saving/postingline.h"

namespace kt::saving {

using model::floatField;
using model::intField;

namespace {

QDate dateField(const dataset::TClientDataSet &ds, const QString &name)
{
    const dataset::TField *f = model::fieldOrNull(ds, name);
    // A missing column or a null value gives an invalid QDate.
    return f && !f->isNull() ? f->asDateTime().date() : QDate();
}

FifoPosition positionOf(const dataset::TClientDataSet &ds, const QString &side)
{
    return {dateField(ds, side + QStringLiteral("_date")), intField(ds, side + QStringLiteral("_order_number")),
            intField(ds, side + QStringLiteral("_item_number"))};
}

void setPosition(dataset::TClientDataSet &ds, const QString &side, const FifoPosition &p)
{
    // Only the date part is kept, written as the start of that day.
    ds.fieldByName(side + QStringLiteral("_date"))->setValue(p.date.startOfDay());
    ds.fieldByName(side + QStringLiteral("_order_number"))->setValue(p.order_number);
    ds.fieldByName(side + QStringLiteral("_item_number"))->setValue(p.item_number);
}

} // namespace

std::vector<FifoMovement> readMovements(dataset::TClientDataSet &rows, const QString &side)
{
    std::vector<FifoMovement> out;
    out.reserve(size_t(rows.recordCount()));
    // The columns are looked up once; their values follow the cursor.
    const dataset::TField *date = model::fieldOrNull(rows, side + QStringLiteral("_date"));
    const dataset::TField *order = model::fieldOrNull(rows, side + QStringLiteral("_order_number"));
    const dataset::TField *item = model::fieldOrNull(rows, side + QStringLiteral("_item_number"));
    const dataset::TField *material = model::fieldOrNull(rows, QStringLiteral("material_number"));
    const dataset::TField *quantity = model::fieldOrNull(rows, QStringLiteral("quantity"));
    // When any of the five columns is missing the result is empty, and the query overload still
    // reports success.
    if (!date || !order || !item || !material || !quantity)
        return out;
    for (rows.first(); !rows.eof(); rows.next()) {
        FifoMovement m;
        // A null date becomes an invalid QDate.
        m.position = {date->isNull() ? QDate() : date->asDateTime().date(), order->asInteger(), item->asInteger()};
        m.material_number = material->asInteger();
        m.quantity = m.left = quantity->asFloat();
        out.push_back(m);
    }
    return out;
}

bool readMovements(const QString &sql, const QString &side, std::vector<FifoMovement> &into)
{
    dataset::TClientDataSet rows;
    if (data::GetData(rows, sql) != 1)
        return false;
    into = readMovements(rows, side);
    return true;
}

void appendMatch(dataset::TClientDataSet &im_fifo, const FifoMatch &match)
{
    im_fifo.append();
    setPosition(im_fifo, QStringLiteral("issue"), match.issue);
    setPosition(im_fifo, QStringLiteral("receipt"), match.receipt);
    im_fifo.fieldByName(QStringLiteral("material_number"))->setValue(match.material_number);
    im_fifo.fieldByName(QStringLiteral("quantity"))->setValue(match.quantity);
    // The enterprise is written only in multi-enterprise mode, and only when the set has that
    // column.
    if (foundation::Session.xb_web)
        model::setIfPresent(im_fifo, QStringLiteral("enterprise_number"), foundation::Session.enterprise_number);
    im_fifo.post();
}

FifoMatch matchOf(const dataset::TClientDataSet &im_fifo)
{
    return {positionOf(im_fifo, QStringLiteral("issue")), positionOf(im_fifo, QStringLiteral("receipt")), intField(im_fifo, "material_number"),
            floatField(im_fifo, "quantity")};
}

std::vector<FifoMatch> matchFromScratch(std::vector<FifoMovement> &receipts, std::vector<FifoMovement> &issues, double *shortfall)
{
    std::vector<FifoMatch> matches;
    // One receipt cursor serves all issues, so a receipt partly used by one issue carries on with
    // the next.
    size_t r = 0;
    // For example, take receipts of 5 and 3 and issues of 4 and 6. The first issue takes 4 of the
    // first receipt. The second takes the 1 left there and 3 from the second receipt, and its
    // missing 2 go to shortfall and stay in its left.
    for (FifoMovement &issue : issues) {
        double wanted = roundQuantity(issue.left);
        while (wanted > 0) {
            if (r >= receipts.size()) {
                // More issued than ever received: what is matched stays, the rest is reported.
                if (shortfall)
                    *shortfall = roundQuantity(*shortfall + wanted);
                break;
            }
            FifoMovement &receipt = receipts[r];
            const double available = roundQuantity(receipt.left);
            // An exact fit leaves the receipt at 0 without moving the cursor, and the next issue
            // passes over it through the else branch.
            if (available >= wanted) {
                matches.push_back({issue.position, receipt.position, receipt.material_number, wanted});
                receipt.left = roundQuantity(available - wanted);
                wanted = 0;
            } else {
                // A receipt with nothing left, or less than nothing, is passed over without a
                // match.
                if (available > 0) {
                    matches.push_back({issue.position, receipt.position, receipt.material_number, available});
                    wanted = roundQuantity(wanted - available);
                    receipt.left = 0;
                }
                ++r;
            }
        }
        // The unmatched rest stays in left, and is 0 when the issue was covered.
        issue.left = wanted;
    }
    return matches;
}

} // namespace kt::saving
