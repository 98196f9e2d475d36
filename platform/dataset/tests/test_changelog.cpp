/*
 * Checks the dataset's change log. After mergeChangeLog the loaded rows count as stored; later
 * edits, deletes and inserts are logged, reported by updateStatus and changeCount, and turned into
 * a delta packet of old and new values. Further tests cover an insert that is later deleted, a
 * post that changes nothing, and how cancelUpdates, mergeChangeLog, setLogChanges(false) and
 * emptyDataSet clear or bypass the log.
 */
#include "fixtures.h"

using namespace kt::dataset;
using namespace kt::dataset::testing;

namespace {
void setName(TClientDataSet &ds, int id, const QVariant &name)
{
    // ASSERT_TRUE in a void helper only returns from the helper, so a missing id skips the edit
    // and the calling test goes on and fails at a later check.
    ASSERT_TRUE(ds.locate(QStringLiteral("id"), id));
    ds.edit();
    ds.fieldByName(QStringLiteral("name"))->setValue(name);
    ds.post();
}

void removeRow(TClientDataSet &ds, int id)
{
    ASSERT_TRUE(ds.locate(QStringLiteral("id"), id));
    ds.deleteRecord();
}

// A loaded dataset: rows count as stored, not as inserted.
void loadStock(TClientDataSet &ds)
{
    makeStock(ds);
    fillStock(ds);
    // Merging right after filling turns the six inserts into stored rows, so each test starts from
    // changeCount 0.
    ds.mergeChangeLog();
}
} // namespace

TEST(ChangeLog, TracksInsertedModifiedAndDeletedRows)
{
    TClientDataSet ds;
    loadStock(ds);
    EXPECT_EQ(ds.changeCount(), 0);
    setName(ds, 2, QStringLiteral("Nut"));
    EXPECT_EQ(ds.updateStatus(), UpdateStatus::Modified);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("name"))->oldValue(), QVariant(QStringLiteral("Bolt")));
    setName(ds, 2, QStringLiteral("Washer")); // a second edit keeps the stored original
    removeRow(ds, 3);
    addRow(ds, 7, QStringLiteral("N"), QStringLiteral("new"), 1.0);
    EXPECT_EQ(ds.updateStatus(), UpdateStatus::Inserted);
    // Three entries: id 2 modified (once, despite two edits), id 3 deleted and id 7 inserted.
    // recordCount is 6 - 1 + 1 = 6.
    EXPECT_EQ(ds.changeCount(), 3);
    EXPECT_EQ(ds.recordCount(), 6);

    const DeltaPacket delta = ds.deltaPacket();
    ASSERT_EQ(delta.rows.size(), 3u);
    // Indexes follow makeStock's field order.
    const int name = 2, id = 0;
    EXPECT_EQ(delta.rows[0].kind, DeltaKind::Modify);
    EXPECT_EQ(delta.rows[0].oldValues[name], QVariant(QStringLiteral("Bolt")));
    EXPECT_EQ(delta.rows[0].oldValues[id], QVariant(2));
    EXPECT_EQ(delta.rows[0].newValues[name], QVariant(QStringLiteral("Washer")));
    // Of the six flags only name's is set, matching newValues, which hold only the changed fields.
    EXPECT_EQ(delta.rows[0].changed, (std::vector<bool>{false, false, true, false, false, false}));
    EXPECT_FALSE(delta.rows[0].newValues[id].isValid()) << "unchanged fields are not sent as new values";
    EXPECT_EQ(delta.rows[1].kind, DeltaKind::Delete);
    EXPECT_EQ(delta.rows[1].oldValues[name], QVariant(QStringLiteral("O'Brien")));
    EXPECT_EQ(delta.rows[2].kind, DeltaKind::Insert);
    EXPECT_EQ(delta.rows[2].newValues[id], QVariant(7));
}

TEST(ChangeLog, DeletingAModifiedRowSendsItsStoredValues)
{
    TClientDataSet ds;
    loadStock(ds);
    setName(ds, 1, QStringLiteral("changed"));
    removeRow(ds, 1);
    const DeltaPacket delta = ds.deltaPacket();
    ASSERT_EQ(delta.rows.size(), 1u);
    EXPECT_EQ(delta.rows[0].kind, DeltaKind::Delete);
    // The earlier modify folds into the delete, leaving one entry that carries the stored original
    // rather than the edited text.
    EXPECT_EQ(delta.rows[0].oldValues[2], QVariant(QStringLiteral("螺丝")));
}

TEST(ChangeLog, InsertedThenDeletedLeavesNoTrace)
{
    TClientDataSet ds;
    loadStock(ds);
    addRow(ds, 9, QStringLiteral("T"), QVariant(), QVariant());
    removeRow(ds, 9);
    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_TRUE(ds.deltaPacket().isEmpty());
}

TEST(ChangeLog, PostingAnUnchangedRowLogsNothing)
{
    TClientDataSet ds;
    loadStock(ds);
    ds.first();
    ds.edit();
    ds.fieldByName(QStringLiteral("name"))->setValue(ds.fieldByName(QStringLiteral("name"))->value());
    ds.post();
    EXPECT_EQ(ds.changeCount(), 0);
}

TEST(ChangeLog, CancelUpdatesRestoresRowsInTheirPlaces)
{
    TClientDataSet ds;
    loadStock(ds);
    setName(ds, 2, QStringLiteral("x"));
    removeRow(ds, 4);
    removeRow(ds, 1);
    addRow(ds, 8, QStringLiteral("n"), QVariant(), QVariant());
    ds.cancelUpdates();
    // Deleted rows 1 and 4 return to their original positions, and inserted row 8 is gone.
    EXPECT_EQ(ids(ds), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    ASSERT_TRUE(ds.locate(QStringLiteral("id"), 2));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("name"))->asString(), QStringLiteral("Bolt"));
    EXPECT_EQ(ds.changeCount(), 0);
}

TEST(ChangeLog, MergeAcceptsChangesAndLogChangesOffRecordsNothing)
{
    TClientDataSet ds;
    loadStock(ds);
    setName(ds, 2, QStringLiteral("x"));
    removeRow(ds, 3);
    ds.mergeChangeLog();
    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_EQ(ds.updateStatus(), UpdateStatus::Unmodified);
    EXPECT_EQ(ids(ds), (std::vector<int>{1, 2, 4, 5, 6}));

    // With logging off, changes still reach the rows (9 appears and 4 goes), but changeCount stays
    // 0.
    ds.setLogChanges(false);
    addRow(ds, 9, QStringLiteral("n"), QVariant(), QVariant());
    setName(ds, 1, QStringLiteral("y"));
    removeRow(ds, 4);
    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_EQ(ids(ds), (std::vector<int>{1, 2, 5, 6, 9}));
}

TEST(ChangeLog, EmptyDataSetDropsRowsAndLog)
{
    TClientDataSet ds;
    loadStock(ds);
    setName(ds, 2, QStringLiteral("x"));
    ds.emptyDataSet();
    EXPECT_EQ(ds.recordCount(), 0);
    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_TRUE(ds.eof());
}
