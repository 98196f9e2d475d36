/*
 * Builds the shared test data and input helpers. makeGoods defines an eight-field goods table and
 * fillGoods adds five rows to it. fillUnits builds a three-row unit table whose ids 1 to 3 are the
 * keys that the goods' unit_id field refers to. typeText and clickCell drive widgets through real
 * key and mouse events, and fieldValue reads a field of the current row. makeGoods must run before
 * fillGoods or addGoods, because rows are only appended once createDataSet has built the table.
 */
#pragma once

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasource.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace kt::widgets::testing {

using dataset::FieldType;
using dataset::TClientDataSet;
using dataset::TDataSource;

// Goods of a small shop: id, code, name, category, qty, price, unit key, a flag.
inline void makeGoods(TClientDataSet &ds)
{
    ds.fieldDefs() = {
        {QStringLiteral("id"), FieldType::Integer},
        {QStringLiteral("code"), FieldType::String, 10},
        {QStringLiteral("name"), FieldType::String, 40},
        {QStringLiteral("category"), FieldType::String, 20},
        {QStringLiteral("qty"), FieldType::Float},
        {QStringLiteral("price"), FieldType::Currency},
        {QStringLiteral("unit_id"), FieldType::Integer},
        {QStringLiteral("flag"), FieldType::Integer},
    };
    ds.createDataSet();
}

inline void addGoods(TClientDataSet &ds, int id, const QString &code, const QString &name, const QString &category,
                     double qty, double price, int unit, const QVariant &flag = {})
{
    // Each row is appended, filled and posted on its own, so one row is finished before the next
    // one starts.
    ds.append();
    ds.fieldByName(QStringLiteral("id"))->setValue(id);
    ds.fieldByName(QStringLiteral("code"))->setValue(code);
    ds.fieldByName(QStringLiteral("name"))->setValue(name);
    ds.fieldByName(QStringLiteral("category"))->setValue(category);
    ds.fieldByName(QStringLiteral("qty"))->setValue(qty);
    ds.fieldByName(QStringLiteral("price"))->setValue(price);
    ds.fieldByName(QStringLiteral("unit_id"))->setValue(unit);
    // The default flag is an empty QVariant, so a row given no flag stores a null flag; row 3
    // below is such a row.
    ds.fieldByName(QStringLiteral("flag"))->setValue(flag);
    ds.post();
}

inline void fillGoods(TClientDataSet &ds)
{
    // Quantities by category are 10 + 20 = 30, 5 + 8 = 13 and 2, which make 45 in all; the export
    // tests check these sums. Row 3 gets unit 2 and no flag.
    addGoods(ds, 1, QStringLiteral("A01"), QStringLiteral("螺丝"), QStringLiteral("五金"), 10, 1.5, 1, 1);
    addGoods(ds, 2, QStringLiteral("A02"), QStringLiteral("螺母"), QStringLiteral("五金"), 20, 0.8, 1, 0);
    addGoods(ds, 3, QStringLiteral("B01"), QStringLiteral("电线"), QStringLiteral("电料"), 5, 12.0, 2);
    addGoods(ds, 4, QStringLiteral("B02"), QStringLiteral("开关"), QStringLiteral("电料"), 8, 6.5, 3, 1);
    addGoods(ds, 5, QStringLiteral("C01"), QStringLiteral("胶水"), QStringLiteral("辅料"), 2, 9.9, 3, 0);
    ds.mergeChangeLog();
    // Tests start on the first row, record number 1.
    ds.first();
}

// Units the goods refer to: id, name.
inline void fillUnits(TClientDataSet &ds)
{
    ds.fieldDefs() = {
        {QStringLiteral("id"), FieldType::Integer},
        {QStringLiteral("name"), FieldType::String, 10},
    };
    ds.createDataSet();
    // List position i becomes id i + 1, so the second name has id 2 and the third has id 3.
    const QStringList names{QStringLiteral("个"), QStringLiteral("米"), QStringLiteral("只")};
    for (int i = 0; i < names.size(); ++i) {
        ds.append();
        ds.fieldByName(QStringLiteral("id"))->setValue(i + 1);
        ds.fieldByName(QStringLiteral("name"))->setValue(names.at(i));
        ds.post();
    }
    ds.mergeChangeLog();
    ds.first();
}

inline QVariant fieldValue(TClientDataSet &ds, const char *field)
{
    return ds.fieldByName(QString::fromLatin1(field))->value();
}

// Types text the way an input method delivers it: key events carrying text,
// which also works for characters QTest has no key for.
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // Key_unknown with the character as the event text lets characters that have no Qt key
        // code, such as Chinese text, reach the widget; each press is followed by its release.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Clicks the middle of a cell of an item view.
inline void clickCell(QAbstractItemView *view, const QModelIndex &index, Qt::KeyboardModifiers modifiers = {})
{
    // visualRect is in viewport coordinates, which is why the click goes to the viewport and not
    // to the view.
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, at);
}

} // namespace kt::widgets::testing
