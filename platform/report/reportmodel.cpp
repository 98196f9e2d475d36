/*
 * Looks up a template's bands and objects by name, finds names not yet used, and builds single
 * bands and the starting template with its three bands and page-number text.
 */
#include "platform/report/reportmodel.h"

#include <QSet>

namespace kt::report {

Band *ReportTemplate::findBand(const QString &name)
{
    // Exact, case-sensitive match, and the first band with the name wins; the pointer points into
    // bands, so it is good only until that vector changes size.
    for (Band &band : bands)
        if (band.name == name)
            return &band;
    return nullptr;
}

ReportObject *ReportTemplate::findObject(const QString &name)
{
    for (Band &band : bands)
        for (ReportObject &object : band.objects)
            if (object.name == name)
                return &object;
    return nullptr;
}

QString ReportTemplate::freeName(const QString &prefix) const
{
    // Bands and objects share one set of names, so a band never gets an object's name; with Memo1
    // and Memo3 in use, freeName("Memo") returns Memo2.
    QSet<QString> used;
    for (const Band &band : bands) {
        used.insert(band.name);
        for (const ReportObject &object : band.objects)
            used.insert(object.name);
    }
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!used.contains(name))
            return name;
    }
}

Band makeBand(BandKind kind, const QString &name, double height, std::vector<ReportObject> objects, const QString &dataset)
{
    Band band;
    band.kind = kind;
    band.name = name;
    band.height = height;
    band.objects = std::move(objects);
    band.dataset = dataset;
    return band;
}

ReportTemplate newTemplate(const QString &name)
{
    ReportTemplate report;
    report.name = name;
    // With the default A4 page and 10 mm margins this is 210 − 10 − 10 = 190 mm, so the
    // page-number text spans the footer's printable width, 2 mm below its top and 6 mm tall within
    // the 10 mm band.
    const double width = report.page.width - report.page.marginLeft - report.page.marginRight;

    Band header;
    header.kind = BandKind::PageHeader;
    header.name = QStringLiteral("PageHeader1");
    header.height = 15;

    Band data;
    data.kind = BandKind::MasterData;
    data.name = QStringLiteral("MasterData1");
    data.height = 8;

    Band footer;
    footer.kind = BandKind::PageFooter;
    footer.name = QStringLiteral("PageFooter1");
    footer.height = 10;
    ReportObject pages;
    pages.name = QStringLiteral("Memo1");
    pages.rect = QRectF(0, 2, width, 6);
    pages.text = QStringLiteral("第 [Page#] 页 共 [TotalPages#] 页");
    pages.hAlign = 1;
    footer.objects.push_back(pages);

    report.bands = {header, data, footer};
    return report;
}

} // namespace kt::report
