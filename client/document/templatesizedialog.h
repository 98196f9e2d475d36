#pragma once

#include <QDialog>

namespace kt::document {

// The base of the small modal choosers of a document window: a dialog with
// a caption and a client size, and the flag bDirty that is false whenever
// the dialog opens and is set only when the user confirms a choice. Callers
// show it with ShowModal and then read bDirty and the dialog's current rows.
class TTemplateSizeDialog : public QDialog {
    Q_OBJECT
public:
    TTemplateSizeDialog(const QString &caption, const QSize &clientSize, QWidget *parent = nullptr);

    int ShowModal();
    bool bDirty = false;

protected:
    // Confirms the choice and closes the dialog.
    void confirm();
};

} // namespace kt::document
