#pragma once

// Files dragged from the desktop onto a grid that takes them: the grid's
// viewport accepts local files and hands their paths on when they drop.

#include <QObject>
#include <QStringList>
#include <functional>

class QMimeData;
class QWidget;

namespace kt::document {

// The local files a drag carries; names longer than 255 characters are left out.
QStringList droppedFiles(const QMimeData *data);

class FileDropTarget : public QObject {
public:
    FileDropTarget(QWidget *area, std::function<void(const QStringList &)> dropped);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(const QStringList &)> m_dropped;
};

} // namespace kt::document
