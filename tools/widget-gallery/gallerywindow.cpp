/*
 * Builds a tabbed window that shows the widget pack's controls bound to the shared SampleData, one
 * page per family. The constructor docks two toolbars at the top, a page control in the client
 * area and a status panel at the bottom, then calls one build method per page. Each build method
 * adds its page and right away appends a matching name to m_pageNames, so page i and name i stay
 * paired for saveScreenshots. Most controls bind to linesSource, the tree reads departmentsSource,
 * the chart reads the departments data set directly, and lookups read unitsSource. showStatus
 * follows the lines cursor.
 */
#include "gallerywindow.h"

#include "platform/widgets/barchart.h"
#include "platform/widgets/captionbox.h"
#include "platform/widgets/dbeditor.h"
#include "platform/widgets/flowchart.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/pagecontrol.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/popupmenu.h"
#include "platform/widgets/spreadsheet.h"
#include "platform/widgets/splitter.h"
#include "platform/widgets/toolbars.h"
#include "platform/widgets/treelist.h"
#include "platform/widgets/verticalgrid.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>

using namespace kt::widgets;

namespace {

// Draws a 16×16 icon: a filled circle inset 2 px on a transparent background, outlined in a darker
// shade of the same colour (darker(140)).
QIcon dotIcon(const QColor &color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    painter.setPen(color.darker(140));
    painter.drawEllipse(2, 2, 12, 12);
    return QIcon(pixmap);
}

// Builds a lookup editor over unitsSource that stores unit_id and shows unit_name; editList is
// passed straight through to setLookup and is false unless a caller asks for it.
EditorProperties lookupOf(SampleData &data, bool editList = false)
{
    EditorProperties p = EditorProperties::of(EditorKind::Lookup);
    p.setLookup(&data.unitsSource, QStringLiteral("unit_id"), QStringLiteral("unit_name"), editList);
    return p;
}

// The display format has a positive section and, after ';', the same pattern with a leading minus:
// thousands separators and two decimals.
EditorProperties money()
{
    EditorProperties p = EditorProperties::of(EditorKind::Currency);
    p.displayFormat = QStringLiteral(",0.00;-,0.00");
    return p;
}

// A search editor: the identity on its own button, plus "new" and "modify".
EditorProperties searchEditor(const QString &identity)
{
    // The identity and the two button identities are opaque strings handed on to the editor;
    // clicks on the buttons surface through editButtonClicked on the grid page.
    EditorProperties p = EditorProperties::of(EditorKind::ButtonEdit);
    p.setIdentity(identity);
    p.buttons.append(EditButton{QStringLiteral("201"), EditButton::Glyph::Plus});
    p.buttons.append(EditButton{QStringLiteral("202"), EditButton::Glyph::Pencil});
    return p;
}

// A stand-alone editor with its caption box, placed as the builder does:
// the caption takes captionWidth + 3, the editor the rest.
DBEditor *placeEditor(QWidget *parent, SampleData &data, const EditorProperties &p, const char *field,
                      const QString &caption, int left, int top, int width = 260, int captionWidth = 70)
{
    // The caption box is 3 px wider than captionWidth while the editor starts at left +
    // captionWidth, so the two overlap by 3 px; with the defaults at left 16 the box spans 16–89
    // and the editor 86–276, 190 px wide.
    auto *box = new CaptionBox(caption, parent);
    box->setColor(ViewStyles::defaults().caption);
    box->setGeometry(left, top, captionWidth + 3, 26);
    auto *editor = new DBEditor(p, parent);
    editor->setDataSource(&data.linesSource);
    editor->setDataField(QString::fromLatin1(field));
    editor->setGeometry(left + captionWidth, top, width - captionWidth, 26);
    editor->setEnterMovesFocus(true);
    box->follow(editor);
    return editor;
}

} // namespace

// Page order on screen is the order of the build calls below, and m_pageNames is filled in the
// same order.
GalleryWindow::GalleryWindow(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("青禾控件展示"));
    resize(1100, 720);
    buildToolBars();
    m_pages = new PageControl(this);
    setAlign(m_pages, Align::Client);
    m_status = new Panel(this);
    m_status->resize(100, 26);
    m_status->setColor(ViewStyles::defaults().panel);
    setAlign(m_status, Align::Bottom);
    buildGridPage();
    buildTreePage();
    buildVerticalGridPage();
    buildEditorsPage();
    buildChartPage();
    buildSheetPage();
    buildLayoutPage();
    // buildGridPage left the cursor elsewhere via setRecNo(2); this moves it back to the first
    // line, which makeLines gives a picture because 0 % 5 == 0.
    m_data.lines.first(); // a line with a picture
    // The connections are made after every build step has moved the cursors, so none of those
    // moves reach showStatus; the direct call below sets the first caption.
    connect(&m_data.linesSource, &kt::dataset::TDataSource::scrolled, this, &GalleryWindow::showStatus);
    connect(&m_data.linesSource, &kt::dataset::TDataSource::dataSetChanged, this, &GalleryWindow::showStatus);
    showStatus();
}

// m_data is a member, destroyed after this body runs but before the QWidget base destructor would
// delete the children, so deleting the direct children here keeps them from outliving the data
// they are bound to.
GalleryWindow::~GalleryWindow()
{
    // The controls follow the sample data; they go first.
    qDeleteAll(findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
}

void GalleryWindow::showStatus()
{
    // The caption reports the lines cursor's record number, record count and change count, and is
    // refreshed on each scroll or data-set change of linesSource.
    m_status->setCaption(QStringLiteral("销售订单明细：第 %1 行，共 %2 行；变更 %3 处")
                             .arg(m_data.lines.recNo())
                             .arg(m_data.lines.recordCount())
                             .arg(m_data.lines.changeCount()));
}

// Builds a dock with two toolbars; only the close button is connected, the other buttons have no
// handlers here.
void GalleryWindow::buildToolBars()
{
    auto *dock = new BarDock(this);
    auto *actions = new ToolBar(QStringLiteral("操作"));
    actions->addButton(QStringLiteral("新增行"), dotIcon(QColor(0x2E, 0x9E, 0x44)));
    actions->addButton(QStringLiteral("删除行"), dotIcon(QColor(0xD9, 0x48, 0x3B)));
    actions->addButton(QStringLiteral("保存"), dotIcon(QColor(0x1F, 0x6F, 0xD1)), false, true);
    actions->addButton(QStringLiteral("审核"));
    actions->addButton(QStringLiteral("打印"), QIcon(), false, true);
    QAction *close = actions->addButton(QStringLiteral("关闭"), QIcon(), true);
    connect(close, &QAction::triggered, this, &QWidget::close);
    auto *search = new ToolBar(QStringLiteral("查询"));
    search->addButton(QStringLiteral("查找："));
    search->addEditBox(ToolBar::EditPlacement::Stretch)->setPlaceholderText(QStringLiteral("输入编码或名称"));
    search->addButton(QStringLiteral("查询"), dotIcon(QColor(0xF0, 0xA0, 0x20)), true);
    dock->addToolBar(actions, 1);
    dock->addToolBar(search, 2);
    // The dock is sized to its size hint's height before being aligned to the top, so Align::Top
    // gets a sensible extent.
    dock->resize(width(), dock->sizeHint().height());
    setAlign(dock, Align::Top);
}

// Adds the banded, grouped, summarised grid over linesSource; band 0 is fixed at the left and
// columns are placed into bands by index.
void GalleryWindow::buildGridPage()
{
    TabSheet *page = m_pages->addPage(QStringLiteral("表格"));
    m_pageNames.append(QStringLiteral("grid"));
    auto *grid = new Grid;
    page->addControl(grid, Align::Client);
    grid->addBand(QStringLiteral("商品"))->setFixed(BandFixed::Left);
    grid->addBand(QStringLiteral("数量与金额"));
    grid->addBand(QStringLiteral("交货"));
    // Adds a column for a field, assigns it to a band and sets its width; p defaults to plain
    // EditorProperties for columns without a special editor.
    const auto column = [grid](const char *field, const QString &caption, int band, int width,
                               const EditorProperties &p = EditorProperties()) {
        ViewColumn *c = grid->addColumn(QString::fromLatin1(field), caption, p);
        c->setBandIndex(band);
        c->setWidth(width);
        return c;
    };
    ViewColumn *index = column("item_index", QStringLiteral("序号"), 0, 56);
    // The index column only displays item_index and takes no edits.
    index->setEditing(false);
    column("code", QStringLiteral("编码"), 0, 60)->setRequired(true);
    column("name", QStringLiteral("名称"), 0, 120);
    ViewColumn *category = column("category", QStringLiteral("类别"), 0, 60);
    ViewColumn *unit = column("unit_id", QStringLiteral("单位"), 0, 50, lookupOf(m_data));
    // Unit cells are merged, the option set for this column alone.
    unit->setMerging(true);
    EditorProperties number;
    number.alignment = Qt::AlignRight | Qt::AlignVCenter;
    ViewColumn *qty = column("qty", QStringLiteral("数量"), 1, 60, number);
    qty->setSummary(SummaryKind::Sum, SummaryKind::Sum);
    ViewColumn *price = column("price", QStringLiteral("单价"), 1, 70, money());
    price->setSummary(SummaryKind::Max, SummaryKind::Max);
    ViewColumn *amount = column("amount", QStringLiteral("金额"), 1, 90, money());
    amount->setSummary(SummaryKind::Sum, SummaryKind::Sum, QStringLiteral(",0.00"));
    column("delivery", QStringLiteral("交货日期"), 2, 86, EditorProperties::of(EditorKind::Date));
    EditorProperties check = EditorProperties::of(EditorKind::CheckBox);
    check.immediatePost = true;
    column("urgent", QStringLiteral("加急"), 2, 56, check);
    column("progress", QStringLiteral("完成度"), 2, 70, EditorProperties::of(EditorKind::ProgressBar));
    EditorProperties supplier = searchEditor(QStringLiteral("148"));
    supplier.buttonsAlwaysShown = true;
    column("supplier", QStringLiteral("供应商"), 2, 110, supplier);
    // Grouping by category is set only after all columns exist.
    category->setGroupIndex(0);
    grid->setShowBands(true);
    grid->setShowFooter(true);
    grid->setShowIndicator(true);
    grid->setShowGroupByBox(true);
    grid->setColumnFiltersEnabled(true);
    // Rows coloured by a colour word in the data.
    grid->onRowColor = [grid](int row) {
        // Reads the stored colour word of the row; when colorFromWord gives an invalid colour the
        // lambda returns an invalid QColor as well.
        DataSetRows *rows = grid->rows();
        const QColor c = colorFromWord(rows->storedValue(row, rows->fieldIndex(QStringLiteral("colour"))).toString());
        if (!c.isValid())
            return QColor();
        // A light tint of the named colour keeps the text readable.
        return QColor((c.red() + 3 * 255) / 4, (c.green() + 3 * 255) / 4, (c.blue() + 3 * 255) / 4);
    };
    grid->setDataSource(&m_data.linesSource);
    // Logs which edit button was clicked, with the column caption, row and identity; nothing else
    // happens on a click.
    connect(grid, &BandedView::editButtonClicked, this, [](ViewColumn *c, int row, int button) {
        qInfo("button %d of %s on row %d (identity %s)", button, qPrintable(c->caption()), row, qPrintable(c->identity()));
    });
    connect(grid, &BandedView::dataError, this, [this](const QString &message) {
        QMessageBox::warning(this, QStringLiteral("提示"), message);
    });
    // The menu items have no handlers; the menu only demonstrates attachment to the grid.
    auto *menu = new PopupMenu(grid);
    menu->addItem(QStringLiteral("复制行"), dotIcon(Qt::darkCyan));
    menu->addItem(QStringLiteral("上移"));
    menu->addItem(QStringLiteral("下移"));
    menu->attachTo(grid);
    m_data.lines.setRecNo(2);
}

// Adds a tree list over departmentsSource; rows nest by matching parent_id to dept_id, and root
// rows have a null parent_id.
void GalleryWindow::buildTreePage()
{
    TabSheet *page = m_pages->addPage(QStringLiteral("树形列表"));
    m_pageNames.append(QStringLiteral("treelist"));
    auto *tree = new TreeList;
    page->addControl(tree, Align::Client);
    tree->addBand(QStringLiteral("部门"));
    tree->addBand(QStringLiteral("编制与预算"));
    ViewColumn *name = tree->addColumn(QStringLiteral("dept_name"), QStringLiteral("部门名称"));
    name->setWidth(200);
    // Only the first summary kind is set on each tree column; the second is None throughout.
    name->setSummary(SummaryKind::Count, SummaryKind::None);
    tree->addColumn(QStringLiteral("manager"), QStringLiteral("负责人"))->setWidth(90);
    ViewColumn *staff = tree->addColumn(QStringLiteral("staff"), QStringLiteral("人数"));
    staff->setBandIndex(1);
    staff->setSummary(SummaryKind::Sum, SummaryKind::None);
    ViewColumn *budget = tree->addColumn(QStringLiteral("budget"), QStringLiteral("年度预算"), money());
    budget->setBandIndex(1);
    budget->setWidth(120);
    budget->setSummary(SummaryKind::Sum, SummaryKind::None);
    tree->setKeyField(QStringLiteral("dept_id"));
    tree->setParentField(QStringLiteral("parent_id"));
    tree->setShowBands(true);
    tree->setShowFooter(true);
    tree->setDataSource(&m_data.departmentsSource);
    m_data.departments.setRecNo(6);
}

// Builds two vertical grids with identical rows: a single-record one on the left beside a
// splitter, and a multi-record one filling the rest.
void GalleryWindow::buildVerticalGridPage()
{
    TabSheet *page = m_pages->addPage(QStringLiteral("纵向表格"));
    m_pageNames.append(QStringLiteral("verticalgrid"));
    auto *one = new VerticalGrid;
    one->resize(420, 100);
    page->addControl(one, Align::Left);
    auto *splitter = new Splitter(Align::Left, 5, page);
    splitter->placeBeside(one);
    auto *many = new VerticalGrid;
    page->addControl(many, Align::Client);

    // Both grids get their own categories and rows; the EditorProperties values are rebuilt on
    // each pass of the loop.
    for (VerticalGrid *grid : {one, many}) {
        VerticalGridRow *basics = grid->addCategory(QStringLiteral("基本信息"));
        grid->addRow(QStringLiteral("code"), QStringLiteral("编码"), EditorProperties::of(EditorKind::Text), basics)->setRequired(true);
        grid->addRow(QStringLiteral("name"), QStringLiteral("名称"), EditorProperties::of(EditorKind::Text), basics);
        grid->addRow(QStringLiteral("unit_id"), QStringLiteral("单位"), lookupOf(m_data), basics);
        grid->addRow(QStringLiteral("supplier"), QStringLiteral("供应商"), searchEditor(QStringLiteral("130")), basics);
        VerticalGridRow *amounts = grid->addCategory(QStringLiteral("数量与金额"));
        EditorProperties number;
        number.alignment = Qt::AlignRight | Qt::AlignVCenter;
        grid->addRow(QStringLiteral("qty"), QStringLiteral("数量"), number, amounts);
        grid->addRow(QStringLiteral("price"), QStringLiteral("单价"), money(), amounts);
        // amount is shown but not edited here, matching the read-only amount editor on the editors
        // page.
        grid->addRow(QStringLiteral("amount"), QStringLiteral("金额"), money(), amounts)->setEditing(false);
        VerticalGridRow *other = grid->addCategory(QStringLiteral("其他"));
        EditorProperties check = EditorProperties::of(EditorKind::CheckBox);
        check.immediatePost = true;
        grid->addRow(QStringLiteral("urgent"), QStringLiteral("加急"), check, other);
        grid->addRow(QStringLiteral("delivery"), QStringLiteral("交货日期"), EditorProperties::of(EditorKind::Date), other);
        grid->addRow(QStringLiteral("made_at"), QStringLiteral("制单时间"), EditorProperties::of(EditorKind::DateTime), other);
        EditorProperties password = EditorProperties::of(EditorKind::Text);
        password.password = true;
        grid->addRow(QStringLiteral("password"), QStringLiteral("口令"), password, other);
        grid->setRowHeaderWidth(90);
        grid->setDataSource(&m_data.linesSource);
    }
    one->setButtonsAlwaysShown(true);
    // The second grid shows several records side by side, each 130 px wide.
    many->setMultiRecord(true);
    many->setRecordWidth(130);
}

// Lays out stand-alone editors on a panel, all bound to linesSource, so they show and edit the
// current line.
void GalleryWindow::buildEditorsPage()
{
    TabSheet *page = m_pages->addPage(QStringLiteral("编辑器"));
    m_pageNames.append(QStringLiteral("editors"));
    auto *panel = new Panel;
    panel->setColor(ViewStyles::defaults().panel);
    page->addControl(panel, Align::Client);
    int top = 16;
    // Returns the current top and advances it by 34 px, so the 26 px editors sit 8 px apart: 16,
    // 50, 84 and so on, the twelfth at 390.
    const auto next = [&top] { const int t = top; top += 34; return t; };
    placeEditor(panel, m_data, EditorProperties::of(EditorKind::Text), "code", QStringLiteral("编码"), 16, next());
    placeEditor(panel, m_data, EditorProperties::of(EditorKind::Text), "name", QStringLiteral("名称"), 16, next());
    EditorProperties password = EditorProperties::of(EditorKind::Text);
    password.password = true;
    placeEditor(panel, m_data, password, "password", QStringLiteral("口令"), 16, next());
    placeEditor(panel, m_data, lookupOf(m_data), "unit_id", QStringLiteral("单位"), 16, next());
    // The editable-list lookup gets a 90 px caption because of its longer label.
    placeEditor(panel, m_data, lookupOf(m_data, true), "unit_id", QStringLiteral("单位(可输入)"), 16, next(), 260, 90);
    placeEditor(panel, m_data, money(), "price", QStringLiteral("单价"), 16, next());
    placeEditor(panel, m_data, money(), "amount", QStringLiteral("金额"), 16, next())->setReadOnly(true);
    placeEditor(panel, m_data, EditorProperties::of(EditorKind::Date), "delivery", QStringLiteral("交货日期"), 16, next());
    placeEditor(panel, m_data, EditorProperties::of(EditorKind::DateTime), "made_at", QStringLiteral("制单时间"), 16, next());
    EditorProperties check = EditorProperties::of(EditorKind::CheckBox);
    check.checkCaption = QStringLiteral("加急");
    check.immediatePost = true;
    placeEditor(panel, m_data, check, "urgent", QStringLiteral("标记"), 16, next());
    placeEditor(panel, m_data, searchEditor(QStringLiteral("160")), "supplier", QStringLiteral("供应商"), 16, next());
    // A button editor with one identity and no added buttons, with its text cursor hidden.
    EditorProperties fixed = EditorProperties::of(EditorKind::ButtonEdit);
    fixed.setIdentity(QStringLiteral("161"));
    fixed.hiddenCursor = true;
    placeEditor(panel, m_data, fixed, "category", QStringLiteral("类别(选择)"), 16, next(), 260, 90);

    // A memo and a picture in host panels with their caption at the left.
    const auto hosted = [&](const EditorProperties &p, const char *field, const QString &caption, const QRect &geometry) {
        auto *host = new Panel(panel);
        host->setGeometry(geometry);
        auto *label = new CaptionBox(caption, host);
        label->resize(73, 10);
        label->setColor(ViewStyles::defaults().caption);
        host->addControl(label, Align::Left);
        auto *editor = new DBEditor(p, host);
        editor->setDataSource(&m_data.linesSource);
        editor->setDataField(QString::fromLatin1(field));
        host->addControl(editor, Align::Client);
        return editor;
    };
    hosted(EditorProperties::of(EditorKind::Memo), "note", QStringLiteral("备注"), QRect(320, 16, 360, 110));
    EditorProperties picture = EditorProperties::of(EditorKind::Picture);
    picture.pictureFormat = "PNG";
    hosted(picture, "picture", QStringLiteral("图片"), QRect(320, 140, 260, 130));
    // A copy of the picture settings, so the PNG format is kept and only stretching differs; both
    // picture editors show the same field.
    EditorProperties unstretched = picture;
    unstretched.stretchPicture = false;
    hosted(unstretched, "picture", QStringLiteral("原尺寸"), QRect(320, 284, 260, 130));
    // Placed at top 430, below the third hosted panel, which ends at 284 + 130 = 414.
    auto *disabled = placeEditor(panel, m_data, EditorProperties::of(EditorKind::Text), "name", QStringLiteral("不可用"), 320, 430);
    disabled->setNormalLookWhenDisabled(true);
    disabled->setEnabled(false);
}

// Builds a two-series bar chart from the departments data beside a splitter, and a small flow
// chart in the rest of the page.
void GalleryWindow::buildChartPage()
{
    TabSheet *page = m_pages->addPage(QStringLiteral("图表与流程"));
    m_pageNames.append(QStringLiteral("chart-flow"));
    auto *chart = new BarChart(2);
    chart->resize(560, 100);
    page->addControl(chart, Align::Left);
    auto *splitter = new Splitter(Align::Left, 5, page);
    splitter->placeBeside(chart);
    chart->setTitle(QStringLiteral("各部门人数与预算（万元）"));
    chart->setSeries0Caption(QStringLiteral("人数"));
    chart->setSeries1Caption(QStringLiteral("预算"));
    chart->fillSeries(0, m_data.departments, QStringLiteral("staff"), QStringLiteral("dept_name"));
    {
        // Series 1 needs budgets scaled, so it is filled by stepping a separate data set cloned
        // from departments; the loop's first/next calls go to that clone, which is destroyed at
        // the end of the block.
        kt::dataset::TClientDataSet walker;
        walker.cloneCursor(m_data.departments, false);
        // Budgets are divided by 10000 to match the title's units: 500000 becomes 50.
        for (walker.first(); !walker.eof(); walker.next())
            chart->addPoint(1, walker.fieldByName(QStringLiteral("budget"))->asFloat() / 10000.0,
                            walker.fieldByName(QStringLiteral("dept_name"))->asString());
    }

    auto *flow = new FlowChart;
    page->addControl(flow, Align::Client);
    // Each node carries its id, a level and an index that place it on the chart, its text and its
    // fill colour.
    struct Node {
        int id, level, index;
        const char *text;
        QColor color;
    };
    const Node nodes[] = {{1, 0, 1, "销售订单", QColor(0xFF, 0xF2, 0xB3)}, {2, 1, 0, "销售出库", QColor(0xD6, 0xEA, 0xF8)},
                          {3, 1, 2, "销售发票", QColor(0xD6, 0xEA, 0xF8)}, {4, 2, 0, "应收款", QColor(0xD5, 0xF5, 0xE3)},
                          {5, 2, 2, "收款单", QColor(0xD5, 0xF5, 0xE3)}};
    for (const Node &n : nodes)
        flow->addNodeAt(FlowNode{n.id, QString::fromUtf8(n.text), n.color, 1000 + n.id, QString::number(20 + n.id)}, n.level, n.index);
    // Links refer to node ids, so all nodes are added before any link.
    for (const auto &[from, to] : {std::pair{1, 2}, std::pair{1, 3}, std::pair{2, 4}, std::pair{3, 5}})
        flow->addLink(from, to);
    connect(flow, &FlowChart::nodeDoubleClicked, this, [](const FlowNode &node) {
        qInfo("open document %d of type %s", node.tag, qPrintable(node.data));
    });
}

// Fills a 30×10 sheet: row 0 holds headers, rows 1–3 an item each, columns 1–3 the monthly values
// and column 4 their total.
void GalleryWindow::buildSheetPage()
{
    TabSheet *page = m_pages->addPage(QStringLiteral("电子表格"));
    m_pageNames.append(QStringLiteral("spreadsheet"));
    auto *sheet = new SpreadSheet(30, 10);
    page->addControl(sheet, Align::Client);
    sheet->setCaption(QStringLiteral("70"));
    const QStringList header{QStringLiteral("项目"), QStringLiteral("一月"), QStringLiteral("二月"), QStringLiteral("三月"), QStringLiteral("合计")};
    // setCellText takes the column first and the row second, as both loops show.
    for (int c = 0; c < header.size(); ++c)
        sheet->setCellText(c, 0, header.at(c));
    const QStringList items{QStringLiteral("销售收入"), QStringLiteral("销售成本"), QStringLiteral("毛利")};
    const int values[3][3] = {{120, 135, 150}, {80, 88, 97}, {40, 47, 53}};
    for (int r = 0; r < items.size(); ++r) {
        sheet->setCellText(0, r + 1, items.at(r));
        int total = 0;
        for (int c = 0; c < 3; ++c) {
            sheet->setCellText(c + 1, r + 1, QString::number(values[r][c]));
            total += values[r][c];
        }
        // The total is computed here, not by the sheet: the first row gives 120 + 135 + 150 = 405.
        sheet->setCellText(4, r + 1, QString::number(total));
    }
}

// Shows each alignment: panels docked top, bottom, left and right, splitters beside the top and
// left panels, a client panel, and an unaligned panel inside it.
void GalleryWindow::buildLayoutPage()
{
    TabSheet *page = m_pages->addPage(QStringLiteral("布局"));
    m_pageNames.append(QStringLiteral("layout"));
    // Each panel is sized extent × extent before docking, and is added to the page in call order.
    const auto panel = [page](const QString &caption, Align align, int extent, const QColor &color) {
        auto *p = new Panel;
        p->resize(extent, extent);
        p->setCaption(caption);
        p->setColor(color);
        p->setBevel(true);
        page->addControl(p, align);
        return p;
    };
    Panel *top = panel(QStringLiteral("上（Top）"), Align::Top, 60, QColor(0xDD, 0xEB, 0xF7));
    (new Splitter(Align::Top, 5, page))->placeBeside(top);
    panel(QStringLiteral("下（Bottom）"), Align::Bottom, 50, QColor(0xE2, 0xEF, 0xDA));
    Panel *left = panel(QStringLiteral("左（Left）"), Align::Left, 180, QColor(0xFC, 0xE4, 0xD6));
    (new Splitter(Align::Left, 5, page))->placeBeside(left);
    panel(QStringLiteral("右（Right）"), Align::Right, 160, QColor(0xFF, 0xF2, 0xCC));
    Panel *client = panel(QStringLiteral("客户区（Client）：拖动分隔条可调整相邻面板的大小"), Align::Client, 0, QColor(0xF2, 0xF2, 0xF2));
    // Align::None leaves this panel at its own geometry within the client panel.
    auto *free = new Panel;
    free->setGeometry(20, 20, 220, 40);
    free->setCaption(QStringLiteral("不对齐：保持自己的位置"));
    free->setColor(QColor(0xFF, 0xFF, 0xFF));
    free->setBevel(true);
    client->addControl(free, Align::None);
}

// Returns only the files whose save succeeded; main compares that count with pageCount for its
// exit code.
QStringList GalleryWindow::saveScreenshots(const QString &folder)
{
    QDir().mkpath(folder);
    QStringList files;
    for (int i = 0; i < m_pages->pageCount(); ++i) {
        m_pages->setActivePage(m_pages->page(i));
        // Lets the newly activated page lay out and paint before the window is grabbed.
        QApplication::processEvents();
        // The page number is padded to two digits, so page 1 named grid becomes 01-grid.png.
        const QString file = QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(i + 1, 2, 10, QLatin1Char('0')).arg(m_pageNames.at(i)));
        if (grab().save(file))
            files.append(file);
    }
    // Leaves the window on the first page once all pages are saved.
    m_pages->setActivePage(m_pages->page(0));
    return files;
}
