// Laying templates out into pages: band order, page breaks, groups, master
// and detail rows, totals, page numbers, expressions and fitting texts.

#include "platform/report/expressiontext.h"
#include "platform/report/reportoutput.h"
#include "platform/report/textlayout.h"
#include "platform/report/tests/reportfixtures.h"

#include <QDate>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

using namespace kt::report;
using namespace kt::report::testing;

namespace {

// Page footers are expected to end exactly here, and data rows to end no lower than this less the
// footer's height. The page header's top at 10 in the first layout test shows the top margin is
// also 10, which leaves 277 mm of body.
constexpr double kPageBottom = 297 - 10; // A4 less the bottom margin

// ---- the text of objects ----------------------------------------------------

TEST(ReportExpressionText, SplitsLiteralsFromBracketedExpressions)
{
    // One input text and the parts splitText is expected to return, each part a text with a flag
    // telling an expression from a literal.
    struct Case {
        QString text;
        std::vector<TextPart> parts;
    };
    // The cases cover the bracket rules. A "]" inside a double-quoted field name or a
    // single-quoted string does not close the expression. Inner brackets nest, so "[a[1]]" yields
    // "a[1]". An unclosed "[" or an empty "[]" stays literal text. The trailing "#" of "[Page#]"
    // is not part of the expression "Page".
    const std::vector<Case> cases{
        {QStringLiteral("合计：[SUM(<item.\"金额\">)]"),
         {{QStringLiteral("合计："), false}, {QStringLiteral("SUM(<item.\"金额\">)"), true}}},
        {QStringLiteral("第 [Page#] 页 共 [TotalPages#] 页"),
         {{QStringLiteral("第 "), false},
          {QStringLiteral("Page"), true},
          {QStringLiteral(" 页 共 "), false},
          {QStringLiteral("TotalPages"), true},
          {QStringLiteral(" 页"), false}}},
        {QStringLiteral("[<a.\"x]y\">]"), {{QStringLiteral("<a.\"x]y\">"), true}}},
        {QStringLiteral("[Copy('a]b', 1, 2)]!"), {{QStringLiteral("Copy('a]b', 1, 2)"), true}, {QStringLiteral("!"), false}}},
        {QStringLiteral("[a[1]] x"), {{QStringLiteral("a[1]"), true}, {QStringLiteral(" x"), false}}},
        {QStringLiteral("无括号 [ 未闭合"), {{QStringLiteral("无括号 [ 未闭合"), false}}},
        {QStringLiteral("空的 [] 括号"), {{QStringLiteral("空的 [] 括号"), false}}},
    };
    // Sizes are asserted before the part loop so that c.parts[i] is never read past its end. Each
    // message carries the case text, so a failure names its input.
    for (const Case &c : cases) {
        const std::vector<TextPart> parts = splitText(c.text);
        ASSERT_EQ(parts.size(), c.parts.size()) << c.text.toStdString();
        for (size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i].text, c.parts[i].text) << c.text.toStdString();
            EXPECT_EQ(parts[i].expression, c.parts[i].expression) << c.text.toStdString();
        }
    }
}

// ---- band order and pages ---------------------------------------------------

TEST(ReportLayout, PrintsBandsInTheirOrderOnAPage)
{
    // The dataset has three rows, so the data band prints three times. Every band is 8 mm high,
    // which puts each position below at a multiple of 8 from the top margin.
    ReportEngine engine;
    engine.addDataset(
        table(QStringLiteral("d"), {QStringLiteral("名称")}, {{QStringLiteral("甲")}, {QStringLiteral("乙")}, {QStringLiteral("丙")}}));
    // Written out of order on purpose: the page footer first, the summary before the data.
    const ReportTemplate report = reportOf({
        textBand(BandKind::PageFooter, QStringLiteral("PageFooter1"), 8, QStringLiteral("页脚")),
        textBand(BandKind::PageHeader, QStringLiteral("PageHeader1"), 8, QStringLiteral("页眉")),
        textBand(BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 8, QStringLiteral("标题")),
        textBand(BandKind::MasterHeader, QStringLiteral("MasterHeader1"), 8, QStringLiteral("表头")),
        textBand(BandKind::MasterData, QStringLiteral("MasterData1"), 8, QStringLiteral("[<d.\"名称\">]"), QStringLiteral("d")),
        textBand(BandKind::MasterFooter, QStringLiteral("MasterFooter1"), 8, QStringLiteral("表尾")),
        textBand(BandKind::Summary, QStringLiteral("Summary1"), 8, QStringLiteral("汇总")),
    });
    const PreparedReport out = prepared(engine, report);
    ASSERT_EQ(out.pages.size(), 1u);
    EXPECT_EQ(pageTexts(out.pages[0]), (QStringList{QStringLiteral("页眉"), QStringLiteral("标题"), QStringLiteral("表头"),
                                                    QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"),
                                                    QStringLiteral("表尾"), QStringLiteral("汇总"), QStringLiteral("页脚")}));
    // The page header starts at the top margin, 10 mm.
    EXPECT_DOUBLE_EQ(findItem(out.pages[0], QStringLiteral("PageHeader1Text"))->rect.top(), 10);
    // findItem returns the first match, the row 甲. It sits below the page header, the title and
    // the master header, three 8 mm bands: 10 + 24 = 34.
    EXPECT_DOUBLE_EQ(findItem(out.pages[0], QStringLiteral("MasterData1Text"))->rect.top(), 10 + 8 * 3);
    // The page footer is pinned to the bottom margin rather than placed right after the summary.
    EXPECT_DOUBLE_EQ(findItem(out.pages[0], QStringLiteral("PageFooter1Text"))->rect.bottom(), kPageBottom);
}

TEST(ReportLayout, BreaksPagesAndRepeatsMarkedHeaders)
{
    // A hundred one-column rows, named 行1 to 行100.
    std::vector<QVariantList> rows;
    for (int i = 1; i <= 100; ++i)
        rows.push_back({QStringLiteral("行%1").arg(i)});
    // Both settings run under SCOPED_TRACE, which labels failures. Either way the rows take three
    // pages: with the header on every page 35 + 35 + 30, without it 35 + 36 + 29.
    for (const bool repeat : {true, false}) {
        SCOPED_TRACE(repeat ? "repeated header" : "header once");
        ReportEngine engine;
        engine.addDataset(table(QStringLiteral("d"), {QStringLiteral("名称")}, rows));
        Band header = textBand(BandKind::MasterHeader, QStringLiteral("MasterHeader1"), 10, QStringLiteral("表头"));
        header.repeatOnEveryPage = repeat;
        const ReportTemplate report = reportOf({
            textBand(BandKind::PageHeader, QStringLiteral("PageHeader1"), 10, QStringLiteral("页眉")),
            header,
            textBand(BandKind::MasterData, QStringLiteral("MasterData1"), 7, QStringLiteral("[<d.\"名称\">]"), QStringLiteral("d")),
            textBand(BandKind::PageFooter, QStringLiteral("PageFooter1"), 10, QStringLiteral("页脚")),
        });
        const PreparedReport out = prepared(engine, report);
        // 277 mm of body less 20 for the page header and footer: 35 rows under a header, 36 without.
        ASSERT_EQ(out.pages.size(), 3u);
        QStringList rowsSeen;
        for (size_t p = 0; p < out.pages.size(); ++p) {
            const QStringList texts = pageTexts(out.pages[p]);
            // Every page starts with the page header and ends with the page footer, because
            // pageTexts sorts by top.
            EXPECT_EQ(texts.first(), QStringLiteral("页眉"));
            EXPECT_EQ(texts.last(), QStringLiteral("页脚"));
            // The master header is always the second text on the first page, and on later pages
            // only when it repeats.
            EXPECT_EQ(texts.at(1) == QStringLiteral("表头"), repeat || p == 0) << p;
            for (const PreparedItem &item : out.pages[p].items) {
                if (item.objectName == QStringLiteral("MasterData1Text")) {
                    rowsSeen.append(item.text);
                    // Each row must end above the page footer, whose top is 287 − 10 = 277. The
                    // 1e-9 allows for rounding in summed heights.
                    EXPECT_LE(item.rect.bottom(), kPageBottom - 10 + 1e-9);
                }
            }
        }
        QStringList expected;
        for (const QVariantList &row : rows)
            expected.append(row.first().toString());
        // The rows collected across pages must equal the dataset in order: none dropped, doubled
        // or moved at a break.
        EXPECT_EQ(rowsSeen, expected);
    }
}

TEST(ReportLayout, RepeatsAGroupHeaderOnThePagesItsGroupRunsOnto)
{
    // Two groups: 甲 on rows 1 to 70 and 乙 on rows 71 to 75. n equals the row number, so the group
    // sums are known: 1 + … + 70 = 2485 and 71 + … + 75 = 365.
    auto data = table(QStringLiteral("d"), {QStringLiteral("组"), QStringLiteral("n")});
    for (int i = 1; i <= 75; ++i)
        data->addRow({i <= 70 ? QStringLiteral("甲") : QStringLiteral("乙"), i});
    ReportEngine engine;
    engine.addDataset(data);
    Band group = textBand(BandKind::GroupHeader, QStringLiteral("GroupHeader1"), 8, QStringLiteral("组 [<d.\"组\">]"));
    // The condition is written in brackets here, while the grouping test below writes it bare.
    // Both forms are expected to group.
    group.condition = QStringLiteral("[<d.\"组\">]");
    group.repeatOnEveryPage = true;
    const PreparedReport out = prepared(
        engine,
        reportOf({group,
                  textBand(BandKind::MasterData, QStringLiteral("MasterData1"), 10, QStringLiteral("[<d.\"n\">]"), QStringLiteral("d")),
                  textBand(BandKind::GroupFooter, QStringLiteral("GroupFooter1"), 8, QStringLiteral("小计 [SUM(<d.\"n\">)]"))}));
    // Page 1 holds rows 1–26 and page 2 holds rows 27–52 under a repeated header. Page 3 holds
    // rows 53–70, 甲's footer, then 乙's header, five rows and its footer: 8 + 180 + 8 + 8 + 50 + 8
    // = 262 mm, within 277.
    ASSERT_EQ(out.pages.size(), 3u);
    // 26 rows under the header fit a page: 甲 runs over three pages, 乙 follows it on the third.
    EXPECT_EQ(pageTexts(out.pages[1]).first(), QStringLiteral("组 甲"));
    const QStringList last = pageTexts(out.pages[2]);
    // The repeated header shows the value of the group still running, 甲, not the next one.
    EXPECT_EQ(last.first(), QStringLiteral("组 甲"));
    // 乙's header prints once, since its group fits on the page it starts on.
    EXPECT_EQ(last.count(QStringLiteral("组 乙")), 1);
    EXPECT_TRUE(last.contains(QStringLiteral("小计 2485")));
    EXPECT_EQ(last.last(), QStringLiteral("小计 365"));
}

TEST(ReportLayout, PageFooterSumsTheRowsOfItsPage)
{
    // Values 1 to 100 at 7 mm a row. Taking 10 mm for the footer from 277 leaves room for 38 rows
    // a page, so the rows fill 38, 38 and 24 on three pages.
    auto data = table(QStringLiteral("d"), {QStringLiteral("n")});
    for (int i = 1; i <= 100; ++i)
        data->addRow({i});
    ReportEngine engine;
    engine.addDataset(data);
    const PreparedReport out = prepared(
        engine, reportOf({
                    textBand(BandKind::MasterData, QStringLiteral("MasterData1"), 7, QStringLiteral("[<d.\"n\">]"), QStringLiteral("d")),
                    textBand(BandKind::PageFooter, QStringLiteral("PageFooter1"), 10,
                             QStringLiteral("本页 [SUM(<d.\"n\">)] 共 [COUNT()] 行，第 [Page#]/[TotalPages#] 页")),
                }));
    ASSERT_GT(out.pages.size(), 2u);
    for (size_t p = 0; p < out.pages.size(); ++p) {
        // The expected totals are recomputed from the rows found on each page, so the check does
        // not depend on where the breaks fall.
        int sum = 0, rows = 0;
        for (const PreparedItem &item : out.pages[p].items) {
            if (item.objectName == QStringLiteral("MasterData1Text")) {
                sum += item.text.toInt();
                ++rows;
            }
        }
        // SUM and COUNT in a page footer cover only that page's rows. TotalPages# must already
        // hold the final count on the first page.
        EXPECT_EQ(findItem(out.pages[p], QStringLiteral("PageFooter1Text"))->text,
                  QStringLiteral("本页 %1 共 %2 行，第 %3/%4 页").arg(sum).arg(rows).arg(p + 1).arg(out.pages.size()));
    }
}

TEST(ReportLayout, StartsNewPagesWhereBandsAskForThem)
{
    ReportEngine engine;
    engine.addDataset(
        table(QStringLiteral("d"), {QStringLiteral("名称")}, {{QStringLiteral("甲")}, {QStringLiteral("乙")}, {QStringLiteral("丙")}}));
    // startNewPage on the data band breaks before each row after the first. 甲 stays on the title's
    // page, while 乙 and 丙 each start a new one.
    Band data = textBand(BandKind::MasterData, QStringLiteral("MasterData1"), 8, QStringLiteral("[<d.\"名称\">]"), QStringLiteral("d"));
    data.startNewPage = true;
    // The summary also asks for a new page, which makes four pages in all.
    Band summary = textBand(BandKind::Summary, QStringLiteral("Summary1"), 8, QStringLiteral("汇总"));
    summary.startNewPage = true;
    const PreparedReport out = prepared(
        engine, reportOf({textBand(BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 8, QStringLiteral("标题")), data, summary}));
    ASSERT_EQ(out.pages.size(), 4u);
    EXPECT_EQ(pageTexts(out.pages[0]), (QStringList{QStringLiteral("标题"), QStringLiteral("甲")}));
    EXPECT_EQ(pageTexts(out.pages[1]), QStringList{QStringLiteral("乙")});
    EXPECT_EQ(pageTexts(out.pages[2]), QStringList{QStringLiteral("丙")});
    EXPECT_EQ(pageTexts(out.pages[3]), QStringList{QStringLiteral("汇总")});
}

// ---- groups and totals ------------------------------------------------------

TEST(ReportLayout, GroupsRowsWithHeadersFootersAndTheirTotals)
{
    ReportEngine engine;
    // Six rows in three departments, kept contiguous so that each group forms one run. The 20.5
    // makes the totals non-integer.
    engine.addDataset(table(QStringLiteral("sales"), {QStringLiteral("部门"), QStringLiteral("金额")},
                            {{QStringLiteral("一部"), 10},
                             {QStringLiteral("一部"), 20.5},
                             {QStringLiteral("二部"), 5},
                             {QStringLiteral("二部"), 7},
                             {QStringLiteral("二部"), 3},
                             {QStringLiteral("三部"), 100}}));
    Band group = textBand(BandKind::GroupHeader, QStringLiteral("GroupHeader1"), 8, QStringLiteral("部门：[<sales.\"部门\">]"));
    group.condition = QStringLiteral("<sales.\"部门\">");
    const ReportTemplate report = reportOf({
        group,
        textBand(BandKind::MasterData, QStringLiteral("MasterData1"), 8, QStringLiteral("[Line]. [<sales.\"金额\">]"),
                 QStringLiteral("sales")),
        textBand(BandKind::GroupFooter, QStringLiteral("GroupFooter1"), 8,
                 QStringLiteral("[<sales.\"部门\">] 小计 [SUM(<sales.\"金额\">)] 笔数 [COUNT()] 最大 [MAX(<sales.\"金额\">)] 平均 "
                                "[AVG(<sales.\"金额\">)]")),
        textBand(BandKind::MasterFooter, QStringLiteral("MasterFooter1"), 8, QStringLiteral("合计 [SUM(<sales.\"金额\">)]")),
        textBand(BandKind::Summary, QStringLiteral("Summary1"), 8, QStringLiteral("总笔数 [COUNT()] 最小 [MIN(<sales.\"金额\">)]")),
    });
    const PreparedReport out = prepared(engine, report);
    ASSERT_EQ(out.pages.size(), 1u);
    // Line counts rows across the whole band, not within a group, so the numbering runs 1 to 6.
    // Numbers print without trailing zeros, so 二部's average 15 / 3 shows as 5. The master footer's
    // 145.5 is 30.5 + 15 + 100, and the summary's minimum 3 comes from 二部.
    EXPECT_EQ(pageTexts(out.pages[0]), (QStringList{
                                           QStringLiteral("部门：一部"),
                                           QStringLiteral("1. 10"),
                                           QStringLiteral("2. 20.5"),
                                           QStringLiteral("一部 小计 30.5 笔数 2 最大 20.5 平均 15.25"),
                                           QStringLiteral("部门：二部"),
                                           QStringLiteral("3. 5"),
                                           QStringLiteral("4. 7"),
                                           QStringLiteral("5. 3"),
                                           QStringLiteral("二部 小计 15 笔数 3 最大 7 平均 5"),
                                           QStringLiteral("部门：三部"),
                                           QStringLiteral("6. 100"),
                                           QStringLiteral("三部 小计 100 笔数 1 最大 100 平均 100"),
                                           QStringLiteral("合计 145.5"),
                                           QStringLiteral("总笔数 6 最小 3"),
                                       }));
}

TEST(ReportLayout, EmptyDatasetStillPrintsHeadersFootersAndZeroTotals)
{
    ReportEngine engine;
    // The dataset has fields but no rows.
    engine.addDataset(table(QStringLiteral("d"), {QStringLiteral("名称"), QStringLiteral("金额")}));
    const ReportTemplate report = reportOf({
        textBand(BandKind::MasterHeader, QStringLiteral("MasterHeader1"), 8, QStringLiteral("表头")),
        textBand(BandKind::MasterData, QStringLiteral("MasterData1"), 8, QStringLiteral("[<d.\"名称\">]"), QStringLiteral("d")),
        textBand(BandKind::MasterFooter, QStringLiteral("MasterFooter1"), 8, QStringLiteral("合计 [SUM(<d.\"金额\">)]")),
        textBand(BandKind::Summary, QStringLiteral("Summary1"), 8, QStringLiteral("笔数 [COUNT()]")),
    });
    const PreparedReport out = prepared(engine, report);
    ASSERT_EQ(out.pages.size(), 1u);
    // With no rows the data band prints nothing, while the header, the footer and the summary
    // still print. SUM and COUNT over no rows show 0.
    EXPECT_EQ(pageTexts(out.pages[0]), (QStringList{QStringLiteral("表头"), QStringLiteral("合计 0"), QStringLiteral("笔数 0")}));
}

// ---- master and detail ------------------------------------------------------

struct OrderData {
    // The orders: one row per order number and customer.
    std::shared_ptr<TableDataset> orders;
    // The lines, each carrying the order number that links it to its order.
    std::shared_ptr<TableDataset> items;
    QStringList itemNames;      // in the order they are to be printed
    std::vector<double> totals; // per order
};

// Orders of 10 lines each; the lines stored interleaved, so that only the
// link between the two datasets puts them under their order.
OrderData orderData(int orderCount)
{
    OrderData data;
    data.orders = table(QStringLiteral("order"), {QStringLiteral("单号"), QStringLiteral("客户")});
    data.items =
        table(QStringLiteral("item"), {QStringLiteral("单号"), QStringLiteral("名称"), QStringLiteral("数量"), QStringLiteral("金额")});
    // Totals are zero-filled to one slot per order before the loop adds to them by index o − 1.
    data.totals.assign(size_t(orderCount), 0);
    for (int o = 1; o <= orderCount; ++o)
        data.orders->addRow({QStringLiteral("SO%1").arg(o, 3, 10, QLatin1Char('0')), QStringLiteral("客户%1").arg(o)});
    for (int line = 1; line <= 10; ++line) {
        for (int o = 1; o <= orderCount; ++o) {
            const double amount = o * 10 + line;
            data.items->addRow(
                {QStringLiteral("SO%1").arg(o, 3, 10, QLatin1Char('0')), QStringLiteral("物料%1-%2").arg(o).arg(line), line, amount});
            data.totals[size_t(o - 1)] += amount;
        }
    }
    // The expected names are listed order by order, the sequence in which the linked report must
    // print them.
    for (int o = 1; o <= orderCount; ++o)
        for (int line = 1; line <= 10; ++line)
            data.itemNames.append(QStringLiteral("物料%1-%2").arg(o).arg(line));
    return data;
}

ReportObject cell(const QString &name, double left, double width, const QString &text, int align = 0)
{
    // A cell is 6 mm high at the top of its band and framed on every side. align goes to hAlign as
    // given; the number columns below pass 2.
    return textObject(name, QRectF(left, 0, width, 6), text, [align](ReportObject &o) {
        o.frame = FrameAll;
        o.hAlign = align;
    });
}

ReportTemplate orderTemplate()
{
    // One master row per order shows its number and customer.
    Band master = textBand(BandKind::MasterData, QStringLiteral("MasterData1"), 8,
                           QStringLiteral("单号：[<order.\"单号\">]  客户：[<order.\"客户\">]"), QStringLiteral("order"));
    Band header =
        makeBand(BandKind::DetailHeader, QStringLiteral("DetailHeader1"), 6,
             {cell(QStringLiteral("H1"), 0, 80, QStringLiteral("名称")), cell(QStringLiteral("H2"), 80, 40, QStringLiteral("数量")),
              cell(QStringLiteral("H3"), 120, 40, QStringLiteral("金额"))});
    // The column titles repeat, so that lines continuing on a new page keep their titles.
    header.repeatOnEveryPage = true;
    Band detail = makeBand(BandKind::DetailData, QStringLiteral("DetailData1"), 6,
                       {cell(QStringLiteral("Name"), 0, 80, QStringLiteral("[<item.\"名称\">]")),
                        cell(QStringLiteral("Qty"), 80, 40, QStringLiteral("[<item.\"数量\">]"), 2),
                        cell(QStringLiteral("Amount"), 120, 40, QStringLiteral("[<item.\"金额\">]"), 2)},
                       QStringLiteral("item"));
    // Both link fields are 单号. Under each order only the item rows with the same 单号 print,
    // wherever they sit in the dataset.
    detail.masterField = QStringLiteral("单号");
    detail.detailField = QStringLiteral("单号");
    // In the summary, COUNT(DetailData1) and COUNT(MasterData1) name the band whose rows they
    // count: 200 lines and 20 orders here.
    return reportOf({
        textBand(BandKind::PageHeader, QStringLiteral("PageHeader1"), 10, QStringLiteral("订单明细表")),
        master,
        header,
        detail,
        textBand(BandKind::DetailFooter, QStringLiteral("DetailFooter1"), 7,
                 QStringLiteral("[<order.\"单号\">] 小计：[SUM(<item.\"金额\">)]")),
        // COUNT() counts the orders the footer closes, SUM the lines its expression reads.
        textBand(BandKind::MasterFooter, QStringLiteral("MasterFooter1"), 8, QStringLiteral("[COUNT()] 单，明细 [SUM(<item.\"金额\">)]")),
        textBand(BandKind::Summary, QStringLiteral("Summary1"), 8,
                 QStringLiteral("总计：[SUM(<item.\"金额\">)] 共 [COUNT(DetailData1)] 行 [COUNT(MasterData1)] 单")),
        textBand(BandKind::PageFooter, QStringLiteral("PageFooter1"), 10, QStringLiteral("第 [Page#] 页 共 [TotalPages#] 页")),
    });
}

TEST(ReportLayout, MasterDetailOverSeveralPagesNumbersEveryPageAndPrintsEveryLineOnce)
{
    // Twenty orders of ten lines. At 6 mm a line, the lines alone take 1200 mm, more than three
    // pages of body, as the assert below requires.
    const OrderData data = orderData(20); // 200 lines
    ReportEngine engine;
    engine.addDataset(data.orders);
    engine.addDataset(data.items);
    const PreparedReport out = prepared(engine, orderTemplate());
    const int pages = int(out.pages.size());
    ASSERT_GT(pages, 3);

    QStringList names;
    QStringList subtotals;
    for (int p = 0; p < pages; ++p) {
        const PreparedPage &page = out.pages[size_t(p)];
        // Every page footer shows its own page number and the final page count.
        EXPECT_EQ(findItem(page, QStringLiteral("PageFooter1Text"))->text, QStringLiteral("第 %1 页 共 %2 页").arg(p + 1).arg(pages));
        // Sorted by top, then left, at(0) is the page header, and the column titles of a row share
        // one top.
        const QStringList texts = pageTexts(page);
        // A page that goes on with an order's lines starts with their column
        // titles; none ends with an order or column titles whose lines are overleaf.
        if (p > 0 && texts.at(1).startsWith(QStringLiteral("物料")))
            ADD_FAILURE() << "page " << p + 1 << " lines without their header";
        // texts.size() − 2 skips the page footer, which sorts last. The text above it must start
        // with 物料 or contain "计：", as 小计： and 总计： do.
        const QString lastBody = texts.at(texts.size() - 2);
        EXPECT_TRUE(lastBody.startsWith(QStringLiteral("物料")) || lastBody.contains(QStringLiteral("计："))) << lastBody.toStdString();
        for (const PreparedItem &item : page.items) {
            if (item.objectName == QStringLiteral("Name"))
                names.append(item.text);
            if (item.objectName == QStringLiteral("DetailFooter1Text"))
                subtotals.append(item.text);
        }
    }
    // The names gathered over all pages must match the order-major list exactly. That means each
    // line prints once, under its own order, despite the interleaved storage.
    EXPECT_EQ(names, data.itemNames);
    QStringList expectedSubtotals;
    double total = 0;
    for (size_t o = 0; o < data.totals.size(); ++o) {
        // The expected text uses the same zero padding and QString::arg's default number form,
        // e.g. "SO001 小计：155".
        expectedSubtotals.append(QStringLiteral("SO%1 小计：%2").arg(o + 1, 3, 10, QLatin1Char('0')).arg(data.totals[o]));
        total += data.totals[o];
    }
    EXPECT_EQ(subtotals, expectedSubtotals);
    // The last page carries the count of 20 orders and the grand total, 100 × 210 + 55 × 20 =
    // 22100.
    EXPECT_EQ(findItem(out.pages.back(), QStringLiteral("MasterFooter1Text"))->text, QStringLiteral("20 单，明细 %1").arg(total));
    EXPECT_EQ(findItem(out.pages.back(), QStringLiteral("Summary1Text"))->text, QStringLiteral("总计：%1 共 200 行 20 单").arg(total));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orders.pdf"));
    QString error;
    // The prepared pages are written to a file and read back through pdftotext, so the file is
    // checked and not just the layout.
    ASSERT_TRUE(writePdf(out, path, &error)) << error.toStdString();
    const QStringList pdf = pdfPages(path);
    // pdfPages splits the text at form feeds into one entry per page, so the PDF must have as many
    // pages as the prepared report.
    ASSERT_EQ(pdf.size(), pages);
    const QString whole = pdf.join(QChar(u'\n'));
    for (int p = 0; p < pages; ++p)
        EXPECT_TRUE(squeezed(pdf[p]).contains(QStringLiteral("第%1页共%2页").arg(p + 1).arg(pages))) << pdf[p].toStdString();
    for (const QString &name : data.itemNames)
        EXPECT_EQ(whole.count(QRegularExpression(QRegularExpression::escape(name) + QStringLiteral("(?!\\d)"))), 1) << name.toStdString();
}

// ---- expressions ------------------------------------------------------------

TEST(ReportExpressions, ShowValuesThroughPicturesHostFunctionsAndVariables)
{
    // One text, the format set on its object, and the text expected on the page.
    struct Case {
        QString text;
        QString format;
        QString shown;
    };
    // A format picture applies only when the expression is the object's whole text, as the 金额 … 元
    // case shows. A date without a picture prints as yyyy-MM-dd. A bracketed name may be a
    // variable or a registered function. A field name may be written unquoted, as <d.name>.
    // Outside brackets, a field reference is plain text.
    const std::vector<Case> cases{
        {QStringLiteral("[<d.\"金额\">]"), QStringLiteral(",0.00"), QStringLiteral("1,234.50")},
        {QStringLiteral("[<d.\"金额\">]"), QString(), QStringLiteral("1234.5")},
        {QStringLiteral("[<d.\"数量\"> * 2]"), QStringLiteral("0.###"), QStringLiteral("6")},
        {QStringLiteral("[<d.\"日期\">]"), QStringLiteral("yyyy年mm月dd日"), QStringLiteral("2024年03月05日")},
        {QStringLiteral("[<d.\"日期\">]"), QString(), QStringLiteral("2024-03-05")},
        {QStringLiteral("金额 [<d.\"金额\">] 元"), QStringLiteral(",0.00"), QStringLiteral("金额 1234.5 元")},
        {QStringLiteral("[公司名称]：[<d.name>]"), QString(), QStringLiteral("星辰贸易：螺丝")},
        {QStringLiteral("[加倍(<d.\"数量\">)]"), QString(), QStringLiteral("6")},
        {QStringLiteral("[UpperCase(<d.name>) + 'x']"), QString(), QStringLiteral("螺丝x")},
        {QStringLiteral("[IntToStr(Line)]/[Page]"), QString(), QStringLiteral("1/1")},
        {QStringLiteral("<d.name> 不在括号里"), QString(), QStringLiteral("<d.name> 不在括号里")},
    };
    ReportEngine engine;
    // One row of values, so every expression reads the same record and Line and Page are both 1.
    engine.addDataset(table(QStringLiteral("d"),
                            {QStringLiteral("金额"), QStringLiteral("数量"), QStringLiteral("日期"), QStringLiteral("name")},
                            {{1234.5, 3, QDate(2024, 3, 5), QStringLiteral("螺丝")}}));
    engine.setVariable(QStringLiteral("公司名称"), QStringLiteral("星辰贸易"));
    // The host function is given as a declaration text, a category, an empty third field and a
    // callable over the argument values. 加倍 doubles its first argument, turning 3 into 6.
    engine.addFunction({QStringLiteral("function 加倍(n: Integer): Integer;"), QStringLiteral("测试"), QString(),
                        [](std::span<const QVariant> args) { return QVariant(args[0].toInt() * 2); }});
    std::vector<ReportObject> objects;
    // Each case gets its own object in a 6 mm row, 11 × 6 = 66 mm within the 80 mm band. The tweak
    // captures i by reference, which holds because textObject calls it before returning.
    for (size_t i = 0; i < cases.size(); ++i)
        objects.push_back(textObject(QStringLiteral("Memo%1").arg(i), QRectF(0, double(i) * 6, 190, 6), cases[i].text,
                                     [&](ReportObject &o) { o.format = cases[i].format; }));
    const PreparedReport out =
        prepared(engine, reportOf({makeBand(BandKind::MasterData, QStringLiteral("MasterData1"), 80, objects, QStringLiteral("d"))}));
    ASSERT_EQ(out.pages.size(), 1u);
    // Objects are found by name, so the check does not depend on the order of the items.
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(findItem(out.pages[0], QStringLiteral("Memo%1").arg(i))->text, cases[i].shown) << cases[i].text.toStdString();
}

TEST(ReportExpressions, ShowDatesAsDatesAndTimesAsTimes)
{
    ReportEngine engine;
    // No dataset is added. A title band prints once, so each object appears once.
    const PreparedReport out =
        prepared(engine, reportOf({makeBand(BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 12,
                                        {textObject(QStringLiteral("Day"), QRectF(0, 0, 50, 6), QStringLiteral("[Date]")),
                                         textObject(QStringLiteral("Clock"), QRectF(0, 6, 50, 6), QStringLiteral("[Time]"))})}));
    // Only the shapes are checked, since the values come from the clock: a date as four, two and
    // two digits with dashes, and a time as hours, minutes and seconds.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$")).match(findItem(out.pages[0], QStringLiteral("Day"))->text).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}$"))
                    .match(findItem(out.pages[0], QStringLiteral("Clock"))->text)
                    .hasMatch());
}

TEST(ReportExpressions, RefusesTemplatesNamingWhatTheDataLacks)
{
    struct Case {
        const char *what;
        ReportTemplate report;
        QString message;
    };
    // Wraps a text in one object named Memo3 on a data band over item, the dataset the engine has.
    const auto withText = [](const QString &text) {
        return reportOf({makeBand(BandKind::MasterData, QStringLiteral("MasterData1"), 8,
                              {textObject(QStringLiteral("Memo3"), QRectF(0, 0, 50, 6), text)}, QStringLiteral("item"))});
    };
    // A data band naming 货品, a dataset the engine is never given.
    Band noDataset = textBand(BandKind::MasterData, QStringLiteral("MasterData1"), 8, QStringLiteral("x"), QStringLiteral("货品"));
    Band group = textBand(BandKind::GroupHeader, QStringLiteral("GroupHeader1"), 8, QStringLiteral("x"));
    group.condition = QStringLiteral("<item.\"部门\">");
    // Each message names the object or band and what is missing. A nested aggregate quotes the
    // whole expression with its brackets, and a group footer with no group header above it is
    // refused.
    const std::vector<Case> cases{
        {"missing field", withText(QStringLiteral("[<item.\"不存在\">]")),
         QStringLiteral("报表对象 Memo3 引用的字段 item.\"不存在\" 不存在")},
        {"missing dataset", withText(QStringLiteral("[<货品.\"名称\">]")), QStringLiteral("报表对象 Memo3 引用的数据集 货品 不存在")},
        {"band without its dataset", reportOf({noDataset}), QStringLiteral("带区 MasterData1 的数据集 货品 不存在")},
        {"group on a missing field",
         reportOf({group, textBand(BandKind::MasterData, QStringLiteral("MasterData1"), 8, QStringLiteral("x"), QStringLiteral("item"))}),
         QStringLiteral("带区 GroupHeader1 引用的字段 item.\"部门\" 不存在")},
        {"nested aggregate", withText(QStringLiteral("[SUM(SUM(<item.\"金额\">))]")),
         QStringLiteral("报表对象 Memo3 的表达式 [SUM(SUM(<item.\"金额\">))] 有错误：聚合函数 SUM 不能写在另一个聚合函数里")},
        {"footer of nothing", reportOf({textBand(BandKind::GroupFooter, QStringLiteral("GroupFooter1"), 8, QStringLiteral("x"))}),
         QStringLiteral("分组页脚 GroupFooter1 上面没有对应的分组页眉")},
    };
    ReportEngine engine;
    // The engine knows only item, with 名称 and 金额 and one row. Every case shares this engine, so a
    // refused template is expected to leave it usable for the next.
    engine.addDataset(table(QStringLiteral("item"), {QStringLiteral("名称"), QStringLiteral("金额")}, {{QStringLiteral("a"), 1}}));
    for (const Case &c : cases) {
        QString error;
        // prepare must return nothing and fill error with exactly the expected message.
        EXPECT_FALSE(engine.prepare(c.report, &error).has_value()) << c.what;
        EXPECT_EQ(error, c.message) << c.what;
    }
    // A script error names the object and the expression.
    QString error;
    // Only the prefix is checked, since this test does not fix the parser's wording after the
    // colon.
    EXPECT_FALSE(engine.prepare(withText(QStringLiteral("[1 +]")), &error).has_value());
    EXPECT_TRUE(error.startsWith(QStringLiteral("报表对象 Memo3 的表达式 [1 +] 有错误："))) << error.toStdString();
}

// ---- fitting texts ----------------------------------------------------------

TEST(ReportLayout, LongChineseTextWrapsIntoATallerBandInsteadOfBeingCut)
{
    // Three copies of a Chinese sentence without blanks, so lines can break only between
    // characters.
    const QString longText =
        QStringLiteral("这是一段很长的中文说明文字，没有空格也必须在格子里折行显示，不能被截掉任何一个字。").repeated(3);
    ReportEngine engine;
    // A long note and a short one: the first row must grow, while the second keeps the band's 6
    // mm.
    engine.addDataset(table(QStringLiteral("d"), {QStringLiteral("说明")}, {{longText}, {QStringLiteral("短")}}));
    Band data = makeBand(BandKind::MasterData, QStringLiteral("MasterData1"), 6,
                     {cell(QStringLiteral("Code"), 0, 20, QStringLiteral("[Line]")),
                      cell(QStringLiteral("Note"), 20, 40, QStringLiteral("[<d.\"说明\">]"))},
                     QStringLiteral("d"));
    const PreparedReport out = prepared(engine, reportOf({data}));
    ASSERT_EQ(out.pages.size(), 1u);
    std::vector<const PreparedItem *> notes, codes;
    // Items are split by name: the Note cells go into notes, and all others, here only the Code
    // cells, go into codes.
    for (const PreparedItem &item : out.pages[0].items)
        (item.objectName == QStringLiteral("Note") ? notes : codes).push_back(&item);
    ASSERT_EQ(notes.size(), 2u);
    const PreparedItem &grown = *notes[0];
    EXPECT_EQ(grown.text, longText);
    // Growing keeps the font at its default 10 points; shrinking belongs to the fixed-size case
    // below.
    EXPECT_EQ(grown.font.pointSize, 10);
    // The text is broken again at the cell's inner width, 40 mm less padding on both sides, to
    // check that the box holds every line.
    const textlayout::Lines &lines = textlayout::breakLines(grown.text, grown.font, 40 - 2 * textlayout::kPaddingX, true);
    EXPECT_GT(lines.lines.size(), 4u);
    // The grown box must be at least as tall as the lines plus top and bottom padding; the 1e-9
    // allows for rounding.
    EXPECT_GE(grown.rect.height() + 1e-9, lines.height() + 2 * textlayout::kPaddingY);
    for (const textlayout::Line &line : lines.lines)
        EXPECT_LE(line.width, 40 - 2 * textlayout::kPaddingX + 1e-6);
    // The framed neighbour reaches down as far, and the next row starts below both.
    EXPECT_DOUBLE_EQ(codes[0]->rect.bottom(), grown.rect.bottom());
    EXPECT_DOUBLE_EQ(notes[1]->rect.top(), grown.rect.bottom());
    // The second row keeps the band's height, so growth applies only to the row that needs it.
    EXPECT_DOUBLE_EQ(notes[1]->rect.height(), 6);

    // Drawn, the text reaches into the lower half of its grown box.
    QImage image(int(210 * 8), int(297 * 8), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        renderPage(out.pages[0], painter, 8);
    }
    // The region starts at the box's vertical centre. It stays 1 mm (8 px) inside the left and
    // right edges and ends 2 mm above the bottom, so the frame lines are not counted as text.
    const QRect lower =
        QRectF(grown.rect.left() * 8 + 8, grown.rect.center().y() * 8, grown.rect.width() * 8 - 16, grown.rect.height() * 4 - 16).toRect();
    int dark = 0;
    for (int y = lower.top(); y <= lower.bottom(); ++y)
        for (int x = lower.left(); x <= lower.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(dark, 200);
}

TEST(ReportLayout, FixedSizeTextShrinksItsFontUntilItFits)
{
    const QString text = QStringLiteral("固定大小的格子里放不下这么多字，只好把字缩小一些");
    ReportEngine engine;
    const ReportTemplate report =
        reportOf({makeBand(BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 10,
                       {textObject(QStringLiteral("Fixed"), QRectF(0, 0, 40, 10), text, [](ReportObject &o) { o.canGrow = false; })})});
    const PreparedReport out = prepared(engine, report);
    const PreparedItem &item = *findItem(out.pages[0], QStringLiteral("Fixed"));
    EXPECT_DOUBLE_EQ(item.rect.height(), 10);
    // The font must be below the default 10 points but not below textlayout's floor.
    EXPECT_LT(item.font.pointSize, 10);
    EXPECT_GE(item.font.pointSize, textlayout::kMinPointSize);
    const textlayout::Lines &lines = textlayout::breakLines(text, item.font, 40 - 2 * textlayout::kPaddingX, true);
    // At the chosen size, the wrapped lines fit inside the padded height.
    EXPECT_LE(lines.height(), 10 - 2 * textlayout::kPaddingY);
    // Half a point larger would not have fitted.
    FontSpec larger = item.font;
    // Half a point up must overflow, so the chosen size is within half a point of the largest size
    // that fits.
    larger.pointSize += 0.5;
    EXPECT_GT(textlayout::breakLines(text, larger, 40 - 2 * textlayout::kPaddingX, true).height(), 10 - 2 * textlayout::kPaddingY);
}

} // namespace
