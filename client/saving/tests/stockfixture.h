/*
 * Builds, saves and reads back stock documents on top of SaveFixture. draft opens a new document
 * of a type, dates its head and adds one item row per Line through lineValues. post saves that
 * draft and turns the result into the document's number or -1. editLine and moveTo change a saved
 * document and save it again. balance, matches and fifoDifferences then read the warehouse stock,
 * the FIFO match rows and the FIFO check, and day gives dates in the month before today.
 */
#pragma once

// Stock documents saved through the save pipeline of the shipped goods
// receipt (211), sales issue (221) and transfer (231), with the balances and
// FIFO matches they leave.

#include "savefixture.h"

#include "client/saving/fifocheck.h"

#include <QDate>

namespace kt::saving::testing {

using dataset::TClientDataSet;


constexpr int kReceipt = 211;
constexpr int kIssue = 221;
constexpr int kTransfer = 231;
inline const QString kShortOfBolts = QStringLiteral(" 物料：M001 六角螺栓 M8 8×30 镀锌 库存数量不足");

// One item row. An in or out of 0 is written as a null warehouse. With the default price, the
// line's value is 2.0 × quantity, so 10 pieces give 20.
struct Line {
    int material = 1;
    double quantity = 0;
    int in = 0;  // receiving warehouse
    int out = 0; // issuing warehouse
    double price = 2.0;
};

class StockFixture : public SaveFixture {
protected:
    // A new document of the type, dated, with its lines; not saved yet.
    DocumentModel *draft(int type, const QDate &date, const std::vector<Line> &lines)
    {
        // EXPECT rather than ASSERT, because the method returns a pointer; the streamed messages
        // show why an open failed.
        DocumentModel *d = openNew(type);
        EXPECT_TRUE(d) << messages().toStdString();
        if (!d)
            return nullptr;
        set(table(*d, "head"), {{QStringLiteral("order_date"), date.startOfDay()}});
        for (const Line &l : lines)
            addLine(*d, lineValues(l));
        return d;
    }

    static QVariantMap lineValues(const Line &l)
    {
        // Unit, order unit and both factors are 1, so the order quantity is also the base
        // quantity. For example, {1, 4, 0, 1} issues 4 of material 1 from warehouse 1, with a
        // total value of 8.0.
        return {{QStringLiteral("material_number"), l.material}, {QStringLiteral("in_party_number"), l.in ? QVariant(l.in) : QVariant()},
                {QStringLiteral("out_party_number"), l.out ? QVariant(l.out) : QVariant()}, {QStringLiteral("order_quantity"), l.quantity},
                {QStringLiteral("unit_number"), 1}, {QStringLiteral("order_unit_number"), 1}, {QStringLiteral("order_factor1"), 1.0},
                {QStringLiteral("order_factor2"), 1.0}, {QStringLiteral("unit_price"), l.price},
                {QStringLiteral("total_value_er"), l.price * l.quantity}};
    }

    // A saved document; its number, or -1 when the save was refused.
    int post(int type, const QDate &date, const std::vector<Line> &lines, DocumentModel **kept = nullptr)
    {
        DocumentModel *d = draft(type, date, lines);
        if (!d)
            return -1;
        // Only a result of 1 counts as saved. kept receives the document even when the save is
        // refused, so callers can inspect or save it again.
        const int result = saveData(*d);
        if (kept)
            *kept = d;
        return result == 1 ? d->iOrder_number : -1;
    }

    // Edits the line with the item number and saves.
    int editLine(DocumentModel &d, int item, const QVariantMap &values)
    {
        TClientDataSet &items = table(d, "item");
        EXPECT_TRUE(items.locate(QStringLiteral("item_number"), item));
        set(items, values);
        return saveData(d);
    }

    int moveTo(DocumentModel &d, const QDate &date)
    {
        set(table(d, "head"), {{QStringLiteral("order_date"), date.startOfDay()}});
        return saveData(d);
    }

    double balance(int warehouse, int material)
    {
        // coalesce makes a warehouse and material with no stock rows read 0 rather than an empty
        // value.
        return data::GetString(QStringLiteral("select coalesce(sum(quantity),0) from im_warehouse_stock where warehouse_number=%1 and material_number=%2")
                                   .arg(warehouse)
                                   .arg(material))
            .toDouble();
    }

    // "issue order/line <- receipt order/line: quantity", in issue order.
    QStringList matches(int material)
    {
        QStringList out;
        // rows joins each row's columns with '|'. The ordering fixes the list, so the result can
        // be compared as a whole, e.g. "12/1<-10/1:4".
        for (const QString &r : rows(QStringLiteral("select issue_order_number, issue_item_number, receipt_order_number, receipt_item_number, quantity "
                                                    "from im_fifo where material_number=%1 order by issue_date, issue_order_number, issue_item_number, "
                                                    "receipt_date, receipt_order_number, receipt_item_number")
                                         .arg(material))) {
            const QStringList v = r.split(QLatin1Char('|'));
            out << QStringLiteral("%1/%2<-%3/%4:%5").arg(v[0], v[1], v[2], v[3], v[4]);
        }
        return out;
    }

    // The number of differences the FIFO check finds; 0 means the stored matches agree with it.
    int fifoDifferences() { return TSetup_CheckFIFO().checkFifo(); }

    // Empty until the recording back-end has written something.
    QStringList lastTablesWritten() const { return saving->writes.isEmpty() ? QStringList() : saving->writes.last().tables; }

    // Read once per fixture, so every day() call in a test falls in the same month.
    const QDate today = QDate::currentDate();
    // Counts from the first of the previous month, so day(1) is that first and day(15) is its
    // fifteenth. Values past the month's length run into the next month.
    QDate day(int d) const { return QDate(today.year(), today.month(), 1).addMonths(-1).addDays(d - 1); }
};

} // namespace kt::saving::testing
