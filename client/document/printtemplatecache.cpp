/*
 * Keeps ss_fr3 template rows cached in the main window's cds_main_fr3 and reads the templates an
 * order type offers. refreshByNumber and refreshByName both go through refresh, which leaves the
 * cache cursor on the wanted row. A cached row is reloaded only when the database stamp is newer,
 * and a missing row is fetched and appended. Callers then read fr3_file from the cache's current
 * row, and storeTemplate writes edited bytes back with the editor's number and time. Anything that
 * touches the cache or the role flags throws std::logic_error while the main data are not loaded.
 */
#include "client/document/printtemplatecache.h"

#include "client/data/dahelpers.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "client/foundation/textutils.h"
#include "client/model/fieldvalues.h"
#include "client/sessiondata/maindata.h"
#include "platform/dataset/clientdataset.h"

#include <stdexcept>

namespace kt::document::printcache {

using dataset::TClientDataSet;

namespace {

sessiondata::MainData &mainData()
{
    if (!sessiondata::MainDataSets)
        throw std::logic_error("the main window's data are not loaded");
    return *sessiondata::MainDataSets;
}

QString roleNumber()
{
    // An empty role number becomes 0, so the joined SQL still has a value to compare.
    return foundation::Session.role_number.trimmed().isEmpty() ? QStringLiteral("0") : foundation::Session.role_number.trimmed();
}

// The stored modification time of the template the condition selects.
QDateTime storedStamp(const QString &condition)
{
    TClientDataSet stamp;
    // A failed or empty query gives an invalid time, which refresh treats as nothing newer to
    // load.
    if (data::GetData(stamp, QStringLiteral("select modify_datetime from ss_fr3 where ") + condition) < 0 || stamp.isEmpty())
        return {};
    return stamp.field(0)->asDateTime();
}

// Loads the template row the condition selects into the cache: over the
// current cached row, or as a new row.
bool loadRow(const QString &condition, bool replaceCurrent)
{
    TClientDataSet row;
    if (data::GetData(row, QStringLiteral("select fr3_number, fr3_name, fr3_file, modify_datetime from ss_fr3 where ") + condition) < 0
        || row.isEmpty())
        return false;
    TClientDataSet &fr3 = cache();
    // Replacing edits whatever row is current, so refresh does it only right after locating the
    // template.
    if (replaceCurrent)
        fr3.edit();
    else
        fr3.append();
    for (const char *name : {"fr3_number", "fr3_name", "fr3_file", "modify_datetime"})
        fr3.fieldByName(QString::fromLatin1(name))->setValue(row.fieldByName(QString::fromLatin1(name))->value());
    fr3.post();
    // The log is merged at once, so the cached row is not held as a pending change.
    fr3.mergeChangeLog();
    return true;
}

bool refresh(const QString &keyField, const QVariant &key, const QString &condition)
{
    TClientDataSet &fr3 = cache();
    if (fr3.locate(keyField, key)) {
        const QDateTime stored = storedStamp(condition);
        const QDateTime cached = fr3.fieldByName(QStringLiteral("modify_datetime"))->asDateTime();
        // Example: a row cached at 10:00 with 10:05 stored is reloaded. A cached row without a
        // time is reloaded whenever a stored time exists. If the reload fails, the call still
        // returns true with the older row current.
        if (stored.isValid() && (!cached.isValid() || stored > cached))
            loadRow(condition, true);
        return true;
    }
    // The new row is appended and then located by key, which also leaves the cursor on it.
    return loadRow(condition, false) && fr3.locate(keyField, key);
}

} // namespace

TClientDataSet &cache()
{
    return mainData().cds_main_fr3;
}

void readOffered(TClientDataSet &offered, int orderType, bool design)
{
    const QString type = QString::number(orderType);
    // A role with the all-templates flag gets every template of the type. Other roles get only the
    // templates granted to their role with view or design rights. Because of the left join, a
    // grant missing from ss_fr3_order yields a row of nulls, and variable_action_printInit_selfr3
    // later drops that row.
    const bool all = mainData().roleFlag(design ? QStringLiteral("f_all_print_design") : QStringLiteral("f_all_print_view")) > 0;
    QString sql;
    if (all)
        sql = QStringLiteral(" select * from ss_fr3_order where order_type_number=") + type + QStringLiteral(" order by show_index,operate_datetime");
    else
        sql = QStringLiteral(" select b.* from pv_fr3 as a left join ss_fr3_order as b on b.order_type_number=") + type
              + QStringLiteral(" and b.fr3_number=a.fr3_number") + QStringLiteral(" where a.order_type_number=") + type
              + QStringLiteral(" and a.role_number=") + roleNumber() + (design ? QStringLiteral(" and a.f_design>0") : QStringLiteral(" and a.f_view>0"))
              + QStringLiteral(" order by b.show_index,b.operate_datetime");
    data::GetData(offered, sql);
}

bool refreshByNumber(int fr3Number)
{
    return refresh(QStringLiteral("fr3_number"), fr3Number, QStringLiteral("fr3_number=") + QString::number(fr3Number));
}

bool refreshByName(const QString &fr3Name)
{
    // The name is passed through QuoteSql before it is placed between the quotes.
    return refresh(QStringLiteral("fr3_name"), fr3Name, QStringLiteral("fr3_name='") + foundation::QuoteSql(fr3Name) + QLatin1Char('\''));
}

bool storeTemplate(int fr3Number, const QByteArray &content)
{
    TClientDataSet row;
    // A template deleted since it was opened cannot be saved, and the user is told so.
    if (data::GetData(row, QStringLiteral("select * from ss_fr3 where fr3_number=") + QString::number(fr3Number)) < 0 || row.isEmpty()) {
        foundation::ShowMsg(QStringLiteral("报表格式已不存在，不能保存。"), QStringLiteral("报表设计"));
        return false;
    }
    row.edit();
    row.fieldByName(QStringLiteral("fr3_file"))->setValue(content);
    row.fieldByName(QStringLiteral("modify_number"))->setValue(foundation::Session.employee_number);
    row.fieldByName(QStringLiteral("modify_datetime"))->setValue(data::GetTime());
    row.post();
    data::DeltaBatch batch;
    batch.deltas << row.delta();
    batch.tables << QStringLiteral("ss_fr3");
    // Only a result above zero from SaveDelta counts as success.
    if (data::SaveDelta(batch) > 0)
        return true;
    foundation::ShowMsg(QStringLiteral("报表格式保存失败。"), QStringLiteral("报表设计"));
    return false;
}

} // namespace kt::document::printcache
