// The title bar of a window shown over others: close, maximise or restore,
// dock to the right edge of the parent and back, and dragging by the bar.
// A window floats either inside the window at the root of its chain or in a
// modal dialog of its own; the bar moves whichever holds it.

#include "client/document/ktorder.h"
#include "client/document/searchpopup.h"
#include "platform/widgets/grid.h"

#include <QKeyEvent>
#include <QTreeView>

#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

namespace kt::document {

namespace {

// The widget the title bar moves and resizes, and the area it lives in.
QWidget *movedWidget(TKTOrder &w)
{
    if (auto *dialog = qobject_cast<QDialog *>(w.parentWidget()))
        return dialog;
    return &w;
}

QRect areaOf(QWidget *moved)
{
    if (moved->isWindow()) {
        QWidget *owner = moved->parentWidget() ? moved->parentWidget()->window() : nullptr;
        return owner ? owner->geometry() : moved->geometry();
    }
    return moved->parentWidget() ? moved->parentWidget()->rect() : moved->geometry();
}

} // namespace

void TKTOrder::modal_toolbar_maxClick()
{
    QWidget *moved = movedWidget(*this);
    if (moved->isWindow()) {
        moved->isMaximized() ? moved->showNormal() : moved->showMaximized();
        return;
    }
    const QRect area = areaOf(moved);
    if (moved->geometry() == area && m_normalGeometry.isValid()) {
        moved->setGeometry(m_normalGeometry);
    } else {
        m_normalGeometry = moved->geometry();
        moved->setGeometry(area);
    }
}

void TKTOrder::modal_toolbar_rightClick()
{
    QWidget *moved = movedWidget(*this);
    if (moved->isWindow() && moved->isMaximized())
        moved->showNormal();
    if (m_dockedRight) {
        m_dockedRight = false;
        if (m_undockedGeometry.isValid())
            moved->setGeometry(m_undockedGeometry);
        return;
    }
    m_undockedGeometry = moved->geometry();
    const QRect area = areaOf(moved);
    const int width = std::min(moved->width(), area.width());
    moved->setGeometry(QRect(area.right() - width + 1, area.top(), width, area.height()));
    m_dockedRight = true;
}

bool TKTOrder::eventFilter(QObject *watched, QEvent *event)
{
    if (m_search && watched == m_search->grid()->view() && event->type() == QEvent::KeyPress)
        return searchPopupKey(static_cast<QKeyEvent *>(event));
    if (watched != modal_tool_bar && watched != modal_toolbar_caption)
        return QWidget::eventFilter(watched, event);
    QWidget *moved = movedWidget(*this);
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        modal_toolbar_maxClick();
        return true;
    case QEvent::MouseButtonPress:
        moved->raise();
        m_dragOffset = static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - moved->pos();
        return false;
    case QEvent::MouseMove:
        // A dialog moves itself (its own filter); a window inside its root moves here.
        if (!moved->isWindow() && (static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton))
            moved->move(static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_dragOffset);
        return false;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

} // namespace kt::document
