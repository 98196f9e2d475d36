#pragma once

#include <QJsonObject>
#include <QStringList>
#include <QVariantList>

namespace kt::server {

// The one statement that stores a company's information record into its
// directory entry. cm_update_datetime becomes `nowWallMs`; each member of
// the record that names a column of the entry sets that column (other
// members are passed over):
//
//   cm_company_name, cm_company_print_head,
//   cm_employee_count, cm_user_count         text, empty text kept
//   cm_fm_update_datetime                    text, a 上午/下午 time put on the 24-hour clock
//   cm_kterp_datetime, cm_min_order_date,
//   cm_max_order_date                        date-time (see AmPmDateTime); empty is NULL
//
// A date-time that cannot be read is stored as NULL and named in problems.
// Column names come from the list above, never from the record; every value
// is a parameter of the statement, the entry's name the last one.
struct CompanyInfoUpdate {
    QString sql;
    QVariantList values;
    QStringList problems;
};

CompanyInfoUpdate companyInfoUpdate(const QJsonObject &info, const QString &companyServerName, qint64 nowWallMs);

} // namespace kt::server
