#pragma once

// The file dialogs of the document actions. The window asks through these
// entries, so that a test (or another front end) can answer instead of a
// real dialog. Filters are written the classic way, "Name (*.ext)|*.ext|…".

#include <QString>
#include <functional>

class QWidget;

namespace kt::document {

struct FileDialogs {
    // The chosen file, empty when cancelled.
    std::function<QString(QWidget *parent, const QString &filter)> openFile;
    // The chosen file, empty when cancelled; chosenFilter gets the 1-based filter index.
    std::function<QString(QWidget *parent, const QString &defaultName, const QString &filter, int *chosenFilter)> saveFile;
    // Opens a file with the program the desktop has for it.
    std::function<bool(const QString &path)> openWithDesktop;
};

// The dialogs of the process; real dialogs until something else is installed.
FileDialogs &fileDialogs();
// "Excel (*.Xls)|*.Xls|Text (*.txt)|*.txt" → "Excel (*.Xls);;Text (*.txt)".
QString qtFileFilter(const QString &classic);
// The save filter for a proposed file name: its extension, or all files
// when it has none ("a.pdf" → "pdf (*.pdf)|*.pdf").
QString filterForFileName(const QString &fileName);

} // namespace kt::document
