#include "client/sessiondata/maindata.h"
#include "client/data/dahelpers.h"
#include "client/foundation/session.h"
#include "client/sessiondata/startuperror.h"

#include <QSet>

namespace kt::sessiondata {

using foundation::Session;

MainData *MainDataSets = nullptr;

void readOrFail(dataset::TClientDataSet &ds, const QString &sql)
{
    if (data::GetData(ds, sql) != 1)
        throw StartupError();
}

int MainData::roleFlag(const QString &field) const
{
    if (!cds_main_role.active() || cds_main_role.isEmpty())
        return 0;
    const dataset::TField *f = cds_main_role.findField(field);
    return f ? f->asInteger() : 0;
}

namespace {

QString number(int n)
{
    return QString::number(n);
}

// Appends a condition, joined with " and " when there is one already.
void appendCondition(QString &conditions, const QString &condition)
{
    if (!conditions.isEmpty())
        conditions += QStringLiteral(" and ");
    conditions += condition;
}

void addDept(dataset::TClientDataSet &depts, int dept)
{
    depts.append();
    depts.fieldByName(QStringLiteral("dept_number"))->setValue(dept);
    depts.post();
}

} // namespace

void MainData::loadPV()
{
    const QString role = Session.role_number;
    const QString employee = number(Session.employee_number);

    dataset::TClientDataSet t;
    readOrFail(t, QStringLiteral("select last_pv_datetime from ss_setup"));
    Session.last_pv_datetime = t.isEmpty() ? QDateTime() : t.field(0)->asDateTime();

    readOrFail(cds_main_role, QStringLiteral("select * from ss_role where role_number=") + role);
    Session.frame_size_enabled = roleFlag(QStringLiteral("f_frame_size")) > 0;
    readOrFail(cds_main_setup, QStringLiteral(" select * from ss_setup "));
    readOrFail(cds_main_dept, QStringLiteral(" select * from dd_dept where 1=0 "));
    Session.company_name = cds_main_setup.isEmpty() ? QString() : cds_main_setup.fieldByName(QStringLiteral("company_name"))->asString();

    // Documents shared with this user by their operators.
    readOrFail(cds_main_share, QStringLiteral(" select * from pv_employee_share where receipt_employee_number=") + employee);
    Session.share_list_view.clear();
    Session.share_list_view_sales.clear();
    for (cds_main_share.first(); !cds_main_share.eof(); cds_main_share.next()) {
        if (cds_main_share.fieldByName(QStringLiteral("f_share_view_list"))->asInteger() <= 0)
            continue;
        const QString e = cds_main_share.fieldByName(QStringLiteral("share_employee_number"))->asString();
        Session.share_list_view += QStringLiteral(" or operator.employee_number=") + e;
        Session.share_list_view_sales += QStringLiteral(" or operator.employee_number=") + e + QStringLiteral(" or sales.employee_number=") + e;
    }

    // Document types that their operator alone, or his department, may see.
    readOrFail(t, QStringLiteral(" select order_type_number,f_view_self,f_view_self_dept from pv_order_type where role_number=") + role
                      + QStringLiteral(" and (f_view_self=1 or f_view_self_dept=1)"));
    Session.list_view_self_sql.clear();
    Session.list_view_self_sales_sql.clear();
    Session.lower_depts.clear();
    Session.lower_depts_sales.clear();
    QStringList deptTypes;
    for (t.first(); !t.eof(); t.next()) {
        const QString type = t.fieldByName(QStringLiteral("order_type_number"))->asString();
        if (t.fieldByName(QStringLiteral("f_view_self"))->asInteger() == 1) {
            appendCondition(Session.list_view_self_sql, QStringLiteral(" not (head.order_type_number=") + type
                                                            + QStringLiteral(" and operator.employee_number<>") + employee + QLatin1Char(')'));
            appendCondition(Session.list_view_self_sales_sql,
                            QStringLiteral(" not (head.order_type_number=") + type + QStringLiteral(" and operator.employee_number<>")
                                + employee + QStringLiteral(" and sales.employee_number<>") + employee + QLatin1Char(')'));
        }
        if (t.fieldByName(QStringLiteral("f_view_self_dept"))->asInteger() == 1)
            deptTypes << type;
    }
    if (!deptTypes.isEmpty()) {
        if (Session.dept_number > 0) {
            const QString d = number(Session.dept_number);
            Session.lower_depts = QStringLiteral(" and operator.dept_number <>") + d;
            Session.lower_depts_sales = QStringLiteral(" and operator.dept_number <>") + d + QStringLiteral(" and sales.dept_number <>") + d;
            addDept(cds_main_dept, Session.dept_number);
            // The department tree, level by level; a department met twice (a
            // cycle in the parent links) is not walked again.
            QSet<int> seen{Session.dept_number};
            QString level = QStringLiteral(" or parent_number=") + d;
            while (!level.isEmpty()) {
                dataset::TClientDataSet children;
                readOrFail(children, QStringLiteral("select dept_number from dd_dept where 1=0 ") + level);
                level.clear();
                for (children.first(); !children.eof(); children.next()) {
                    const int child = children.field(0)->asInteger();
                    if (seen.contains(child))
                        continue;
                    seen.insert(child);
                    const QString c = number(child);
                    Session.lower_depts += QStringLiteral(" and operator.dept_number<>") + c;
                    Session.lower_depts_sales += QStringLiteral(" and operator.dept_number<>") + c + QStringLiteral(" and sales.dept_number<>") + c;
                    addDept(cds_main_dept, child);
                    level += QStringLiteral(" or parent_number=") + c;
                }
            }
            for (const QString &type : deptTypes) {
                appendCondition(Session.list_view_self_sql, QStringLiteral(" not (head.order_type_number=") + type + Session.lower_depts + QStringLiteral(" )"));
                appendCondition(Session.list_view_self_sales_sql,
                                QStringLiteral(" not (head.order_type_number=") + type + Session.lower_depts_sales + QStringLiteral(" )"));
            }
        } else {
            for (const QString &type : deptTypes) {
                appendCondition(Session.list_view_self_sql, QStringLiteral(" not (head.order_type_number=") + type
                                                                + QStringLiteral("  and operator.employee_number<>") + employee + QLatin1Char(')'));
                appendCondition(Session.list_view_self_sales_sql,
                                QStringLiteral(" not (head.order_type_number=") + type + QStringLiteral("  and operator.employee_number<>")
                                    + employee + QStringLiteral(" and sales.employee_number<>") + employee + QLatin1Char(')'));
            }
        }
    }
    if (!Session.list_view_self_sql.isEmpty())
        Session.list_view_self_sql = QStringLiteral(" and ((") + Session.list_view_self_sql + QLatin1Char(')') + Session.share_list_view + QLatin1Char(')');
    if (!Session.list_view_self_sales_sql.isEmpty())
        Session.list_view_self_sales_sql =
            QStringLiteral(" and ((") + Session.list_view_self_sales_sql + QLatin1Char(')') + Session.share_list_view_sales + QLatin1Char(')');

    readOrFail(cds_main_pv,
               QStringLiteral(" select f.order_type_number, f.f_verify,f.f_monitor,f.f_purview,f.f_variable_purview,f.f_modify_after_verify,"
                              " e.f_new,e.f_modify,e.f_delete,e.f_view, e.f_modify_self,e.f_delete_self,e.f_view_self,"
                              " e.f_modify_self_dept,e.f_delete_self_dept,e.f_view_self_dept,"
                              " c.max_verify_class_number,d.max_print_verify_class_number from ss_order_type_company as f "
                              " left join pv_order_type as e on e.role_number=")
                   + role
                   + QStringLiteral(" and e.order_type_number=f.order_type_number left join ( select max(verify_class_number) as "
                                    "max_verify_class_number,order_type_number from pv_order_verify  group by order_type_number ) as c on "
                                    "c.order_type_number=f.order_type_number left join ( select max(verify_class_number) as "
                                    "max_print_verify_class_number,order_type_number from pv_order_verify  where f_verify_print>0 group by "
                                    "order_type_number ) as d on d.order_type_number=f.order_type_number where f.company_number=")
                   + number(Session.company_number));
    readOrFail(cds_main_verify, QStringLiteral("select * from pv_order_verify where role_number=") + role
                                    + QStringLiteral(" order by order_type_number,role_number,verify_class_number"));
}

void MainData::ReloadPV()
{
    try {
        dataset::TClientDataSet t;
        readOrFail(t, QStringLiteral("select last_pv_datetime from ss_setup"));
        const QDateTime stored = t.isEmpty() ? QDateTime() : t.field(0)->asDateTime();
        if (stored.isValid() && (!Session.last_pv_datetime.isValid() || stored > Session.last_pv_datetime))
            loadPV();
    } catch (const std::exception &e) {
        data::XSaveErrorMessage(0, 0, QStringLiteral("ReloadPV ") + QString::fromUtf8(e.what()));
    }
}

} // namespace kt::sessiondata
