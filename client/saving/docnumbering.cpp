/*
 * Turns a document type's numbering rule into a printed code and draws the counter behind it.
 * saveData_getNum reads the rule's counter row (per enterprise in multi-enterprise mode), then
 * resets or raises it by period. It commits that row in its own save, and only then formats the
 * code with formatDocumentCode and writes it into the document's master rows. documentCodePeriod
 * decides when a counter restarts: per day, month or year, or never when the rule has no date
 * mark.
 */
#include "client/saving/docnumbering.h"

#include "client/data/dahelpers.h"
#include "client/model/documentmodel.h"
#include "client/foundation/session.h"
#include "client/saving/savefields.h"
#include "client/saving/savepipeline.h"

namespace kt::saving {

using dataset::TClientDataSet;
using foundation::Session;

QString documentCodePeriod(const QString &rule, const QDate &date)
{
    // The finest unit wins, so a rule holding both 日 and 月 counts per day. A rule with none of the
    // three gives "", and its counter then never restarts.
    if (rule.contains(QStringLiteral("日")))
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    if (rule.contains(QStringLiteral("月")))
        return date.toString(QStringLiteral("yyyy-MM"));
    if (rule.contains(QStringLiteral("年")))
        return date.toString(QStringLiteral("yyyy"));
    return {};
}

namespace {

// Replaces the longest run of one character present in the text by value's
// last characters (a run of n characters takes the last n).
QString replaceLongestRun(const QString &text, QChar mark, int longest, const QString &value)
{
    // Every run of the longest present length is replaced, while shorter runs stay. For example,
    // "A000B00" with value "0000000042" becomes "A042B00".
    for (int n = longest; n >= 1; --n) {
        const QString run(n, mark);
        if (text.contains(run)) {
            QString result = text;
            return result.replace(run, value.right(n));
        }
    }
    return text;
}

} // namespace

QString formatDocumentCode(const QString &rule, int counter, const QDate &date)
{
    // The counter goes in first, so that digits of the date are never taken for it.
    const QString digits = QString::number(counter).rightJustified(10, QLatin1Char('0'));
    QString code = replaceLongestRun(rule, QLatin1Char('0'), 10, digits);
    const QString year = date.toString(QStringLiteral("yyyy"));
    // "年年" takes the year's last two digits, and "年年年年" takes all four.
    code = replaceLongestRun(code, QChar(0x5E74), 4, year);                                   // 年
    code = replaceLongestRun(code, QChar(0x6708), 2, date.toString(QStringLiteral("MM")));    // 月
    code = replaceLongestRun(code, QChar(0x65E5), 2, date.toString(QStringLiteral("dd")));    // 日
    return code;
}

int saveData_getNum(model::DocumentModel &w, const QString &num_rule_number, const QString &num_rule_str, const QString &order_num_field)
{
    // One time is read and used for both the period and the code, so the two always name the same
    // day.
    const QDateTime now = data::GetTime(0);
    const QString period = documentCodePeriod(num_rule_str, now.date());
    const QString table = Session.xb_web ? QStringLiteral("ss_num_enterprise") : QStringLiteral("ss_num");
    int counter = 0;
    bool drawn = false;
    // Each attempt rereads the row, so a failed read or save is retried from the value stored at
    // that moment. Before the fourth attempt, a pause of 1000 is asked of retryPause when one is
    // set.
    for (int attempt = 1; attempt <= 4 && !drawn; ++attempt) {
        if (attempt == 4 && retryPause())
            retryPause()(1000);
        TClientDataSet row;
        const QString sql = Session.xb_web ? QStringLiteral("select * from ss_num_enterprise where num_rule_number=") + num_rule_number
                                                 + QStringLiteral(" and enterprise_number=") + QString::number(Session.enterprise_number)
                                           : QStringLiteral("select * from ss_num where num_rule_number=") + num_rule_number;
        if (data::GetData(row, sql) != 1)
            continue;
        if (row.isEmpty()) {
            // A rule of the company has its row; an enterprise's first draw makes one.
            if (!Session.xb_web)
                return -1;
            row.append();
            row.fieldByName(QStringLiteral("enterprise_number"))->setValue(Session.enterprise_number);
            row.fieldByName(QStringLiteral("num_rule_number"))->setValue(num_rule_number.toInt());
        } else {
            row.edit();
        }
        // For a monthly rule, a row holding another month restarts at 1, while the same month with
        // max_number 7 gives 8. A null max_number also restarts at 1.
        if (textField(row, QStringLiteral("date_str")).trimmed() != period || isNullField(row, QStringLiteral("max_number"))) {
            row.fieldByName(QStringLiteral("date_str"))->setValue(period);
            counter = 1;
        } else {
            counter = intField(row, QStringLiteral("max_number")) + 1;
            row.fieldByName(QStringLiteral("date_str"))->setValue(period);
        }
        row.fieldByName(QStringLiteral("max_number"))->setValue(counter);
        row.post();
        data::DeltaBatch batch;
        batch.deltas = {row.delta(), {}, {}, {}, {}};
        batch.tables = {table, {}, {}, {}, {}};
        drawn = data::SaveDelta(batch) > 0;
    }
    if (!drawn)
        return -1;

    // The code is built only after the counter is committed.
    const QString code = formatDocumentCode(num_rule_str, counter, now.date());
    // The master index must lie in 1..iTable_count-1. Otherwise no row receives the code and the
    // result is still 1.
    if (w.iMaster_table > 0 && w.iMaster_table < w.iTable_count) {
        for (TClientDataSet *copy : {w.aCds_Table[size_t(w.iMaster_table)], w.aCds_Save[size_t(w.iMaster_table)].get()}) {
            // The working copy and the stored copy both get the same code, each only when it
            // exists, is open, has a row and has the column.
            if (!copy || !copy->active() || copy->isEmpty() || !hasField(*copy, order_num_field))
                continue;
            editRow(*copy);
            copy->fieldByName(order_num_field)->setValue(code);
            copy->post();
        }
    }
    return 1;
}

} // namespace kt::saving
