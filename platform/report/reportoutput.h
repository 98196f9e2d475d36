#pragma once

#include "platform/report/preparedreport.h"

#include <QString>

class QPainter;
class QPrinter;

// Drawing a prepared report and writing it out.
namespace kt::report {

// Draws one page; the painter's device is `dotsPerMm` device pixels per
// millimetre with (0,0) at the page's top-left corner.
void renderPage(const PreparedPage &page, QPainter &painter, double dotsPerMm);

// The whole report as a PDF file; false with the reason in *error.
bool writePdf(const PreparedReport &report, const QString &path, QString *error);
// Every page to a printer set up by the caller (pages fromPage … toPage of the printer's range).
bool printReport(const PreparedReport &report, QPrinter &printer, QString *error);
// The texts of every page as an Excel workbook, one row per text line, one
// column per distinct left edge, written by the grids' workbook writer.
bool writeXlsx(const PreparedReport &report, const QString &path, QString *error);

} // namespace kt::report
