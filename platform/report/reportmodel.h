#pragma once

#include <QByteArray>
#include <QColor>
#include <QRectF>
#include <QString>
#include <vector>

// A report template: the page, its bands in design order and the objects on
// each band. All lengths are millimetres; an object's rectangle is relative
// to the top-left corner of its band. The template knows nothing of where its
// data comes from: data bands name a report dataset, texts hold expressions.
namespace kt::report {

// The template format this program writes; it reads every version up to it.
inline constexpr int kTemplateVersion = 1;

enum class BandKind {
    ReportTitle,  // once, at the top of the first page
    PageHeader,   // at the top of every page
    MasterHeader, // column titles above the master rows (repeatable on every page)
    MasterData,   // once per row of its dataset
    MasterFooter, // after the last master row
    DetailHeader, // above the detail rows of each master row (repeatable on every page)
    DetailData,   // once per row of its dataset, inside each master row
    DetailFooter, // after the detail rows of each master row
    GroupHeader,  // when its condition changes between rows of the next data band below it
    GroupFooter,  // closes the group header above it
    Summary,      // once, after everything else
    PageFooter,   // at the bottom of every page
};

enum class ObjectKind { Text, Line, Rect, Picture, Barcode };
enum class BarcodeKind { Code128, QR };

// Sides of a text's frame.
enum FrameSide { FrameNone = 0, FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

struct FontSpec {
    QString family = QStringLiteral("Noto Sans CJK SC");
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontSpec &) const = default;
};

struct ReportObject {
    ObjectKind kind = ObjectKind::Text;
    QString name;     // unique in the template ("Memo1")
    QRectF rect;      // mm, relative to the band
    // Text: literal text with expressions in square brackets, "合计：[SUM(<item."金额">)]".
    // Barcode: the same, giving the encoded text. Picture: an expression giving
    // picture bytes, or empty for the picture below.
    QString text;
    // How a single-expression text shows its value: a number picture
    // (",0.00", "0.###") or a date picture ("yyyy-mm-dd"); empty: as the value's text.
    QString format;
    FontSpec font;
    int hAlign = 0;            // 0 left, 1 centre, 2 right
    int vAlign = 1;            // 0 top, 1 centre, 2 bottom
    bool wordWrap = true;
    bool canGrow = true;       // the object (and its band) grows to fit its text
    int frame = FrameNone;     // FrameSide flags
    double lineWidth = 0.2;    // mm, frames, lines and rectangles
    QColor color = Qt::black;  // text and line colour
    QColor fill;               // background; invalid: none
    QByteArray picture;        // PNG/JPEG bytes of a fixed picture
    BarcodeKind barcode = BarcodeKind::Code128;
    bool operator==(const ReportObject &) const = default;
};

struct Band {
    BandKind kind = BandKind::MasterData;
    QString name;             // unique in the template ("MasterData1")
    double height = 10;       // mm, at design time
    QString dataset;          // data bands: the report dataset's name
    QString condition;        // group headers: the expression that starts a new group
    QString masterField;      // detail data: rows whose detailField equals the master row's
    QString detailField;      //   masterField (both empty: every detail row under every master row)
    bool repeatOnEveryPage = false; // headers of data bands and group headers
    bool startNewPage = false;      // begin a new page before this band
    std::vector<ReportObject> objects;
    bool operator==(const Band &) const = default;
};

struct PageSetup {
    double width = 210;   // mm, portrait A4 by default
    double height = 297;
    bool landscape = false; // width and height are swapped when printing
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    bool operator==(const PageSetup &) const = default;
};

struct ReportTemplate {
    int version = kTemplateVersion;
    QString name;
    PageSetup page;
    std::vector<Band> bands; // in design order, top to bottom
    bool operator==(const ReportTemplate &) const = default;

    Band *findBand(const QString &name);
    ReportObject *findObject(const QString &name);
    // A name not used yet by any band or object: prefix + the next number.
    QString freeName(const QString &prefix) const;
};

// A band of a kind with its objects (and the dataset of a data band).
Band makeBand(BandKind kind, const QString &name, double height, std::vector<ReportObject> objects = {}, const QString &dataset = {});

// A new template as the designer starts it: A4 portrait, 10 mm margins,
// a page header, a master data band and a page footer with the page numbers.
ReportTemplate newTemplate(const QString &name);

} // namespace kt::report
