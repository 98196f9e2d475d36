/*
 * Lets a widget accept files dragged from the desktop. FileDropTarget is parented to the area and
 * filters its drag events, and on a drop it calls its callback with the paths from droppedFiles.
 * TKTOrder::DragFileProc1 serves as such a callback and attaches each dropped file through the
 * grid's file component.
 */
#include "client/document/filedrop.h"
#include "client/document/ktorder.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace kt::document {

namespace {

constexpr int kMaxPathLength = 255;

} // namespace

// Non-local URLs and empty paths are skipped; a drag that carries only such URLs yields an empty
// list and is not accepted.
QStringList droppedFiles(const QMimeData *data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            if (const QString path = url.toLocalFile(); !path.isEmpty() && path.size() <= kMaxPathLength)
                files << path;
    return files;
}

FileDropTarget::FileDropTarget(QWidget *area, std::function<void(const QStringList &)> dropped)
    : QObject(area)
    , m_dropped(std::move(dropped))
{
    area->setAcceptDrops(true);
    area->installEventFilter(this);
}

bool FileDropTarget::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDropEvent *>(event);
        // Enter and Move both check again; returning false leaves the event to the widget, so a
        // drag without usable files is not accepted here.
        if (droppedFiles(drag->mimeData()).isEmpty())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QStringList files = droppedFiles(drop->mimeData());
        if (files.isEmpty())
            return false;
        drop->acceptProposedAction();
        m_dropped(files);
        return true;
    }
    default:
        // Every other event goes on to the base filter unchanged.
        return QObject::eventFilter(watched, event);
    }
}

// Every dropped file is attached by the grid's file component, as its
// upload button would, when the role may upload and the document is saved.
void TKTOrder::DragFileProc1(const QStringList &files)
{
    // iDrag_com_number1 names the grid, and its row's file_drag_component_number names the
    // attaching component. The procedure and table are read from that attaching row, which is
    // current after the locate.
    if (!m_model.locateComponent(iDrag_com_number1))
        return;
    const int attaching = m_model.intOfComponent("file_drag_component_number");
    if (attaching <= 0 || !m_model.locateComponent(attaching) || !mayAttachFiles())
        return;
    const int procedure = m_model.intOfComponent("procedure_number");
    const int t = m_model.intOfComponent("table_number");
    for (const QString &file : files) {
        // The attaching component is located again before each file, so every append starts with
        // that row current, whatever the previous append left current.
        m_model.locateComponent(attaching);
        variable_action_append_file(file, procedure, t);
    }
}

} // namespace kt::document
