#pragma once

// The reading and writing the data synchronisation does through a
// back-end: a query into a dataset, one change packet saved in one
// transaction, and rows copied between datasets column by column name.
// The back-end's own words come back as text for the report instead of
// message boxes.

#include "platform/dataset/clientdataset.h"

#include <QString>
#include <vector>

namespace kt::data {
class TDA;
}

namespace kt::dbsync {

// Runs the query into ds; false with the back-end's words in *why.
bool load(data::TDA &da, dataset::TClientDataSet &ds, const QString &sql, QString *why);
// Runs one statement in its own transaction.
bool execute(data::TDA &da, const QString &sql, QString *why);
// Saves the change log of ds into table in one transaction.
bool save(data::TDA &da, const QString &table, const dataset::TClientDataSet &ds, QString *why);

// Replaces every row of table in `to` by the rows of the same table in
// `from`, columns copied by name, in one change packet and one transaction;
// *rows: the rows copied.
bool replaceRows(data::TDA &from, data::TDA &to, const QString &table, qint64 *rows, QString *why);

// For every field of a destination dataset, the field of the same name
// (case ignored) in a source dataset; columns the source lacks stay as the
// destination's defaults make them.
class ColumnMap {
public:
    ColumnMap(const dataset::TClientDataSet &from, const dataset::TClientDataSet &to);

    // Appends the current row of from to to, posted.
    void append(const dataset::TClientDataSet &from, dataset::TClientDataSet &to) const;
    // Sets the current row of to to the values of the current row of from,
    // touching only what differs; true when something did.
    bool assign(const dataset::TClientDataSet &from, dataset::TClientDataSet &to) const;

private:
    std::vector<int> m_source; // per field of the destination: source field or -1
};

} // namespace kt::dbsync
