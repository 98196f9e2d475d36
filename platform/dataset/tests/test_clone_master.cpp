/*
 * Tests cursor clones, master-detail links and data-source notifications. A clone made with
 * cloneCursor shares rows and change log with its source but keeps its own cursor, filter and
 * index. It also keeps the shared data after the source is destroyed or given new data. A detail
 * dataset indexed on order_id follows the master's current id through a TDataSource. A DataLink
 * subclass counts the scroll, record, editing and change notifications a dataset sends, which
 * disableControls holds back until enableControls.
 */
#include "fixtures.h"

#include "platform/dataset/datasource.h"

using namespace kt::dataset;
using namespace kt::dataset::testing;

TEST(Clone, SharesRowsAndChangeLogButNotCursorFilterOrIndex)
{
    TClientDataSet source;
    makeStock(source);
    fillStock(source);
    source.mergeChangeLog();
    source.setFilter(QStringLiteral("flag = true"));
    source.setFiltered(true);

    TClientDataSet clone;
    clone.cloneCursor(source, true);
    // With the reset argument true, the source's flag filter is not carried over, so all six rows
    // show.
    EXPECT_EQ(clone.recordCount(), 6) << "a reset clone has no filter";
    clone.setIndexFieldNames(QStringLiteral("qty"));
    // Ordered by qty ascending: id 4 (null) first, then 5 (-3), 2 (0), 3 (5.5), 6 (7) and 1 (10).
    EXPECT_EQ(ids(clone), (std::vector<int>{4, 5, 2, 3, 6, 1}));
    EXPECT_EQ(ids(source), (std::vector<int>{1, 3, 6})) << "the source keeps its own order and filter";

    ASSERT_TRUE(clone.locate(QStringLiteral("id"), 2));
    clone.edit();
    clone.fieldByName(QStringLiteral("flag"))->setValue(true);
    clone.post();
    EXPECT_EQ(ids(source), (std::vector<int>{1, 2, 3, 6})) << "the source sees the clone's change";
    // The one logged modify came through the clone, since both share one log.
    EXPECT_EQ(source.changeCount(), 1);

    source.first();
    source.deleteRecord();
    EXPECT_EQ(clone.recordCount(), 5);
    // Two changes: the clone's modify of id 2, and the source's delete of id 1, which was first in
    // the source's filtered order 1, 2, 3, 6.
    EXPECT_EQ(clone.changeCount(), 2);
    EXPECT_FALSE(clone.locate(QStringLiteral("id"), 1));

    TClientDataSet copy;
    // With the reset argument false, the copy takes the source's filter, so both count the same
    // visible rows.
    copy.cloneCursor(source, false, false);
    EXPECT_TRUE(copy.filtered());
    EXPECT_EQ(copy.recordCount(), source.recordCount()) << "a clone without reset takes the source's filter";

    // The source gets a new copy of the rows, while the clone stays on the data it already shared,
    // keeping five rows.
    source.setData(QByteArray(clone.data()));
    EXPECT_EQ(clone.recordCount(), 5) << "new data for the source leaves clones on the data they share";
}

TEST(Clone, ACloneSurvivesItsSource)
{
    TClientDataSet clone;
    {
        TClientDataSet source;
        makeStock(source);
        fillStock(source);
        clone.cloneCursor(source, true);
    }
    EXPECT_EQ(clone.recordCount(), 6);
}

namespace {
struct CountingLink : DataLink {
    // One counter per notification kind, compared after each step of the test.
    int changed = 0, scrolled = 0, records = 0, editing = 0;
    void dataSetChanged() override { ++changed; }
    void dataSetScrolled() override { ++scrolled; }
    void recordChanged(TField *) override { ++records; }
    void editingChanged() override { ++editing; }
};

void makeLines(TClientDataSet &lines)
{
    lines.fieldDefs() = {{QStringLiteral("order_id"), FieldType::Integer}, {QStringLiteral("item"), FieldType::String, 20}};
    lines.createDataSet();
    // Orders 1 and 2 have two lines each, order 3 has one, and no line refers to ids 4 to 6.
    const struct { int order; const char *item; } rows[] = {{1, "a"}, {2, "b"}, {1, "c"}, {3, "d"}, {2, "e"}};
    for (const auto &r : rows) {
        lines.append();
        lines.fieldByName(QStringLiteral("order_id"))->setValue(r.order);
        lines.fieldByName(QStringLiteral("item"))->setValue(QLatin1String(r.item));
        lines.post();
    }
}

QStringList items(TClientDataSet &ds)
{
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.fieldByName(QStringLiteral("item"))->asString();
    return out;
}
} // namespace

TEST(MasterDetail, DetailShowsTheMastersRowsAndFillsTheLinkOnNewRows)
{
    TClientDataSet orders;
    makeStock(orders);
    fillStock(orders);
    TDataSource ordersSource;
    ordersSource.setDataSet(&orders);

    TClientDataSet lines;
    makeLines(lines);
    // The detail's index field order_id is matched against the master field id.
    lines.setIndexFieldNames(QStringLiteral("order_id"));
    lines.setMasterFields(QStringLiteral("id"));
    lines.setMasterSource(&ordersSource);

    orders.first();
    EXPECT_EQ(items(lines), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    orders.next();
    EXPECT_EQ(items(lines), (QStringList{QStringLiteral("b"), QStringLiteral("e")}));
    orders.last();
    // The last order is id 6, which has no lines, so the detail shows nothing.
    EXPECT_EQ(lines.recordCount(), 0);

    lines.append();
    // Appending on the detail fills order_id from the master's current id, 6.
    EXPECT_EQ(lines.fieldByName(QStringLiteral("order_id"))->asInteger(), 6);
    lines.fieldByName(QStringLiteral("item"))->setValue(QStringLiteral("f"));
    lines.post();
    EXPECT_EQ(items(lines), QStringList{QStringLiteral("f")});

    lines.setMasterSource(nullptr);
    // Without a master the range is lifted, showing the five original lines plus the new one.
    EXPECT_EQ(lines.recordCount(), 6);
}

TEST(DataSourceLinks, NotificationsDisableControlsAndDetaching)
{
    TClientDataSet ds;
    makeStock(ds);
    fillStock(ds);
    TDataSource source;
    CountingLink link;
    link.setDataSource(&source);
    source.setDataSet(&ds);
    EXPECT_EQ(link.dataSet(), &ds);

    ds.first();
    ds.next();
    // first and next each send one scroll notification.
    EXPECT_EQ(link.scrolled, 2);
    ds.edit();
    ds.fieldByName(QStringLiteral("qty"))->setValue(1);
    ds.post();
    EXPECT_EQ(link.records, 1);
    // edit and post each change the editing state, giving two; the single setValue gives one
    // recordChanged.
    EXPECT_EQ(link.editing, 2);

    const int changedBefore = link.changed;
    ds.disableControls();
    for (ds.first(); !ds.eof(); ds.next()) {
        ds.edit();
        ds.fieldByName(QStringLiteral("qty"))->setValue(2);
        ds.post();
    }
    EXPECT_EQ(link.scrolled, 2) << "no notifications while controls are disabled";
    ds.enableControls();
    // All the changes made while controls were disabled collapse into a single dataSetChanged.
    EXPECT_EQ(link.changed, changedBefore + 1) << "one redraw when they are enabled again";

    // Clearing the source's dataset detaches the link, so later scrolling no longer reaches it.
    source.setDataSet(nullptr);
    ds.first();
    EXPECT_EQ(link.scrolled, 2);
    EXPECT_EQ(link.dataSet(), nullptr);
}

TEST(DataSourceLinks, ADestroyedDataSetDetachesItsSources)
{
    TDataSource source;
    {
        TClientDataSet ds;
        makeStock(ds);
        source.setDataSet(&ds);
    }
    // Destroying the dataset clears the pointer held by the source.
    EXPECT_EQ(source.dataSet(), nullptr);
}
