/*
 * Builds the shared six-column stock dataset the tests use, fills it with six rows, and reads back
 * the ids of the visible rows. The rows include nulls, empty text, a negative quantity and
 * mixed-case names. makeStock must run before addRow or fillStock, because the rows need the
 * created field layout. ids walks from first(), so any filter or index set on the dataset decides
 * what it returns.
 */
#pragma once

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/dataseterror.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace kt::dataset::testing {

// A small stock list: id, code, name, qty, price, flag.
inline void makeStock(TClientDataSet &ds)
{
    // Assigning the whole list replaces any earlier layout, and createDataSet builds the fields
    // from it. The order here fixes the field indexes the tests rely on: id is 0 and name is 2.
    ds.fieldDefs() = {
        {QStringLiteral("id"), FieldType::Integer},
        {QStringLiteral("code"), FieldType::String, 10},
        {QStringLiteral("name"), FieldType::String, 40},
        {QStringLiteral("qty"), FieldType::Float},
        {QStringLiteral("price"), FieldType::Currency},
        {QStringLiteral("flag"), FieldType::Boolean},
    };
    ds.createDataSet();
}

inline void addRow(TClientDataSet &ds, int id, const QString &code, const QVariant &name, const QVariant &qty,
                   const QVariant &price = {}, const QVariant &flag = {})
{
    // price and flag default to a null QVariant, so rows added with only four value arguments
    // store nulls in both.
    ds.append();
    ds.fieldByName(QStringLiteral("id"))->setValue(id);
    ds.fieldByName(QStringLiteral("code"))->setValue(code);
    ds.fieldByName(QStringLiteral("name"))->setValue(name);
    ds.fieldByName(QStringLiteral("qty"))->setValue(qty);
    ds.fieldByName(QStringLiteral("price"))->setValue(price);
    ds.fieldByName(QStringLiteral("flag"))->setValue(flag);
    ds.post();
}

// Ten rows with a few nulls, mixed case and Chinese names.
inline void fillStock(TClientDataSet &ds)
{
    addRow(ds, 1, QStringLiteral("A01"), QStringLiteral("螺丝"), 10.0, 1.5, true);
    addRow(ds, 2, QStringLiteral("a02"), QStringLiteral("Bolt"), 0.0, 2.25, false);
    addRow(ds, 3, QStringLiteral("B01"), QStringLiteral("O'Brien"), 5.5, QVariant(), true);
    // Row 4 has nulls in name, qty and flag but a zero price, which filter and locate tests use to
    // tell null from zero.
    addRow(ds, 4, QStringLiteral("B02"), QVariant(), QVariant(), 0.0, QVariant());
    addRow(ds, 5, QStringLiteral("C01"), QStringLiteral(""), -3.0, 100.0, false);
    addRow(ds, 6, QStringLiteral("C02"), QStringLiteral("bolt"), 7.0, 7.0, true);
}

// The ids of the visible rows, in cursor order; leaves the cursor at the end.
inline std::vector<int> ids(TClientDataSet &ds)
{
    std::vector<int> out;
    // The loop stops on eof, which turns true only after next on the last row, so every visible
    // row is read once.
    for (ds.first(); !ds.eof(); ds.next())
        out.push_back(ds.fieldByName(QStringLiteral("id"))->asInteger());
    return out;
}

} // namespace kt::dataset::testing
