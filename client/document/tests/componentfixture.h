/*
 * Test fixture that builds a TKTOrder from component rows written in each test. component()
 * collects the rows, and build() sorts them into the model's component dataset, attaches three
 * small tables as tables 1 to 3 and runs buildComponents. SetUp saves the whole session and
 * replaces server 0 with a backend that records every statement and a presenter that records every
 * box and answers IDOK. TearDown restores both. startOver clears rows, events, statements and
 * messages so that a second build in one test starts clean. com() and rowValue() read back the
 * created widgets and the window's copy of the rows.
 */
#pragma once

// Document windows built from hand-made component rows: the rows carry the
// columns the metadata set gives every component, and are ordered as the
// metadata set orders them (containers before what they contain, then the
// saved column places, component_index and component_number). The window's
// tables are small datasets of the test; the error log and the message
// boxes are caught.

#include "client/data/tda.h"
#include "client/document/ktorder.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"

#include <QApplication>
#include <QBuffer>
#include <QPixmap>
#include <QTest>
#include <gtest/gtest.h>

namespace kt::document::testing {

using dataset::FieldType;
using dataset::TClientDataSet;
using foundation::Session;

// Catches the error log: XSaveErrorMessage runs an insert on server 0.
class ErrorLogBackend : public data::TDA {
public:
    // Every statement passed to XRunSql, in order; log() joins them with newlines.
    QStringList statements;
    bool Connect() override { return true; }
    // Reads fail with -1 or an empty string, so the window gets no data from this backend; only
    // XRunSql reports success.
    int XGetData(TClientDataSet &, const QString &) override { return -1; }
    QString XGetString(const QString &) override { return {}; }
    int XRunSql(const QString &sql) override
    {
        statements << sql;
        return 1;
    }
    // A fixed server time keeps anything stamped with it the same from run to run.
    QDateTime XGetTime() override { return QDateTime(QDate(2024, 3, 1), QTime(9, 0)); }
    // Every request for a next number gets 1.
    int XGetMaxNumber(int, const QString &, const QString &, int) override { return 1; }
    int XSaveDelta(const data::DeltaBatch &) override { return -1; }
    int XSaveDelta8(const data::DeltaBatch &) override { return -1; }
    int XSaveDelta12(const data::DeltaBatch &) override { return -1; }
    int XDownloadFile(const QString &, const QString &) override { return -1; }
    int XUploadFile(const QString &, const QString &) override { return -1; }
    QString log() const { return statements.join(QLatin1Char('\n')); }
};

class RecordedMessages : public foundation::MessagePresenter {
public:
    QStringList shown; // caption + "|" + text
    // Records caption and text and answers IDOK, so every question a window asks counts as
    // confirmed and no modal box blocks the test.
    int showMessage(const QString &text, const QString &caption, int) override
    {
        shown << caption + QLatin1Char('|') + text;
        return foundation::IDOK;
    }
};

using Values = QList<QPair<QString, QVariant>>;

// Text of the test written as it reads.
inline QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The creation order of a component type, as fm_component_type gives it:
// containers first, then what goes into them.
inline int createOrderOf(int type)
{
    // Types 1 and 2 give 10, type 3 gives 20, the listed groups give 30 and 40, and all others 50.
    // The sort in fillComponents puts lower values first, so a type 3 row (20) comes before a type
    // 7 row (40) whatever their numbers.
    switch (type) {
    case 1: case 2: return 10;
    case 3: return 20;
    case 4: case 5: case 6: case 21: case 15: case 68: case 69: case 70: return 30;
    case 7: case 67: case 22: case 61: return 40;
    default: return 50;
    }
}

class BuilderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The whole session is copied so TearDown can restore it after the fields below and server
        // 0 are overwritten.
        m_saved = Session;
        Session.os_version = 10;
        Session.font_size = 9;
        Session.da[0] = backend;
        // Installed before any window exists, so boxes raised while building are caught too.
        foundation::setMessagePresenter(&messages);
        makeTables();
    }

    void TearDown() override
    {
        // The window goes first, while the presenter and the session it may still use are still in
        // place.
        window.reset();
        foundation::setMessagePresenter(nullptr);
        Session = m_saved;
    }

    // Another window from new rows, in the same test.
    void startOver()
    {
        // The window is destroyed before the lists are cleared, so anything it records while going
        // away is cleared as well.
        window.reset();
        m_rows.clear();
        events.clear();
        backend->statements.clear();
        messages.shown.clear();
    }

    // A component row: number, type, parent, then any other columns.
    void component(int number, int type, int parent, const Values &more = {})
    {
        // Five columns every row carries: the name is "c" plus the number, and create_order comes
        // from the type. The entries of more follow after these.
        Values v{{QStringLiteral("component_number"), number},
                 {QStringLiteral("component_type_number"), type},
                 {QStringLiteral("parent_component_number"), parent},
                 {QStringLiteral("component_name"), QStringLiteral("c%1").arg(number)},
                 {QStringLiteral("create_order"), createOrderOf(type)}};
        v += more;
        m_rows.push_back(v);
    }

    // Builds a window from the rows given so far; the builder's result.
    int build(const Values &orderType = {})
    {
        // A new window for each call; assigning it destroys the window of any earlier build.
        window = std::make_unique<TKTOrder>();
        window->resize(800, 600);
        // The order type row and the component rows must be in the model before buildComponents
        // runs.
        fillOrderType(orderType);
        fillComponents();
        // Four table slots. Slot 0 stays empty (no dataset, no source, empty name), and slots 1 to
        // 3 are head, lines and units, matched to sTable by index.
        window->model().iTable_count = 4;
        window->model().aCds_Table.assign(4, nullptr);
        window->model().aDs_Table.clear();
        window->model().aDs_Table.resize(4);
        window->model().sTable = QStringList{QString(), QStringLiteral("head"), QStringLiteral("lines"), QStringLiteral("units")};
        TClientDataSet *tables[] = {nullptr, &head, &lines, &units};
        for (int t = 1; t < 4; ++t) {
            window->model().aCds_Table[size_t(t)] = tables[t];
            window->model().aDs_Table[size_t(t)] = std::make_unique<dataset::TDataSource>();
            window->model().aDs_Table[size_t(t)]->setDataSet(tables[t]);
        }
        // Records each control event as handler and number joined by a colon: handler "x" for
        // component 5 gives "x:5".
        window->onControlEvent = [this](const QString &handler, int number) {
            events << handler + QLatin1Char(':') + QString::number(number);
        };
        return window->buildComponents();
    }

    template <class T>
    T *com(int number) const
    {
        // qobject_cast gives null when the widget stored for that number is not a T.
        return qobject_cast<T *>(window->aCom.at(size_t(number)).com);
    }

    // A column of the window's copy of the component rows.
    QVariant rowValue(int number, const char *column) const
    {
        TClientDataSet rows;
        // A cloned cursor is searched, so locate moves it rather than the model's own dataset.
        rows.cloneCursor(window->model().cds_component, true);
        // A number with no row gives an invalid QVariant.
        if (!rows.locate(QStringLiteral("component_number"), number))
            return {};
        return rows.fieldByName(QLatin1String(column))->value();
    }

    // Shared, so it can sit in Session.da[0] while the test keeps reading its statements.
    std::shared_ptr<ErrorLogBackend> backend = std::make_shared<ErrorLogBackend>();
    RecordedMessages messages;
    TClientDataSet head, lines, units, icons;
    std::unique_ptr<TKTOrder> window; // destroyed before the tables
    QStringList events;

private:
    static void define(TClientDataSet &ds, const QList<QPair<const char *, FieldType>> &fields)
    {
        // String fields get size 100 and all others 0.
        for (const auto &[name, type] : fields)
            ds.fieldDefs().append({QLatin1String(name), type, type == FieldType::String ? 100 : 0});
        ds.createDataSet();
    }

    static void addRow(TClientDataSet &ds, const QVariantList &values)
    {
        ds.append();
        // Values go to fields by position, so the list must follow the order of the definitions; a
        // shorter list leaves the remaining fields unset.
        for (int i = 0; i < values.size(); ++i)
            ds.field(i)->setValue(values.at(i));
        ds.post();
    }

    static QByteArray pngPicture()
    {
        // A 16 by 16 picture of one colour, encoded as PNG in memory, gives the icon row real
        // image bytes.
        QPixmap picture(16, 16);
        picture.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        return bytes;
    }

    void makeTables()
    {
        define(head, {{"order_number", FieldType::Integer}, {"customer_number", FieldType::Integer},
                      {"customer_name", FieldType::String}, {"remark", FieldType::String}, {"flag", FieldType::Integer},
                      {"order_date", FieldType::Date}, {"unit_number", FieldType::Integer}});
        addRow(head, {7, 3, QStringLiteral("青禾商贸"), QStringLiteral("加急"), 1, QDate(2024, 3, 1), 2});
        define(lines, {{"item_number", FieldType::Integer}, {"kind", FieldType::String}, {"colour", FieldType::String},
                       {"name", FieldType::String}, {"qty", FieldType::Float}, {"price", FieldType::Currency},
                       {"unit_number", FieldType::Integer}, {"supplier_number", FieldType::Integer},
                       {"supplier_name", FieldType::String}, {"parent_number", FieldType::Integer}});
        addRow(lines, {1, QStringLiteral("五金"), QStringLiteral("green"), QStringLiteral("螺丝"), 10.0, 1.5, 1, 4,
                       QStringLiteral("东方五金"), 0});
        addRow(lines, {2, QStringLiteral("五金"), QStringLiteral("Green"), QStringLiteral("螺母"), 20.0, 0.8, 1, 4,
                       QStringLiteral("东方五金"), 1});
        addRow(lines, {3, QStringLiteral("电料"), QStringLiteral("red"), QStringLiteral("电线"), 5.0, 12.0, 2, 5,
                       QStringLiteral("南方电料"), 1});
        define(units, {{"unit_number", FieldType::Integer}, {"unit_name", FieldType::String}});
        addRow(units, {1, QStringLiteral("个")});
        addRow(units, {2, QStringLiteral("米")});
        define(icons, {{"icon_number", FieldType::Integer}, {"icon_image_png", FieldType::Blob}});
        addRow(icons, {5, pngPicture()});
        // Merging the change log makes the added rows count as already stored, and first() leaves
        // each table on its first row.
        for (TClientDataSet *ds : {&head, &lines, &units, &icons}) {
            ds->mergeChangeLog();
            ds->first();
        }
    }

    void fillOrderType(const Values &values)
    {
        TClientDataSet &t = window->model().cds_order_type;
        define(t, {{"order_type_number", FieldType::Integer}, {"order_type_name", FieldType::String},
                   {"top_height", FieldType::Integer}, {"left_width", FieldType::Integer},
                   {"right_width", FieldType::Integer}, {"bottom_height", FieldType::Integer}});
        // The row always has order type 30, the type every component row gets. Each name in values
        // must be one of the six defined columns and overrides what is set before it.
        t.append();
        t.fieldByName(QStringLiteral("order_type_number"))->setValue(30);
        t.fieldByName(QStringLiteral("order_type_name"))->setValue(QStringLiteral("采购订单"));
        for (const auto &[name, value] : values)
            t.fieldByName(name)->setValue(value);
        t.post();
        t.mergeChangeLog();
    }

    void fillComponents()
    {
        TClientDataSet &c = window->model().cds_component;
        define(c, {{"order_type_number", FieldType::Integer}, {"component_number", FieldType::Integer},
                   {"component_name", FieldType::String}, {"component_type_number", FieldType::Integer},
                   {"parent_component_number", FieldType::Integer}, {"component_index", FieldType::Integer},
                   {"table_number", FieldType::Integer}, {"field_name", FieldType::String},
                   {"editbutton_field_name", FieldType::String}, {"key_field_name", FieldType::String},
                   {"value_field_name", FieldType::String}, {"lookup_table_number", FieldType::Integer},
                   {"caption_name", FieldType::String}, {"caption_width", FieldType::Integer},
                   {"component_width", FieldType::Integer}, {"component_height", FieldType::Integer},
                   {"component_left", FieldType::Integer}, {"component_top", FieldType::Integer},
                   {"component_xp_top", FieldType::Integer}, {"align_type_number", FieldType::Integer},
                   {"style_str", FieldType::String}, {"f_unable", FieldType::Integer},
                   {"f_invisible", FieldType::Integer}, {"f_fit_height", FieldType::Integer},
                   {"icon_number", FieldType::Integer}, {"data_type_number", FieldType::Integer},
                   {"edit_format", FieldType::String}, {"band_index", FieldType::Integer},
                   {"group_index", FieldType::Integer}, {"tree_key_field", FieldType::String},
                   {"tree_parent_field", FieldType::String}, {"splitter_size", FieldType::Integer},
                   {"dblclick_component_number", FieldType::Integer}, {"file_drag_component_number", FieldType::Integer},
                   {"search_order_type_number", FieldType::Integer}, {"search_condition", FieldType::String},
                   {"search_new_component_number", FieldType::Integer}, {"modify_dd_component_number", FieldType::Integer},
                   {"procedure_number", FieldType::Integer}, {"f_enabled_when_verified", FieldType::Integer},
                   {"create_order", FieldType::Integer}, {"table_save_mode_number", FieldType::Integer},
                   {"purview_f_unable", FieldType::Integer}, {"purview_f_invisible", FieldType::Integer},
                   {"ss_grid_index", FieldType::Integer}, {"ss_grid_band_Index", FieldType::Integer},
                   {"tag", FieldType::Integer}});
        // Reads a column of a row as an int, giving 0 when the row does not carry that column;
        // rows without component_index sort as if it were 0.
        const auto value = [](const Values &v, const char *name) {
            for (const auto &[n, x] : v)
                if (n == QLatin1String(name))
                    return x.toInt();
            return 0;
        };
        // Ordered by create_order, then the saved band and column places, component_index and
        // component_number; stable_sort keeps the given order for rows equal in all five. Rows
        // (type 7, number 2) and (type 3, number 9) come out as 9 and then 2, since 20 < 40.
        std::stable_sort(m_rows.begin(), m_rows.end(), [&](const Values &a, const Values &b) {
            for (const char *key : {"create_order", "ss_grid_band_Index", "ss_grid_index", "component_index", "component_number"})
                if (value(a, key) != value(b, key))
                    return value(a, key) < value(b, key);
            return false;
        });
        for (const Values &row : m_rows) {
            c.append();
            // Every row gets order type 30, the same as the order type row.
            c.fieldByName(QStringLiteral("order_type_number"))->setValue(30);
            for (const auto &[name, v] : row)
                c.fieldByName(name)->setValue(v);
            c.post();
        }
        c.mergeChangeLog();
        // The clone is taken after the merge, so it sees the rows as stored; the icon table is
        // attached to the model the same way.
        window->model().cds_clone_component.cloneCursor(c, true);
        window->model().cds_icon.cloneCursor(icons, true);
    }

    std::vector<Values> m_rows;
    foundation::TSession m_saved;
};

} // namespace kt::document::testing
