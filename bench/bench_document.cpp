// Opening the purchase order window on an order with many lines: building
// the controls and loading the tables in a new window (cold), the same in a
// window taken back from the form cache (warm), and the window's load
// queries run on their own, all in the same run.
//
//   bench_document [lines] [runs]     default: 200 5

#include "bench/benchsession.h"
#include "bench/benchtiming.h"
#include "client/data/dahelpers.h"
#include "client/document/ktorder.h"
#include "client/document/openers.h"
#include "client/foundation/session.h"
#include "client/sessiondata/ktdm.h"
#include "client/shell/mainwindow.h"
#include "platform/db/connection.h"
#include "platform/db/transaction.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>

using namespace kt;
using kt::bench::seconds;

namespace {

constexpr int kOrder = 2;

void addOrder(const db::ConnectionParams &params, int lines)
{
    auto c = db::Connection::open(params);
    auto t = c->begin();
    t->execute(QStringLiteral("insert into im_order_head (order_number, order_type_number, order_id, order_date, vendor_number, operator_number, "
                              "f_delete, verify_class_number, f_verify) values (?, 201, 'PO-BENCH', current_timestamp, 1, 1, 0, 0, 0)"),
               {kOrder});
    for (int i = 1; i <= lines; ++i)
        t->execute(QStringLiteral("insert into im_order_item (order_number, item_number, item_index, order_type_number, material_number, "
                                  "order_quantity, order_unit_number, unit_number, unit_price, total_value_er, f_delete, operator_number) "
                                  "values (?, ?, ?, 201, ?, ?, ?, ?, ?, ?, 0, 1)"),
                   {kOrder, i, i, 1 + i % 4, 10 + i, 1 + i % 3, 1 + i % 3, 0.5 + i, (10 + i) * (0.5 + i)});
    t->commit();
}

// The window's own load queries for an existing order, run into datasets.
void runLoadQueries(document::TKTOrder &w)
{
    dataset::TClientDataSet tables;
    tables.cloneCursor(w.model().cds_table, true);
    for (tables.first(); !tables.eof(); tables.next()) {
        QString sql = tables.fieldByName(QStringLiteral("old_select_sql"))->asString();
        const int mode = tables.fieldByName(QStringLiteral("table_save_mode_number"))->asInteger();
        sql.replace(QStringLiteral("[search_condition]"),
                    mode == 1 || mode == 3 ? QStringLiteral(" and a.order_number=%1").arg(kOrder) : QString());
        dataset::TClientDataSet ds;
        if (data::GetData(ds, sql) != 1)
            std::fprintf(stderr, "load query failed: %s\n", qPrintable(sql));
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = bench::countArgument(argc, argv, 1, 200);
    const int runs = bench::countArgument(argc, argv, 2, 5);

    const bench::StarterDatabase database([&](const db::ConnectionParams &params) { addOrder(params, lines); });
    if (!database.signIn())
        return 1;
    sessiondata::TKTDM dm;
    sessiondata::KTDM = &dm;
    auto main = std::make_unique<shell::TMainFrmOne>();
    main->initMain(dm);

    auto open = [&](document::TKTOrder &w) {
        const double s = seconds([&] {
            if (w.initModifyDoc(201, kOrder) < 0)
                std::fprintf(stderr, "the order did not open\n");
        });
        if (w.model().aCds_Table[2]->recordCount() != lines)
            std::fprintf(stderr, "loaded %d lines instead of %d\n", w.model().aCds_Table[2]->recordCount(), lines);
        return s;
    };

    const double cold = bench::bestOf(runs, [&] {
        document::TKTOrder w;
        return open(w);
    });
    // A warm window is one that was opened, closed into the form cache and taken out again.
    document::TKTOrder *warmWindow = document::LoadOrCreateFrm(201);
    open(*warmWindow);
    const double warm = bench::bestOf(runs, [&] {
        warmWindow->model().bFrmCache = true;
        dm.CacheFrm(warmWindow, 201);
        warmWindow = document::LoadOrCreateFrm(201);
        return open(*warmWindow);
    });
    const double queries = bench::bestOf(runs, [&] { return seconds([&] { runLoadQueries(*warmWindow); }); });
    delete warmWindow;

    std::printf("| purchase order, %d lines | time (ms) | ratio to the load queries |\n|---|---:|---:|\n", lines);
    std::printf("| load queries alone | %.1f | 1.00 |\n", queries * 1000);
    std::printf("| open in a new window (build + load) | %.1f | %.2f |\n", cold * 1000, cold / queries);
    std::printf("| open in a cached window | %.1f | %.2f |\n", warm * 1000, warm / queries);
    main.reset();
    sessiondata::KTDM = nullptr;
    return 0;
}
