#pragma once

#include <QMenu>

namespace kt::widgets {

// A context menu that opens on a right click over the controls it is
// attached to (for a grid or tree list: over its rows).
class PopupMenu : public QMenu {
    Q_OBJECT
    Q_PROPERTY(int tag MEMBER m_tag)
public:
    explicit PopupMenu(QWidget *parent = nullptr);

    QAction *addItem(const QString &caption, const QIcon &icon = QIcon());
    void attachTo(QWidget *control);

private:
    int m_tag = 0;
};

} // namespace kt::widgets
