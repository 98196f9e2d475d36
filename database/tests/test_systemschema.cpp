/*
 * Checks the built-in Schema::system() against fixed expectations. Every table must have columns,
 * a comment and a name within its area, and identifiers must fit kMaxIdentifierBytes. Primary keys
 * and indexes must equal exact lists, and columns used by fixed statements must exist. There must
 * be three views with texts for both dialects. createStatements must emit tables, then indexes,
 * then views. With Tenancy::Enterprises, a table's existing enterprise_number column becomes NOT
 * NULL and leads its primary key, and one unique index on ss_user is added.
 * enterpriseDefaultStatements sets or drops that column's default.
 */
#include "database/schema.h"

#include "database/tests/printqstring.h"

#include <gtest/gtest.h>
#include <QMap>
#include <QRegularExpression>

using namespace kt::schema;

namespace {

// Returns column names in table order, for exact-order comparisons.
QStringList names(const QList<Column> &columns)
{
    QStringList out;
    for (const Column &c : columns)
        out << c.name;
    return out;
}

} // namespace

TEST(SystemSchema, EveryTableSaysWhatItHoldsHasColumnsAndBelongsToItsArea)
{
    const Schema &s = Schema::system();
    EXPECT_GT(s.tables().size(), 80);
    for (const Table &t : s.tables()) {
        SCOPED_TRACE(t.name.toStdString());
        EXPECT_FALSE(t.columns.isEmpty());
        EXPECT_FALSE(t.comment.isEmpty());
        // For area "dd", the names "dd" and "dd_unit" pass but "ddx" fails.
        EXPECT_TRUE(t.name == t.area || t.name.startsWith(t.area + u'_')) << t.area.toStdString();
    }
    for (const View &v : s.views())
        EXPECT_FALSE(v.comment.isEmpty()) << v.name.toStdString();
}

// Key names are collected only for keyed tables, since unkeyed ones have none. Length is counted
// in UTF-8 bytes, so a non-ASCII character counts as several.
TEST(SystemSchema, NoIdentifierExceedsThirtyOneBytes)
{
    const Schema &s = Schema::system();
    QStringList identifiers;
    for (const Table &t : s.tables()) {
        identifiers << t.name << names(t.columns);
        if (!t.primaryKey.isEmpty())
            identifiers << t.primaryKeyName();
        for (const Index &i : t.indexes)
            identifiers << i.name;
    }
    for (const View &v : s.views())
        identifiers << v.name;
    for (const QString &id : identifiers)
        EXPECT_LE(id.toUtf8().size(), kMaxIdentifierBytes) << id.toStdString();
}

// The check runs both ways. Every listed table must exist, and every table's key joined with
// commas must equal its entry, in order. A table missing from the map gets QMap's default empty
// string, so it must have no primary key.
TEST(SystemSchema, PrimaryKeysAreExactlyTheKeyList)
{
    const QMap<QString, QString> keys = {
        {u"fm_align_type"_qs, u"align_type_number"_qs},
        {u"fm_backfill_type"_qs, u"backfill_type_number"_qs},
        {u"fm_company"_qs, u"company_number"_qs},
        {u"fm_component_type"_qs, u"component_type_number"_qs},
        {u"fm_data_type"_qs, u"data_type_number"_qs},
        {u"fm_design_type"_qs, u"design_type_number"_qs},
        {u"fm_edit_type"_qs, u"edit_type_number"_qs},
        {u"fm_file_server_type"_qs, u"file_server_type_number"_qs},
        {u"fm_font_size"_qs, u"font_size_number"_qs},
        {u"fm_form_style"_qs, u"form_style_number"_qs},
        {u"fm_icon"_qs, u"icon_number"_qs},
        {u"fm_link_copytype"_qs, u"link_copytype_number"_qs},
        {u"fm_main_function"_qs, u"main_function_number"_qs},
        {u"fm_main_image"_qs, u"main_image_number"_qs},
        {u"fm_operate_type"_qs, u"operate_type_number"_qs},
        {u"fm_order_backfill"_qs, u"order_type_number,table_number,item_index"_qs},
        {u"fm_order_com"_qs, u"order_type_number,component_number"_qs},
        {u"fm_order_com_company"_qs, u"order_type_number,component_number,company_number"_qs},
        {u"fm_order_deletecheck"_qs, u"order_type_number,item_index"_qs},
        {u"fm_order_link"_qs, u"order_type_number,component_number,item_index"_qs},
        {u"fm_order_save_dd"_qs, u"order_type_number,table_number,item_index"_qs},
        {u"fm_order_table"_qs, u"order_type_number,table_number"_qs},
        {u"fm_order_type"_qs, u"order_type_number"_qs},
        {u"fm_order_type_class"_qs, u"order_type_class_number"_qs},
        {u"fm_order_var"_qs, u"order_type_number,var_number"_qs},
        {u"fm_procedure"_qs, u"procedure_number"_qs},
        {u"fm_table_save_mode"_qs, u"table_save_mode_number"_qs},
        {u"fm_verify_class"_qs, u"verify_class_number"_qs},
        {u"pv_component_group"_qs, u"component_group_number,role_number"_qs},
        {u"pv_order_type"_qs, u"order_type_number,role_number"_qs},
        {u"ss_component_monitor"_qs, u"order_type_number,component_number"_qs},
        {u"ss_frame_size"_qs, u"order_type_number,component_number"_qs},
        {u"ss_main"_qs, u"main_number"_qs},
        {u"ss_num"_qs, u"num_rule_number"_qs},
        {u"ss_order_type_company"_qs, u"order_type_number,company_number"_qs},
        {u"dd_customer"_qs, u"customer_number"_qs},
        {u"dd_vendor"_qs, u"vendor_number"_qs},
        {u"dd_material_master"_qs, u"material_number"_qs},
        {u"dd_unit"_qs, u"unit_number"_qs},
        {u"dd_employee"_qs, u"employee_number"_qs},
        {u"zx_box"_qs, u"box_number"_qs},
        {u"zx_zz"_qs, u"zz_number"_qs},
        {u"zx_zblb"_qs, u"zblb_number"_qs},
        {u"zx_quote_head"_qs, u"order_number"_qs},
    };
    const Schema &s = Schema::system();
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        EXPECT_NE(s.table(it.key()), nullptr) << it.key().toStdString();
    for (const Table &t : s.tables())
        EXPECT_EQ(t.primaryKey.join(u','), keys.value(t.name)) << t.name.toStdString();
}

TEST(SystemSchema, IndexesAreTheStockIndexes)
{
    // Each table's first index is named after the table; the others say what they serve.
    const QMap<QString, QString> expected = {
        {u"IX_im_fifo"_qs, u"material_number,issue_date,issue_order_number,issue_item_number,receipt_date,receipt_order_number,receipt_item_number"_qs},
        {u"IX_im_fifo_receipt_date"_qs, u"receipt_date,receipt_order_number,receipt_item_number"_qs},
        {u"IX_im_fifo_issue_date"_qs, u"issue_date,issue_order_number,issue_item_number"_qs},
        {u"IX_im_order_item"_qs, u"order_number,item_number,material_number"_qs},
        {u"IX_im_order_item_material"_qs, u"material_number,order_date,order_number,item_number"_qs},
        {u"IX_im_warehouse_stock"_qs,
         u"warehouse_number,material_number,stock_mapping_number1,stock_mapping_number2,stock_mapping_number3"_qs},
    };
    // The schema must hold exactly these indexes and no others. Index names also serve as map
    // keys, so a repeated name overwrites its entry and makes the comparison fail.
    QMap<QString, QString> found;
    for (const Table &t : Schema::system().tables())
        for (const Index &i : t.indexes) {
            // The prefix ties each index to its table: IX_im_fifo_receipt_date must sit on
            // im_fifo.
            EXPECT_TRUE(i.name.startsWith(u"IX_"_qs + t.name)) << i.name.toStdString();
            found.insert(i.name, i.columns.join(u','));
        }
    EXPECT_EQ(found, expected);
}

TEST(SystemSchema, ColumnsThatFixedStatementsOfTheSystemUse)
{
    // Column lists taken from statements and queries the programs run as they are.
    struct Case {
        const char16_t *table;
        // Only ss_error sets exactOrder, so its table must hold exactly these five columns in this
        // order. The other tables need the listed columns present, alongside any others.
        QStringList columns; // in table order where the order matters
        bool exactOrder;
    };
    const Case cases[] = {
        // rows are inserted without a column list
        {u"ss_error", {u"error_datetime"_qs, u"employee_number"_qs, u"order_type_number"_qs, u"order_number"_qs,
                       u"error_message"_qs}, true},
        {u"ss_user", {u"user_name"_qs, u"user_passwd"_qs, u"employee_number"_qs, u"font_size_number"_qs,
                      u"last_login_datetime"_qs, u"enterprise_number"_qs}, false},
        {u"dd_employee", {u"employee_number"_qs, u"employee_id"_qs, u"employee_name"_qs, u"dept_number"_qs,
                          u"role_number"_qs, u"mobile"_qs, u"phone"_qs, u"enterprise_number"_qs}, false},
        {u"ss_setup", {u"company_name"_qs, u"company_print_head"_qs, u"file_server_type_number"_qs, u"ftp_server"_qs,
                       u"ftp_port"_qs, u"ftp_user_name"_qs, u"ftp_passwd"_qs, u"file_path"_qs, u"ftp_file_path"_qs,
                       u"last_pv_datetime"_qs, u"f_direct_save_material"_qs, u"f_save_before_print"_qs}, false},
        {u"ss_company", {u"company_number"_qs, u"company_numbers"_qs, u"fm_update_datetime"_qs,
                         u"cache_update_datetime"_qs, u"f_need_update"_qs, u"company_server_name"_qs,
                         u"company_server_password"_qs, u"data_center_server"_qs, u"data_center_port"_qs,
                         u"data_center_server_name"_qs, u"web_update_datetime"_qs}, false},
        {u"ss_frame_size", {u"order_type_number"_qs, u"component_number"_qs, u"ss_component_width"_qs,
                            u"ss_grid_index"_qs, u"ss_grid_group_Index"_qs, u"ss_grid_band_Index"_qs,
                            u"enterprise_number"_qs}, false},
        {u"me_active_employee", {u"employee_number"_qs, u"uid"_qs, u"host_name"_qs, u"ip_address"_qs,
                                 u"login_time"_qs, u"enterprise_number"_qs}, false},
        {u"ss_number", {u"table_name"_qs, u"field_name"_qs, u"max_number"_qs}, false},
        {u"ss_number_enterprise", {u"enterprise_number"_qs, u"table_name"_qs, u"field_name"_qs, u"max_number"_qs}, false},
        {u"ss_update_list", {u"server_path"_qs, u"to_path"_qs, u"block"_qs}, false},
        {u"ss_exe", {u"kterp"_qs, u"kterp_datetime"_qs, u"ktupdate"_qs, u"ktupdate_datetime"_qs}, false},
        {u"field_template", {u"col_int"_qs, u"col_float"_qs, u"col_nvarchar"_qs, u"col_datetime"_qs, u"col_image"_qs}, false},
        {u"im_fifo", {u"issue_date"_qs, u"issue_order_number"_qs, u"issue_item_number"_qs, u"receipt_date"_qs,
                      u"receipt_order_number"_qs, u"receipt_item_number"_qs, u"material_number"_qs, u"quantity"_qs}, false},
        {u"sv_company_list", {u"company_server_name"_qs, u"company_server_password"_qs, u"ip"_qs,
                              u"update_datetime"_qs, u"cm_update_datetime"_qs, u"cm_company_name"_qs,
                              u"cm_company_print_head"_qs, u"cm_fm_update_datetime"_qs, u"cm_kterp_datetime"_qs,
                              u"cm_min_order_date"_qs, u"cm_max_order_date"_qs, u"cm_employee_count"_qs,
                              u"cm_user_count"_qs}, false},
        {u"wb_enterprise", {u"wb_enterprise_number"_qs, u"wb_enterprise_name"_qs, u"reg_datetime"_qs,
                            u"reg_employee_number"_qs}, false},
    };
    const Schema &s = Schema::system();
    for (const Case &c : cases) {
        const QString tableName = QString::fromUtf16(c.table);
        SCOPED_TRACE(tableName.toStdString());
        const Table *t = s.table(tableName);
        ASSERT_NE(t, nullptr);
        // column() ignores case, so names such as ss_grid_group_Index match however the schema
        // spells them.
        for (const QString &column : c.columns)
            EXPECT_NE(t->column(column), nullptr) << column.toStdString();
        if (c.exactOrder) {
            EXPECT_EQ(names(t->columns), c.columns);
        }
    }
}

TEST(SystemSchema, TheThreeStockViewsWithBothTexts)
{
    const Schema &s = Schema::system();
    QStringList views;
    for (const View &v : s.views()) {
        // Names are upper-cased before comparison, but their order in views() must match. Both
        // texts must start with lower-case "select", because startsWith is case-sensitive here.
        views << v.name.toUpper();
        EXPECT_TRUE(v.firebirdSelect.startsWith(u"select")) << v.name.toStdString();
        EXPECT_TRUE(v.sqlServerSelect.startsWith(u"select")) << v.name.toStdString();
    }
    EXPECT_EQ(views, (QStringList{u"VIEW_FIFO"_qs, u"VIEW_ISSUE_ORDER"_qs, u"VIEW_RECEIPT_ORDER"_qs}));
}

TEST(SystemSchema, StatementsComeAsTablesThenIndexesThenViews)
{
    const Schema &s = Schema::system();
    for (const Dialect dialect : {Dialect::Firebird, Dialect::SqlServer}) {
        const QStringList statements = s.createStatements(dialect);
        const qsizetype tables = s.tables().size();
        const qsizetype views = s.views().size();
        qsizetype indexes = 0;
        for (const Table &t : s.tables())
            indexes += t.indexes.size();
        // The count allows exactly one statement per table, index and view.
        ASSERT_EQ(statements.size(), tables + indexes + views);
        for (qsizetype i = 0; i < statements.size(); ++i) {
            // With 2 tables, 3 indexes and 1 view, positions 0–1 must be CREATE TABLE, 2–4 CREATE
            // INDEX and 5 CREATE VIEW.
            const char16_t *expected = i < tables ? u"CREATE TABLE " : i < tables + indexes ? u"CREATE INDEX " : u"CREATE VIEW ";
            EXPECT_TRUE(statements[i].startsWith(QStringView(expected))) << statements[i].toStdString();
            // Statements must not end with a semicolon, even after trimming.
            EXPECT_FALSE(statements[i].trimmed().endsWith(u';'));
        }
    }
}

TEST(SystemSchema, ADatabaseForSeveralEnterprisesKeysEveryEnterpriseRowByItsEnterprise)
{
    const Schema &s = Schema::system();
    for (const Dialect dialect : {Dialect::Firebird, Dialect::SqlServer, Dialect::PostgreSql}) {
        const QStringList single = s.createStatements(dialect);
        const QStringList web = s.createStatements(dialect, Tenancy::Enterprises);
        // The enterprise form adds exactly one statement, the unique index on sign-in names.
        ASSERT_EQ(web.size(), single.size() + 1);
        const qsizetype unique = web.indexOf(u"CREATE UNIQUE INDEX UX_ss_user_name ON ss_user (user_name)"_qs);
        // indexOf gives -1 when the index is absent, which also fails this check.
        EXPECT_GT(unique, s.tables().size()) << "sign-in names are unique, once the tables are there";
        // Statement i is taken to be table i's CREATE TABLE in both forms, in every dialect,
        // PostgreSql included.
        for (qsizetype i = 0; i < s.tables().size(); ++i) {
            const Table &t = s.tables().at(i);
            if (!t.column(u"enterprise_number")) {
                EXPECT_EQ(web.at(i), single.at(i)) << t.name.toStdString();
                continue;
            }
            EXPECT_TRUE(web.at(i).contains(QRegularExpression(QStringLiteral("\\n  enterprise_number \\S+ NOT NULL"))))
                << web.at(i).toStdString();
            // A key (a, b) must appear as PRIMARY KEY (enterprise_number, a, b).
            if (!t.primaryKey.isEmpty())
                EXPECT_TRUE(web.at(i).contains(QStringLiteral("PRIMARY KEY (enterprise_number, ") + t.primaryKey.join(QStringLiteral(", ")) + u')'))
                    << web.at(i).toStdString();
        }
    }
    // The first company's rows are loaded into enterprise 1, then every row names its enterprise itself.
    const QStringList set = s.enterpriseDefaultStatements(1);
    // There is one statement per enterprise table. Argument 1 sets DEFAULT 1, while argument 0
    // gives DROP DEFAULT instead.
    ASSERT_EQ(set.size(), s.enterpriseTables().size());
    EXPECT_TRUE(set.contains(u"ALTER TABLE dd_unit ALTER COLUMN enterprise_number SET DEFAULT 1"_qs));
    EXPECT_TRUE(s.enterpriseDefaultStatements(0).contains(u"ALTER TABLE dd_unit ALTER COLUMN enterprise_number DROP DEFAULT"_qs));
}
