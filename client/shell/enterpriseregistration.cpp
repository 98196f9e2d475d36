/*
 * Creates a new enterprise as one server batch built from enterprise 1's data. The checks come
 * first: applicationProblem, then whether the e-mail already has a login. After that a new number
 * is drawn, change sets are built for the first employee, the login, the registration row and the
 * company settings, and insert…select statements copy each template table and fill the counters.
 * registerEnterprise hands all of it to SaveDelta at once. A Failure, data set, cipher or standard
 * exception anywhere along the way ends in the one failure message and -1.
 */
#include "client/shell/enterpriseregistration.h"
#include "client/data/dahelpers.h"
#include "client/data/preparesql.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "common/cipher/passwordcipher.h"
#include "platform/dataset/dataseterror.h"

#include <QRegularExpression>

namespace kt::shell {

using dataset::TClientDataSet;
using foundation::Session;
using foundation::ShowMsg;

namespace {

// The enterprise whose configuration every new enterprise starts from.
constexpr int kTemplateEnterprise = 1;
// The first employee of a new enterprise and its login.
constexpr int kFirstEmployee = 2;

const QString kFailed = QStringLiteral("创建账户失败");

// The template tables in the order they are copied, each with the rows of
// enterprise 1 it takes (the text after "from dbo.").
struct TemplateTable {
    const char *table;
    const char *source;
};
// Each source is pasted after "from dbo." and followed by " and a.enterprise_number=1", so it must
// end in a where clause. zx_box takes only boxes without a customer, and its three child tables
// join back to enterprise 1's zx_box on the same condition. ss_setup is listed here, but
// registerEnterprise skips it and copies it through settings().
constexpr TemplateTable kTemplateTables[] = {
    {"ss_role", "ss_role as a where 1=1"},
    {"pv_area", "pv_area as a where 1=1"},
    {"pv_component_group", "pv_component_group as a where 1=1"},
    {"pv_export", "pv_export as a where 1=1"},
    {"pv_file_class", "pv_file_class as a where 1=1"},
    {"pv_fr3", "pv_fr3 as a where 1=1"},
    {"pv_main", "pv_main as a where 1=1"},
    {"pv_order_type", "pv_order_type as a where 1=1"},
    {"pv_order_verify", "pv_order_verify as a where 1=1"},
    {"pv_warehouse", "pv_warehouse as a where 1=1"},
    {"ss_setup", "ss_setup as a where 1=1"},
    {"dd_currency_type", "dd_currency_type as a where 1=1"},
    {"dd_file_class", "dd_file_class as a where 1=1"},
    {"dd_move_type", "dd_move_type as a where 1=1"},
    {"dd_pay_type", "dd_pay_type as a where 1=1"},
    {"dd_unit", "dd_unit as a where 1=1"},
    {"dd_material_class", "dd_material_class as a where 1=1"},
    {"dd_so_type", "dd_so_type as a where 1=1"},
    {"dd_technics", "dd_technics as a where 1=1"},
    {"ss_fr3", "ss_fr3 as a where 1=1"},
    {"ss_fr3_order", "ss_fr3_order as a where 1=1"},
    {"ss_frame_size", "ss_frame_size as a where 1=1"},
    {"ss_order_type_company", "ss_order_type_company as a where 1=1"},
    {"ss_component_group", "ss_component_group as a where 1=1"},
    {"ss_component_group_item", "ss_component_group_item as a where 1=1"},
    {"zx_setup", "zx_setup as a where 1=1"},
    {"zx_setup_special_width", "zx_setup_special_width as a where 1=1"},
    {"zx_zblb", "zx_zblb as a where 1=1"},
    {"zx_zz", "zx_zz as a where 1=1"},
    {"zx_box", "zx_box as a where customer_number is null"},
    {"zx_box_item", "zx_box_item as a left join dbo.zx_box as b on b.box_number=a.box_number and b.enterprise_number=1 where b.customer_number is null"},
    {"zx_box_sczz", "zx_box_sczz as a left join dbo.zx_box as b on b.box_number=a.box_number and b.enterprise_number=1 where b.customer_number is null"},
    {"zx_box_technics", "zx_box_technics as a left join dbo.zx_box as b on b.box_number=a.box_number and b.enterprise_number=1 where b.customer_number is null"},
};

// Thrown to abandon the registration; registerEnterprise catches it and shows the single failure
// message.
struct Failure {};

// Doubles each single quote inside the quotes: O'Neil becomes 'O''Neil'.
QString sqlLiteral(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

bool isIdentifier(const QString &name)
{
    // A letter or underscore followed by up to 30 more letters, digits or underscores, 31
    // characters at most; names that go into SQL text must pass this.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,30}$"));
    return identifier.match(name).hasMatch();
}

void read(TClientDataSet &ds, const QString &sql)
{
    // Any result from GetData other than 1 counts as failure and stops the whole registration.
    if (data::GetData(ds, sql) != 1)
        throw Failure{};
}

bool isEnterpriseField(const dataset::TField *field)
{
    return field->fieldName().compare(QLatin1String("enterprise_number"), Qt::CaseInsensitive) == 0;
}

// An empty change set with the table's columns, to append new rows to.
void openEmpty(TClientDataSet &ds, const QString &table)
{
    // where 1=0 returns no rows but still yields the table's columns.
    read(ds, QStringLiteral("select * from dbo.%1 where 1=0").arg(table));
}

void setField(TClientDataSet &ds, const char *name, const QVariant &value)
{
    ds.fieldByName(QLatin1String(name))->setValue(value);
}

// The copy of enterprise 1's first employee that becomes the new enterprise's first employee.
QByteArray firstEmployee(int enterprise, const EnterpriseApplication &a)
{
    TClientDataSet source, employee;
    read(source, QStringLiteral("select * from dbo.dd_employee where enterprise_number=%1 and employee_number=1").arg(kTemplateEnterprise));
    openEmpty(employee, QStringLiteral("dd_employee"));
    employee.append();
    // Columns are matched by name, so every dd_employee column the template row has is copied;
    // without a template row, only the fields set below are filled.
    if (!source.isEmpty()) {
        source.first();
        for (int i = 0; i < employee.fieldCount(); ++i)
            if (dataset::TField *from = source.findField(employee.field(i)->fieldName()))
                employee.field(i)->setValue(from->value());
    }
    setField(employee, "enterprise_number", enterprise);
    setField(employee, "employee_number", kFirstEmployee);
    setField(employee, "employee_name", a.name.trimmed());
    setField(employee, "mobile", a.mobile.trimmed());
    setField(employee, "phone", a.phone.trimmed());
    employee.post();
    return employee.delta();
}

QByteArray firstLogin(int enterprise, const EnterpriseApplication &a)
{
    TClientDataSet user;
    openEmpty(user, QStringLiteral("ss_user"));
    user.append();
    setField(user, "user_name", a.email.trimmed());
    setField(user, "enterprise_number", enterprise);
    setField(user, "employee_number", kFirstEmployee);
    // The password is stored trimmed and encrypted with the stored-password key; a
    // cipher::ConversionError here ends in the failure message.
    setField(user, "user_passwd", cipher::Encrypt(a.password.trimmed(), cipher::storedPasswordKey()));
    user.post();
    return user.delta();
}

QByteArray registrationRow(int enterprise, const EnterpriseApplication &a)
{
    TClientDataSet row;
    read(row, QStringLiteral("select * from wb_enterprise where 1=0"));
    row.append();
    setField(row, "wb_enterprise_number", enterprise);
    setField(row, "wb_enterprise_name", a.enterpriseName.trimmed());
    setField(row, "reg_datetime", data::GetTime());
    setField(row, "reg_employee_number", kFirstEmployee);
    row.post();
    return row.delta();
}

// The company settings carry the enterprise's name, so they travel as values
// of a change set rather than inside SQL text.
QByteArray settings(int enterprise, const EnterpriseApplication &a)
{
    TClientDataSet source, copy;
    read(source, QStringLiteral("select a.* from dbo.ss_setup as a where 1=1 and a.enterprise_number=%1").arg(kTemplateEnterprise));
    openEmpty(copy, QStringLiteral("ss_setup"));
    // Each ss_setup row of enterprise 1 is copied column by column, then given the new enterprise
    // number and the entered company name.
    for (source.first(); !source.eof(); source.next()) {
        copy.append();
        for (int i = 0; i < copy.fieldCount(); ++i)
            if (dataset::TField *from = source.findField(copy.field(i)->fieldName()))
                copy.field(i)->setValue(from->value());
        setField(copy, "enterprise_number", enterprise);
        setField(copy, "company_name", a.enterpriseName.trimmed());
        copy.post();
    }
    // When the template has no rows there are no changes, and an empty change set is returned.
    return copy.changeCount() > 0 ? copy.delta() : QByteArray();
}

// insert … select: enterprise 1's rows of a template table, as the new enterprise's.
QString templateCopy(const TemplateTable &t, int enterprise)
{
    const QString table = QLatin1String(t.table);
    TClientDataSet structure;
    openEmpty(structure, table);
    QStringList columns, values;
    for (int i = 0; i < structure.fieldCount(); ++i) {
        const dataset::TField *field = structure.field(i);
        // Column names go straight into the SQL text, so one that fails isIdentifier abandons the
        // whole registration.
        if (!isIdentifier(field->fieldName()))
            throw Failure{};
        columns << field->fieldName();
        values << (isEnterpriseField(field) ? QString::number(enterprise) : QStringLiteral("a.") + field->fieldName());
    }
    // For a table pv_area with columns area_number and enterprise_number and enterprise 5, this
    // gives: insert into dbo.pv_area (area_number,enterprise_number) select a.area_number,5 from
    // dbo.pv_area as a where 1=1 and a.enterprise_number=1.
    return QStringLiteral("insert into dbo.%1 (%2) select %3 from dbo.%4 and a.enterprise_number=%5")
        .arg(table, columns.join(QLatin1Char(',')), values.join(QLatin1Char(',')), QLatin1String(t.source))
        .arg(kTemplateEnterprise);
}

// The new enterprise's own counters: for every counter of a table that has a
// table function, the next number after the enterprise's rows (when it has
// rows numbered above 1). Runs after the copies, in the same transaction.
QStringList counterRows(int enterprise)
{
    TClientDataSet counters;
    read(counters, QStringLiteral("select table_name,field_name from dbo.ss_number"));
    QStringList statements;
    for (counters.first(); !counters.eof(); counters.next()) {
        const QString table = counters.field(0)->asString().trimmed().toLower();
        const QString field = counters.field(1)->asString().trimmed().toLower();
        // Unlike a template column, a counter with an unusable name is skipped instead of failing
        // the registration.
        if (!isIdentifier(table) || !isIdentifier(field))
            continue;
        // Only tables whose fn_ function appears in the session's web functions get a counter.
        if (!Session.web_functions.contains(QStringLiteral("fn_") + table, Qt::CaseInsensitive))
            continue;
        // A having clause without group by yields a row only when the maximum exceeds 1. For
        // enterprise 5 and pv_main.x numbered up to 7, it inserts 5,'pv_main','x',8; with a
        // maximum of 1, or no rows, nothing is inserted.
        statements << QStringLiteral("insert into ss_number_enterprise (enterprise_number,table_name,field_name,max_number) "
                                     "select %1,%2,%3,max(%4)+1 from dbo.%5 where enterprise_number=%1 having max(%4)>1")
                          .arg(enterprise)
                          .arg(sqlLiteral(table), sqlLiteral(field), field, table);
    }
    return statements;
}

bool emailTaken(const QString &email)
{
    TClientDataSet users;
    read(users, QStringLiteral("select user_name from dbo.ss_user where lower(rtrim(user_name))=") + sqlLiteral(email.toLower()));
    return !users.isEmpty();
}

} // namespace

bool isEmailAddress(const QString &text)
{
    static const QRegularExpression address(
        QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9._%+-]{0,62}[A-Za-z0-9])?@[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?"
                       "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)+$"));
    // The pattern still allows two dots in a row in the local part, so those are refused here; the
    // whole address is capped at 100 characters.
    return text.size() <= 100 && address.match(text).hasMatch() && !text.contains(QLatin1String(".."));
}

QString applicationProblem(const EnterpriseApplication &a)
{
    if (a.enterpriseName.trimmed().isEmpty())
        return QStringLiteral("请输入企业名称");
    if (a.email.trimmed().isEmpty())
        return QStringLiteral("请输入登录邮箱");
    if (!isEmailAddress(a.email.trimmed()))
        return QStringLiteral("登录邮箱格式不正确");
    if (a.name.trimmed().isEmpty())
        return QStringLiteral("请输入姓名");
    // Passwords are compared trimmed, so 'abc ' and 'abc' match; mobile and phone are optional.
    if (a.password.trimmed().isEmpty() || a.password2.trimmed().isEmpty())
        return QStringLiteral("请输入登录密码");
    if (a.password.trimmed() != a.password2.trimmed())
        return QStringLiteral("输入的密码不相符");
    return {};
}

int registerEnterprise(const EnterpriseApplication &application, const QString &caption, const std::function<void()> &beforeWrite)
{
    // Checked again so that callers other than the dialog get the same rules.
    if (const QString problem = applicationProblem(application); !problem.isEmpty()) {
        ShowMsg(problem, caption);
        return -1;
    }
    data::TDA *da = data::serverDa(0);
    // Without a connection to server 0, it returns -1 and shows no message.
    if (!da)
        return -1;
    try {
        if (emailTaken(application.email.trimmed())) {
            ShowMsg(QStringLiteral("已有用户注册该邮箱"), caption);
            return -1;
        }
        // Runs after the e-mail check and before the number is drawn, so the wait window never
        // shows for a rejected application.
        if (beforeWrite)
            beforeWrite();
        const int enterprise = data::GetMaxNumber(0, QStringLiteral("wb_enterprise"), QStringLiteral("wb_enterprise_number"), 0, 1);
        // A number of 1 or less would land on the template enterprise, so it is refused.
        if (enterprise <= kTemplateEnterprise)
            throw Failure{};

        data::DeltaBatch batch;
        // tables and deltas are parallel lists: the i-th change set belongs to the i-th table.
        batch.tables = {QStringLiteral("dd_employee"), QStringLiteral("ss_user"), QStringLiteral("wb_enterprise"), QStringLiteral("ss_setup")};
        batch.deltas = {firstEmployee(enterprise, application), firstLogin(enterprise, application),
                        registrationRow(enterprise, application), settings(enterprise, application)};
        QStringList statements;
        for (const TemplateTable &t : kTemplateTables)
            if (QLatin1String(t.table) != QLatin1String("ss_setup"))
                statements << templateCopy(t, enterprise);
        statements << counterRows(enterprise);
        // Everything after the change sets runs in their transaction; the
        // text goes to the engine as it is, so it is adapted here.
        for (QString &statement : statements)
            statement = data::PrepareSql(da->sqlDialect(), statement, true);
        // The adapted statements are joined with a semicolon and a newline into one text that
        // travels with the batch.
        batch.sqlText = statements.join(QStringLiteral(";\n"));
        if (data::SaveDelta(batch) < 0)
            throw Failure{};
        return enterprise;
    } catch (const Failure &) {
    } catch (const dataset::DataSetError &) {
    } catch (const cipher::ConversionError &) {
    } catch (const std::exception &) {
        // The application server went away mid-call: the transaction it ran is gone with it.
    }
    ShowMsg(kFailed, caption);
    return -1;
}

} // namespace kt::shell
