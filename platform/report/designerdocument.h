#pragma once

#include "platform/report/reportmodel.h"

#include <QObject>
#include <QPointF>
#include <QStringList>
#include <functional>
#include <vector>

// What the designer edits: the template, what is selected (objects or one
// band), the steps to undo and redo, and whether anything changed since the
// last save. Every change goes through edit(), so that the views repaint, the
// undo list grows and the modified mark is set in one place.
namespace kt::report {

class DesignerDocument : public QObject {
    Q_OBJECT
public:
    explicit DesignerDocument(ReportTemplate report, QObject *parent = nullptr);

    const ReportTemplate &report() const { return m_report; }

    // Changes the template. Successive edits with the same non-empty
    // mergeKey (typing into one text, one mouse drag) undo as one step.
    void edit(const QString &mergeKey, const std::function<void(ReportTemplate &)> &change);
    // Ends the running merge, so that the next edit is a step of its own.
    void closeMerge() { m_mergeKey.clear(); }
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    void undo();
    void redo();

    bool isModified() const { return m_modified; }
    void setModified(bool modified);

    // The selection: objects by name, the last one being the one whose
    // properties show; or a band, when no object is selected.
    const QStringList &selectedObjects() const { return m_selectedObjects; }
    QString currentObject() const;
    QString selectedBand() const { return m_selectedBand; }
    void selectObjects(const QStringList &names);
    void toggleObject(const QString &name);
    void selectBand(const QString &name);
    void clearSelection();

    const ReportObject *object(const QString &name) const;
    const Band *band(const QString &name) const;
    int bandIndex(const QString &bandName) const;
    // The index of the band holding the object, -1 when there is none.
    int bandIndexOfObject(const QString &objectName) const;
    // The band the user works on: the selected band or that of the current object.
    int currentBandIndex() const;

    // An object of `kind` with its usual size at `topLeft` (mm in the band),
    // named after its kind; it becomes the selection. Returns its name.
    QString addObject(ObjectKind kind, int bandIndex, QPointF topLeft, const QString &text = {});
    // A band of `kind` where bandInsertPosition() puts it; it becomes the selection.
    QString addBand(BandKind kind, const QString &dataset = {});
    // Removes the selected objects, or the selected band with its objects.
    void removeSelection();
    // Moves the selected objects by whole millimetres.
    void nudgeSelection(double dx, double dy);
    // Changes the current object's size by whole millimetres.
    void resizeCurrent(double dw, double dh);
    // Gives an object another name; false when the name is empty or taken.
    bool renameObject(const QString &from, const QString &to);
    // Moves an object into another band at the given rectangle.
    void moveObjectToBand(const QString &name, int bandIndex, const QRectF &rect, const QString &mergeKey);
    // Moves a band one place up (-1) or down (+1).
    void moveBand(const QString &name, int step);

signals:
    void changed();
    void selectionChanged();
    void modifiedChanged(bool modified);

private:
    ReportObject *findObject(const QString &name);
    void dropMissingFromSelection();
    void restore(ReportTemplate report);

    ReportTemplate m_report;
    std::vector<ReportTemplate> m_undo;
    std::vector<ReportTemplate> m_redo;
    QString m_mergeKey;
    bool m_modified = false;
    QStringList m_selectedObjects;
    QString m_selectedBand;
};

// The size an object of this kind is given when placed, in mm.
QSizeF defaultObjectSize(ObjectKind kind);
// The name prefix of objects of this kind ("Memo", "Line" …).
QString objectNamePrefix(ObjectKind kind);
// "文本", "线", "矩形", "图片", "条码".
QString objectKindTitle(ObjectKind kind);

} // namespace kt::report
