/*
 * Loads the current role's rights into cached datasets and the Session, together with the SQL
 * conditions that limit lists to a user's own, department's or shared documents. Each read goes
 * through readOrFail, which throws StartupError when GetData does not return 1. loadPV does every
 * read into locals, builds the conditions, and only then takes the stores and strings over.
 * ReloadPV compares the stamp in ss_setup with the one stored in the Session and reloads only when
 * it is newer, logging a failure instead of passing it on; roleFlag and sharedBy read the cached
 * sets.
 */
#include "client/sessiondata/maindata.h"
#include "client/data/dahelpers.h"
#include "client/foundation/session.h"
#include "client/sessiondata/startuperror.h"

#include <QSet>

namespace kt::sessiondata {

using foundation::Session;

// The process-wide instance, used wherever MainDataSets is referenced.
MainData *MainDataSets = nullptr;

void readOrFail(dataset::TClientDataSet &ds, const QString &sql)
{
    if (data::GetData(ds, sql) != 1)
        throw StartupError();
}

int MainData::roleFlag(const QString &field) const
{
    // Returns 0 when the role has not been loaded, has no row, or lacks the field.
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
    // For example "a" followed by "b" gives "a and b"; the first condition is added as it is.
    if (!conditions.isEmpty())
        conditions += QStringLiteral(" and ");
    conditions += condition;
}

// The permission conditions of the Session, built before they are taken over.
struct RightsStrings {
    // Collected by loadPV and copied into the Session only after every read has worked.
    QString shareView, shareViewSales, selfSql, selfSalesSql, lowerDepts, lowerDeptsSales;
};

void addDept(dataset::TClientDataSet &depts, int dept)
{
    // Appends a row carrying only dept_number to the structure-only department set.
    depts.append();
    depts.fieldByName(QStringLiteral("dept_number"))->setValue(dept);
    depts.post();
}

} // namespace

bool MainData::sharedBy(int operatorNumber, const char *flag) const
{
    if (!cds_main_share.active())
        return false;
    dataset::TClientDataSet share;
    // A cloned cursor walks the rows, so cds_main_share's own position stays where it was; the
    // const_cast is needed because the method is const.
    share.cloneCursor(const_cast<dataset::TClientDataSet &>(cds_main_share), true);
    for (share.first(); !share.eof(); share.next())
        if (share.fieldByName(QStringLiteral("share_employee_number"))->asInteger() == operatorNumber
            && share.findField(QLatin1String(flag)) && share.fieldByName(QLatin1String(flag))->asInteger() > 0)
            return true;
    return false;
}

// When the rights were last changed (ss_setup.last_pv_datetime).
QDateTime MainData::rightsStamp()
{
    dataset::TClientDataSet t;
    readOrFail(t, QStringLiteral("select last_pv_datetime from ss_setup"));
    // An empty ss_setup gives an invalid stamp, which ReloadPV treats as nothing to reload.
    return t.isEmpty() ? QDateTime() : t.field(0)->asDateTime();
}

void MainData::loadPV()
{
    loadPV(rightsStamp());
}

void MainData::loadPV(const QDateTime &stamp)
{
    // Everything is read first and taken over only when every read worked: a
    // failed reload keeps the rights and the own-documents conditions as they
    // were, and its stamp is not taken, so the next reload tries again.
    const QString role = Session.role_number;
    const QString employee = number(Session.employee_number);
    RightsStrings v;

    dataset::TClientDataSet t, roleRows, setupRows, deptRows, shareRows, pvRows, verifyRows;

    readOrFail(roleRows, QStringLiteral("select * from ss_role where role_number=") + role);
    readOrFail(setupRows, QStringLiteral(" select * from ss_setup "));
    // The 1=0 condition returns no rows, only dd_dept's structure, which addDept fills with the
    // visible departments.
    readOrFail(deptRows, QStringLiteral(" select * from dd_dept where 1=0 "));

    // Documents shared with this user by their operators.
    readOrFail(shareRows, QStringLiteral(" select * from pv_employee_share where receipt_employee_number=") + employee);
    for (shareRows.first(); !shareRows.eof(); shareRows.next()) {
        if (shareRows.fieldByName(QStringLiteral("f_share_view_list"))->asInteger() <= 0)
            continue;
        const QString e = shareRows.fieldByName(QStringLiteral("share_employee_number"))->asString();
        // Sharer 7 adds " or operator.employee_number=7", and the sales variant also adds the
        // sales employee.
        v.shareView += QStringLiteral(" or operator.employee_number=") + e;
        v.shareViewSales += QStringLiteral(" or operator.employee_number=") + e + QStringLiteral(" or sales.employee_number=") + e;
    }

    // Document types that their operator alone, or his department, may see.
    readOrFail(t, QStringLiteral(" select order_type_number,f_view_self,f_view_self_dept from pv_order_type where role_number=") + role
                      + QStringLiteral(" and (f_view_self=1 or f_view_self_dept=1)"));
    QStringList deptTypes;
    for (t.first(); !t.eof(); t.next()) {
        const QString type = t.fieldByName(QStringLiteral("order_type_number"))->asString();
        if (t.fieldByName(QStringLiteral("f_view_self"))->asInteger() == 1) {
            // Type 221 for employee 5 gives " not (head.order_type_number=221 and
            // operator.employee_number<>5)", which hides other operators' documents of that type.
            appendCondition(v.selfSql, QStringLiteral(" not (head.order_type_number=") + type
                                                            + QStringLiteral(" and operator.employee_number<>") + employee + QLatin1Char(')'));
            appendCondition(v.selfSalesSql,
                            QStringLiteral(" not (head.order_type_number=") + type + QStringLiteral(" and operator.employee_number<>")
                                + employee + QStringLiteral(" and sales.employee_number<>") + employee + QLatin1Char(')'));
        }
        if (t.fieldByName(QStringLiteral("f_view_self_dept"))->asInteger() == 1)
            deptTypes << type;
    }
    if (!deptTypes.isEmpty()) {
        if (Session.dept_number > 0) {
            const QString d = number(Session.dept_number);
            v.lowerDepts = QStringLiteral(" and operator.dept_number <>") + d;
            v.lowerDeptsSales = QStringLiteral(" and operator.dept_number <>") + d + QStringLiteral(" and sales.dept_number <>") + d;
            addDept(deptRows, Session.dept_number);
            // The department tree, level by level; a department met twice (a
            // cycle in the parent links) is not walked again.
            QSet<int> seen{Session.dept_number};
            // Each pass asks for the children of every department found in the previous pass, e.g.
            // "where 1=0 or parent_number=3 or parent_number=8"; the loop ends when a pass finds
            // no new department.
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
                    v.lowerDepts += QStringLiteral(" and operator.dept_number<>") + c;
                    v.lowerDeptsSales += QStringLiteral(" and operator.dept_number<>") + c + QStringLiteral(" and sales.dept_number<>") + c;
                    addDept(deptRows, child);
                    level += QStringLiteral(" or parent_number=") + c;
                }
            }
            for (const QString &type : deptTypes) {
                // For each department-limited type, documents whose operator's department is none
                // in the tree are excluded.
                appendCondition(v.selfSql, QStringLiteral(" not (head.order_type_number=") + type + v.lowerDepts + QStringLiteral(" )"));
                appendCondition(v.selfSalesSql,
                                QStringLiteral(" not (head.order_type_number=") + type + v.lowerDeptsSales + QStringLiteral(" )"));
            }
        } else {
            // Without a department of their own, department-limited types fall back to the user's
            // own documents.
            for (const QString &type : deptTypes) {
                appendCondition(v.selfSql, QStringLiteral(" not (head.order_type_number=") + type
                                                                + QStringLiteral("  and operator.employee_number<>") + employee + QLatin1Char(')'));
                appendCondition(v.selfSalesSql,
                                QStringLiteral(" not (head.order_type_number=") + type + QStringLiteral("  and operator.employee_number<>")
                                    + employee + QStringLiteral(" and sales.employee_number<>") + employee + QLatin1Char(')'));
            }
        }
    }
    if (!v.selfSql.isEmpty())
        v.selfSql = QStringLiteral(" and ((") + v.selfSql + QLatin1Char(')') + v.shareView + QLatin1Char(')');
    if (!v.selfSalesSql.isEmpty())
        v.selfSalesSql =
            QStringLiteral(" and ((") + v.selfSalesSql + QLatin1Char(')') + v.shareViewSales + QLatin1Char(')');

    // One row per document type of the company, with the role's flags joined on, and the highest
    // verify class overall and the highest one that may print.
    readOrFail(pvRows,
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
    readOrFail(verifyRows, QStringLiteral("select * from pv_order_verify where role_number=") + role
                                    + QStringLiteral(" order by order_type_number,role_number,verify_class_number"));

    // Every read worked: take it all over.
    cds_main_role.assignStore(roleRows.store());
    cds_main_setup.assignStore(setupRows.store());
    cds_main_dept.assignStore(deptRows.store());
    cds_main_share.assignStore(shareRows.store());
    cds_main_pv.assignStore(pvRows.store());
    cds_main_verify.assignStore(verifyRows.store());
    // The stamp is stored only here, so a reload that failed earlier leaves the old stamp and is
    // tried again next time.
    Session.last_pv_datetime = stamp;
    Session.frame_size_enabled = roleFlag(QStringLiteral("f_frame_size")) > 0;
    Session.company_name = cds_main_setup.isEmpty() ? QString() : cds_main_setup.fieldByName(QStringLiteral("company_name"))->asString();
    Session.share_list_view = v.shareView;
    Session.share_list_view_sales = v.shareViewSales;
    Session.list_view_self_sql = v.selfSql;
    Session.list_view_self_sales_sql = v.selfSalesSql;
    Session.lower_depts = v.lowerDepts;
    Session.lower_depts_sales = v.lowerDeptsSales;
}

void MainData::ReloadPV()
{
    try {
        const QDateTime stored = rightsStamp();
        // Reloads when the stored stamp is valid and newer, or when none has been taken yet.
        if (stored.isValid() && (!Session.last_pv_datetime.isValid() || stored > Session.last_pv_datetime))
            loadPV(stored);
    } catch (const std::exception &e) {
        // A failure raised as a std::exception is logged, and the current rights stay, because
        // loadPV takes nothing over before its last read.
        data::XSaveErrorMessage(0, 0, QStringLiteral("ReloadPV ") + QString::fromUtf8(e.what()));
    }
}

} // namespace kt::sessiondata
