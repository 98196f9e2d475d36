// The links of the menu page: messages, unread messages, reminders, warnings,
// to-do items and personal settings, and the clock beside them.

#include "client/data/dahelpers.h"
#include "client/foundation/session.h"
#include "client/shell/mainlist.h"
#include "client/shell/menutexts.h"
#include "client/shell/menuwidgets.h"
#include "client/shell/progresswindow.h"
#include "client/shell/qtmessages.h"
#include "client/shell/windowopeners.h"

namespace kt::shell {

using foundation::Session;

namespace {

// Passed to prepareQuery by MainWarning in place of a type read from fm_order_type.
constexpr int kWarningType = 756;
// Point sizes used by setLinkHovered: normal and hovered.
constexpr int kLinkNormalSize = 11;
constexpr int kLinkHoveredSize = 12;

} // namespace

void TMain_List::connectLinks()
{
    // The document type to open is the link's tag: messages as a list in a
    // tab, to-do items and personal settings floating inside the page.
    const auto openByTag = [this](TMenuLabel *link, const QString &kind) {
        // The tag property is read at click time, so a tag set after connecting still counts.
        connect(link, &TMenuLabel::clicked, this, [this, link, kind] {
            // When no openWindow handler is registered, the click does nothing.
            if (windowOpeners().openWindow)
                windowOpeners().openWindow(kind, link->property("tag").toInt(), this);
        });
    };
    openByTag(lb_message, QStringLiteral("kt_query"));
    openByTag(lb_todo, QStringLiteral("kt_modal_query"));
    openByTag(lb_change_passwd, QStringLiteral("kt_modal_query"));
    connect(lb_unread_message, &TMenuLabel::clicked, this, &TMain_List::openUnreadMessage);
    connect(lb_remind, &TMenuLabel::clicked, this, [this] { MainRemind(true); });
    connect(lb_warning, &TMenuLabel::clicked, this, [this] { MainWarning(true); });
    // All six links get the hover growth, including the two that open through their own slots.
    for (TMenuLabel *link : {lb_message, lb_unread_message, lb_remind, lb_todo, lb_change_passwd, lb_warning}) {
        connect(link, &TMenuLabel::entered, this, [this, link] { setLinkHovered(link, true); });
        connect(link, &TMenuLabel::left, this, [this, link] { setLinkHovered(link, false); });
    }
}

// A hovered link grows; its bottom edge stays where it was.
void TMain_List::setLinkHovered(TMenuLabel *label, bool hovered)
{
    // QRect::bottom is top + height − 1, hence the +1 below. With y 100 and height 20 the bottom
    // is 119, and a new height of 22 moves y to 98.
    const int bottom = label->geometry().bottom();
    QFont f = label->font();
    f.setPointSize(hovered ? kLinkHoveredSize : kLinkNormalSize);
    label->setFont(f);
    label->adjustSize();
    label->move(label->x(), bottom - label->height() + 1);
}

void TMain_List::initMessage()
{
    // Success is not checked; an inactive dataset after a failed query leads to the hide branch.
    data::GetData(cds_unread_message,
                  QStringLiteral(" select a.*,b.employee_name as send_employee_name from me_message as a left join dd_employee as b on "
                                 "b.employee_number=a.send_employee_number where a.receipt_employee_number=")
                      + QString::number(Session.employee_number) + QStringLiteral(" and f_receipt=0"));
    if (cds_unread_message.active() && !cds_unread_message.isEmpty()) {
        lb_unread_message->setText(QStringLiteral("未 读 消 息（%1）").arg(cds_unread_message.recordCount()));
        lb_unread_message->adjustSize();
        lb_unread_message->show();
        // The sound plays only when at least one unread message exists.
        PlayNotifySound();
    } else {
        lb_unread_message->hide();
    }
}

// Opens the conversation of the first unread message's sender; his other
// messages count as seen from now on.
void TMain_List::openUnreadMessage()
{
    if (!cds_unread_message.active() || cds_unread_message.isEmpty())
        return;
    cds_unread_message.first();
    // The message type comes from the first row, that is, from the sender being opened.
    const int type = cds_unread_message.fieldByName(QStringLiteral("order_type_number"))->asInteger();
    const QVariant sender = cds_unread_message.fieldByName(QStringLiteral("send_employee_number"))->value();
    // deleteRecord leaves the cursor on the following row, so next() runs only when nothing was
    // deleted; otherwise a row would be skipped.
    while (!cds_unread_message.eof()) {
        if (cds_unread_message.fieldByName(QStringLiteral("send_employee_number"))->value() == sender)
            cds_unread_message.deleteRecord();
        else
            cds_unread_message.next();
    }
    // The count shown is what remains locally in cds_unread_message after removing the sender's
    // rows.
    const int left = cds_unread_message.recordCount();
    if (left > 0) {
        lb_unread_message->setText(QStringLiteral("未 读 消 息（%1）").arg(left));
        lb_unread_message->adjustSize();
    } else {
        lb_unread_message->hide();
    }
    if (windowOpeners().openMessageWindow)
        windowOpeners().openMessageWindow(type, sender.toInt(), true);
    showLab();
}

void TMain_List::MainWarning(bool b_show_all)
{
    const auto &prepare = windowOpeners().prepareQuery;
    // When no prepareQuery handler is registered, the label is left as it is.
    if (!prepare)
        return;
    const PreparedWindow prepared = prepare(kWarningType, this);
    if (prepared.warningCount < 1) {
        lb_warning->hide();
    } else {
        lb_warning->setText(QStringLiteral("预   警（%1）").arg(prepared.warningCount));
        lb_warning->adjustSize();
        lb_warning->show();
    }
    // A prepared window is shown only when there are warnings and either all are requested or
    // prepared.warningToday is set; otherwise it is deleted here.
    if (prepared.window) {
        if (prepared.warningCount > 0 && (b_show_all || prepared.warningToday))
            prepared.window->show();
        else
            delete prepared.window;
    }
    showLab();
}

void TMain_List::MainRemind(bool b_show_all, TLoadFrmProgress *progress)
{
    const auto &prepare = windowOpeners().prepareQuery;
    if (!prepare)
        return;
    dataset::TClientDataSet types;
    if (data::GetData(types, QStringLiteral(" select a.order_type_number from fm_order_type as a  where f_main_remind=1 and ")
                                 + Session.company_sql) != 1)
        return;
    // Counts document types with a reminder, not individual reminders.
    int count = 0;
    for (types.first(); !types.eof(); types.next()) {
        const PreparedWindow prepared = prepare(types.field(0)->asInteger(), this);
        if (prepared.remind)
            ++count;
        if (prepared.window) {
            if (prepared.remind && (b_show_all || prepared.remindToday))
                prepared.window->show();
            else
                delete prepared.window;
        }
        // The bar advances once per type and stops at 100.
        if (progress)
            progress->setPosition(std::min(progress->position() + 1, 100));
    }
    if (count > 0) {
        lb_remind->setText(QStringLiteral("今 天 提 醒（%1）").arg(count));
        lb_remind->adjustSize();
        lb_remind->show();
    } else {
        lb_remind->hide();
    }
    showLab();
}

// The links below the message link share its left edge; the warning link
// stands left of it.
void TMain_List::showLab()
{
    // Only x is aligned to the message link; each link keeps its own y.
    for (TMenuLabel *link : {lb_unread_message, lb_remind, lb_todo})
        link->move(lb_message->x(), link->y());
    // A hidden warning link keeps its old place.
    if (!lb_warning->isHidden())
        lb_warning->move(lb_message->x() - 115, lb_warning->y());
}

void TMain_List::updateClock()
{
    lb_time->setText(menuClockText(QDateTime::currentDateTime()));
    // Placing again after the new text keeps the clock's right edge fixed while its width changes.
    placeClock();
}

} // namespace kt::shell
