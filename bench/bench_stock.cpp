// Stock and FIFO postings and their maintenance, each against a reference in
// the same run:
//
//  - saving a new goods receipt (211) through the save pipeline with its stock
//    and FIFO postings, against saving the same document with f_stock and
//    f_fifo switched off on the opened document's own copy of its type row:
//    same type, same lines, same tables, a database of the same size (both
//    kinds take turns, so both add the same lines);
//  - ReBuildFifo("") of every material, over no stored matches, over matches
//    that are all wrong and over matches that are all right, and checkFifo(),
//    against one aggregate statement that reads the same receipt and issue
//    views once.
//
//   bench_stock [materials] [lines] [runs]     default: 1000 200 3
//   bench_stock 50 20 1                        a quick run
//
// Before sign-in the database gets `materials` materials with 50 receipts and
// 50 issues each in warehouse 1, in documents of 20 lines on alternating days
// up to two days ago, every issue covered by the receipts before it (an issue
// mostly takes the rest of one receipt and part of the next), and the stock
// balances they leave; the first, untimed rebuild stores their FIFO matches.
// The history matters to the save: the postings read the stored matches and
// the movements of the document's materials from its place in time on, so a
// receipt saved into an empty database would hide what those reads cost. The
// receipts are dated today, after every earlier movement, with `lines` lines
// of as many different of these materials. A save with postings must move
// the stock of warehouse 1 by its quantities and one without must leave it;
// a rebuild must leave as many matches as the first one, and checkFifo must
// find no difference; otherwise the program stops with a message.

#include "bench/benchsession.h"
#include "bench/benchtiming.h"
#include "client/data/dahelpers.h"
#include "client/data/tda_firebird.h"
#include "client/foundation/session.h"
#include "client/model/documentmodel.h"
#include "client/model/fieldvalues.h"
#include "client/saving/fifocheck.h"
#include "client/saving/savepipeline.h"
#include "client/sessiondata/ktdm.h"
#include "client/sessiondata/maindata.h"
#include "client/sessiondata/startupload.h"
#include "platform/db/connection.h"
#include "platform/db/transaction.h"

#include <QApplication>
#include <QDate>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace kt;
using kt::bench::seconds;

namespace {

constexpr int kFirstMaterial = 1001;
constexpr int kFirstOrder = 1001;
constexpr int kRounds = 50; // receipts, and as many issues, per material
constexpr int kLinesPerDocument = 20;
constexpr int kWarehouse = 1;

[[noreturn]] void abortWith(const QString &text)
{
    std::fprintf(stderr, "bench_stock: %s\n", qPrintable(text));
    std::exit(1);
}

// The history: per round a receipt of every material on one day and an
// issue of one unit less on the next.
struct History {
    int materials = 0;
    QDate firstDay;
    int documents = 0;
    int lines = 0;

    static double received(int material, int round) { return 10 + (material * 7 + round * 3) % 20; }
    static double issued(int material, int round) { return received(material, round) - 1; }
    static double price(int material, int round) { return 1 + (material % 50) * 0.1 + round * 0.01; }

    void fill(const db::ConnectionParams &params)
    {
        auto c = db::Connection::open(params);
        auto t = c->begin();
        for (int i = 0; i < materials; ++i)
            t->execute(
                QStringLiteral("insert into dd_material_master (material_number, material_id, material_name, material_1, unit_number) "
                               "values (?, ?, ?, ?, 1)"),
                {kFirstMaterial + i, QStringLiteral("S%1").arg(i + 1, 6, 10, QLatin1Char('0')), QStringLiteral("库存物料 %1").arg(i + 1),
                 QStringLiteral("规格%1").arg(i % 37)});

        const QString head = QStringLiteral(
            "insert into im_order_head (order_number, order_type_number, order_id, order_date, vendor_number, customer_number, "
            "main_item_count, main_item_value_er, operator_number, operate_datetime, f_verify, f_delete) values (?, ?, ?, ?, ?, ?, ?, ?, "
            "1, ?, 0, 0)");
        const QString item =
            QStringLiteral("insert into im_order_item (order_number, item_number, item_index, order_type_number, order_date, "
                           "in_party_number, out_party_number, "
                           "material_number, stock_mapping_number1, stock_mapping_number2, stock_mapping_number3, order_quantity, "
                           "order_unit_number, order_factor1, "
                           "order_factor2, unit_number, quantity, unit_price, unit_price_notax, item_tax_rate, total_value_er, f_delete) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, ?, 1, 1, 1, 1, ?, ?, ?, 0, ?, 0)");
        int order = kFirstOrder;
        for (int round = 0; round < kRounds; ++round) {
            for (const bool receipt : {true, false}) {
                const QDateTime day = firstDay.addDays(2 * round + (receipt ? 0 : 1)).startOfDay();
                for (int from = 0; from < materials; from += kLinesPerDocument, ++order) {
                    const int count = std::min(kLinesPerDocument, materials - from);
                    double value = 0;
                    for (int k = 0; k < count; ++k) {
                        const int material = kFirstMaterial + from + k;
                        const double quantity = receipt ? received(material, round) : issued(material, round);
                        const double unitPrice = price(material, round);
                        value += quantity * unitPrice;
                        t->execute(item, {order, k + 1, k + 1, receipt ? 211 : 221, day, receipt ? QVariant(kWarehouse) : QVariant(0),
                                          receipt ? QVariant(0) : QVariant(kWarehouse), material, quantity, quantity, unitPrice, unitPrice,
                                          quantity * unitPrice});
                        ++lines;
                    }
                    t->execute(head, {order, receipt ? 211 : 221,
                                      QStringLiteral("%1%2").arg(receipt ? "RK" : "CK").arg(order, 10, 10, QLatin1Char('0')), day,
                                      receipt ? QVariant(1) : QVariant(), receipt ? QVariant() : QVariant(1), count, value, day});
                    ++documents;
                }
            }
        }
        // One unit of every receipt stays in stock.
        for (int i = 0; i < materials; ++i)
            t->execute(
                QStringLiteral(
                    "insert into im_warehouse_stock (warehouse_number, material_number, stock_mapping_number1, stock_mapping_number2, "
                    "stock_mapping_number3, quantity) values (?, ?, 0, 0, 0, ?)"),
                {kWarehouse, kFirstMaterial + i, double(kRounds)});
        // The numbers the save pipeline reserves come after these.
        t->execute(QStringLiteral("update ss_number set max_number=? where table_name='im_order_head' and field_name='order_number'"),
                   {order - 1});
        t->execute(
            QStringLiteral("update ss_number set max_number=? where table_name='dd_material_master' and field_name='material_number'"),
            {kFirstMaterial + materials - 1});
        t->commit();
    }
};

// Records which tables the last document write went to.
class RecordingWrites : public data::TDA_FireBird {
public:
    QStringList lastTables;
    int XSaveDelta12(const data::DeltaBatch &batch) override
    {
        lastTables.clear();
        for (const QString &table : batch.tables)
            if (!table.isEmpty())
                lastTables << table;
        return TDA_FireBird::XSaveDelta12(batch);
    }
};

double number(const QString &sql)
{
    bool ok = false;
    const double value = data::GetString(sql).toDouble(&ok);
    if (!ok)
        abortWith(QStringLiteral("no number from: ") + sql);
    return value;
}

double stockInWarehouse()
{
    return number(QStringLiteral("select coalesce(sum(quantity),0) from im_warehouse_stock where warehouse_number=")
                  + QString::number(kWarehouse));
}

// A new goods receipt dated today: `lines` lines, each of another material.
struct Receipt {
    int lines = 0;
    int materials = 0;
    double total = 0;

    std::unique_ptr<model::DocumentModel> open(bool postings)
    {
        auto w = std::make_unique<model::DocumentModel>();
        saving::attachSaveSide(*w);
        if (w->openNew(211) < 0)
            abortWith(QStringLiteral("the goods receipt does not open"));
        if (!postings) {
            // The opened document's own copy of its type row; nothing else differs.
            w->cds_order_type.edit();
            w->cds_order_type.fieldByName(QStringLiteral("f_stock"))->setValue(0);
            w->cds_order_type.fieldByName(QStringLiteral("f_fifo"))->setValue(0);
            w->cds_order_type.post();
        }
        if (w->orderTypeInt("f_stock") != (postings ? 1 : 0) || w->orderTypeInt("f_fifo") != (postings ? 1 : 0))
            abortWith(QStringLiteral("the goods receipt's stock and FIFO switches are not as expected"));
        dataset::TClientDataSet &head = *w->masterTable();
        head.edit();
        head.fieldByName(QStringLiteral("order_date"))->setValue(QDate::currentDate().startOfDay());
        head.fieldByName(QStringLiteral("vendor_number"))->setValue(1);
        head.post();

        const int t = w->findTableByName(QStringLiteral("item"));
        dataset::TClientDataSet &ds = *w->aCds_Table[size_t(t)];
        const int step = std::max(1, materials / std::max(1, lines));
        total = 0;
        for (int i = 0; i < lines; ++i) {
            const int material = kFirstMaterial + (i * step) % materials;
            const double quantity = 5 + i % 7;
            const double price = 2.5 + i % 11;
            ds.append();
            ds.fieldByName(QStringLiteral("item_number"))->setValue(++w->aMax_item_number[size_t(t)]);
            ds.fieldByName(QStringLiteral("item_index"))->setValue(++w->aMax_item_index[size_t(t)]);
            ds.fieldByName(QStringLiteral("material_number"))->setValue(material);
            ds.fieldByName(QStringLiteral("in_party_number"))->setValue(kWarehouse);
            for (const char *dimension : {"stock_mapping_number1", "stock_mapping_number2", "stock_mapping_number3"})
                ds.fieldByName(QLatin1String(dimension))->setValue(0);
            ds.fieldByName(QStringLiteral("order_quantity"))->setValue(quantity);
            ds.fieldByName(QStringLiteral("order_unit_number"))->setValue(1);
            ds.fieldByName(QStringLiteral("unit_number"))->setValue(1);
            ds.fieldByName(QStringLiteral("order_factor1"))->setValue(1.0);
            ds.fieldByName(QStringLiteral("order_factor2"))->setValue(1.0);
            ds.fieldByName(QStringLiteral("unit_price"))->setValue(price);
            ds.fieldByName(QStringLiteral("total_value_er"))->setValue(quantity * price);
            ds.post();
            total += quantity;
        }
        return w;
    }
};

// The reference: every movement read once, summed per material.
const QString kAggregate = QStringLiteral("select material_number, sum(quantity) as quantity from ("
                                          " select material_number, quantity from view_receipt_order"
                                          " union all select material_number, -quantity from view_issue_order)"
                                          " group by material_number");

double aggregateOnce()
{
    return seconds([] {
        dataset::TClientDataSet ds;
        if (data::GetData(ds, kAggregate) != 1)
            abortWith(QStringLiteral("the aggregate over the movement views failed"));
    });
}

int storedMatches()
{
    return int(number(QStringLiteral("select count(*) from im_fifo")));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int materials = bench::countArgument(argc, argv, 1, 1000);
    const int lines = bench::countArgument(argc, argv, 2, 200);
    const int runs = bench::countArgument(argc, argv, 3, 3);

    History history;
    history.materials = materials;
    history.firstDay = QDate::currentDate().addDays(-2 * kRounds - 1);
    const auto filling = bench::Clock::now();
    const bench::StarterDatabase database([&](const db::ConnectionParams &params) { history.fill(params); });
    std::fprintf(stderr, "starter database with a history of %d lines in %d documents made in %.1f s\n", history.lines, history.documents,
                 bench::secondsSince(filling));
    if (!database.signIn())
        abortWith(QStringLiteral("signing in failed"));
    auto writes = std::make_shared<RecordingWrites>();
    writes->iConnectType = 3;
    writes->sDBName = database.params.database;
    writes->sSaPasswd = database.params.password;
    foundation::Session.da[0] = writes;
    sessiondata::TKTDM dm;
    sessiondata::KTDM = &dm;
    sessiondata::MainData mainData;
    sessiondata::MainDataSets = &mainData;
    sessiondata::loadStartupData(mainData, dm, [](int) {});
    saving::retryPause() = [](int) {};

    const int movements = int(number(QStringLiteral("select count(*) from view_receipt_order")))
                          + int(number(QStringLiteral("select count(*) from view_issue_order")));

    // ---- the FIFO rebuild and check over the whole history
    saving::TSetup_CheckFIFO fifo;
    if (fifo.ReBuildFifo(QString()) != 1)
        abortWith(QStringLiteral("the first rebuild of the FIFO matches failed"));
    if (!fifo.shortfalls().empty())
        abortWith(QStringLiteral("%1 materials issue more than they received").arg(fifo.shortfalls().size()));
    const int matches = storedMatches();
    if (matches == 0)
        abortWith(QStringLiteral("the rebuild stored no matches"));
    aggregateOnce(); // the views' statements are prepared once

    // A rebuild writes only the materials whose stored matches are wrong, so
    // it is timed over three states of the stored matches, each set up
    // untimed before every run and read once so that the old row versions
    // it leaves are cleared before the rebuild starts.
    struct RebuildCase {
        const char *state;
        QString setUp; // blank: the matches the last rebuild left
        double best = 1e300;
    };
    RebuildCase rebuilds[] = {
        {"no stored matches", QStringLiteral("delete from im_fifo")},
        {"every stored match one unit off", QStringLiteral("update im_fifo set quantity=quantity+1")},
        {"every stored match right", QString()},
    };
    double rebuildReference = 1e300;
    for (int run = 0; run < runs; ++run) {
        for (RebuildCase &c : rebuilds) {
            if (!c.setUp.isEmpty() && data::RunSql(c.setUp) < 0)
                abortWith(QStringLiteral("setting up the stored matches failed: ") + c.setUp);
            storedMatches();
            c.best = std::min(c.best, seconds([&] {
                                  if (fifo.ReBuildFifo(QString()) != 1)
                                      abortWith(QStringLiteral("rebuilding the FIFO matches failed"));
                              }));
            if (storedMatches() != matches)
                abortWith(QStringLiteral("a rebuild over %1 stored %2 matches, the first one %3")
                              .arg(QLatin1String(c.state))
                              .arg(storedMatches())
                              .arg(matches));
        }
        rebuildReference = std::min(rebuildReference, aggregateOnce());
    }

    double check = 1e300, checkReference = 1e300;
    for (int run = 0; run < runs; ++run) {
        int differences = -1;
        check = std::min(check, seconds([&] { differences = fifo.checkFifo(); }));
        if (differences != 0)
            abortWith(QStringLiteral("checkFifo after the rebuild gives %1 instead of 0").arg(differences));
        checkReference = std::min(checkReference, aggregateOnce());
    }

    // ---- the goods receipt, with and without its postings
    Receipt receipt{lines, materials, 0};
    auto saveOnce = [&](bool postings) {
        auto w = receipt.open(postings);
        const double before = stockInWarehouse();
        const double took = seconds([&] {
            if (saving::saveData(*w) != 1)
                abortWith(QStringLiteral("saving the goods receipt failed"));
        });
        const double added = stockInWarehouse() - before;
        if (std::abs(added - (postings ? receipt.total : 0.0)) > 1e-6)
            abortWith(QStringLiteral("the save %1 postings moved the stock by %2").arg(postings ? "with" : "without").arg(added));
        if (writes->lastTables.contains(QStringLiteral("im_warehouse_stock")) != postings)
            abortWith(QStringLiteral("the save wrote %1").arg(writes->lastTables.join(QStringLiteral(", "))));
        return took;
    };
    saveOnce(false); // the first save of the process prepares what every later one uses
    saveOnce(true);
    double withPostings = 1e300, withoutPostings = 1e300;
    QStringList tablesWith, tablesWithout;
    for (int run = 0; run < runs; ++run) {
        // Both kinds take turns at going first.
        for (const bool second : {false, true}) {
            const bool postings = second == (run % 2 == 0);
            double &best = postings ? withPostings : withoutPostings;
            best = std::min(best, saveOnce(postings));
            (postings ? tablesWith : tablesWithout) = writes->lastTables;
        }
    }

    std::printf("History: %d materials, %d movements in %d documents, %d FIFO matches; best of %d runs.\n\n", materials, movements,
                history.documents, matches, runs);
    std::printf("| goods receipt of %d lines, dated today after the history | saveData (ms) | tables written |\n|---|---:|---|\n",
                receipt.lines);
    std::printf("| with stock and FIFO | %.1f | %s |\n", withPostings * 1000, qPrintable(tablesWith.join(QStringLiteral(", "))));
    std::printf("| f_stock and f_fifo off | %.1f | %s |\n", withoutPostings * 1000, qPrintable(tablesWithout.join(QStringLiteral(", "))));
    std::printf("| ratio | %.2f (goal <= 1.5) | |\n\n", withPostings / withoutPostings);

    std::printf(
        "| over %d movements of %d materials | FIFO (ms) | aggregate over the views (ms) | ratio | matches |\n|---|---:|---:|---:|---:|\n",
        movements, materials);
    for (const RebuildCase &c : rebuilds)
        std::printf("| ReBuildFifo(\"\") over %s | %.1f | %.1f | %.1f | %d |\n", c.state, c.best * 1000, rebuildReference * 1000,
                    c.best / rebuildReference, matches);
    std::printf("| checkFifo() = 0 | %.1f | %.1f | %.1f | %d |\n", check * 1000, checkReference * 1000, check / checkReference,
                storedMatches());

    sessiondata::MainDataSets = nullptr;
    sessiondata::KTDM = nullptr;
    return 0;
}
