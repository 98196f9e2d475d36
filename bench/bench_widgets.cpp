// The grid over a large dataset against the dataset alone doing the same
// walk in the same run: binding and first paint, scrolling page by page
// through every row (each page painted), walking the cursor through every
// row with the grid following, a footer sum after an edit, and sorting.
// Prints a table; the ratio column is grid time / dataset time.
//
//   bench_widgets [rows]      default: 100000

#include "bench/benchtiming.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasource.h"
#include "platform/dataset/valuecodec.h"
#include "platform/widgets/grid.h"

#include <QApplication>
#include <QScrollBar>
#include <QTreeView>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>

using namespace kt::dataset;
using namespace kt::widgets;

using kt::bench::Clock;
using kt::bench::seconds;
using kt::bench::secondsSince;

namespace {


void fill(TClientDataSet &ds, int n)
{
    ds.fieldDefs() = {{QStringLiteral("id"), FieldType::Integer},     {QStringLiteral("code"), FieldType::String, 20},
                      {QStringLiteral("name"), FieldType::String, 40}, {QStringLiteral("category"), FieldType::String, 10},
                      {QStringLiteral("qty"), FieldType::Float},       {QStringLiteral("price"), FieldType::Currency}};
    ds.createDataSet();
    std::mt19937 rng(42);
    static const char *names[] = {"螺丝钉", "六角螺栓", "垫圈", "轴承座", "弹簧", "铜套"};
    static const char *categories[] = {"五金", "电料", "辅料", "包装"};
    TField *id = ds.field(0), *code = ds.field(1), *name = ds.field(2), *category = ds.field(3), *qty = ds.field(4),
           *price = ds.field(5);
    for (int i = 0; i < n; ++i) {
        ds.append();
        id->setValue(i + 1);
        code->setValue(QStringLiteral("C%1").arg(rng() % 10000000, 7, 10, QLatin1Char('0')));
        name->setValue(QString::fromUtf8(names[rng() % 6]) + QStringLiteral(" %1").arg(rng() % 1000));
        category->setValue(QString::fromUtf8(categories[rng() % 4]));
        qty->setValue(double(rng() % 100000) / 100.0);
        price->setValue(double(rng() % 1000000) / 100.0);
        ds.post();
    }
    ds.mergeChangeLog();
    ds.first();
}

// What the dataset alone does for a grid's walk: every row's shown fields
// read once, as text.
qint64 walkAlone(TClientDataSet &ds)
{
    TClientDataSet walker;
    walker.cloneCursor(ds, false);
    qint64 chars = 0;
    for (walker.first(); !walker.eof(); walker.next())
        for (int f = 1; f < walker.fieldCount(); ++f)
            chars += walker.field(f)->asString().size();
    return chars;
}

struct Result {
    const char *operation;
    double grid;
    double alone;
    const char *reference;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;

    TClientDataSet goods;
    fill(goods, n);
    TDataSource source;
    source.setDataSet(&goods);
    std::vector<Result> results;

    Grid grid;
    grid.resize(900, 600);
    grid.addColumn(QStringLiteral("code"), QStringLiteral("编码"));
    grid.addColumn(QStringLiteral("name"), QStringLiteral("名称"));
    grid.addColumn(QStringLiteral("category"), QStringLiteral("类别"));
    ViewColumn *qty = grid.addColumn(QStringLiteral("qty"), QStringLiteral("数量"));
    grid.addColumn(QStringLiteral("price"), QStringLiteral("单价"), EditorProperties::of(EditorKind::Currency));
    qty->setSummary(SummaryKind::Sum, SummaryKind::Sum);
    grid.setShowFooter(true);
    grid.setShowIndicator(true);
    grid.show();
    QApplication::processEvents();

    // Binding: the grid takes the rows and paints its first page.
    const double bind = seconds([&] {
        grid.setDataSource(&source);
        grid.view()->viewport()->repaint();
        QApplication::processEvents();
    });
    qint64 sink = 0;
    const double walk = seconds([&] { sink += walkAlone(goods); });
    results.push_back({"bind and paint the first page", bind, walk, "read every row once"});

    // Scrolling: page by page to the end, each page painted.
    QScrollBar *bar = grid.view()->verticalScrollBar();
    int pages = 0;
    const double scroll = seconds([&] {
        for (int v = 0; v <= bar->maximum(); v += std::max(1, bar->pageStep())) {
            bar->setValue(v);
            grid.view()->viewport()->repaint();
            ++pages;
        }
    });
    const double walk2 = seconds([&] { sink += walkAlone(goods); });
    results.push_back({"scroll through all rows, painting each page", scroll, walk2, "read every row once"});

    // The cursor walked through every row with the grid following it.
    const double follow = seconds([&] {
        for (goods.first(); !goods.eof(); goods.next())
            ++sink;
        QApplication::processEvents();
    });
    TClientDataSet alone;
    alone.cloneCursor(goods, false);
    const double bare = seconds([&] {
        for (alone.first(); !alone.eof(); alone.next())
            ++sink;
    });
    results.push_back({"cursor through all rows (grid follows)", follow, bare, "same walk, no control"});

    // An edit under a footer that is shown: the edit, its post and the new sum.
    goods.first();
    grid.footerText(qty);
    QString footer;
    const double sum = seconds([&] {
        goods.edit();
        TField *edited = goods.fieldByName(QStringLiteral("qty"));
        edited->setValue(edited->asFloat() + 1.0);
        goods.post();
        footer = grid.footerText(qty);
    });
    double total = 0;
    const double sumAlone = seconds([&] {
        TClientDataSet walker;
        walker.cloneCursor(goods, false);
        const TField *f = walker.fieldByName(QStringLiteral("qty"));
        for (walker.first(); !walker.eof(); walker.next())
            total += f->asFloat();
    });
    if (std::abs(footer.toDouble() - total) > 1e-6 * std::abs(total))
        std::fprintf(stderr, "footer %s differs from the walk's %s\n", qPrintable(footer), qPrintable(codec::floatToText(total)));
    results.push_back({"footer sum after an edit", sum, sumAlone, "sum in a walk"});

    // Sorting in the grid against an index on the dataset.
    const double gridSort = seconds([&] {
        grid.sortBy(qty, false);
        QApplication::processEvents();
    });
    TClientDataSet sorted;
    sorted.cloneCursor(goods, false);
    const double indexSort = seconds([&] {
        sorted.setIndexFieldNames(QStringLiteral("qty"));
        sorted.first();
    });
    results.push_back({"sort by a column", gridSort, indexSort, "index on the field"});

    std::printf("\n%d rows, %d pages of %d rows\n\n", n, pages, bar->pageStep());
    std::printf("| operation | grid (ms) | dataset alone (ms) | reference | ratio grid/dataset |\n");
    std::printf("|---|---:|---:|---|---:|\n");
    for (const Result &r : results)
        std::printf("| %s | %.1f | %.1f | %s | %.2f |\n", r.operation, r.grid * 1000, r.alone * 1000, r.reference,
                    r.grid / r.alone);
    std::printf("\n| %d rows | grid (µs a row) |\n|---|---:|\n", n);
    std::printf("| cursor through all rows (grid follows), per row | %.2f |\n", follow * 1e6 / n);
    return sink == 0 ? 1 : 0;
}
