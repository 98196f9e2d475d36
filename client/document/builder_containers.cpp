// Containers and other windowed controls: panels (1), page controls (2),
// tab sheets (3), push buttons (14), labels (16), charts (68), flow charts
// (69) and spreadsheets (70).

#include "client/document/buildcontext.h"
#include "client/document/builderregistry.h"
#include "client/document/documentstyles.h"
#include "client/foundation/session.h"
#include "platform/widgets/barchart.h"
#include "platform/widgets/flowchart.h"
#include "platform/widgets/pagecontrol.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/spreadsheet.h"

#include <QLabel>
#include <QPushButton>
#include <QTabBar>

namespace kt::document::builder {

using foundation::Session;

namespace {

// A panel grows with the user's font: × 1.15 at 11 points, × 1.2 at 12,
// rounded up (in whole numbers, so that 20 × 1.15 stays 23).
int fittedPanelHeight(int design)
{
    if (Session.font_size == 11)
        return (design * 115 + 99) / 100;
    if (Session.font_size == 12)
        return (design * 120 + 99) / 100;
    return -1; // other sizes keep the panel's own height
}

void buildPanel(BuildContext &ctx)
{
    auto *panel = new widgets::Panel;
    ctx.placeOnParent(panel);
    panel->setBevel(false);
    panel->setCaption(QString());
    panel->setColor(QColor()); // the parent's colour
    panel->setProperty("tag", 0); // buttons lined up from the left count their place here
    if (ctx.row.style("gridtoolbar"))
        panel->setColor(documentStyles().view.group);
    if (ctx.row.style("panelcolor"))
        panel->setColor(documentStyles().view.panel);
    ctx.applyGeometry(panel, TopRule::XpAware);
    const int design = ctx.row.integer("component_height");
    if (Session.font_size > Session.font_size_small && ctx.row.integer("f_fit_height") >= 1) {
        if (const int fitted = fittedPanelHeight(design); fitted >= 0)
            panel->resize(panel->width(), fitted);
    }
    ctx.applyAlign(panel);
    if (ctx.row.unable())
        panel->setEnabled(false);
    ctx.applyHidden(panel);
    ctx.record(panel, panel);
}

void buildPageControl(BuildContext &ctx)
{
    auto *pages = new widgets::PageControl;
    ctx.placeOnParent(pages);
    pages->tabBar()->setShape(QTabBar::TriangularNorth); // slanted tabs
    pages->setProperty("tag", ctx.number);
    ctx.applyGeometry(pages, TopRule::Design);
    ctx.applyAlign(pages);
    ctx.applyHidden(pages);
    TKTOrder &w = ctx.window;
    const int number = ctx.number;
    QObject::connect(pages, &widgets::PageControl::pageChanging, pages, [&w, number](widgets::TabSheet *page, bool *allow) {
        announceEvent(w, "ComEvents_PageControl1PageChanging", number);
        w.ComEvents_PageControl1PageChanging(number, page ? page->tag() : 0, allow);
    });
    ctx.record(pages, pages);
}

void buildTabSheet(BuildContext &ctx)
{
    auto *sheet = new widgets::TabSheet(ctx.row.caption());
    sheet->setTag(ctx.number);
    widgets::setBackgroundColor(sheet, documentStyles().buttonFace);
    if (auto *pages = ctx.parentAs<widgets::PageControl>())
        pages->addPage(sheet);
    if (ctx.row.unable())
        sheet->setEnabled(false);
    if (ctx.row.hidden())
        sheet->setTabVisible(false);
    ctx.record(sheet, sheet);
}

// Left-aligned buttons on a panel line up from its left edge in
// row order, 2 pixels apart; the panel's tag holds where the next one goes.
void lineUpOnPanel(BuildContext &ctx, QPushButton *button)
{
    const TKTCom *p = ctx.parent();
    if (ctx.row.integer("align_type_number") != AlignType::Left || ctx.row.hidden() || !p || p->type_number != ComponentType::Panel || !p->ctrl)
        return;
    const int left = p->ctrl->property("tag").toInt();
    button->move(left, button->y());
    p->ctrl->setProperty("tag", left + button->width() + 2);
}

void buildButton(BuildContext &ctx)
{
    auto *button = new QPushButton(ctx.row.caption());
    ctx.placeOnParent(button);
    button->setFlat(true);
    if (const QIcon glyph = ctx.icon(); !glyph.isNull())
        button->setIcon(glyph);
    ctx.applyGeometry(button, TopRule::XpAware);
    lineUpOnPanel(ctx, button);
    if (ctx.row.unable())
        button->setEnabled(false);
    ctx.applyHidden(button);
    TKTOrder &w = ctx.window;
    const int number = ctx.number;
    QObject::connect(button, &QPushButton::clicked, button, [&w, number] {
        announceEvent(w, "ComEvents_ButtonClick", number);
        w.ComEvents_ButtonClick(number);
    });
    ctx.record(button, button);
}

void buildLabel(BuildContext &ctx)
{
    auto *label = new QLabel(ctx.row.caption());
    ctx.placeOnParent(label);
    ctx.applyGeometry(label, TopRule::XpAware);
    ctx.applyAlign(label);
    if (ctx.row.unable())
        label->setEnabled(false);
    ctx.applyHidden(label);
    ctx.record(label, nullptr); // a label holds no children
}

void buildChart(BuildContext &ctx)
{
    const bool twoSeries = ctx.row.style("Bar2Series");
    auto *chart = new widgets::BarChart(twoSeries ? 2 : 1);
    ctx.placeOnParent(chart);
    if (twoSeries)
        chart->setValueMarks(true);
    chart->setProperty("tag", ctx.number);
    ctx.applyGeometry(chart, TopRule::Design);
    ctx.applyAlign(chart);
    ctx.applyHidden(chart);
    ctx.record(chart, chart);
}

void buildFlowChart(BuildContext &ctx)
{
    auto *flow = new widgets::FlowChart;
    ctx.placeOnParent(flow);
    flow->setProperty("tag", ctx.number);
    ctx.applyGeometry(flow, TopRule::XpAware);
    ctx.applyAlign(flow);
    TKTOrder &w = ctx.window;
    const int number = ctx.number;
    QObject::connect(flow, &widgets::FlowChart::nodeDoubleClicked, flow, [&w, number](const widgets::FlowNode &node) {
        announceEvent(w, "ComEvents_FlowChartDblClick", number);
        w.ComEvents_FlowChartDblClick(number, node.tag, node.data);
    });
    ctx.record(flow, flow);
}

void buildSpreadSheet(BuildContext &ctx)
{
    auto *sheet = new widgets::SpreadSheet;
    ctx.placeOnParent(sheet);
    // Handlers read the component number from the sheet's caption.
    sheet->setCaption(QString::number(ctx.number));
    sheet->setProperty("tag", ctx.number);
    ctx.applyGeometry(sheet, TopRule::XpAware);
    ctx.applyAlign(sheet);
    TKTOrder &w = ctx.window;
    const int number = ctx.number;
    QObject::connect(sheet, &widgets::SpreadSheet::endEdit, sheet, [&w, number] {
        announceEvent(w, "ComEvents_SpreadSheetEndEdit", number);
        w.ComEvents_SpreadSheetEndEdit(number);
    });
    ++w.iUserSetCount; // each sheet is offered to reports as a user data set
    ctx.record(sheet, sheet);
}

} // namespace

void addContainers(FactoryTable &table)
{
    table.insert(ComponentType::Panel, buildPanel);
    table.insert(ComponentType::PageControl, buildPageControl);
    table.insert(ComponentType::TabSheet, buildTabSheet);
    table.insert(ComponentType::Button, buildButton);
    table.insert(ComponentType::Label, buildLabel);
    table.insert(ComponentType::Chart, buildChart);
    table.insert(ComponentType::FlowChart, buildFlowChart);
    table.insert(ComponentType::Spreadsheet, buildSpreadSheet);
}

} // namespace kt::document::builder
