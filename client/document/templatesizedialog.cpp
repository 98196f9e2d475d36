/*
 * ShowModal clears bDirty before the modal loop and confirm sets it before accepting, so bDirty
 * marks only a confirmed choice.
 */
#include "client/document/templatesizedialog.h"

namespace kt::document {

TTemplateSizeDialog::TTemplateSizeDialog(const QString &caption, const QSize &clientSize, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    resize(clientSize);
}

int TTemplateSizeDialog::ShowModal()
{
    bDirty = false;
    return exec();
}

void TTemplateSizeDialog::confirm()
{
    bDirty = true;
    accept();
}

} // namespace kt::document
