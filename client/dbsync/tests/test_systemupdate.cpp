/*
 * These tests cover two things: the system update, which applies an update file to an installed
 * database of an older version, and the grid-layout repair. The SystemUpdate fixture creates two
 * Firebird system databases. In the file it lists one new document type for metadata sync and
 * stamps a newer update time. In the installed database it removes a column and a table and stamps
 * an older time. update() opens the file through openUpdateFile, releases the fixture's own handle
 * to it, applies it to the installed database and collects the report lines. GridLayouts seeds
 * grid components and saved layouts, then checks what repairGridLayouts changes.
 */
#include "client/dbsync/gridlayoutrepair.h"
#include "client/dbsync/systemupdate.h"
#include "client/dbsync/tests/testdatabases.h"

#include <gtest/gtest.h>

// The system update from an update file into a database of an older
// version, and the repair of grid layouts that comes with the metadata.

using namespace kt;
using namespace kt::dbsync::testing;

namespace {

class SystemUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        // systemDatabase returns nullptr and fills why when the engine cannot be had; an ASSERT
        // inside SetUp ends the test before its body runs.
        m_file = systemDatabase(Engine::Firebird, QStringLiteral("update_file"), &why);
        ASSERT_TRUE(m_file) << why.toStdString();
        m_database = systemDatabase(Engine::Firebird, QStringLiteral("installed"), &why);
        ASSERT_TRUE(m_database) << why.toStdString();
        // The update brings a new document type; the installed database is
        // of an older version, without a column and a table of this one.
        m_file->runEach({
            QStringLiteral("delete from fm_table_sync"),
            QStringLiteral("insert into fm_table_sync (table_name, key_field1, block) values ('fm_order_type', 'order_type_number', 0)"),
            QStringLiteral("insert into fm_order_type (order_type_number, order_type_name) values (9001, '新单据')"),
            QStringLiteral("update ss_company set fm_update_datetime = '2030-05-06 07:08:09', f_need_update = 0"),
        });
        // Stamped 2029-01-01, older than the file's 2030-05-06, so the version check lets the
        // update through. f_need_update starts at 0 in both databases so a test can see the update
        // raise it.
        m_database->runEach({
            QStringLiteral("alter table dd_material_master drop remark"),
            QStringLiteral("drop table zx_box_technics"),
            QStringLiteral("update ss_company set fm_update_datetime = '2029-01-01 00:00:00', f_need_update = 0"),
        });
    }

    dbsync::UpdateOutcome update()
    {
        QString why;
        // The file gets a second, separate connection of its own; the fixture's connection to the
        // same file is dropped only after this open succeeds.
        std::unique_ptr<data::TDA> file = dbsync::openUpdateFile(m_file->params.database, QStringLiteral("masterkey"), &why);
        if (!file)
            return {dbsync::UpdateResult::CannotOpen, why};
        // The file is opened by the update alone: the embedded engine lets one holder at a time.
        m_file->da.reset();
        db::ConnectionPool::closeIdle();
        // Every report line is also appended to m_report as the update runs.
        return dbsync::applyUpdate(*file, *m_database->da, [this](const QString &line) { m_report << line; });
    }

    std::unique_ptr<Database> m_file, m_database;
    QStringList m_report;
};

TEST_F(SystemUpdate, BringsAnOlderDatabaseToTheFileAndAsksClientsToReload)
{
    // The material row count is taken first so the test can show afterwards that recreating the
    // dropped column kept every row.
    const qsizetype materials = m_database->rows(QStringLiteral("dd_material_master"), QStringLiteral("material_number")).size();
    ASSERT_GT(materials, 0);
    const dbsync::UpdateOutcome outcome = update();
    ASSERT_EQ(outcome.result, dbsync::UpdateResult::Updated) << outcome.message.toStdString();
    EXPECT_EQ(outcome.message, QStringLiteral("更新成功，请退出后重新登录系统"));

    Database &db = *m_database;
    EXPECT_EQ(db.value(QStringLiteral("select order_type_name from fm_order_type where order_type_number = 9001")), QStringLiteral("新单据"));
    // Values come back as text, so the raised flag is compared with "1".
    EXPECT_EQ(db.value(QStringLiteral("select f_need_update from ss_company")), QStringLiteral("1"));
    EXPECT_TRUE(db.value(QStringLiteral("select fm_update_datetime from ss_company")).startsWith(QStringLiteral("2030-05-06")));
    // With where 1 = 0 no row is touched, so the statement succeeds only if the remark column
    // exists again.
    EXPECT_TRUE(db.run(QStringLiteral("update dd_material_master set remark = 'back' where 1 = 0"))) << "the missing column is there again";
    EXPECT_TRUE(db.run(QStringLiteral("delete from zx_box_technics"))) << "the missing table is there again";
    EXPECT_EQ(db.rows(QStringLiteral("dd_material_master"), QStringLiteral("material_number")).size(), materials) << "no row was lost";
}

// Stamp the file 2028, older than the installed 2029: the update is refused and neither the new
// document type nor the flag reaches the database.
TEST_F(SystemUpdate, RefusesAnOlderFileAndAppliesOneOfTheSameVersionAgain)
{
    ASSERT_TRUE(m_file->run(QStringLiteral("update ss_company set fm_update_datetime = '2028-01-01 00:00:00'")));
    dbsync::UpdateOutcome outcome = update();
    EXPECT_EQ(outcome.result, dbsync::UpdateResult::OlderVersion);
    EXPECT_EQ(outcome.message, QStringLiteral("更新版本低于现有系统版本，无法更新"));
    EXPECT_EQ(m_database->value(QStringLiteral("select count(*) from fm_order_type where order_type_number = 9001")), QStringLiteral("0"));
    EXPECT_EQ(m_database->value(QStringLiteral("select f_need_update from ss_company")), QStringLiteral("0"));

    QString why;
    // Assigning m_file destroys the previous Database, whose destructor releases its connection,
    // before a fresh file is made.
    m_file = systemDatabase(Engine::Firebird, QStringLiteral("same_version"), &why);
    ASSERT_TRUE(m_file) << why.toStdString();
    // Both stamps are now 2029-01-01: an equal version counts as acceptable and is applied again.
    ASSERT_TRUE(m_file->run(QStringLiteral("update ss_company set fm_update_datetime = '2029-01-01 00:00:00'")));
    outcome = update();
    EXPECT_EQ(outcome.result, dbsync::UpdateResult::Updated) << outcome.message.toStdString();
}

TEST_F(SystemUpdate, AFailedStepShowsTheWholeReportAndLeavesTheVersionAlone)
{
    // A listed table the database cannot take: the metadata step fails.
    ASSERT_TRUE(m_file->run(QStringLiteral("insert into fm_table_sync (table_name, key_field1, block) values ('ss_company', 'no_such_key', 0)")));
    // A sync row for ss_company keyed on a column that does not exist makes the metadata step fail
    // after the structure step has run.
    const dbsync::UpdateOutcome outcome = update();
    EXPECT_EQ(outcome.result, dbsync::UpdateResult::Failed);
    // The outcome message is a header line ending in a carriage return, followed by the full
    // report.
    EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("更新文件不正确，无法更新\r"))) << outcome.message.toStdString();
    // The structure step's closing line appears in the report, so earlier steps are reported even
    // when a later one fails.
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("同步表结构完成"))) << "the report follows";
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("no_such_key")));
    // On failure the flag stays 0 and the update time keeps its 2029 value.
    EXPECT_EQ(m_database->value(QStringLiteral("select f_need_update from ss_company")), QStringLiteral("0"));
    EXPECT_TRUE(m_database->value(QStringLiteral("select fm_update_datetime from ss_company")).startsWith(QStringLiteral("2029-01-01")));
}

TEST_F(SystemUpdate, AMissingOrForeignFileIsNotOpened)
{
    QString why;
    // A path that does not exist and a file that is not a database give the same message: a fixed
    // prefix followed by the path.
    EXPECT_FALSE(dbsync::openUpdateFile(QStringLiteral("/no/such/update.fdb"), QStringLiteral("masterkey"), &why));
    EXPECT_EQ(why, QStringLiteral("无法读取更新文件/no/such/update.fdb"));
    // The text file is written into the fixture's temporary directory, so it goes away with that
    // directory.
    const QString text = m_file->dir.filePath(QStringLiteral("notes.txt"));
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a database");
    notes.close();
    EXPECT_FALSE(dbsync::openUpdateFile(text, QStringLiteral("masterkey"), &why));
    EXPECT_EQ(why, QStringLiteral("无法读取更新文件") + text);
}

// Grids: 9100 has saved layouts for some of its columns, 9101 for none,
// 9102 for all; one saved layout belongs to a component that is gone.
class GridLayouts : public ::testing::Test {
protected:
    // Component 1 of each order type has no parent and is the grid its columns name as parent 1.
    void SetUp() override
    {
        QString why;
        m_db = systemDatabase(Engine::Firebird, QStringLiteral("layouts"), &why);
        ASSERT_TRUE(m_db) << why.toStdString();
        QStringList setup;
        // Parent and band are passed as text so that "null" becomes an SQL NULL in the statement.
        const auto component = [&](int type, int number, int kind, const char *parent, int width, const char *band, int position) {
            setup << QStringLiteral("insert into fm_order_com (order_type_number, component_number, component_type_number, "
                                    "parent_component_number, component_width, band_index, component_index) "
                                    "values (%1, %2, %3, %4, %5, %6, %7)")
                         .arg(type).arg(number).arg(kind).arg(QString::fromLatin1(parent)).arg(width)
                         .arg(QString::fromLatin1(band)).arg(position);
        };
        // Every saved layout has width 50; index and band are text so they can be null.
        const auto layout = [&](int type, int number, const char *index, const char *band) {
            setup << QStringLiteral("insert into ss_frame_size (order_type_number, component_number, ss_component_width, "
                                    "ss_grid_index, ss_grid_band_index) values (%1, %2, 50, %3, %4)")
                         .arg(type).arg(number).arg(QString::fromLatin1(index), QString::fromLatin1(band));
        };
        for (int type : {9100, 9101, 9102})
            component(type, 1, 4, "null", 0, "null", 0);
        // Columns are walked by band, then position: those without a band come first.
        component(9100, 2, 5, "1", 80, "null", 1); // saved: index 5, band 0
        component(9100, 3, 5, "1", 90, "null", 2); // new, after a column saved in band 0
        component(9100, 4, 7, "1", 10, "null", 3); // not a column
        component(9100, 5, 5, "1", 70, "1", 4);    // new, with a band of its own
        component(9100, 6, 5, "1", 60, "1", 5);    // saved row without an index
        layout(9100, 2, "5", "0");
        layout(9100, 6, "null", "null");
        layout(9100, 99, "1", "0"); // its component is gone
        component(9101, 2, 5, "1", 80, "null", 1);
        component(9102, 2, 5, "1", 80, "null", 1);
        layout(9102, 2, "3", "null");
        m_db->runEach(setup);
    }

    QStringList layouts() const
    {
        // The where clause is passed inside the table argument, so only the test's order types
        // 9100 and up are returned.
        return m_db->rows(QStringLiteral("ss_frame_size where order_type_number >= 9100"), QStringLiteral("order_type_number, component_number"));
    }

    std::unique_ptr<Database> m_db;
};

// Trace for 9100, with columns walked by band and then position: column 2 keeps index 5, band 0.
// Column 3 (no band) comes next and gets 6, band 0, with its component width 90. Column 4 is kind
// 7 and is skipped. Column 5 gets 7 in its own band 1 with width 70. Column 6 keeps its saved
// width 50 and is given 8. The row for gone component 99 is deleted. 9101 has no saved rows and
// gets none.
TEST_F(GridLayouts, NewColumnsFollowTheSavedOnesAndLayoutsOfGoneComponentsGo)
{
    int changed = 0;
    QString why;
    ASSERT_TRUE(dbsync::repairGridLayouts(*m_db->da, &changed, &why)) << why.toStdString();
    // Each ss_frame_size row has eleven columns. The test pins order type, component, width, index
    // and band, and every other column is expected to be NULL.
    const QString row = QStringLiteral("%1|%2|%3|\\N|\\N|\\N|\\N|%4|\\N|%5|\\N");
    EXPECT_EQ(layouts(), (QStringList{
                             row.arg(9100).arg(2).arg(50).arg(5).arg(0),                              // kept
                             row.arg(9100).arg(3).arg(90).arg(6).arg(0),                              // after a band-0 column
                             row.arg(9100).arg(5).arg(70).arg(7).arg(1),                              // its own band
                             row.arg(9100).arg(6).arg(50).arg(8).arg(1),                              // index given in place
                             row.arg(9102).arg(2).arg(50).arg(3).arg(QStringLiteral("\\N")),          // complete grid untouched
                         }));
    // Four changes: three rows for 9100 (components 3, 5 and 6) written, plus the deletion of
    // component 99's row.
    EXPECT_EQ(changed, 4);

    ASSERT_TRUE(dbsync::repairGridLayouts(*m_db->da, &changed, &why));
    EXPECT_EQ(changed, 0) << "a repaired database needs nothing more";
}

TEST_F(GridLayouts, ADatabaseOfManyEnterprisesOnlyLosesTheLayoutsOfGoneComponents)
{
    // After every employee is moved to enterprise number 3, the only change is the deletion of the
    // gone component's layout. Three of the four saved rows remain and none are added.
    ASSERT_TRUE(m_db->run(QStringLiteral("update dd_employee set enterprise_number = 3")));
    int changed = 0;
    QString why;
    ASSERT_TRUE(dbsync::repairGridLayouts(*m_db->da, &changed, &why)) << why.toStdString();
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(layouts().size(), 3);
}

} // namespace
