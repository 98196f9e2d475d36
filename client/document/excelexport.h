#pragma once

// Exporting a grid or tree list of a document window to Excel, text, XML or
// HTML: with several on the window the user picks one in TKTOrder_Export,
// then names the file; the file type follows the chosen filter.

#include "platform/dataset/clientdataset.h"
#include "platform/widgets/exporttable.h"

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace kt::document {

struct TKTCom;
class TKTOrder;

// A grid or tree list the user can export.
struct ExportCandidate {
    QString caption_name;
    int component_number = 0;
    const widgets::BandedView *view = nullptr; // what is written; the chooser needs only the caption and number
};

struct ExportFileChoice {
    QString path;
    widgets::ExportFormat format = widgets::ExportFormat::Xlsx;
};

// Asks for the file to write, offering defaultName; nothing when cancelled.
using ExportFileChooser = std::function<std::optional<ExportFileChoice>(QWidget *parent, const QString &defaultName)>;

// The save dialog (through fileDialogs()): Excel, text, XML or HTML by the
// chosen filter; a name typed without its extension gets the filter's.
std::optional<ExportFileChoice> chooseExportFile(QWidget *parent, const QString &defaultName);

// The grids (type 4) and tree lists (type 5) of a window that were built,
// in the order of its component rows (cds_component, aCom).
std::vector<ExportCandidate> exportCandidatesOf(dataset::TClientDataSet &components, const std::vector<TKTCom> &coms);

// Lets the user pick one of several candidates in TKTOrder_Export; nullptr
// when cancelled.
const ExportCandidate *chooseExportCandidate(QWidget *parent, const std::vector<ExportCandidate> &candidates);

// Exports one of the candidates: the only one, named after the window
// caption with "/" made "_", or the one the user picks, named after its
// caption. 1 when the file was written, 0 when nothing was offered or the
// user cancelled, -1 when writing failed (the user was told why).
int exportComponent(QWidget *parent, const QString &windowCaption, const std::vector<ExportCandidate> &candidates,
                    const ExportFileChooser &chooseFile = chooseExportFile);

} // namespace kt::document
