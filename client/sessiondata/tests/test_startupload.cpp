/*
 * Runs loadStartupData and MainData's permission loading against a test database that the fixture
 * seeds with one document type, six components, three company overrides and a backfill row.
 * CountingBackend records every query and can fail chosen ones. That lets the tests count the
 * metadata reads a cache hit avoids and break off a rights reload half way. The tests check the
 * company filter, component adjustments, role hiding, cache reuse and rebuild, failures that end
 * start-up, own-document conditions over a department cycle, and the retry after a failed reload.
 */
#include "client/shell/tests/shellfixture.h"

#include "client/data/tda_firebird.h"
#include "client/sessiondata/ktdm.h"
#include "client/sessiondata/maindata.h"
#include "client/sessiondata/metadatacache.h"
#include "client/sessiondata/startuperror.h"
#include "client/sessiondata/startupload.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

using namespace kt::sessiondata;
using namespace kt::shell::testing;

namespace {

// The Firebird file behind a back-end that says it is not Firebird, so that
// the metadata cache is in play; it counts the queries it answers.
class CountingBackend : public kt::data::TDA_FireBird {
public:
    // This connect type takes the back-end off the Firebird path of loadStartupData, while its
    // queries still go to the Firebird database.
    CountingBackend() { iConnectType = 2; }
    QStringList queries;
    QString failing; // queries holding this text fail, as with a server gone
    // Each query is recorded before it may fail. A matching query returns -1 without reading, so
    // its dataset is not filled.
    int XGetData(kt::dataset::TClientDataSet &ds, const QString &sql) override
    {
        queries << sql;
        if (!failing.isEmpty() && sql.contains(failing))
            return -1;
        return TDA_FireBird::XGetData(ds, sql);
    }
    // Each of the five main metadata reads contains exactly one of these patterns, so a load from
    // the database counts 5 and a cache hit counts 0. The company override read is not counted,
    // because its table name continues after fm_order_com.
    int metadataQueries() const
    {
        int n = 0;
        for (const QString &q : queries)
            for (const char *table : {"from fm_order_type as a", "from fm_order_table as b", "from fm_order_com as a",
                                      "from fm_icon", "from fm_main_image"})
                if (q.contains(QLatin1String(table)))
                    ++n;
        return n;
    }
};

class Startup : public ClientFixture {
protected:
    void SetUp() override
    {
        ClientFixture::SetUp();
        // The connections come from the fixture's connection.ini. The default back-end is
        // Firebird, so tests that do not swap it never touch the cache.
        ASSERT_TRUE(kt::data::BuildConnections(dir.filePath(QStringLiteral("connection.ini"))));
        // The host set here is part of the cache stamp; later tests change it to force a mismatch.
        Session().employee_number = 1;
        Session().role_number = QStringLiteral("1");
        Session().dept_number = 1;
        Session().host = QStringLiteral("server-a");
        // Components 1 to 6 of type 10: component 4 is invisible by design and component 6
        // disabled by design. The backfill row yields one backfill field name.
        sql(QStringLiteral(
            "insert into fm_order_type (order_type_number, order_type_name, company_number) values (10, '采购订单', 1);"
            "insert into fm_order_table (order_type_number, table_number, table_name, table_save_mode_number) values (10, 1, 'im_order_head', 1);"
            "insert into fm_order_com (order_type_number, component_number, company_number, caption_name, field_name, f_invisible, f_unable, component_width) values (10, 1, 1, '单号', 'order_id', 0, 0, 80);"
            "insert into fm_order_com (order_type_number, component_number, company_number, caption_name, field_name, f_invisible, f_unable, component_width) values (10, 2, 1, '金额', 'amount', 0, 0, 80);"
            "insert into fm_order_com (order_type_number, component_number, company_number, caption_name, field_name, f_invisible, f_unable) values (10, 3, 1, '客户', 'customer_number', 0, 0);"
            "insert into fm_order_com (order_type_number, component_number, company_number, caption_name, field_name, f_invisible, f_unable) values (10, 4, 1, '备注', 'remark', 1, 0);"
            "insert into fm_order_com (order_type_number, component_number, company_number, caption_name, field_name, f_invisible, f_unable) values (10, 5, 1, '说明', 'memo', 0, 0);"
            "insert into fm_order_com (order_type_number, component_number, company_number, caption_name, field_name, f_invisible, f_unable) values (10, 6, 1, '日期', 'order_date', 0, 1);"
            "insert into fm_order_backfill (order_type_number, table_number, item_index, backfill_table_name, backfill_field_name) values (10, 1, 1, 'im_order_item', 'done_quantity');"));
        // Overrides of this company: 1 makes visible (0), 2 invisible (1), 0 leaves the design value.
        sql(QStringLiteral(
            "insert into fm_order_com_company (order_type_number, component_number, company_number, replace_f_invisible, replace_caption, replace_width) values (10, 4, 1, 1, '附注', 120);"
            "insert into fm_order_com_company (order_type_number, component_number, company_number, replace_f_invisible, replace_f_unable) values (10, 5, 1, 2, 0);"
            "insert into fm_order_com_company (order_type_number, component_number, company_number, replace_f_invisible, replace_f_unable) values (10, 6, 1, 0, 1);"));
    }

    // The component row of a number in the loaded metadata.
    kt::dataset::TField *component(TKTDM &dm, int number, const char *field)
    {
        // Locates by type 10 and component number. A missing row fails the expectation, and the
        // field is then read from whatever row is current.
        EXPECT_TRUE(dm.kt_component.locate(QStringLiteral("order_type_number;component_number"), QVariantList{10, number}));
        return dm.kt_component.fieldByName(QLatin1String(field));
    }

    // Replaces session connection 0 with a counting back-end on the fixture database, which also
    // brings the metadata cache into play.
    void useCountingBackend(std::shared_ptr<CountingBackend> &backend)
    {
        backend = std::make_shared<CountingBackend>();
        backend->sDBName = database.database;
        backend->sSaPasswd = database.password;
        Session().da[0] = backend;
    }
};

} // namespace

TEST_F(Startup, LoadsCompanyPermissionsAndAdjustedMetadata)
{
    MainData main;
    TKTDM dm;
    QList<int> positions;
    loadStartupData(main, dm, [&](int p) { positions << p; });
    // The first ss_company row gives company 1 and, with no related companies, a filter that ends
    // with a.company_number=1.
    EXPECT_EQ(Session().company_number, 1);
    EXPECT_EQ(Session().company_sql, QStringLiteral(" (a.company_number is null or a.company_number<=1  or a.company_number=1)"));
    EXPECT_EQ(Session().company_name, QStringLiteral("青禾示范公司"));
    EXPECT_EQ(dm.kt_order_type.recordCount(), 1);
    EXPECT_EQ(dm.kt_component.recordCount(), 6);
    // Component 4 is invisible by design, and its override value of 1 makes it visible with the
    // overridden caption and width. Component 5's override of 2 hides it, and component 6's design
    // disable is cleared by its override of 1.
    EXPECT_EQ(component(dm, 4, "f_invisible")->asInteger(), 0);
    EXPECT_EQ(component(dm, 4, "caption_name")->asString(), QStringLiteral("附注"));
    EXPECT_EQ(component(dm, 4, "component_width")->asInteger(), 120);
    EXPECT_EQ(component(dm, 5, "f_invisible")->asInteger(), 1);
    EXPECT_EQ(component(dm, 5, "f_unable")->asInteger(), 0) << "a stored 0 is no override";
    EXPECT_EQ(component(dm, 6, "f_unable")->asInteger(), 0) << "a stored 1 clears the flag";
    EXPECT_EQ(component(dm, 2, "f_invisible")->asInteger(), 0) << "prices are shown to this role";
    EXPECT_EQ(dm.aBackFillField, QStringList{QStringLiteral("im_order_item_done_quantity")});
    EXPECT_EQ(dm.empty_component.recordCount(), 0);
    EXPECT_EQ(dm.empty_component.fieldCount(), dm.kt_component.fieldCount());
    // Progress starts at 1, ends at 55 and never falls, across the database path's 35 and the 40
    // that follows.
    EXPECT_EQ(positions.first(), 1);
    EXPECT_EQ(positions.last(), 55);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("tmp/fm"))).exists()) << "no cache with Firebird";
}

TEST_F(Startup, RoleHidingOfPricesAndPartners)
{
    // The role's price and customer-id flags hide the amount component and component 3, whose edit
    // button shows the customer id; component 1 stays visible.
    sql(QStringLiteral("update ss_role set f_hide_price = 1, f_hide_customer_id = 1;"
                       "update fm_order_com set editbutton_field_name = 'customer_id' where component_number = 3"));
    MainData main;
    TKTDM dm;
    loadStartupData(main, dm, [](int) {});
    EXPECT_EQ(component(dm, 2, "f_invisible")->asInteger(), 1) << "a component captioned 金额";
    EXPECT_EQ(component(dm, 3, "f_invisible")->asInteger(), 1) << "a customer number shown by its code";
    EXPECT_EQ(component(dm, 1, "f_invisible")->asInteger(), 0);
}

TEST_F(Startup, CacheHitIssuesNoMetadataQueriesAndAChangedStampRewritesAllFiles)
{
    std::shared_ptr<CountingBackend> backend;
    useCountingBackend(backend);
    {
        MainData main;
        TKTDM dm;
        // The first load reads the metadata from the database and writes all six cache files.
        loadStartupData(main, dm, [](int) {});
    }
    EXPECT_EQ(backend->metadataQueries(), 5);
    const QDir cache(dir.filePath(QStringLiteral("tmp/fm")));
    for (const QString &name : MetadataCache::fileNames())
        EXPECT_TRUE(cache.exists(name)) << name.toStdString();

    backend->queries.clear();
    {
        MainData main;
        TKTDM dm;
        // With an unchanged stamp the five sets come from the cache, which still holds component
        // 4's adjusted caption.
        loadStartupData(main, dm, [](int) {});
        EXPECT_EQ(component(dm, 4, "caption_name")->asString(), QStringLiteral("附注"));
    }
    EXPECT_EQ(backend->metadataQueries(), 0) << backend->queries.join(QLatin1Char('\n')).toStdString();

    const QDateTime before = QFileInfo(cache.filePath(QStringLiteral("com.tmp"))).lastModified();
    // The pause lets rewritten files get a later modification time than the one recorded before.
    QThread::msleep(20);
    backend->queries.clear();
    // Changing cache_update_datetime changes the stamp, so the next load reads the database and
    // rewrites every file, update.tmp included.
    ASSERT_EQ(kt::data::RunSql(QStringLiteral("update ss_company set cache_update_datetime = '2025-06-01 08:00:00'")), 1);
    {
        MainData main;
        TKTDM dm;
        loadStartupData(main, dm, [](int) {});
    }
    EXPECT_EQ(backend->metadataQueries(), 5);
    for (const QString &name : MetadataCache::fileNames())
        EXPECT_GT(QFileInfo(cache.filePath(name)).lastModified(), before) << name.toStdString();

    // Another host, role or hide flag does not match either.
    backend->queries.clear();
    // The host alone differs from the stamp, and that is enough to force another database load.
    Session().host = QStringLiteral("server-b");
    {
        MainData main;
        TKTDM dm;
        loadStartupData(main, dm, [](int) {});
    }
    EXPECT_EQ(backend->metadataQueries(), 5);
}

TEST_F(Startup, DamagedCacheAndMissingTablesEndStartUpCleanly)
{
    std::shared_ptr<CountingBackend> backend;
    useCountingBackend(backend);
    {
        MainData main;
        TKTDM dm;
        loadStartupData(main, dm, [](int) {});
    }
    // Overwriting bytes in the middle of com.tmp leaves the control row matching, so the next load
    // reads the damaged file and fails with StartupError.
    QFile com(dir.filePath(QStringLiteral("tmp/fm/com.tmp")));
    ASSERT_TRUE(com.open(QIODevice::ReadWrite));
    com.seek(com.size() / 2);
    com.write("damage");
    com.close();
    {
        MainData main;
        TKTDM dm;
        EXPECT_THROW(loadStartupData(main, dm, [](int) {}), StartupError);
    }
    // With the cache removed, the metadata comes from the database and the failure comes from the
    // fm_order_var read that follows.
    ASSERT_EQ(kt::data::RunSql(QStringLiteral("drop table fm_order_var")), 1);
    QDir(dir.filePath(QStringLiteral("tmp/fm"))).removeRecursively();
    MainData main;
    TKTDM dm;
    EXPECT_THROW(loadStartupData(main, dm, [](int) {}), StartupError);
}

TEST_F(Startup, OwnDocumentsAndOwnDepartmentConditions)
{
    // Type 10 limits role 1 to its own documents and type 20 to its own department, while employee
    // 7 shares its list with employee 1.
    sql(QStringLiteral("insert into pv_order_type (order_type_number, role_number, f_view_self, f_view_self_dept) values (10, 1, 1, 0);"
                       "insert into pv_order_type (order_type_number, role_number, f_view_self, f_view_self_dept) values (20, 1, 0, 1);"
                       "insert into pv_employee_share (receipt_employee_number, share_employee_number, f_share_view_list) values (1, 7, 1);"
                       "insert into dd_dept (dept_number, dept_name, parent_number) values (2, '采购部', 1);"
                       "insert into dd_dept (dept_number, dept_name, parent_number) values (3, '采购一组', 2);"
                       "update dd_dept set parent_number = 3 where dept_number = 1"));  // a cycle 1 → 2 → 3 → 1
    MainData main;
    main.loadPV();
    // The share condition adds employee 7, and the department walk from department 1 collects 1, 2
    // and 3 once each, although the parent links loop back.
    EXPECT_EQ(Session().share_list_view, QStringLiteral(" or operator.employee_number=7"));
    EXPECT_EQ(Session().lower_depts,
              QStringLiteral(" and operator.dept_number <>1 and operator.dept_number<>2 and operator.dept_number<>3"));
    EXPECT_EQ(main.cds_main_dept.recordCount(), 3) << "the walk ends although the departments form a cycle";
    // Each limited type adds a not (...) clause: type 10 excludes other operators and type 20 the
    // collected departments. The shared operators are or-ed in after them.
    EXPECT_EQ(Session().list_view_self_sql,
              QStringLiteral(" and (( not (head.order_type_number=10 and operator.employee_number<>1) and  not (head.order_type_number=20")
                  + Session().lower_depts + QStringLiteral(" ))") + Session().share_list_view + QLatin1Char(')'));

    // Without a department the own-department rule means the own documents.
    Session().dept_number = 0;
    // With department 0 the type 20 clause uses the employee condition instead, and the sales
    // variant also checks the salesperson.
    main.loadPV();
    EXPECT_TRUE(Session().list_view_self_sql.contains(QStringLiteral(" not (head.order_type_number=20  and operator.employee_number<>1)")));
    EXPECT_TRUE(Session().list_view_self_sales_sql.contains(
        QStringLiteral(" not (head.order_type_number=20  and operator.employee_number<>1 and sales.employee_number<>1)")));
}

TEST_F(Startup, AFailedRightsReloadKeepsTheConditionsAndTriesAgain)
{
    // The rights stamp gives ReloadPV a date to compare later changes against.
    sql(QStringLiteral("insert into pv_order_type (order_type_number, role_number, f_view_self, f_view_self_dept) values (10, 1, 1, 0);"
                       "update ss_setup set last_pv_datetime = '2024-01-01 08:00:00'"));
    std::shared_ptr<CountingBackend> backend;
    useCountingBackend(backend);
    MainData main;
    main.loadPV();
    const QString own = Session().list_view_self_sql;
    ASSERT_TRUE(own.contains(QStringLiteral("head.order_type_number=10")));

    // The rights change; reading them breaks off half way.
    sql(QStringLiteral("update pv_order_type set f_view_self=0 where order_type_number=10;"
                       "update ss_setup set last_pv_datetime = '2024-01-02 08:00:00'"));
    // Makes the reload fail at its pv_order_verify read.
    backend->failing = QStringLiteral("pv_order_verify");
    main.ReloadPV();
    EXPECT_EQ(Session().list_view_self_sql, own) << "the own-documents condition stays until the rights are read whole";
    // The session keeps the old date, so the next ReloadPV still sees a later ss_setup date and
    // tries again.
    EXPECT_EQ(Session().last_pv_datetime, QDateTime(QDate(2024, 1, 1), QTime(8, 0)));

    backend->failing.clear();
    main.ReloadPV();
    // With f_view_self cleared, no type is limited, so the own-documents condition is empty.
    EXPECT_TRUE(Session().list_view_self_sql.isEmpty()) << "the next reload takes the new rights";
    EXPECT_EQ(Session().last_pv_datetime, QDateTime(QDate(2024, 1, 2), QTime(8, 0)));
}

TEST(CompanyCondition, RelatedCompaniesInOrder)
{
    // Related companies follow the own company in list order, and an empty list adds nothing.
    EXPECT_EQ(companyCondition(2, QStringLiteral("3,5")),
              QStringLiteral(" (a.company_number is null or a.company_number<=1  or a.company_number=2 or a.company_number=3 or a.company_number=5)"));
    EXPECT_EQ(companyCondition(1, QString()), QStringLiteral(" (a.company_number is null or a.company_number<=1  or a.company_number=1)"));
}
