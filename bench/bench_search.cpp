// The search pop-up of the purchase order's material name over many
// materials: the time from the keystroke that completes a text (an input
// method hands over a whole word at once) to the pop-up shown, against the
// bare ranked query of the same text run on its own, in the same run.
//
//   bench_search [materials] [runs]     default: 100000 5

#include "bench/benchsession.h"
#include "bench/benchtiming.h"
#include "client/data/dahelpers.h"
#include "client/data/tda_firebird.h"
#include "client/document/ktorder.h"
#include "client/foundation/session.h"
#include "client/sessiondata/ktdm.h"
#include "client/shell/mainwindow.h"
#include "platform/db/connection.h"
#include "platform/db/transaction.h"
#include "platform/widgets/celldelegate.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/valueeditor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>

using namespace kt;
using kt::bench::seconds;

namespace {

// The embedded back-end, keeping the last search query it ran.
class SearchRecordingBackend : public data::TDA_FireBird {
public:
    SearchRecordingBackend() { iConnectType = 3; }
    QString lastSearch;
    // Only statements that name ktorder_search_px are kept, and each one replaces the one before,
    // so lastSearch holds the latest search query; every statement still goes on to the embedded
    // back-end, so the pop-up gets its rows as usual.
    int XGetData(dataset::TClientDataSet &ds, const QString &sql) override
    {
        if (sql.contains(QLatin1String("ktorder_search_px")))
            lastSearch = sql;
        return TDA_FireBird::XGetData(ds, sql);
    }
};

// Inserts `count` materials in one transaction, numbered from 1001 with ids B000001 upward. Each
// name joins a head (i % 8) and a kind ((i / 8) % 10) with a size. For example, i = 13 gives 平头,
// then 螺母, then " M16×23" (3 + 13 and 10 + 13). The 80 head and kind pairs therefore repeat across
// the table.
void addMaterials(const db::ConnectionParams &params, int count)
{
    const QStringList heads{QStringLiteral("六角"), QStringLiteral("十字"), QStringLiteral("内六角"), QStringLiteral("圆头"), QStringLiteral("沉头"),
                            QStringLiteral("平头"), QStringLiteral("法兰"), QStringLiteral("方颈")};
    const QStringList kinds{QStringLiteral("螺栓"), QStringLiteral("螺母"), QStringLiteral("螺钉"), QStringLiteral("垫圈"), QStringLiteral("铆钉"),
                            QStringLiteral("销"), QStringLiteral("弹簧"), QStringLiteral("轴承"), QStringLiteral("卡簧"), QStringLiteral("挡圈")};
    auto c = db::Connection::open(params);
    auto t = c->begin();
    for (int i = 1; i <= count; ++i)
        t->execute(QStringLiteral("insert into dd_material_master (material_number, material_id, material_name, material_1, unit_number) "
                                  "values (?, ?, ?, ?, 1)"),
                   {1000 + i, QStringLiteral("B%1").arg(i, 6, 10, QLatin1Char('0')),
                    heads[i % heads.size()] + kinds[(i / heads.size()) % kinds.size()] + QStringLiteral(" M%1×%2").arg(3 + i % 20).arg(10 + i % 90),
                    QStringLiteral("规格%1").arg(i % 500)});
    t->commit();
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is built, because the platform plugin is chosen when it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int materials = bench::countArgument(argc, argv, 1, 100000);
    const int runs = bench::countArgument(argc, argv, 2, 5);

    // The callback fills the starter database with the materials before sign-in; if sign-in fails
    // the program exits with 1.
    const bench::StarterDatabase database([&](const db::ConnectionParams &params) { addMaterials(params, materials); });
    if (!database.signIn())
        return 1;
    const db::ConnectionParams &params = database.params;
    auto backend = std::make_shared<SearchRecordingBackend>();
    backend->sDBName = params.database;
    backend->sSaPasswd = params.password;
    // The recording back-end goes into session slot 0 before the order opens, so that the search
    // query the pop-up runs can be captured.
    foundation::Session.da[0] = backend;
    sessiondata::TKTDM dm;
    sessiondata::KTDM = &dm;
    auto main = std::make_unique<shell::TMainFrmOne>();
    main->initMain(dm);

    auto *order = new document::TKTOrder(main.get());
    order->initFormShowMdi(true);
    // A negative result means the new document did not open.
    if (order->initAppendDoc(201) < 0)
        return 1;
    main->show();
    // Pressing the append-row button gives the grid a row 0, whose material name cell is then
    // opened for editing.
    const int append = order->findComByName(QStringLiteral("btn_append_row"));
    order->model().locateComponent(append);
    order->variable_action(append);
    auto *grid = qobject_cast<widgets::Grid *>(order->aCom[size_t(order->findComByName(QStringLiteral("grid_items")))].com);
    grid->focusCell(0, grid->columnByName(QStringLiteral("col_material_name")));
    grid->editFocusedCell();
    // The cell editor may wrap its text field, so the QLineEdit is looked for inside it; with no
    // open editor it stays null.
    QLineEdit *line = grid->delegate()->activeEditor() ? grid->delegate()->activeEditor()->findChild<QLineEdit *>() : nullptr;
    if (!line) {
        std::fprintf(stderr, "the material name cell did not open\n");
        return 1;
    }

    std::printf("| search over %d materials | matches shown | pop-up shown (ms) | bare query (ms) | ratio |\n|---|---:|---:|---:|---:|\n", materials);
    bool allShown = true;
    for (const QString &text : {QStringLiteral("螺母"), QStringLiteral("内六角 M13"), QStringLiteral("B05000"), QStringLiteral("法兰螺栓")}) {
        // Selecting all first makes each event replace the last text rather than append to it. One
        // KeyPress carries the whole text, as an input method would hand it over, and
        // processEvents lets the pop-up appear inside the timed part.
        auto keystroke = [&] {
            line->selectAll();
            return seconds([&] {
                QKeyEvent word(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
                QApplication::sendEvent(line, &word);
                QApplication::processEvents();
            });
        };
        // Untimed, so that one-time work stays out of the best time; it also leaves the search's
        // SQL in lastSearch.
        keystroke(); // the search definition is read once per search context
        const QString sql = backend->lastSearch;
        const double shown = bench::bestOf(runs, keystroke);
        auto *popup = order->findChild<widgets::Grid *>(QStringLiteral("Grid_Search"));
        // Counts 0 when no Grid_Search pop-up exists or it is hidden; such a text makes the run
        // fail.
        const int matches = popup && popup->isVisible() ? popup->rows()->rowCount() : 0;
        allShown = allShown && matches > 0;
        // Reruns the captured SQL into a fresh dataset each time, with no editor or pop-up
        // involved.
        const double bare = bench::bestOf(runs, [&] {
            return seconds([&] {
                dataset::TClientDataSet ds;
                data::GetData(ds, sql);
            });
        });
        std::printf("| %s | %d | %.1f | %.1f | %.2f |\n", qPrintable(text), matches, shown * 1000, bare * 1000, shown / bare);
    }
    if (!allShown)
        std::fprintf(stderr, "a search showed no matches\n");
    // The window is torn down while dm and the global pointer to it are still set.
    main.reset();
    sessiondata::KTDM = nullptr;
    return allShown ? 0 : 1;
}
