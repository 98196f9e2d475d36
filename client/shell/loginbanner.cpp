/*
 * Paints a diagonal blue-to-green gradient over the whole widget and the session's application
 * title in bold 16-point white.
 */
#include "client/shell/loginbanner.h"
#include "client/foundation/session.h"

#include <QLinearGradient>
#include <QPainter>

namespace kt::shell {

void LoginBanner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(42, 110, 160));
    g.setColorAt(1, QColor(120, 180, 140));
    p.fillRect(rect(), g);
    p.setPen(Qt::white);
    QFont f = font();
    f.setPointSize(16);
    f.setBold(true);
    p.setFont(f);
    // The title is indented 20 pixels and centred vertically.
    p.drawText(rect().adjusted(20, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, foundation::Session.app_title);
}

} // namespace kt::shell
