// What the merge hands to the back-fill and to the stock and FIFO postings:
// the target lines of the source documents, the document's date before and
// after the edit, every old and new line, and the postings' own checks once
// the merge is done.

#include "client/saving/saverun.h"
#include "client/saving/savefields.h"
#include "client/model/documentkinds.h"
#include "client/model/savemodes.h"

namespace kt::saving {

namespace {

// Reads order_date from the current row of ds; a missing field, a null value or an empty set each
// give an invalid QDateTime, so callers can tell "no date" from a real one.
QDateTime dateOf(const TClientDataSet &ds)
{
    const dataset::TField *f = model::fieldOrNull(ds, QStringLiteral("order_date"));
    return f && !f->isNull() && !ds.isEmpty() ? f->asDateTime() : QDateTime();
}

} // namespace

void SaveRun::noteDocumentDates()
{
    // Both dates start invalid, so a run without a qualifying master table leaves them invalid
    // instead of keeping values from an earlier run.
    w.dOld_Date = w.dNew_Date = QDateTime();
    for (const SaveTable &t : tables) {
        // Only a master table that has both copies and an order_date column supplies the dates; if
        // several qualify, the last one in tables wins.
        if (t.mode != model::SaveMode::Master || !t.work || !t.stored || !hasField(*t.work, QStringLiteral("order_date")))
            continue;
        // The old date comes from the first stored row; a closed or empty stored copy leaves
        // dOld_Date invalid.
        if (t.stored->active() && !t.stored->isEmpty()) {
            t.stored->first();
            w.dOld_Date = dateOf(*t.stored);
        }
        w.dNew_Date = dateOf(*t.work);
    }
}

void SaveRun::preparePostings()
{
    // Both postings are dropped first, so an order type that no longer asks for stock or FIFO gets
    // neither object.
    stock.reset();
    fifo.reset();
    if (w.orderTypeInt("f_stock") > 0)
        stock = std::make_unique<StockPosting>(w);
    if (w.orderTypeInt("f_fifo") > 0)
        fifo = std::make_unique<FifoPosting>(w);
    // The FIFO posting asks the stock posting for shortages through this callback; it captures
    // this, so it is valid only while this run and its stock posting live.
    if (stock && fifo)
        fifo->shortNow = [this](int material) { return stock->shortNow(material); };
    w.sAll_Material_Sql.clear();
}

int SaveRun::prepareBackFill()
{
    backfill = std::make_unique<BackFill>(w);
    for (const SaveTable &t : tables) {
        if (t.mode <= 0 || !backfill->hasDefinitions(t.number))
            continue;
        // The stored rows are always noted; the working rows only when not deleting. A cloned
        // cursor walks them without moving the table's own cursor.
        for (TClientDataSet *rows : {t.stored, bDelete ? nullptr : t.work}) {
            if (!rows || !rows->active())
                continue;
            TClientDataSet walk;
            walk.cloneCursor(*rows, true);
            for (walk.first(); !walk.eof(); walk.next())
                backfill->noteRow(t.number, walk);
        }
    }
    // The targets are read once, after every table's rows are noted; a failed read ends the run
    // through fail().
    return backfill->readTargets() ? 1 : fail();
}

int SaveRun::backFill(const SaveTable &t, const TClientDataSet *saved, const TClientDataSet *shown)
{
    // A run without a back-fill, or a table without definitions, counts as success; only a
    // negative post result fails.
    return backfill && backfill->hasDefinitions(t.number) && backfill->post(t.number, saved, shown) < 0 ? fail() : 1;
}

int SaveRun::openChangeLog()
{
    changeLog = std::make_unique<ChangeLog>(w, now);
    // An inactive change log needs no opening and succeeds; an active one fails the run when
    // open() fails.
    return !changeLog->active() || changeLog->open() ? 1 : fail();
}

void SaveRun::logChange(ChangeLog::Flag flag, const SaveTable &t, const TClientDataSet *saved, const TClientDataSet *shown)
{
    // Changes of an existing document; a new one has nothing to compare.
    const bool logged = flag == ChangeLog::DocumentDeleted || flag == ChangeLog::LineRemovedWithDocument || w.iDocStat != model::DocKind::New;
    if (changeLog && changeLog->active() && logged)
        changeLog->saveData_monitor(flag, t.number, saved, shown);
}

void SaveRun::postLine(const SaveTable &t, const PostingLine &saved, int item_number, const PostingLine &shown)
{
    // t.stored is dereferenced, so it must be set; tables whose stored copy lacks in_party_number
    // post nothing.
    if (!hasField(*t.stored, QStringLiteral("in_party_number")))
        return;
    if (stock)
        stock->saveData_stockinout(saved, shown);
    if (fifo)
        fifo->saveData_fifoinout(saved, item_number, shown);
}

int SaveRun::checkPostings()
{
    if (stock) {
        // The stock set is closed before saveData_stock works out the postings; writeToServer
        // calls this again before each retried write, so every pass starts from a closed set.
        stock->cds_save_stock.close();
        if (stock->saveData_stock() < 0)
            return fail();
    }
    if (fifo && fifo->hasMaterials() && fifo->saveData_fifo() < 0)
        return fail();
    // True only when FIFO has materials and its save set is open with pending changes.
    w.bFifo_changed = fifo && fifo->hasMaterials() && fifo->cds_save_fifo.active() && fifo->cds_save_fifo.changeCount() > 0;
    return 1;
}

} // namespace kt::saving
