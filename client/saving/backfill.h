#pragma once

// Back-fill of one save: what this document's lines add to, or take from,
// the lines of the documents they were made from (the received quantity of a
// purchase-order line, for instance). The target lines are read with exactly
// the rows the stored and the edited lines point at; the changes go with the
// document's one server write as increments, so that two documents filling
// the same line at the same time both count.

#include "platform/dataset/clientdataset.h"

#include <QMap>
#include <QString>
#include <map>
#include <vector>

namespace kt::model {
class DocumentModel;
}

namespace kt::saving {

class BackFill {
public:
    explicit BackFill(model::DocumentModel &document);

    bool hasDefinitions(int table_number) const;
    // The target lines a stored or an edited row points at are to be read.
    void noteRow(int table_number, const dataset::TClientDataSet &row);
    // Reads every target that some row points at; false when a read failed.
    bool readTargets();
    // Every definition of the table for one line: the stored row (nullptr for
    // a new line) and the edited one (nullptr for a removed line). 1, or -1
    // after the message.
    int post(int table_number, const dataset::TClientDataSet *saved, const dataset::TClientDataSet *shown);
    // The increments as statements for the server write ("" when none).
    QString statements() const;

private:
    struct Definition {
        int table_number = 0;
        int id = 0;
        QString target;      // backfill_table_name
        QString targetField; // backfill_field_name
        QString field;       // field_name
        QString orderField;  // mapping_order_field_name
        QString itemField;   // mapping_item_field_name
        int type = 1;
    };
    int saveData_backfill(const Definition &d, const dataset::TClientDataSet *saved, const dataset::TClientDataSet *shown);
    bool add(const Definition &d, int order_number, int item_number, double amount);

    model::DocumentModel &w;
    std::vector<Definition> m_definitions;
    std::map<int, QStringList> m_conditions;                        // per target id
    std::map<int, std::unique_ptr<dataset::TClientDataSet>> m_targets; // aBackfill_table
    // (target table, field, order number, item number) → the amount to add
    QMap<std::tuple<QString, QString, int, int>, double> m_increments;
};

} // namespace kt::saving
