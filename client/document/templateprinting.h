#pragma once

// Printing a document by the name of a report template (XFunction "print"):
// the template is looked up by its fr3_name, the report datasets prepared
// and the preview (mode "1") or the designer (mode "2") shown.

#include <QString>

namespace kt::document {

class TKTOrder;

// -1 when no template has that name or the document cannot be printed.
int printByTemplateName(TKTOrder &window, const QString &templateName, const QString &mode);

} // namespace kt::document
