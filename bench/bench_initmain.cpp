// Start-up loading of the main window on a large metadata set (500 document
// types, 30 000 components): from the database, then from the local cache,
// in the same run.
//
//   bench_initmain [types] [components_per_type]     default: 500 60

#include "bench/benchtiming.h"
#include "client/data/dahelpers.h"
#include "client/data/tda_firebird.h"
#include "client/foundation/session.h"
#include "client/sessiondata/ktdm.h"
#include "client/sessiondata/maindata.h"
#include "client/sessiondata/startupload.h"
#include "database/systemdatabase.h"
#include "platform/db/connection.h"
#include "platform/db/connectionpool.h"
#include "platform/db/transaction.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

using namespace kt;

using kt::bench::Clock;
using kt::bench::seconds;
using kt::bench::secondsSince;

namespace {

// The cache is used with every back-end but the local Firebird file; this one
// reads the file but presents itself as a server back-end.
class ServerLikeBackend : public data::TDA_FireBird {
public:
    // Sets the connect type value the loader checks; nothing else differs from TDA_FireBird, so
    // reads still go to the local file.
    ServerLikeBackend() { iConnectType = 2; }
};

// Each call starts from a new MainData and TKTDM, so nothing loaded by an earlier call stays in
// memory; only loadStartupData is timed, with its progress callback ignored, and a wrong component
// count only prints a warning.
double load(bool expectCache, int expectedComponents)
{
    sessiondata::MainData main;
    sessiondata::TKTDM dm;
    const auto start = Clock::now();
    sessiondata::loadStartupData(main, dm, [](int) {});
    const double seconds = secondsSince(start);
    if (dm.kt_component.recordCount() != expectedComponents)
        std::fprintf(stderr, "%s load gave %d components\n", expectCache ? "cache" : "database", dm.kt_component.recordCount());
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int types = argc > 1 ? std::atoi(argv[1]) : 500;
    const int perType = argc > 2 ? std::atoi(argv[2]) : 60;
    QTemporaryDir dir;
    db::ConnectionParams params;
    params.database = dir.filePath(QStringLiteral("erp.fdb"));
    // The bench brings its own document types: the company alone, without the shipped ones.
    schema::createSystemDatabase(params, QStringLiteral("admin"), {}, schema::StarterContent::CompanyOnly);
    {
        // One transaction adds, per type, a type row, three table rows (table 1 with save mode 1,
        // tables 2 and 3 with 3) and perType components: the defaults give 500 types, 1500 tables
        // and 30000 components.
        auto c = db::Connection::open(params);
        auto t = c->begin();
        for (int type = 1; type <= types; ++type) {
            t->execute(QStringLiteral("insert into fm_order_type (order_type_number, order_type_name, company_number) values (?,?,1)"),
                       {type, QStringLiteral("单据类型%1").arg(type)});
            for (int table = 1; table <= 3; ++table)
                t->execute(QStringLiteral("insert into fm_order_table (order_type_number, table_number, table_name, table_save_mode_number, select_sql) values (?,?,?,?,?)"),
                           {type, table, QStringLiteral("im_order_item"), table == 1 ? 1 : 3,
                            QStringLiteral("select * from im_order_item as a where 1=1 [search_condition]")});
            // Component types cycle through 30 to 34 and tables through 1 to 3; every tenth
            // component carries a formula and the others a null one.
            for (int com = 1; com <= perType; ++com)
                t->execute(QStringLiteral("insert into fm_order_com (order_type_number, component_number, company_number, component_type_number, "
                                          "table_number, field_name, caption_name, component_width, component_index, style_str, variable_formula) "
                                          "values (?,?,1,?,?,?,?,?,?,?,?)"),
                           {type, com, 30 + com % 5, 1 + com % 3, QStringLiteral("field_%1").arg(com), QStringLiteral("字段%1").arg(com), 80,
                            com, QStringLiteral("readonly;"), com % 10 == 0 ? QVariant(QStringLiteral("result := 1;")) : QVariant()});
        }
        t->commit();
    }
    // Lets go of the fill attachment before the loads open their own.
    db::ConnectionPool::closeIdle();

    // Defaults are set first so that the fields assigned after them are the values in use.
    foundation::initSessionDefaults();
    foundation::Session.work_dir = dir.path();
    foundation::Session.role_number = QStringLiteral("1");
    foundation::Session.employee_number = 1;
    foundation::Session.dept_number = 1;
    foundation::Session.host = QStringLiteral("bench");
    // The back-end goes into the first session slot without connecting; loadStartupData works
    // through it.
    auto backend = std::make_shared<ServerLikeBackend>();
    backend->sDBName = params.database;
    foundation::Session.da[0] = backend;

    const int components = types * perType;
    // The database load runs once, before any cached load; the cached figure is the best of three
    // runs that follow it.
    const double fromDatabase = load(false, components);
    double fromCache = 1e9;
    for (int run = 0; run < 3; ++run)
        fromCache = std::min(fromCache, load(true, components));
    std::printf("| metadata | from the database (s) | from the cache (s) | ratio cache/database |\n|---|---:|---:|---:|\n");
    std::printf("| %d types, %d components | %.3f | %.3f | %.2f |\n", types, components, fromDatabase, fromCache,
                fromCache / fromDatabase);
    return 0;
}
