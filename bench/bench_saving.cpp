// Saving the purchase order through the save pipeline against writing the
// same change sets with one bare SaveDelta12, in the same run: a new order
// with many lines, and the same order with some of its lines changed.
//
//   bench_saving [lines] [changed] [runs]     default: 500 50 3
//
// The reference sets are the ones the pipeline produced: a back-end that
// records them (and, for the changed order, only records them) hands them to
// the bare write, so both sides write exactly the same rows.

#include "bench/benchsession.h"
#include "bench/benchtiming.h"
#include "client/data/dahelpers.h"
#include "client/data/tda_firebird.h"
#include "client/model/documentmodel.h"
#include "client/foundation/session.h"
#include "client/saving/savepipeline.h"
#include "client/sessiondata/ktdm.h"
#include "client/sessiondata/maindata.h"
#include "client/sessiondata/startupload.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>

using namespace kt;
using kt::bench::seconds;

namespace {

// Records every document write; while `dryRun` is set it does not apply it.
class RecordingWrites : public data::TDA_FireBird {
public:
    bool dryRun = false;
    data::DeltaBatch last;
    int XSaveDelta12(const data::DeltaBatch &batch) override
    {
        last = batch;
        return dryRun ? 1 : TDA_FireBird::XSaveDelta12(batch);
    }
};

dataset::TClientDataSet &items(model::DocumentModel &w)
{
    return *w.aCds_Table[size_t(w.findTableByName(QStringLiteral("item")))];
}

void addLines(model::DocumentModel &w, int lines)
{
    const int t = w.findTableByName(QStringLiteral("item"));
    dataset::TClientDataSet &ds = items(w);
    for (int i = 1; i <= lines; ++i) {
        ds.append();
        ds.fieldByName(QStringLiteral("item_number"))->setValue(++w.aMax_item_number[size_t(t)]);
        ds.fieldByName(QStringLiteral("item_index"))->setValue(++w.aMax_item_index[size_t(t)]);
        ds.fieldByName(QStringLiteral("material_number"))->setValue(1 + i % 4);
        ds.fieldByName(QStringLiteral("order_quantity"))->setValue(10.0 + i);
        ds.fieldByName(QStringLiteral("order_unit_number"))->setValue(1);
        ds.fieldByName(QStringLiteral("unit_number"))->setValue(1);
        ds.fieldByName(QStringLiteral("order_factor1"))->setValue(1.0);
        ds.fieldByName(QStringLiteral("order_factor2"))->setValue(1.0);
        ds.fieldByName(QStringLiteral("unit_price"))->setValue(0.5 + i);
        ds.fieldByName(QStringLiteral("total_value_er"))->setValue((10.0 + i) * (0.5 + i));
        ds.post();
    }
}

// Changes the quantity of every n-th line so that `changed` lines differ.
void changeLines(model::DocumentModel &w, int changed, int round)
{
    dataset::TClientDataSet &ds = items(w);
    const int step = std::max(1, ds.recordCount() / std::max(1, changed));
    int done = 0;
    for (ds.first(); !ds.eof() && done < changed; ds.moveBy(step), ++done) {
        ds.edit();
        ds.fieldByName(QStringLiteral("order_quantity"))->setValue(1000.0 + round * 100 + done);
        ds.post();
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = bench::countArgument(argc, argv, 1, 500);
    const int changed = bench::countArgument(argc, argv, 2, 50);
    const int runs = bench::countArgument(argc, argv, 3, 3);

    const bench::StarterDatabase database;
    if (!database.signIn())
        return 1;
    const db::ConnectionParams &params = database.params;
    auto writes = std::make_shared<RecordingWrites>();
    writes->iConnectType = 3;
    writes->sDBName = params.database;
    writes->sSaPasswd = QStringLiteral("masterkey");
    foundation::Session.da[0] = writes;
    sessiondata::TKTDM dm;
    sessiondata::KTDM = &dm;
    sessiondata::MainData mainData;
    sessiondata::MainDataSets = &mainData;
    sessiondata::loadStartupData(mainData, dm, [](int) {});
    saving::retryPause() = [](int) {};

    double pipelineNew = 1e9, bareNew = 1e9, pipelineChange = 1e9, bareChange = 1e9;
    for (int run = 0; run < runs; ++run) {
        // A new order: the pipeline writes it, then the bare write repeats its sets.
        {
            model::DocumentModel w;
            saving::attachSaveSide(w);
            if (w.openNew(201) < 0)
                return 1;
            addLines(w, lines);
            pipelineNew = std::min(pipelineNew, seconds([&] {
                                       if (saving::saveData(w) != 1)
                                           std::fprintf(stderr, "saving the new order failed\n");
                                   }));
            const data::DeltaBatch sets = writes->last;
            bareNew = std::min(bareNew, seconds([&] {
                                   if (data::SaveDelta12(sets) != 1)
                                       std::fprintf(stderr, "the bare write of the new order failed\n");
                               }));
        }
        // A stored order with some lines changed: the pipeline's sets are
        // recorded without writing and written bare, then the pipeline writes
        // the next round of changes itself.
        {
            model::DocumentModel w;
            saving::attachSaveSide(w);
            if (w.openNew(201) < 0)
                return 1;
            addLines(w, lines);
            if (saving::saveData(w) != 1)
                return 1;
            changeLines(w, changed, 1);
            writes->dryRun = true;
            saving::saveData(w);
            writes->dryRun = false;
            const data::DeltaBatch sets = writes->last;
            bareChange = std::min(bareChange, seconds([&] {
                                      if (data::SaveDelta12(sets) != 1)
                                          std::fprintf(stderr, "the bare write of the changed order failed\n");
                                  }));
            changeLines(w, changed, 2);
            pipelineChange = std::min(pipelineChange, seconds([&] {
                                          if (saving::saveData(w) != 1)
                                              std::fprintf(stderr, "saving the changed order failed\n");
                                      }));
        }
    }

    std::printf("| purchase order, %d lines | saveData (ms) | bare SaveDelta12 of the same sets (ms) | ratio |\n|---|---:|---:|---:|\n", lines);
    std::printf("| new order | %.1f | %.1f | %.2f |\n", pipelineNew * 1000, bareNew * 1000, pipelineNew / bareNew);
    std::printf("| %d lines changed | %.1f | %.1f | %.2f |\n", changed, pipelineChange * 1000, bareChange * 1000, pipelineChange / bareChange);
    sessiondata::MainDataSets = nullptr;
    sessiondata::KTDM = nullptr;
    return 0;
}
