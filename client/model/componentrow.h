#pragma once

// Reading one component row of a document type (a row of cds_component or of
// one of its clones). Columns the metadata of an older installation lacks
// read as 0 or empty, so that the builder and the control properties never
// fail on a missing column. Column names compare without regard to case
// (Firebird hands them over in upper case).

#include "platform/dataset/clientdataset.h"

namespace kt::model {

class ComponentRow {
public:
    explicit ComponentRow(const dataset::TClientDataSet &rows) : m_rows(rows) {}

    int integer(const char *column) const;
    QString text(const char *column) const;
    bool has(const char *column) const;
    // A style keyword (UTF-8) applies wherever it occurs in style_str (case-sensitive).
    bool style(const char *keyword) const;

    int number() const { return integer("component_number"); }
    int type() const { return integer("component_type_number"); }
    int parent() const { return integer("parent_component_number"); }
    QString name() const { return text("component_name"); }
    QString caption() const { return text("caption_name"); }
    QString field() const { return text("field_name"); }
    int table() const { return integer("table_number"); }
    bool unable() const { return integer("f_unable") > 0; }
    bool hidden() const { return integer("f_invisible") == 1; }
    // A search component looks values up in another document type or by a condition.
    bool searches() const { return integer("search_order_type_number") > 0 || !text("search_condition").trimmed().isEmpty(); }

private:
    const dataset::TClientDataSet &m_rows;
};

// Positions a cursor on the row of a component number; false when there is none.
bool locateComponentRow(dataset::TClientDataSet &rows, int component_number);

// Writes a value into the current row of rows when the column exists; the
// row is posted at once.
void writeComponentColumn(dataset::TClientDataSet &rows, const char *column, const QVariant &value);

} // namespace kt::model
