#pragma once

// Stock postings of one save. Every old and new line of a document that moves
// goods is noted as a net change per stock key (saveData_stockinout); then the
// changes are checked against the balances now, at the document's place in
// history and, when the document moved in time, at its new date, and turned
// into updated rows of im_warehouse_stock (saveData_stock), which travel with
// the document in its one server write.

#include "client/saving/postingline.h"

#include <QDateTime>
#include <vector>

namespace kt::model {
class DocumentModel;
}

namespace kt::saving {

// Net quantities per stock key, in the order the keys first came.
class StockChanges {
public:
    void add(const StockKey &key, double quantity);
    bool isEmpty() const { return m_rows.empty(); }
    const std::vector<std::pair<StockKey, double>> &rows() const { return m_rows; }
    // The keys joined by " or ", each with the given first column name.
    QString condition(const QString &warehouseColumn = QStringLiteral("warehouse_number")) const;
    void clear();

private:
    std::vector<std::pair<StockKey, double>> m_rows;
    QHash<StockKey, size_t> m_index;
};

class StockPosting {
public:
    explicit StockPosting(model::DocumentModel &document);

    void saveData_stockinout(const PostingLine &saved, const PostingLine &shown);
    // 1 with cds_save_stock holding the new balances; -1 after the message.
    int saveData_stock();
    // Whether this save's change of the material no longer fits the balances
    // as they are now (another save took the goods since they were read);
    // true after the insufficient-stock message.
    bool shortNow(int material_number);

    StockChanges cds_inout;     // net change of this save
    StockChanges cds_inout_old; // the document's movements before a date change
    StockChanges cds_inout_new; // and after it
    dataset::TClientDataSet cds_save_stock;

private:
    bool dateMoved() const;
    int checkDateMove();
    QString historyQuery(const QString &keyCondition, const QString &day) const;
    int fail(int material_number);

    model::DocumentModel &w;
};

} // namespace kt::saving
