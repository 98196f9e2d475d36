/*
 * Lists the window's grids and tree lists that can be exported, asks which one when there are
 * several, asks for a file name and format, and writes the chosen view through
 * widgets::exportView. exportCandidatesOf walks a cloned cursor over the component rows and keeps
 * only rows whose component in aCom was built as a BandedView. exportComponent chains
 * chooseExportCandidate with the file chooser it is given. chooseExportFile builds the classic
 * filter string from kFilters and maps the returned 1-based filter index back to a format.
 */
#include "client/document/excelexport.h"

#include "client/model/componentrow.h"
#include "client/model/componenttypes.h"
#include "client/document/filedialogs.h"
#include "client/document/ktorder.h"
#include "client/document/orderexportdialog.h"
#include "client/foundation/messages.h"
#include "platform/widgets/bandedview.h"

#include <QFileInfo>

namespace kt::document {

using model::ComponentRow;

namespace {

// One save filter: the text the dialog shows, the extension added to a name typed without one, and
// the format the file is written in.
struct FileFilter {
    const char *text;
    const char *extension;
    widgets::ExportFormat format;
};

// The order matters: the dialog's 1-based filter index selects the entry, so index 1 is Excel and
// index 4 is HTML.
const FileFilter kFilters[] = {
    {"Excel (*.xlsx)", "xlsx", widgets::ExportFormat::Xlsx},
    {"Text (*.txt)", "txt", widgets::ExportFormat::Text},
    {"XML (*.xml)", "xml", widgets::ExportFormat::Xml},
    {"HTML (*.html)", "html", widgets::ExportFormat::Html},
};

} // namespace

const ExportCandidate *chooseExportCandidate(QWidget *parent, const std::vector<ExportCandidate> &candidates)
{
    // Each candidate becomes one row of cds_sel. After ShowModal, a false bDirty counts as a
    // cancel; otherwise the current cds_sel row's component number is matched back to a candidate.
    TKTOrder_Export dlg(parent);
    for (const ExportCandidate &c : candidates) {
        dlg.cds_sel.append();
        dlg.cds_sel.fieldByName(QStringLiteral("caption_name"))->setValue(c.caption_name);
        dlg.cds_sel.fieldByName(QStringLiteral("component_number"))->setValue(c.component_number);
        dlg.cds_sel.post();
    }
    dlg.cds_sel.first();
    dlg.ShowModal();
    if (!dlg.bDirty)
        return nullptr;
    const int chosen = dlg.cds_sel.fieldByName(QStringLiteral("component_number"))->asInteger();
    for (const ExportCandidate &c : candidates)
        if (c.component_number == chosen)
            return &c;
    // When no candidate carries the chosen number, the result is nullptr, which exportComponent
    // treats like a cancel.
    return nullptr;
}

std::optional<ExportFileChoice> chooseExportFile(QWidget *parent, const QString &defaultName)
{
    QStringList filters;
    for (const FileFilter &f : kFilters)
        filters << QString::fromLatin1(f.text) + u'|' + QStringLiteral("*.") + QString::fromLatin1(f.extension);
    // Starts at 1 so that Excel is taken when the dialog leaves the index unset. The clamp below
    // maps any index outside 1..4 into range, for example 0 to Excel and 7 to HTML.
    int chosen = 1;
    QString path = fileDialogs().saveFile(parent, defaultName, filters.join(u'|'), &chosen);
    if (path.isEmpty())
        return std::nullopt;
    const FileFilter &filter = kFilters[std::clamp(chosen, 1, int(std::size(kFilters))) - 1];
    // Only a missing suffix is filled in: "report" with the Text filter becomes "report.txt",
    // while "report.xls" stays as typed and is still written in the chosen filter's format.
    if (QFileInfo(path).suffix().isEmpty())
        path += u'.' + QString::fromLatin1(filter.extension);
    return ExportFileChoice{path, filter.format};
}

std::vector<ExportCandidate> exportCandidatesOf(dataset::TClientDataSet &components, const std::vector<TKTCom> &coms)
{
    std::vector<ExportCandidate> candidates;
    dataset::TClientDataSet rows;
    // The walk runs on a cloned cursor so that the current row of the window's cds_component is
    // not moved.
    rows.cloneCursor(components, false);
    const ComponentRow row(rows);
    for (rows.first(); !rows.eof(); rows.next()) {
        if (row.type() != model::ComponentType::Grid && row.type() != model::ComponentType::TreeList)
            continue;
        // A row qualifies only when aCom holds a component with the same number that casts to
        // BandedView; the first such match ends the search for that row.
        for (const TKTCom &com : coms)
            if (com.number == row.number())
                if (const auto *view = qobject_cast<const widgets::BandedView *>(com.com)) {
                    candidates.push_back({row.caption(), row.number(), view});
                    break;
                }
    }
    return candidates;
}

int exportComponent(QWidget *parent, const QString &windowCaption, const std::vector<ExportCandidate> &candidates,
                    const ExportFileChooser &chooseFile)
{
    if (candidates.empty())
        return 0;
    // With a single candidate no chooser is shown, and the file is named after the window caption.
    const ExportCandidate *chosen = &candidates.front();
    QString name = windowCaption;
    if (candidates.size() > 1) {
        chosen = chooseExportCandidate(parent, candidates);
        if (!chosen)
            return 0;
        name = chosen->caption_name;
    }
    // The proposed name keeps no slash, so a caption such as "Orders/2" is offered as "Orders_2".
    name.replace(u'/', u'_');
    const std::optional<ExportFileChoice> file = chooseFile(parent, name);
    if (!file)
        return 0;
    QString error;
    // When exportView fails, its error text is shown under the window caption.
    if (!widgets::exportView(*chosen->view, file->path, file->format, &error)) {
        foundation::ShowMsg(error, windowCaption);
        return -1;
    }
    return 1;
}

} // namespace kt::document
