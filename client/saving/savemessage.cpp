/*
 * Sends the verification notices of a save when the user holds the verification right. After a new
 * document it notifies the employees of every role marked for notices on this type, except the
 * sender; after a verification or its cancellation it notifies the document's operator, but only
 * when the acting user's role is marked for notices on this type. Each recipient gets one
 * me_message row, all sharing one message_id and saved in one delta batch, and then the message
 * server is told; a failed read or save shows a message instead.
 */
#include "client/saving/savemessage.h"

#include "client/data/dahelpers.h"
#include "client/foundation/messages.h"
#include "client/foundation/privatemessages.h"
#include "client/foundation/session.h"
#include "client/model/documentmodel.h"
#include "client/model/fieldvalues.h"
#include "client/model/savekinds.h"

namespace kt::saving {

using dataset::TClientDataSet;
using foundation::Session;
using model::intField;
using model::textField;

namespace {

// Employee numbers from a query.
QStringList numbersOf(const QString &sql)
{
    // A failed query gives an empty list, which the callers treat as nobody to notify; only the
    // first column is read, as an integer.
    TClientDataSet rows;
    QStringList out;
    if (data::GetData(rows, sql) != 1)
        return out;
    for (rows.first(); !rows.eof(); rows.next())
        out << QString::number(rows.field(0)->asInteger());
    return out;
}

} // namespace

void saveMessage(model::DocumentModel &w)
{
    if (w.right("f_verify") <= 0)
        return;
    const QString type = QString::number(w.iOrder_type_number);
    TClientDataSet *master = w.masterTable();
    const QString codeField = w.orderTypeText("order_num_field").trimmed();
    const QString code = master && !codeField.isEmpty() ? textField(*master, codeField).trimmed() : QString();
    // For example, type name "Order" and code "A01" give "Order：A01"; without a code only the type
    // name remains.
    const QString what = w.orderTypeText("order_type_name") + (code.isEmpty() ? QString() : QStringLiteral("：") + code);

    QStringList recipients;
    QString text;
    switch (w.iSave_Type_number) {
    case model::SaveKind::NewSaved: {
        const QStringList roles = numbersOf(QStringLiteral(" select role_number from pv_order_verify where f_verify_message=1 and order_type_number=") + type);
        if (roles.isEmpty())
            return;
        QStringList conditions;
        for (const QString &r : roles)
            conditions << QStringLiteral(" role_number=") + r;
        // For example, roles 3 and 5 give "(role_number=3 or role_number=5)", minus the sender's
        // own employee number.
        recipients = numbersOf(QStringLiteral("select employee_number from dd_employee where (") + conditions.join(QStringLiteral(" or "))
                               + QStringLiteral(") and employee_number<>") + QString::number(Session.employee_number));
        text = Session.employee_name + QStringLiteral(" 创建了") + what + QStringLiteral("，等待审核。");
        break;
    }
    case model::SaveKind::Verified:
    case model::SaveKind::VerifyCancelled: {
        bool isRole = false;
        // A role that is not a number ends here without any notice.
        const int role = Session.role_number.trimmed().toInt(&isRole);
        if (!isRole || data::GetString(QStringLiteral("select count(*) from pv_order_verify where order_type_number=") + type
                                       + QStringLiteral(" and f_verify_message=1 and role_number=") + QString::number(role))
                               .toInt()
                           <= 0)
            return;
        // Without a master row the lookup asks for employee 0.
        recipients = numbersOf(QStringLiteral("select employee_number from dd_employee where employee_number=")
                               + QString::number(master ? intField(*master, "operator_number") : 0));
        text = Session.employee_name + (w.iSave_Type_number == model::SaveKind::Verified ? QStringLiteral(" 审核了") : QStringLiteral(" 取消审核")) + what;
        break;
    }
    default:
        return;
    }
    if (recipients.isEmpty())
        return;

    TClientDataSet messages;
    // A zero-row select gives the table's columns to append into.
    bool stored = data::GetData(messages, QStringLiteral(" select top 0 * from me_message")) == 1;
    if (stored) {
        const QDateTime now = data::GetTime(0);
        const QVariant id = w.formValue(QStringLiteral("message_id")); // one message, however many recipients
        for (const QString &recipient : recipients) {
            messages.append();
            auto set = [&](const char *column, const QVariant &value) { model::setIfPresent(messages, QLatin1String(column), value); };
            set("order_type_number", 269);
            set("message_id", id);
            set("message_type_number", 3);
            set("send_employee_number", Session.employee_number);
            set("send_datetime", now);
            set("receipt_employee_number", recipient.toInt());
            set("f_receipt", 0);
            set("message", text);
            if (Session.xb_web)
                set("enterprise_number", Session.enterprise_number);
            set("send_order_type_number", w.iOrder_type_number);
            set("send_order_number", w.iOrder_number);
            set("f_send_link", 1);
            messages.post();
        }
        data::DeltaBatch batch;
        batch.deltas << messages.delta();
        batch.tables << QStringLiteral("me_message");
        // From here stored means the batch was saved, not just that the columns were read.
        stored = data::SaveDelta(batch) >= 0;
    }
    if (!stored) {
        foundation::ShowMsg(QStringLiteral("消息发送失败"), w.caption());
        return;
    }
    // The recipients' clients signed in to the message server hear of it at
    // once: their message window (269) for the sender reloads the stored rows.
    // The others find the rows in their message list.
    foundation::sendPrivateMessage(QString::number(Session.employee_number), QLatin1Char('(') + recipients.join(QLatin1Char(',')) + QLatin1Char(')'),
                                   QStringLiteral("269"), QString());
}

} // namespace kt::saving
