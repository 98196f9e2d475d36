// The template model's helpers and its stored form.

#include "platform/report/templateformat.h"
#include "platform/report/tests/reportfixtures.h"

#include <QBuffer>
#include <QImage>

using namespace kt::report;
using namespace kt::report::testing;

namespace {

// Encodes a 4x3 half-transparent image as PNG in memory, so the picture object carries real image
// bytes that the round trip must keep intact.
QByteArray pngBytes()
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30, 128));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A template that sets every property somewhere to something else than its default.
ReportTemplate richTemplate()
{
    ReportTemplate report;
    report.name = QStringLiteral("销售订单（含明细）");
    report.page = {297, 420, true, 12.5, 7, 8.25, 15};
    // Names and heights come from the count so far: the first band is Band1 with height 10.5, and
    // the seventh, DetailData at index 6, is Band7 with height 16.5.
    for (const BandKind kind : {BandKind::ReportTitle, BandKind::PageHeader, BandKind::MasterHeader, BandKind::MasterData,
                                BandKind::MasterFooter, BandKind::DetailHeader, BandKind::DetailData, BandKind::DetailFooter,
                                BandKind::GroupHeader, BandKind::GroupFooter, BandKind::Summary, BandKind::PageFooter})
        report.bands.push_back(makeBand(kind, QStringLiteral("Band%1").arg(report.bands.size() + 1), 10.5 + double(report.bands.size())));
    // Index 6 is DetailData, 5 is DetailHeader and 8 is GroupHeader, following the kind list
    // above; the reference stays valid because no band is added after this point.
    Band &detail = report.bands[6];
    detail.dataset = QStringLiteral("item");
    detail.masterField = QStringLiteral("单号");
    detail.detailField = QStringLiteral("订单号");
    detail.startNewPage = true;
    report.bands[5].repeatOnEveryPage = true;
    report.bands[8].condition = QStringLiteral("<item.\"部门\">");

    // Each style field below is set away from its default, so a field the writer drops or the
    // reader ignores shows up as an inequality.
    ReportObject text = textObject(QStringLiteral("Memo1"), QRectF(1.25, 2, 30.5, 6.75), QStringLiteral("合计：[SUM(<item.\"金额\">)]"));
    text.format = QStringLiteral(",0.00");
    text.font = {QStringLiteral("Noto Serif CJK SC"), 12.5, true, true, true};
    text.hAlign = 2;
    text.vAlign = 0;
    text.wordWrap = false;
    text.canGrow = false;
    text.frame = FrameLeft | FrameBottom;
    text.lineWidth = 0.35;
    text.color = QColor(200, 10, 20);
    text.fill = QColor(255, 255, 0, 100);
    ReportObject line;
    line.kind = ObjectKind::Line;
    line.name = QStringLiteral("Line1");
    line.rect = QRectF(0, 5, 190, 0);
    ReportObject picture;
    picture.kind = ObjectKind::Picture;
    picture.name = QStringLiteral("Picture1");
    picture.rect = QRectF(0, 0, 20, 20);
    picture.picture = pngBytes();
    ReportObject qr;
    qr.kind = ObjectKind::Barcode;
    qr.name = QStringLiteral("Barcode1");
    qr.barcode = BarcodeKind::QR;
    qr.text = QStringLiteral("[<item.\"单号\">]");
    ReportObject rect;
    rect.kind = ObjectKind::Rect;
    rect.name = QStringLiteral("Rect1");
    rect.fill = Qt::gray;
    // All five object kinds sit in one band, so a single round trip covers each kind.
    detail.objects = {text, line, picture, qr, rect};
    return report;
}

// Reading must give an equal template, and writing that copy again must give the same bytes as the
// first write.
TEST(ReportTemplateFormat, ReadsBackWhatItWrites)
{
    const ReportTemplate report = richTemplate();
    const QByteArray written = writeTemplate(report);
    QString error;
    const auto read = readTemplate(written, &error);
    ASSERT_TRUE(read.has_value()) << error.toStdString();
    EXPECT_TRUE(*read == report);
    // Equal bytes from a second write mean the written form has a stable key order and number
    // formatting.
    EXPECT_EQ(writeTemplate(*read), written);
    // The format tag must be the first key, indented by four spaces.
    EXPECT_TRUE(written.startsWith("{\n    \"format\": \"ktreport\",\n")) << written.left(60).toStdString();

    // A fresh template keeps its defaults, so this covers the unset values that richTemplate
    // replaces.
    const ReportTemplate fresh = newTemplate(QStringLiteral("新报表"));
    const auto freshRead = readTemplate(writeTemplate(fresh), &error);
    ASSERT_TRUE(freshRead.has_value()) << error.toStdString();
    EXPECT_TRUE(*freshRead == fresh);
}

// Every case must fail, and its error text must match the expected message exactly.
TEST(ReportTemplateFormat, RefusesWhatItCannotRead)
{
    struct Case {
        QByteArray data;
        QString message;
    };
    // Wraps a bands array in a header with a valid format tag and version 1, so only the band
    // content can cause the failure.
    const auto withBands = [](const char *bands) {
        return QByteArray(R"({"format": "ktreport", "version": 1, "template": {"name": "x", "bands": )") + bands + "}}";
    };
    // The cases cover input that is not JSON, a wrong format tag, an array at top level, a newer
    // version, an unknown band kind, an unknown object kind and a rect with two numbers instead of
    // four.
    const std::vector<Case> cases{
        {"not json at all", QStringLiteral("不是报表模板文件")},
        {R"({"format": "spreadsheet", "version": 1, "template": {}})", QStringLiteral("不是报表模板文件")},
        {R"(["format", "ktreport"])", QStringLiteral("不是报表模板文件")},
        {R"({"format": "ktreport", "version": 2, "template": {}})",
         QStringLiteral("报表模板的格式版本为 2，本程序只能读取到版本 1，请先更新程序。")},
        {withBands(R"([{"kind": "ribbon", "name": "Band1"}])"), QStringLiteral("报表模板中带区 Band1 的类型 \"ribbon\" 不认识")},
        {withBands(R"([{"kind": "summary", "name": "Band1", "objects": [{"kind": "chart", "name": "Chart1", "rect": [0, 0, 1, 1]}]}])"),
         QStringLiteral("报表模板中带区 Band1 有不认识的对象类型 \"chart\"")},
        {withBands(R"([{"kind": "summary", "name": "Band1", "objects": [{"kind": "text", "name": "Memo1", "rect": [0, 0]}]}])"),
         QStringLiteral("报表模板中对象 Memo1 的位置不对")},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(readTemplate(c.data, &error).has_value()) << c.data.toStdString();
        EXPECT_EQ(error, c.message) << c.data.toStdString();
    }
}

TEST(ReportTemplateModel, FindsAndNamesBandsAndObjects)
{
    // newTemplate gives three bands: PageHeader, MasterData and PageFooter, in that order.
    ReportTemplate report = newTemplate(QStringLiteral("新报表"));
    ASSERT_EQ(report.bands.size(), 3u);
    EXPECT_EQ(report.bands[0].kind, BandKind::PageHeader);
    EXPECT_EQ(report.bands[1].kind, BandKind::MasterData);
    EXPECT_EQ(report.bands[2].kind, BandKind::PageFooter);

    report.bands[1].objects.push_back(textObject(QStringLiteral("Memo3"), QRectF(0, 0, 10, 5), QStringLiteral("x")));
    // findObject returns a pointer into the band's own object list, so a write through it changes
    // the stored object.
    ASSERT_NE(report.findObject(QStringLiteral("Memo3")), nullptr);
    report.findObject(QStringLiteral("Memo3"))->text = QStringLiteral("改过");
    EXPECT_EQ(report.bands[1].objects.back().text, QStringLiteral("改过"));
    EXPECT_EQ(report.findObject(QStringLiteral("Memo9")), nullptr);
    // Band lookup goes by band name, and an object's name never matches a band.
    EXPECT_EQ(report.findBand(QStringLiteral("PageFooter1")), &report.bands[2]);
    EXPECT_EQ(report.findBand(QStringLiteral("Memo3")), nullptr);

    // Memo1 (the page numbers) and Memo3 are taken; band names count too.
    EXPECT_EQ(report.freeName(QStringLiteral("Memo")), QStringLiteral("Memo2"));
    // The band MasterData1 takes the first number, so freeName moves on to 2.
    EXPECT_EQ(report.freeName(QStringLiteral("MasterData")), QStringLiteral("MasterData2"));
    // No object or band starts with Picture, so numbering begins at 1.
    EXPECT_EQ(report.freeName(QStringLiteral("Picture")), QStringLiteral("Picture1"));
}

} // namespace
