/*
 * Implements the designer document's single edit path and its selection bookkeeping. edit() copies
 * the whole template, applies the change, and records the copy on the undo stack only when the
 * template really differs and the merge key does not continue the previous edit; it then clears
 * redo, prunes the selection of vanished names and emits changed(). undo() and redo() move whole
 * templates between the two stacks through restore(). Every selection change clears the merge key,
 * so a drag or nudge run broken by a new selection starts its own undo step. The add, remove, move
 * and rename operations each pass their change to edit() as a lambda.
 */
#include "platform/report/designerdocument.h"

#include "platform/report/bandkinds.h"

#include <QSizeF>
#include <algorithm>
#include <cmath>

namespace kt::report {

namespace {

// Past this many snapshots the oldest is dropped; each snapshot is a full copy of the template.
constexpr size_t kUndoDepth = 200;

} // namespace

// Sizes are in millimetres; a line gets zero height, so it is placed horizontal. The trailing
// return covers values outside the switch.
QSizeF defaultObjectSize(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Text: return {30, 6};
    case ObjectKind::Line: return {40, 0};
    case ObjectKind::Rect: return {40, 15};
    case ObjectKind::Picture: return {25, 25};
    case ObjectKind::Barcode: return {45, 15};
    }
    return {30, 6};
}

// addObject passes this prefix to freeName, which picks the name actually used.
QString objectNamePrefix(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Text: return QStringLiteral("Memo");
    case ObjectKind::Line: return QStringLiteral("Line");
    case ObjectKind::Rect: return QStringLiteral("Shape");
    case ObjectKind::Picture: return QStringLiteral("Picture");
    case ObjectKind::Barcode: return QStringLiteral("Barcode");
    }
    return QStringLiteral("Object");
}

// Titles shown to the user; a value outside the switch gets an empty string.
QString objectKindTitle(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Text: return QStringLiteral("文本");
    case ObjectKind::Line: return QStringLiteral("线");
    case ObjectKind::Rect: return QStringLiteral("矩形");
    case ObjectKind::Picture: return QStringLiteral("图片");
    case ObjectKind::Barcode: return QStringLiteral("条码");
    }
    return {};
}

DesignerDocument::DesignerDocument(ReportTemplate report, QObject *parent)
    : QObject(parent), m_report(std::move(report))
{
}

void DesignerDocument::edit(const QString &mergeKey, const std::function<void(ReportTemplate &)> &change)
{
    // The snapshot is taken before the change, so a change that leaves the template equal, such as
    // nudging by zero, records nothing, keeps the merge key and emits nothing.
    ReportTemplate before = m_report;
    change(m_report);
    if (m_report == before)
        return;
    // An empty key never merges. With key "nudge" on three arrow presses in a row, only the first
    // pushes a snapshot, so one undo returns to before the first press.
    if (mergeKey.isEmpty() || mergeKey != m_mergeKey) {
        m_undo.push_back(std::move(before));
        // Erasing the front keeps the newest 200 snapshots.
        if (m_undo.size() > kUndoDepth)
            m_undo.erase(m_undo.begin());
    }
    m_mergeKey = mergeKey;
    // A new edit makes the redo steps unreachable.
    m_redo.clear();
    // Removing objects or a band can leave selected names pointing nowhere; they are pruned before
    // changed() is emitted.
    dropMissingFromSelection();
    emit changed();
    setModified(true);
}

void DesignerDocument::undo()
{
    if (m_undo.empty())
        return;
    // The current template goes to redo before the previous one is restored, so redo() can bring
    // it back.
    m_redo.push_back(m_report);
    ReportTemplate previous = std::move(m_undo.back());
    m_undo.pop_back();
    restore(std::move(previous));
}

void DesignerDocument::redo()
{
    if (m_redo.empty())
        return;
    m_undo.push_back(m_report);
    ReportTemplate next = std::move(m_redo.back());
    m_redo.pop_back();
    restore(std::move(next));
}

void DesignerDocument::restore(ReportTemplate report)
{
    m_report = std::move(report);
    // Clearing the merge key means the first edit after an undo or redo is always a step of its
    // own.
    m_mergeKey.clear();
    dropMissingFromSelection();
    emit changed();
    // Undo and redo mark the document modified even when they return to the saved state.
    setModified(true);
}

void DesignerDocument::setModified(bool modified)
{
    if (m_modified == modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

QString DesignerDocument::currentObject() const
{
    // The last name is the current one; toggleObject appends, so an object added with Ctrl+click
    // becomes current.
    return m_selectedObjects.isEmpty() ? QString() : m_selectedObjects.last();
}

void DesignerDocument::selectObjects(const QStringList &names)
{
    // Unknown and repeated names are dropped, keeping first-seen order.
    QStringList existing;
    for (const QString &name : names)
        if (object(name) && !existing.contains(name))
            existing << name;
    // The signal is skipped only when both the object list and the empty band selection already
    // match; otherwise the band selection is replaced by the objects.
    if (existing == m_selectedObjects && m_selectedBand.isEmpty())
        return;
    m_selectedObjects = existing;
    m_selectedBand.clear();
    m_mergeKey.clear();
    emit selectionChanged();
}

void DesignerDocument::toggleObject(const QString &name)
{
    QStringList names = m_selectedObjects;
    // Taking out the current object makes the previous last name current; an unknown name appended
    // here is filtered out by selectObjects.
    if (names.contains(name))
        names.removeAll(name);
    else
        names << name;
    selectObjects(names);
}

void DesignerDocument::selectBand(const QString &name)
{
    // An unknown band is ignored, and reselecting the band already selected alone emits nothing.
    if (!band(name) || (m_selectedBand == name && m_selectedObjects.isEmpty()))
        return;
    m_selectedObjects.clear();
    m_selectedBand = name;
    m_mergeKey.clear();
    emit selectionChanged();
}

void DesignerDocument::clearSelection()
{
    if (m_selectedObjects.isEmpty() && m_selectedBand.isEmpty())
        return;
    m_selectedObjects.clear();
    m_selectedBand.clear();
    m_mergeKey.clear();
    emit selectionChanged();
}

void DesignerDocument::dropMissingFromSelection()
{
    const int before = int(m_selectedObjects.size());
    // The count is compared afterwards so that selectionChanged fires only when something was
    // actually pruned.
    m_selectedObjects.removeIf([this](const QString &name) { return !object(name); });
    const bool bandGone = !m_selectedBand.isEmpty() && !band(m_selectedBand);
    if (bandGone)
        m_selectedBand.clear();
    if (bandGone || before != m_selectedObjects.size())
        emit selectionChanged();
}

const ReportObject *DesignerDocument::object(const QString &name) const
{
    // Linear search over every band's objects; the first match wins.
    for (const Band &b : m_report.bands)
        for (const ReportObject &o : b.objects)
            if (o.name == name)
                return &o;
    return nullptr;
}

ReportObject *DesignerDocument::findObject(const QString &name)
{
    // Reuses the const lookup; the object itself is not const, so casting the constness away is
    // well defined.
    return const_cast<ReportObject *>(std::as_const(*this).object(name));
}

const Band *DesignerDocument::band(const QString &name) const
{
    const int at = bandIndex(name);
    return at < 0 ? nullptr : &m_report.bands[at];
}

int DesignerDocument::bandIndex(const QString &bandName) const
{
    for (int i = 0; i < int(m_report.bands.size()); ++i)
        if (m_report.bands[i].name == bandName)
            return i;
    return -1;
}

int DesignerDocument::bandIndexOfObject(const QString &objectName) const
{
    for (int i = 0; i < int(m_report.bands.size()); ++i)
        for (const ReportObject &o : m_report.bands[i].objects)
            if (o.name == objectName)
                return i;
    return -1;
}

int DesignerDocument::currentBandIndex() const
{
    // A selected band wins over the band of the current object; with neither, the lookup finds no
    // band and gives -1.
    if (!m_selectedBand.isEmpty())
        return bandIndex(m_selectedBand);
    return bandIndexOfObject(currentObject());
}

QString DesignerDocument::addObject(ObjectKind kind, int bandIndex, QPointF topLeft, const QString &text)
{
    // An out-of-range band leaves the template and selection unchanged and returns an empty name.
    if (bandIndex < 0 || bandIndex >= int(m_report.bands.size()))
        return {};
    ReportObject object;
    object.kind = kind;
    object.name = m_report.freeName(objectNamePrefix(kind));
    // The corner is rounded to whole millimetres: a drop at (12.4, 3.6) gives a text object at
    // (12, 4) sized 30 × 6.
    object.rect = QRectF(QPointF(std::round(topLeft.x()), std::round(topLeft.y())), defaultObjectSize(kind));
    object.text = text;
    if (kind == ObjectKind::Rect)
        object.frame = FrameAll;
    if (kind == ObjectKind::Barcode)
        object.canGrow = false;
    // The empty merge key makes each placement its own undo step; the selection is set afterwards,
    // once the object exists.
    edit({}, [&](ReportTemplate &report) { report.bands[bandIndex].objects.push_back(object); });
    selectObjects({object.name});
    return object.name;
}

QString DesignerDocument::addBand(BandKind kind, const QString &dataset)
{
    Band band;
    band.kind = kind;
    band.name = m_report.freeName(bandNamePrefix(kind));
    // Data bands keep the dataset and start 6 mm high; the other kinds get no dataset and 10 mm.
    band.dataset = isDataBand(kind) ? dataset : QString();
    band.height = isDataBand(kind) ? 6 : 10;
    // The position is worked out from the band in use before the edit, since inserting shifts the
    // indices.
    const int at = bandInsertPosition(m_report.bands, kind, currentBandIndex());
    edit({}, [&](ReportTemplate &report) { report.bands.insert(report.bands.begin() + at, band); });
    selectBand(band.name);
    return band.name;
}

void DesignerDocument::removeSelection()
{
    // Selected objects take precedence over a selected band; removing a band drops its objects
    // with it. With nothing selected nothing happens.
    if (!m_selectedObjects.isEmpty()) {
        const QStringList names = m_selectedObjects;
        edit({}, [&](ReportTemplate &report) {
            for (Band &b : report.bands)
                std::erase_if(b.objects, [&](const ReportObject &o) { return names.contains(o.name); });
        });
    } else if (!m_selectedBand.isEmpty()) {
        const QString name = m_selectedBand;
        edit({}, [&](ReportTemplate &report) {
            std::erase_if(report.bands, [&](const Band &b) { return b.name == name; });
        });
    }
}

void DesignerDocument::nudgeSelection(double dx, double dy)
{
    const QStringList names = m_selectedObjects;
    // The "nudge" key joins successive arrow presses into one undo step; left and top stop at 0,
    // so an object at x = 0.5 nudged by -1 lands at 0, not -0.5.
    edit(QStringLiteral("nudge"), [&](ReportTemplate &report) {
        for (const QString &name : names)
            if (ReportObject *o = report.findObject(name))
                o->rect.moveTopLeft(QPointF(std::max(0.0, o->rect.left() + dx), std::max(0.0, o->rect.top() + dy)));
    });
}

void DesignerDocument::resizeCurrent(double dw, double dh)
{
    const QString name = currentObject();
    // The "grow" key joins successive Shift+arrow presses; sizes stop at zero. With no current
    // object no object is found, the template stays equal and nothing is recorded.
    edit(QStringLiteral("grow"), [&](ReportTemplate &report) {
        if (ReportObject *o = report.findObject(name)) {
            o->rect.setWidth(std::max(0.0, o->rect.width() + dw));
            o->rect.setHeight(std::max(0.0, o->rect.height() + dh));
        }
    });
}

bool DesignerDocument::renameObject(const QString &from, const QString &to)
{
    // Surrounding spaces are trimmed; renaming to the same name succeeds without an edit, and a
    // name used by any object or band is refused.
    const QString name = to.trimmed();
    if (name.isEmpty() || !findObject(from))
        return false;
    if (name == from)
        return true;
    if (object(name) || band(name))
        return false;
    // The selection is rewritten before the edit; otherwise edit's pruning would drop the old name
    // from the selection.
    for (QString &selected : m_selectedObjects)
        if (selected == from)
            selected = name;
    edit({}, [&](ReportTemplate &report) { report.findObject(from)->name = name; });
    return true;
}

void DesignerDocument::moveObjectToBand(const QString &name, int bandIndex, const QRectF &rect, const QString &mergeKey)
{
    const int from = bandIndexOfObject(name);
    // An unknown object or an out-of-range target band leaves everything unchanged.
    if (from < 0 || bandIndex < 0 || bandIndex >= int(m_report.bands.size()))
        return;
    edit(mergeKey, [&](ReportTemplate &report) {
        auto &source = report.bands[from].objects;
        auto it = std::find_if(source.begin(), source.end(), [&](const ReportObject &o) { return o.name == name; });
        // The object is copied out before erasing, since erasing invalidates the iterator.
        ReportObject moved = *it;
        source.erase(it);
        moved.rect = rect;
        // The object goes to the end of the target band's list, also within its own band, with the
        // given rectangle replacing its old one.
        report.bands[bandIndex].objects.push_back(std::move(moved));
    });
}

void DesignerDocument::moveBand(const QString &name, int step)
{
    const int from = bandIndex(name);
    const int to = from + step;
    // Swaps with the band `step` places away; an unknown name or a target outside the list does
    // nothing.
    if (from < 0 || to < 0 || to >= int(m_report.bands.size()))
        return;
    edit({}, [&](ReportTemplate &report) { std::swap(report.bands[from], report.bands[to]); });
}

} // namespace kt::report
