/*
 * Loads, once after sign-in, the company row, the permissions and the document-type metadata into
 * MainData and TKTDM, reporting rising progress positions. The company row comes first because it
 * yields Session.company_number and Session.company_sql, which later queries embed. The five main
 * metadata sets come from the MetadataCache when its control row matches the present stamp.
 * Otherwise they come from the database, where component rows are adjusted for company overrides,
 * own adjustments and the role's hide flags before being cached. The remaining metadata is always
 * read from the database, and structure-only copies and the backfill field list are then built
 * from the loaded sets.
 */
#include "client/sessiondata/startupload.h"
#include "client/data/dahelpers.h"
#include "client/foundation/session.h"
#include "client/sessiondata/componentadjust.h"
#include "client/sessiondata/metadatacache.h"
#include "client/sessiondata/startuperror.h"

namespace kt::sessiondata {

using foundation::Session;

// Builds the company filter on alias a: rows with no company, company number 1 or below, the given
// company, and each number in the comma list. For example, (2, "3, ,5") ends with
// a.company_number=2 or a.company_number=3 or a.company_number=5).
QString companyCondition(int companyNumber, const QString &companyNumbers)
{
    QString sql = QStringLiteral(" (a.company_number is null or a.company_number<=1  or a.company_number=") + QString::number(companyNumber);
    // Empty and blank entries are skipped; the rest are appended as trimmed text, in list order.
    for (const QString &n : companyNumbers.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty())
            sql += QStringLiteral(" or a.company_number=") + n.trimmed();
    return sql + QLatin1Char(')');
}

namespace {

// Joins each fm_order_com row with its type's create order, its table's save mode, the parent
// component's type, the monitor flags, the current company's overrides (alias p), saved frame
// sizes (alias s) and the role's group restrictions (subquery c).
QString componentQuery()
{
    const QString company = QString::number(Session.company_number);
    // The join to field_template on 1=0 never matches, so its columns arrive as nulls that give
    // script_array_index, f_compiled and tag a column type. Subquery c keeps, per component, the
    // distinct flags of the role's groups that hide or disable it. Rows are ordered by type,
    // creation order, band and grid index, then component index and number.
    return QStringLiteral(
               " select a.*,b.create_order,t.table_save_mode_number, x.col_int as script_array_index,x.col_int as f_compiled,"
               " c.f_unable as purview_f_unable,c.f_invisible as purview_f_invisible, d.component_type_number as "
               "parent_component_type_number, m.f_monitor_modify,m.f_monitor_delete, p.replace_caption,p.replace_width,"
               "p.replace_f_invisible,p.replace_f_unable, p.order_type_number as p_order_type_number, s.order_type_number as "
               "s_order_type_number, s.ss_grid_index,s.ss_grid_band_Index,s.ss_grid_group_Index, s.ss_component_width,s.ss_component_height,"
               "s.ss_component_top,s.ss_component_left,s.ss_caption_width, x.col_int as tag from fm_order_com as a left join "
               "fm_component_type as b on b.component_type_number=a.component_type_number left join fm_order_com as d on "
               "d.order_type_number=a.order_type_number and d.component_number=a.parent_component_number left join "
               "fm_order_table as t on t.order_type_number=a.order_type_number and t.table_number=a.table_number  left join "
               "ss_component_monitor as m on m.order_type_number=a.order_type_number and m.component_number=a.component_number "
               "left join fm_order_com_company as p on p.order_type_number=a.order_type_number  and "
               "p.component_number=a.component_number and p.company_number=")
           + company
           + QStringLiteral(" left join ss_frame_size as s on s.order_type_number=a.order_type_number and s.component_number=a.component_number ")
           + QStringLiteral(" left join field_template as x on 1=0")
           + QStringLiteral(" left join (")
           + QStringLiteral(" select distinct b.order_type_number,b.component_number,a.f_invisible,a.f_unable")
           + QStringLiteral(" from pv_component_group as a")
           + QStringLiteral(" left join ss_component_group_item as b on b.component_group_number=a.component_group_number")
           + QStringLiteral(" where (a.f_invisible>0 or a.f_unable>0) and a.role_number=") + Session.role_number
           + QStringLiteral(" ) as c on c.order_type_number=a.order_type_number and c.component_number=a.component_number")
           + QStringLiteral(" where ") + Session.company_sql
           + QStringLiteral(" order by a.order_type_number,b.create_order,s.ss_grid_band_Index,s.ss_grid_index,")
           + QStringLiteral(" a.component_index,a.component_number");
}

// Reads the five cacheable sets from the database, reporting 10, 15, 20, 21, 25, 30 and 35. The
// components are read into a local dataset and copied into dm.kt_component only after all
// adjustments.
void loadMetadataFromDatabase(MainData &main, TKTDM &dm, const std::function<void(int)> &progress)
{
    readOrFail(dm.kt_order_type, QStringLiteral(" select a.*,b.num_rule_str from fm_order_type as a  left join ss_num as b on "
                                                "b.num_rule_number=a.num_rule_number where ")
                                     + Session.company_sql);
    progress(10);
    readOrFail(dm.kt_table, QStringLiteral(" select b.*,b.select_sql as old_select_sql  from fm_order_table as b  left join "
                                           "fm_order_type as a on a.order_type_number=b.order_type_number where ")
                                + Session.company_sql + QStringLiteral(" order by b.order_type_number,b.table_number"));
    progress(15);
    dataset::TClientDataSet components;
    readOrFail(components, componentQuery());
    progress(20);
    dataset::TClientDataSet companyOverrides;
    // These are the overrides of the other companies inside the company filter. The current
    // company's overrides already came through the join in the component query.
    readOrFail(companyOverrides, QStringLiteral(" select * from fm_order_com_company as a where   company_number<>")
                                     + QString::number(Session.company_number) + QStringLiteral(" and ") + Session.company_sql);
    adjust::applyCompanyOverrides(components, companyOverrides);
    progress(21);
    adjust::applyOwnAdjustments(components);
    // The role's five hide flags are applied last, on the values the company overrides and own
    // adjustments have already set.
    adjust::applyRoleHiding(components, {main.roleFlag(QStringLiteral("f_hide_price")), main.roleFlag(QStringLiteral("f_hide_vendor_id")),
                                         main.roleFlag(QStringLiteral("f_hide_vendor_name")), main.roleFlag(QStringLiteral("f_hide_customer_id")),
                                         main.roleFlag(QStringLiteral("f_hide_customer_name"))});
    // The edits are folded into the dataset's data before that data is handed to kt_component.
    components.mergeChangeLog();
    dm.kt_component.setData(components.data());
    progress(25);
    readOrFail(dm.kt_icon, QStringLiteral("select * from fm_icon"));
    progress(30);
    readOrFail(dm.kt_main_image, QStringLiteral("select * from fm_main_image"));
    progress(35);
}

// Builds the stamp the cache must match: the company row's metadata and cache dates, the server
// host, the company filter, the role number and the role's five hide flags. With no company row
// both dates stay invalid, and a company table without cache_update_datetime leaves that date
// invalid.
CacheStamp presentStamp(MainData &main)
{
    CacheStamp s;
    dataset::TClientDataSet &company = main.cds_company;
    company.first();
    if (!company.isEmpty()) {
        s.fmUpdate = company.fieldByName(QStringLiteral("fm_update_datetime"))->asDateTime();
        if (dataset::TField *f = company.findField(QStringLiteral("cache_update_datetime")))
            s.cacheUpdate = f->asDateTime();
    }
    s.host = Session.host;
    s.companySql = Session.company_sql;
    s.roleNumber = Session.role_number;
    s.hidePrice = main.roleFlag(QStringLiteral("f_hide_price"));
    s.hideVendorId = main.roleFlag(QStringLiteral("f_hide_vendor_id"));
    s.hideVendorName = main.roleFlag(QStringLiteral("f_hide_vendor_name"));
    s.hideCustomerId = main.roleFlag(QStringLiteral("f_hide_customer_id"));
    s.hideCustomerName = main.roleFlag(QStringLiteral("f_hide_customer_name"));
    return s;
}

// A structure-only copy of a metadata dataset, for new document types.
void emptyCopy(dataset::TClientDataSet &target, const dataset::TClientDataSet &source)
{
    // Copying the data and then emptying it keeps every field definition. For example,
    // empty_component gets kt_component's field count and no rows.
    target.setData(source.data());
    target.emptyDataSet();
}

} // namespace

// Any step may throw; failures other than StartupError are converted at the end so callers see one
// error type.
void loadStartupData(MainData &main, TKTDM &dm, const std::function<void(int)> &progress)
{
    try {
        readOrFail(main.cds_company, QStringLiteral("select * from ss_company"));
        progress(1);
        // Without a company row there is nothing to filter by, so start-up ends here.
        if (main.cds_company.isEmpty())
            throw StartupError();
        main.cds_company.first();
        Session.company_number = main.cds_company.fieldByName(QStringLiteral("company_number"))->asInteger();
        // Only the first ss_company row is used, and its company_numbers list adds the related
        // companies to the filter.
        Session.company_sql = companyCondition(Session.company_number,
                                               main.cds_company.fieldByName(QStringLiteral("company_numbers"))->asString());
        progress(2);
        // The where 1=0 read gives cds_main_fr3 its columns and no rows.
        readOrFail(main.cds_main_fr3, QStringLiteral(" select * from ss_fr3 where 1=0"));
        progress(3);
        main.loadPV();
        progress(5);

        // With no server connection 0 this is false and the cache is used. With a Firebird
        // connection the cache is neither read nor written.
        const bool firebird = data::serverDa(0) && data::serverDa(0)->iConnectType == foundation::ConnectType::Firebird;
        // The stamp is taken after loadPV and before any metadata is loaded, and this same stamp
        // is written with a rebuilt cache.
        const CacheStamp stamp = presentStamp(main);
        const MetadataCache cache(Session.work_dir);
        // Both paths leave the five sets in dm. A cache hit reports 10 to 40 and a database load
        // 10 to 35, and the next step reports 40, so the positions never fall.
        if (!firebird && cache.matches(stamp)) {
            cache.load(dm, progress);
        } else {
            loadMetadataFromDatabase(main, dm, progress);
            if (!firebird)
                cache.write(dm, stamp);
        }

        // These four sets are always read from the database, whether or not the cache was used.
        readOrFail(dm.kt_backfill, QStringLiteral("select * from fm_order_backfill "));
        progress(40);
        readOrFail(dm.kt_var, QStringLiteral("select * from fm_order_var "));
        progress(45);
        readOrFail(dm.kt_delete_check, QStringLiteral("select * from fm_order_deletecheck as a where ") + Session.company_sql);
        progress(50);
        readOrFail(dm.kt_save_dd, QStringLiteral("select a.* from fm_order_save_dd as a"));
        progress(55);
        // The structure-only copies are built after every source set is loaded, so each copy has
        // the final columns, including those of the adjusted component set.
        emptyCopy(dm.empty_order_type, dm.kt_order_type);
        emptyCopy(dm.empty_table, dm.kt_table);
        emptyCopy(dm.empty_component, dm.kt_component);
        emptyCopy(dm.empty_backfill, dm.kt_backfill);
        emptyCopy(dm.empty_var, dm.kt_var);
        emptyCopy(dm.empty_delete_check, dm.kt_delete_check);
        emptyCopy(dm.empty_save_dd, dm.kt_save_dd);
        // The list is cleared first so that repeating the load does not duplicate entries. Each
        // entry joins table and field names with an underscore: im_order_item and done_quantity
        // give im_order_item_done_quantity.
        dm.aBackFillField.clear();
        for (dm.kt_backfill.first(); !dm.kt_backfill.eof(); dm.kt_backfill.next())
            dm.aBackFillField << dm.kt_backfill.fieldByName(QStringLiteral("backfill_table_name"))->asString() + QLatin1Char('_')
                                     + dm.kt_backfill.fieldByName(QStringLiteral("backfill_field_name"))->asString();
    } catch (const StartupError &) {
        // A StartupError is rethrown as it is, and any other std::exception becomes a StartupError
        // with the same message.
        throw;
    } catch (const std::exception &) {
        // A missing column, a damaged dataset: any failure ends start-up the same way.
        throw StartupError();
    }
}

} // namespace kt::sessiondata
