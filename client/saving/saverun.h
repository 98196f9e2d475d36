#pragma once

// One run of saveData on one window. The steps live in their own files:
// saverights.cpp (who may do what), savechecks.cpp (required values and unit
// factors), listnumbering.cpp (list tables), savestamping.cpp (numbers,
// stamps, operation log, dictionary entries), savemerge.cpp (stored copies and
// the merge), savepostings.cpp (what the merge hands to the stock and FIFO
// postings), savewrite.cpp (the server write and the settle-back).

#include "client/model/documentmodel.h"
#include "client/model/savekinds.h"
#include "client/saving/backfill.h"
#include "client/saving/changelog.h"
#include "client/saving/fifoposting.h"
#include "client/saving/saveprogress.h"
#include "client/saving/stockposting.h"

#include <QDateTime>
#include <memory>
#include <vector>

namespace kt::saving {

using dataset::TClientDataSet;
using model::DocumentModel;
using model::SaveRequest;

// One row of the window's cds_table, as the pipeline needs it.
struct SaveTable {
    int number = 0;
    int mode = 0;
    QString name;
    QString saveSql;
    int mainItem = 0;
    int ddSourceTable = 0;
    QString ddMasterField;
    int ddModify = 0;
    TClientDataSet *work = nullptr;   // aCds_Table[number]
    TClientDataSet *stored = nullptr; // aCds_Save[number]
};

class SaveRun {
public:
    SaveRun(DocumentModel &document, SaveRequest request);
    ~SaveRun();
    int run();

private:
    // ----- outcomes
    int stop(const QString &message = {});
    int fail(const QString &message = {});
    QString caption() const;

    // ----- A. preconditions and rights (saverights.cpp)
    void findMaster();
    int checkSaveOrDeleteRights();
    int checkVerify();
    int checkCancelVerify();
    bool ruleAllows(int self, int selfDept, int all, int operatorNumber) const;

    // ----- B. validation (savechecks.cpp, listnumbering.cpp)
    int confirmDelete();
    void clearDictionaryLinks();
    int validateTables();
    int checkRequiredRows(const SaveTable &t);
    int checkRequiredCurrentRow(const SaveTable &t);
    int recomputeQuantities(const SaveTable &t);
    int prepareList(const SaveTable &t);
    int checkListDeletion(const SaveTable &t, TClientDataSet &walk, const QString &key);
    int checkListValues(const SaveTable &t, TClientDataSet &walk, const QString &key);
    int reserveDocumentNumber();

    // ----- C. stamping the working copies (savestamping.cpp)
    void stampTables();
    void stampDocumentRows(const SaveTable &t);
    void stampOperationLog(const SaveTable &t);
    void applyListToStored(const SaveTable &t);
    int buildDictionaryEntries(const SaveTable &t);

    // ----- D./E. stored copies and merge (savemerge.cpp)
    int readStoredCopies();
    void noteDocumentDates();
    void preparePostings();
    int prepareBackFill();
    int backFill(const SaveTable &t, const TClientDataSet *saved, const TClientDataSet *shown);
    int openChangeLog();
    void logChange(ChangeLog::Flag flag, const SaveTable &t, const TClientDataSet *saved, const TClientDataSet *shown);
    void postLine(const SaveTable &t, const PostingLine &saved, int item_number, const PostingLine &shown);
    int checkPostings();
    int mergeTables();
    int mergeDetailDelete(const SaveTable &t);
    int mergeDetailSave(const SaveTable &t);
    int mergeMasterDelete(const SaveTable &t);
    int mergeMasterSave(const SaveTable &t);
    bool unchangedSinceLoaded(const SaveTable &t) const;
    int drawDocumentCode();

    // ----- F./G. write and settle (savewrite.cpp)
    int writeToServer();
    int collectChangeSets(QList<QByteArray> &deltas, QStringList &tables, bool &tooMany);
    void settle();

    // ----- progress window
    void showProgress();
    void hideProgress();
    void closeProgress();

    TClientDataSet *master() const;
    const SaveTable *tableByNumber(int number) const;
    QString masterKeyName(const SaveTable &t) const;

    DocumentModel &w;
    const SaveRequest request;
    const bool bDelete;
    const bool bVerify;
    const bool bCancel;
    std::vector<SaveTable> tables;
    QDateTime now;
    QVariant masterDate;
    bool changed = false;
    bool stepTenReached = false;
    int newVerifyLevel = 0;
    bool finalVerify = false;
    std::unique_ptr<BackFill> backfill;  // lines written back into their source documents
    std::unique_ptr<ChangeLog> changeLog; // what users changed in monitored fields
    std::unique_ptr<StockPosting> stock; // documents that move goods
    std::unique_ptr<FifoPosting> fifo;   // documents in FIFO costing
    std::unique_ptr<TLoadFrmSave> progress;
    bool progressExists = false;
};

} // namespace kt::saving
