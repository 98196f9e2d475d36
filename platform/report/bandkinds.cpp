/*
 * Maps each band kind to its menu order, its Chinese title, a caption and a name prefix, and works
 * out where a new band is inserted into a band list. bandInsertPosition keeps the list in layout
 * order: page headers and title first, then the body of data bands with their headers, group
 * headers and footers, then summaries and page footers. Helpers find the end of the body and the
 * data band a header or footer belongs to, and step forward or back over runs of given kinds.
 */
#include "platform/report/bandkinds.h"

#include <algorithm>

namespace kt::report {

const std::vector<BandKind> &allBandKinds()
{
    // Built once on first call and returned by reference, so callers may keep the reference.
    static const std::vector<BandKind> kinds{
        BandKind::ReportTitle,  BandKind::PageHeader,   BandKind::MasterHeader, BandKind::MasterData,
        BandKind::MasterFooter, BandKind::DetailHeader, BandKind::DetailData,   BandKind::DetailFooter,
        BandKind::GroupHeader,  BandKind::GroupFooter,  BandKind::Summary,      BandKind::PageFooter,
    };
    return kinds;
}

QString bandKindTitle(BandKind kind)
{
    switch (kind) {
    case BandKind::ReportTitle: return QStringLiteral("报表标题");
    case BandKind::PageHeader: return QStringLiteral("页眉");
    case BandKind::MasterHeader: return QStringLiteral("主数据表头");
    case BandKind::MasterData: return QStringLiteral("主数据");
    case BandKind::MasterFooter: return QStringLiteral("主数据表尾");
    case BandKind::DetailHeader: return QStringLiteral("明细表头");
    case BandKind::DetailData: return QStringLiteral("明细数据");
    case BandKind::DetailFooter: return QStringLiteral("明细表尾");
    case BandKind::GroupHeader: return QStringLiteral("分组页眉");
    case BandKind::GroupFooter: return QStringLiteral("分组页脚");
    case BandKind::Summary: return QStringLiteral("汇总");
    case BandKind::PageFooter: return QStringLiteral("页脚");
    }
    // Reached only for a value outside the enumerators, which gets an empty title.
    return {};
}

QString bandCaption(const Band &band)
{
    const QString title = bandKindTitle(band.kind);
    // A data band shows its dataset, or a placeholder when none is chosen. A group header shows
    // its condition when it has one, and every other band shows the bare title.
    if (isDataBand(band.kind))
        return band.dataset.isEmpty() ? title + QStringLiteral(": (未选数据集)") : title + QStringLiteral(": ") + band.dataset;
    if (band.kind == BandKind::GroupHeader && !band.condition.isEmpty())
        return title + QStringLiteral(": ") + band.condition;
    return title;
}

bool isDataBand(BandKind kind)
{
    return kind == BandKind::MasterData || kind == BandKind::DetailData;
}

bool isRepeatableHeader(BandKind kind)
{
    return kind == BandKind::MasterHeader || kind == BandKind::DetailHeader || kind == BandKind::GroupHeader;
}

QString bandNamePrefix(BandKind kind)
{
    switch (kind) {
    case BandKind::ReportTitle: return QStringLiteral("ReportTitle");
    case BandKind::PageHeader: return QStringLiteral("PageHeader");
    case BandKind::MasterHeader: return QStringLiteral("MasterHeader");
    case BandKind::MasterData: return QStringLiteral("MasterData");
    case BandKind::MasterFooter: return QStringLiteral("MasterFooter");
    case BandKind::DetailHeader: return QStringLiteral("DetailHeader");
    case BandKind::DetailData: return QStringLiteral("DetailData");
    case BandKind::DetailFooter: return QStringLiteral("DetailFooter");
    case BandKind::GroupHeader: return QStringLiteral("GroupHeader");
    case BandKind::GroupFooter: return QStringLiteral("GroupFooter");
    case BandKind::Summary: return QStringLiteral("Summary");
    case BandKind::PageFooter: return QStringLiteral("PageFooter");
    }
    // Fallback prefix for a value outside the enumerators.
    return QStringLiteral("Band");
}

namespace {

using Bands = std::vector<Band>;

bool kindIn(BandKind kind, std::initializer_list<BandKind> kinds)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// The first index after the body: summary and page footers stay last.
int bodyEnd(const Bands &bands)
{
    // Example: the kinds [Title, MasterData, Summary, PageFooter] give 2, the index of Summary.
    // With no trailing summary or page footer the result is the list size.
    int at = int(bands.size());
    while (at > 0 && kindIn(bands[at - 1].kind, {BandKind::Summary, BandKind::PageFooter}))
        --at;
    return at;
}

// The band a header or footer belongs to: the anchor when it is one of
// `kinds`, else the first such band; -1 when there is none.
int ownerBand(const Bands &bands, int anchor, std::initializer_list<BandKind> kinds)
{
    // The anchor is used only when it is itself of a wanted kind. Otherwise the first matching
    // band in the list is taken, not the one nearest the anchor.
    if (anchor >= 0 && anchor < int(bands.size()) && kindIn(bands[anchor].kind, kinds))
        return anchor;
    for (int i = 0; i < int(bands.size()); ++i)
        if (kindIn(bands[i].kind, kinds))
            return i;
    return -1;
}

int skipWhile(const Bands &bands, int at, std::initializer_list<BandKind> kinds)
{
    while (at < int(bands.size()) && kindIn(bands[at].kind, kinds))
        ++at;
    return at;
}

// Returns the lowest index from which every band up to `at` is of the given kinds. Example: over
// GroupHeader from 3 in [MasterHeader, GroupHeader, GroupHeader, MasterData] it gives 1.
int backWhile(const Bands &bands, int at, std::initializer_list<BandKind> kinds)
{
    while (at > 0 && kindIn(bands[at - 1].kind, kinds))
        --at;
    return at;
}

// The kinds that may sit between a master data band and its master footer.
constexpr std::initializer_list<BandKind> kDetailBlock{BandKind::DetailHeader, BandKind::DetailData, BandKind::DetailFooter,
                                                      BandKind::GroupHeader, BandKind::GroupFooter};

} // namespace

int bandInsertPosition(const Bands &bands, BandKind kind, int anchor)
{
    const int end = bodyEnd(bands);
    switch (kind) {
    case BandKind::PageHeader:
        // Page headers always go to the very top; a title goes after any leading page headers.
        return 0;
    case BandKind::ReportTitle:
        return skipWhile(bands, 0, {BandKind::PageHeader});
    case BandKind::PageFooter:
        // Page footers go last of all, and summaries go just before the trailing run of summaries
        // and page footers.
        return int(bands.size());
    case BandKind::Summary:
        return end;
    case BandKind::MasterData:
        // A master data band starts a new block at the end of the body, whatever the anchor.
        return end;
    case BandKind::DetailData: {
        const int master = ownerBand(bands, anchor, {BandKind::MasterData});
        // Example: in [MasterHeader, MasterData, DetailData, MasterFooter, PageFooter] with no
        // anchor, master is 1. skipWhile from 2 over kDetailBlock stops at MasterFooter, so the
        // new detail goes at 3, inside the master block. Without any master band it goes to the
        // end of the body.
        return master < 0 ? end : skipWhile(bands, master + 1, kDetailBlock);
    }
    case BandKind::MasterHeader: {
        const int master = ownerBand(bands, anchor, {BandKind::MasterData});
        // A header goes above any group headers of its data band, keeping the order header, group
        // headers, data.
        return master < 0 ? end : backWhile(bands, master, {BandKind::GroupHeader});
    }
    case BandKind::DetailHeader: {
        const int detail = ownerBand(bands, anchor, {BandKind::DetailData});
        return detail < 0 ? end : backWhile(bands, detail, {BandKind::GroupHeader});
    }
    case BandKind::GroupHeader: {
        const int data = ownerBand(bands, anchor, {BandKind::MasterData, BandKind::DetailData});
        // A group header goes directly above its data band, below any group headers already there.
        return data < 0 ? end : data;
    }
    case BandKind::MasterFooter: {
        const int master = ownerBand(bands, anchor, {BandKind::MasterData});
        // A master footer goes after the master's whole detail block.
        return master < 0 ? end : skipWhile(bands, master + 1, kDetailBlock);
    }
    case BandKind::DetailFooter: {
        const int detail = ownerBand(bands, anchor, {BandKind::DetailData});
        return detail < 0 ? end : skipWhile(bands, detail + 1, {BandKind::GroupFooter});
    }
    case BandKind::GroupFooter: {
        const int data = ownerBand(bands, anchor, {BandKind::MasterData, BandKind::DetailData});
        if (data < 0)
            return end;
        int at = data + 1;
        // For a master band, its detail headers, details and detail footers are stepped over
        // first, so the master's group footer lands below them. Existing group footers are then
        // passed, so the new one goes below them.
        if (bands[data].kind == BandKind::MasterData)
            at = skipWhile(bands, at, {BandKind::DetailHeader, BandKind::DetailData, BandKind::DetailFooter});
        return skipWhile(bands, at, {BandKind::GroupFooter});
    }
    }
    // Reached only for a value outside the enumerators.
    return end;
}

} // namespace kt::report
