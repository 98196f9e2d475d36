#pragma once

#include "platform/report/reportmodel.h"

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <vector>

// A report laid out into pages: every object of every band instance placed
// at its final position with its final text. The preview, the printer, PDF
// and the Excel export all draw from this one list, so they show the same.
namespace kt::report {

struct PreparedItem {
    ObjectKind kind = ObjectKind::Text;
    QRectF rect;            // mm from the page's top-left corner (margins included)
    QString text;           // Text: the final text; Barcode: the encoded text
    FontSpec font;          // after any shrinking needed to fit
    int hAlign = 0, vAlign = 1;
    bool wordWrap = true;
    int frame = FrameNone;
    double lineWidth = 0.2;
    QColor color = Qt::black;
    QColor fill;
    QByteArray picture;     // Picture
    BarcodeKind barcode = BarcodeKind::Code128;
    QString objectName;     // the template object it came from
};

// An object as an item drawn where and as it is designed: its text and
// picture as written, before any value or fitting.
PreparedItem preparedItemOf(const ReportObject &object);

struct PreparedPage {
    std::vector<PreparedItem> items;
};

struct PreparedReport {
    QString name;           // the template's name: the PDF's title
    PageSetup page;
    std::vector<PreparedPage> pages;
    // Size of a page in mm as printed (landscape swaps width and height).
    QSizeF pageSize() const;
};

} // namespace kt::report
