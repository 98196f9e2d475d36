/*
 * Builds the parameterised update that stores a company's information record. A fixed table of
 * known columns decides which JSON members are used and how each becomes a value. Every value
 * enters the parameter list right after its "= ?" assignment, with the entry's name last.
 */
#include "server/companyinfoupdate.h"
#include "platform/dataset/values.h"
#include "server/ampmdatetime.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace kt::server {

namespace {

// Text stores the member as text, StampText as text with any 上午/下午 time rewritten, and DateTime as
// wall-clock milliseconds or NULL.
enum class ColumnKind { Text, StampText, DateTime };

struct InfoColumn {
    const char *name;
    ColumnKind kind;
};

constexpr InfoColumn kInfoColumns[] = {
    {"cm_company_name", ColumnKind::Text},
    {"cm_company_print_head", ColumnKind::Text},
    {"cm_fm_update_datetime", ColumnKind::StampText},
    {"cm_kterp_datetime", ColumnKind::DateTime},
    {"cm_min_order_date", ColumnKind::DateTime},
    {"cm_max_order_date", ColumnKind::DateTime},
    {"cm_employee_count", ColumnKind::Text},
    {"cm_user_count", ColumnKind::Text},
};

QVariant wallClock(qint64 ms)
{
    return QVariant::fromValue(dataset::values::WallClockValue{ms});
}

// A member as the text it stands for; null stands for empty text.
QString memberText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String: return value.toString();
    // Numbers go through QVariant, so 12 becomes "12" and 1.5 becomes "1.5"; null and undefined
    // members become empty text.
    case QJsonValue::Double: return value.toVariant().toString();
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default: return {};
    }
}

QVariant columnValue(const InfoColumn &column, const QString &text, QStringList &problems)
{
    switch (column.kind) {
    case ColumnKind::Text: return text;
    case ColumnKind::StampText: return readAmPmDateTime(text).text;
    case ColumnKind::DateTime: {
        const AmPmDateTime when = readAmPmDateTime(text);
        // Blank or whitespace-only text is stored as NULL without being reported.
        if (when.text.trimmed().isEmpty())
            return {};
        if (!when.wallMs) {
            problems << QStringLiteral("%1 不是日期时间，存为空值: %2").arg(QLatin1String(column.name), text);
            return {};
        }
        return wallClock(*when.wallMs);
    }
    }
    return {};
}

} // namespace

CompanyInfoUpdate companyInfoUpdate(const QJsonObject &info, const QString &companyServerName, qint64 nowWallMs)
{
    CompanyInfoUpdate update;
    // cm_update_datetime always comes first, so the statement sets at least one column even when
    // the record names none of the listed ones.
    QStringList assignments{QStringLiteral("cm_update_datetime = ?")};
    update.values << wallClock(nowWallMs);
    for (const InfoColumn &column : kInfoColumns) {
        const QString name = QLatin1String(column.name);
        // Members outside kInfoColumns are ignored, and a listed column that the record lacks is
        // left untouched rather than cleared.
        if (!info.contains(name))
            continue;
        assignments << name + QStringLiteral(" = ?");
        update.values << columnValue(column, memberText(info.value(name)), update.problems);
    }
    update.sql = QStringLiteral("update sv_company_list set ") + assignments.join(QStringLiteral(", "))
                 + QStringLiteral(" where company_server_name = ?");
    update.values << companyServerName;
    return update;
}

} // namespace kt::server
