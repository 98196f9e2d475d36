#pragma once

// What a document asks of whatever shows it. The document window answers
// with its controls; a document opened without a window (the tools, the
// tests of the save side) gets the silent view, which shows nothing and
// builds nothing.

#include <QString>
#include <QVariant>
#include <span>

class QWidget;

namespace kt::model {

class DocumentModel;

class DocumentView {
public:
    virtual ~DocumentView() = default;

    // ----- opening and loading
    // The type's rows were copied (frame1): the window fits its font to the type.
    virtual void typeCopied() {}
    // frame3: builds the controls; -1 stops the opening.
    virtual int buildControls() { return 1; }
    // A column of a table's grid is needed after all (the unit conversion of
    // a loaded line); the window shows it unless rights hide it.
    virtual void showColumn(int table, const QString &field) { (void)table, (void)field; }
    // frame6 is done: the window marks its tab for received messages.
    virtual void documentLoaded() {}
    // frame10 of a type the role verifies: a verified document that may not
    // be changed any more is shown read-only, any other editable.
    virtual void applyVerifyLock(bool locked) { (void)locked; }
    // frame10 is done: the window shows the toolbar buttons that fit the
    // document's state and the role's rights.
    virtual void documentStateChanged() {}

    // ----- shown state
    virtual void showCaption(const QString &caption) { (void)caption; }
    // A search pop-up with results is open over the document.
    virtual bool searchResultsOpen() const { return false; }
    // The window whose dialogs belong to the document (nullptr: none).
    virtual QWidget *dialogParent() const { return nullptr; }
    // The session's font size changed (a script asked for another size).
    virtual void sessionFontChanged() {}

    // ----- relations
    // The document of the parent (flag 1) or child (flag 2) window, when there is one.
    virtual DocumentModel *relatedDocument(int flag) const { (void)flag; return nullptr; }
    virtual bool childVisible() const { return false; }
    // After a pick the editor of the component is edited again, the caret at the end.
    virtual void searchBackToEdit(int component_number) { (void)component_number; }
    // After a save (and when a script asks): the parent window hears of it.
    virtual void reportSaved() {}

    // A function of the formula library that needs the window's controls,
    // dialogs or relations ("XGETPROP", "XSETPROP", "XSETGRIDFILTER",
    // "XDOWNLOADFILE", "XCOMPRESSJPG", "XFUNCTION" with a window operation).
    // True when answered; result then holds its value.
    virtual bool answerViewFunction(const QString &upperName, std::span<const QVariant> args, QVariant &result)
    {
        (void)upperName, (void)args, (void)result;
        return false;
    }
};

// The view of a document that nothing shows.
DocumentView &silentView();

} // namespace kt::model
