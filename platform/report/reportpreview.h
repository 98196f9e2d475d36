#pragma once

#include "platform/report/preparedreport.h"

#include <QDialog>
#include <functional>
#include <memory>

class QPrinter;

// The preview window of a prepared report: pages drawn as on paper, zoom,
// paging, printing and export to PDF and Excel. Its toolbar buttons carry
// object names (btn_print, btn_pdf, btn_xlsx, btn_zoom_in, btn_zoom_out,
// btn_fit_width, btn_first, btn_prior, btn_next, btn_last, btn_close) and
// the page label (lbl_page) shows "第 N 页 共 M 页"; the page itself is
// "preview_page" inside the scroll area "preview_scroll".
namespace kt::report {

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    explicit ReportPreview(PreparedReport report, QWidget *parent = nullptr);
    ~ReportPreview() override;

    const PreparedReport &report() const;
    int currentPage() const;      // 0-based
    void goToPage(int page);
    double zoom() const;          // 1.0: a millimetre is 96/25.4 pixels
    void setZoom(double zoom);

    // The export actions without their file dialogs (also used by the buttons).
    bool exportPdf(const QString &path, QString *error);
    bool exportXlsx(const QString &path, QString *error);
    // Printing without the print dialog, to a printer the caller set up.
    bool printTo(QPrinter &printer, QString *error);

    // The name export files are offered under ("销售单" → 销售单.pdf).
    void setReportName(const QString &name);

    // Asks where an export goes: the proposed path and the dialog filter in,
    // the chosen path (empty: cancelled) out. A file dialog until set.
    using FileChooser = std::function<QString(const QString &proposedPath, const QString &filter)>;
    void setFileChooser(FileChooser choose);

signals:
    void printed(); // after the report went to a printer

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace kt::report
