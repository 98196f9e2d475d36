#pragma once

// How a document window writes: the saving library sits above the window, so
// the window calls it through these entries. The program installs them at
// start (kt::saving::installDocumentSaver); without them a window cannot save.

#include <QString>
#include <QVariant>
#include <functional>
#include <span>

namespace kt::document {

class TKTOrder;

struct DocumentSaver {
    // saveData(b_delete, b_verify, b_verify_cancel): 1 saved, -1 refused, cancelled or failed.
    std::function<int(TKTOrder &window, bool b_delete, bool b_verify, bool b_verify_cancel)> save;
    // The script functions of the save side ("XSAVEDELTA", "XCHECKREPEAT",
    // "XGETMAXNUMBER", "XFUNCTION" with its save-side names). True when the
    // function was answered; result then holds its value.
    std::function<bool(TKTOrder &window, const QString &upperName, std::span<const QVariant> args, QVariant &result)> scriptFunction;
};

// The saver of the process (empty entries: the window cannot save).
inline DocumentSaver &documentSaver()
{
    static DocumentSaver saver;
    return saver;
}

} // namespace kt::document
