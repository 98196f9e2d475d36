/*
 * Drives the document window's build loop through a test fixture. Each test declares component
 * rows with a number, a type, a parent number and field values, calls build, and then checks the
 * widgets, columns, bands and actions stored in the window's aCom table. Later tests act on the
 * built window through its by-name property accessors, showColumnOf, setGridFilter,
 * applyVerifyLock and setButtonsByState, and compare the handler names recorded in events. Tests
 * that loop over cases call startOver between iterations so that each case builds from its own
 * rows. build returns 1 on success and -1 when a row throws.
 */
#include "componentfixture.h"

#include "client/sessiondata/maindata.h"
#include "platform/widgets/captionbox.h"
#include "platform/widgets/dbeditor.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/lookuplist.h"
#include "platform/widgets/pagecontrol.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/popupmenu.h"
#include "platform/widgets/spreadsheet.h"
#include "platform/widgets/splitter.h"
#include "platform/widgets/texteditors.h"
#include "platform/widgets/toolbars.h"
#include "platform/widgets/treelist.h"
#include "platform/widgets/verticalgrid.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QTreeView>

using namespace kt::document;
using namespace kt::document::testing;
using namespace kt::widgets;

namespace {

// ------------------------------------------------------------ the build loop

TEST_F(BuilderTest, MarginsComponentTableAndPlacement)
{
    component(3, 1, 0, {{s("component_height"), 40}, {s("align_type_number"), 1}, {s("style_str"), s("FirstFocus")}});
    component(9, 17, 3, {{s("table_number"), 1}, {s("field_name"), s("remark")}, {s("style_str"), s("x FirstFocus")}});
    // The fields passed to build size the four bevels: top_height, bottom_height, left_width and
    // right_width, each checked below.
    ASSERT_EQ(build({{s("top_height"), 12}, {s("left_width"), 5}, {s("right_width"), 6}, {s("bottom_height"), 7}}), 1);
    EXPECT_EQ(window->Bevel_top->height(), 12);
    EXPECT_EQ(window->Bevel_bottom->height(), 7);
    EXPECT_EQ(window->Bevel_left->width(), 5);
    EXPECT_EQ(window->Bevel_right->width(), 6);
    // The highest component number is 9, so iCom_length is 10 and aCom is indexed directly by
    // number, leaving empty slots for the unused numbers 0–2 and 4–8.
    EXPECT_EQ(window->iCom_length, 10);
    ASSERT_EQ(window->aCom.size(), 10u);

    const TKTCom &panel = window->aCom[3];
    EXPECT_EQ(panel.number, 3);
    EXPECT_EQ(panel.name, s("c3"));
    EXPECT_EQ(panel.parent_number, 0);
    EXPECT_EQ(com<QWidget>(3)->parentWidget(), window->main_panel);
    EXPECT_EQ(alignOf(com<QWidget>(3)), Align::Top);
    // For a plain panel, ctrl and com are the same object. For a tab sheet, ctrl is the page that
    // children are placed on (see ContainersButtonsAndTheirEvents).
    EXPECT_EQ(panel.ctrl, panel.com);
    const TKTCom &editor = window->aCom[9];
    EXPECT_EQ(editor.parent_number, 3);
    EXPECT_EQ(com<QWidget>(9)->parentWidget(), panel.ctrl) << "children go on the parent's ctrl";
    EXPECT_EQ(window->model().sFirstFocusComName, s("c9")) << "the last row with FirstFocus";
    EXPECT_FALSE(window->main_panel->isHidden());
    // A build with only these two rows sends no statement to the backend. The exception test below
    // shows that a failing row adds one.
    EXPECT_TRUE(backend->statements.isEmpty());
}

// Rows are taken in component_index order, but a row whose parent is not yet built is deferred
// until it is. So row 6 (index 1) still ends up inside row 5 (index 2), and row 7 ends up inside
// row 6.
TEST_F(BuilderTest, ARowBeforeItsParentWaitsForIt)
{
    // Sibling panels come by component_index: the inner one would come first.
    component(5, 1, 0, {{s("component_index"), 2}});
    component(6, 1, 5, {{s("component_index"), 1}});
    component(7, 17, 6, {{s("table_number"), 1}, {s("field_name"), s("remark")}});
    component(8, 1, 9, {}); // a parent cycle builds, without parents
    component(9, 1, 8, {});
    ASSERT_EQ(build(), 1);
    EXPECT_EQ(com<QWidget>(6)->parentWidget(), com<QWidget>(5));
    EXPECT_EQ(com<QWidget>(7)->parentWidget(), com<QWidget>(6));
    // Both members of the 8/9 cycle still get a widget, so the deferral ends even when a pending
    // row's parent can never be built first.
    EXPECT_NE(com<QWidget>(8), nullptr);
    EXPECT_NE(com<QWidget>(9), nullptr);
}

TEST_F(BuilderTest, TypesWithoutAFamilyBuildNothingAndRaiseNothing)
{
    // Each of these types is given a table and a field, yet none produces a widget. Rows are
    // numbered 1 to 8, so types[n - 1] names the type of row n in the failure messages.
    const int types[] = {10, 11, 12, 13, 19, 20, 58, 66};
    int number = 1;
    for (int type : types)
        component(number++, type, 0, {{s("table_number"), 1}, {s("field_name"), s("remark")}});
    ASSERT_EQ(build(), 1);
    for (int n = 1; n < number; ++n) {
        EXPECT_EQ(window->aCom[size_t(n)].com, nullptr) << types[n - 1];
        EXPECT_EQ(window->aCom[size_t(n)].ctrl, nullptr) << types[n - 1];
        EXPECT_EQ(window->aCom[size_t(n)].type_number, types[n - 1]) << "the row stays known";
    }
    EXPECT_TRUE(backend->statements.isEmpty());
    // FindDirectChildrenOnly limits the check to widgets placed straight onto main_panel, which is
    // where rows with parent 0 land.
    EXPECT_TRUE(window->main_panel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
}

// A type 52 column placed under a panel instead of a grid throws during build. build then returns
// -1, and exactly one statement is written to the backend log, naming the failing component
// number.
TEST_F(BuilderTest, AnExceptionStopsTheLoopAndIsLogged)
{
    component(2, 1, 0);
    component(12, 52, 2, {{s("field_name"), s("name")}}); // a column needs a grid
    // Row 13 is a top-level editor with no tie to row 12, so whether it gets built shows whether
    // the loop continues past an exception.
    component(13, 17, 0);
    EXPECT_EQ(build(), -1);
    ASSERT_EQ(backend->statements.size(), 1);
    EXPECT_TRUE(backend->log().contains(s("ktorder_frame create com:12   "))) << backend->log().toStdString();
    EXPECT_EQ(window->aCom[13].com, nullptr) << "the loop stops at the failing row";
}

// ------------------------------------------------------------ geometry

TEST_F(BuilderTest, FontFittedPanelsAndWiderColumns)
{
    // Despite the field names, panel is the expected height of row 1, which has f_fit_height, and
    // fitted is the expected height of row 2, which has not. column is the expected width of the
    // grid column designed 81 wide.
    struct Case {
        int font, panel, fitted, column;
    };
    // Traced through the cases, a design height of 33 becomes 40 at font size 12 and 38 at 11, and
    // stays 33 at 9. The column width of 81 becomes 106 at both 12 and 11, and stays 81 at 9.
    for (const Case c : {Case{12, 40, 33, 106}, Case{11, 38, 33, 106}, Case{9, 33, 33, 81}}) {
        SCOPED_TRACE(c.font);
        Session.font_size = c.font;
        component(1, 1, 0, {{s("component_height"), 33}, {s("f_fit_height"), 1}});
        component(2, 1, 0, {{s("component_height"), 33}});
        component(3, 4, 0, {{s("table_number"), 2}});
        component(4, 52, 3, {{s("field_name"), s("name")}, {s("component_width"), 81}});
        ASSERT_EQ(build(), 1);
        EXPECT_EQ(com<QWidget>(1)->height(), c.panel);
        EXPECT_EQ(com<QWidget>(2)->height(), c.fitted) << "without f_fit_height the design height stays";
        EXPECT_EQ(com<ViewColumn>(4)->width(), c.column);
        // startOver resets the fixture so that each font size builds its own rows and window.
        startOver();
    }
}

TEST_F(BuilderTest, CaptionBoxesTakeTheirPartOfTheEditorsWidth)
{
    // The caption box starts at component_left and is caption_width plus 3 wide. The editor is
    // moved right and narrowed by caption_width. So the box is (10, 20, 63, 24) and the editor
    // sits at x 10 + 60 = 70 with width 200 - 60 = 140, keeping the same top and height.
    component(1, 17, 0, {{s("table_number"), 1}, {s("field_name"), s("remark")}, {s("caption_name"), s("备注")},
                         {s("component_width"), 200}, {s("caption_width"), 60}, {s("component_left"), 10},
                         {s("component_top"), 20}, {s("component_height"), 24}});
    // Row 2 has a caption width but no caption_name, and a c2_label box is still created for it.
    component(2, 17, 0, {{s("table_number"), 1}, {s("field_name"), s("remark")}, {s("caption_width"), 60},
                         {s("f_invisible"), 1}});
    ASSERT_EQ(build(), 1);
    // Caption boxes are named after their editor with a "_label" suffix, which is how these tests
    // find them.
    auto *box = window->findChild<CaptionBox *>(s("c1_label"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->geometry(), QRect(10, 20, 63, 24));
    EXPECT_EQ(box->text(), s("备注"));
    EXPECT_EQ(com<QWidget>(1)->geometry(), QRect(70, 20, 140, 24));
    auto *hidden = window->findChild<CaptionBox *>(s("c2_label"));
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(hidden->isHidden()) << "the box is hidden with its editor";
}

TEST_F(BuilderTest, OldWindowsTakeTheXpTopExceptForPagesAndGrids)
{
    struct Case {
        int os, type, expectedTop;
    };
    // Only os_version 5 with a panel (1) or an editor (17) takes component_xp_top 7. Version 10
    // keeps component_top 20, and a grid (4) or page control (2) keeps 20 even on version 5.
    for (const Case c : {Case{5, 1, 7}, Case{10, 1, 20}, Case{5, 17, 7}, Case{5, 4, 20}, Case{5, 2, 20}}) {
        SCOPED_TRACE(std::to_string(c.os) + '/' + std::to_string(c.type));
        Session.os_version = c.os;
        component(1, c.type, 0, {{s("component_top"), 20}, {s("component_xp_top"), 7}, {s("table_number"), 1}});
        ASSERT_EQ(build(), 1);
        EXPECT_EQ(com<QWidget>(1)->y(), c.expectedTop);
        startOver();
    }
}

TEST_F(BuilderTest, PanelHostedEditorsAndSplitters)
{
    // Type 8 puts the memo editor inside a hosting panel named c1_panel, which takes the row's
    // height (80) and alignment. The caption box goes into that panel and is 50 + 3 = 53 wide, the
    // same extra 3 as a standalone caption box.
    component(1, 8, 0, {{s("table_number"), 1}, {s("field_name"), s("remark")}, {s("caption_name"), s("说明")},
                        {s("caption_width"), 50}, {s("component_height"), 80}, {s("align_type_number"), 1},
                        {s("splitter_size"), 4}, {s("f_unable"), 1}});
    component(2, 1, 0, {{s("component_width"), 150}, {s("align_type_number"), 3}, {s("splitter_size"), 5},
                        {s("f_invisible"), 1}});
    ASSERT_EQ(build(), 1);
    auto *host = window->findChild<Panel *>(s("c1_panel"));
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->height(), 80);
    auto *memo = com<DBEditor>(1);
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->parentWidget(), host);
    // The memo shows the remark value of table 1 from the fixture data.
    EXPECT_EQ(memo->text(), s("加急"));
    EXPECT_FALSE(memo->isEnabled());
    EXPECT_TRUE(memo->normalLookWhenDisabled()) << "disabled, yet looking unchanged";
    auto *label = host->findChild<CaptionBox *>(s("c1_label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->width(), 53);

    // A row with splitter_size gets a Splitter named ktorder_splitter_ plus the row's name, placed
    // on the same parent and aligned like the row. It is sized by splitter_size across its
    // direction: 4 high for the top-aligned memo and 5 wide for the left-aligned panel
    // (align_type_number 3).
    auto *top = window->findChild<Splitter *>(s("ktorder_splitter_c1"));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->align(), Align::Top);
    EXPECT_EQ(top->height(), 4);
    EXPECT_EQ(top->parentWidget(), window->main_panel);
    // The splitter's tag holds the hosting panel's bottom edge (its y plus its height of 80) times
    // ten, plus one.
    EXPECT_EQ(top->property("tag").toInt(), (host->y() + 80) * 10 + 1);
    EXPECT_FALSE(top->isHidden());
    auto *left = window->findChild<Splitter *>(s("ktorder_splitter_c2"));
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->width(), 5);
    EXPECT_TRUE(left->isHidden()) << "a splitter is shown only with its control";
    // Moving the splitter reports SplitterMoved with the row number 1.
    emit top->moved();
    EXPECT_TRUE(events.contains(s("SplitterMoved:1")));
}

// ------------------------------------------------------------ grids

TEST_F(BuilderTest, GridBandsAndWhereColumnsGo)
{
    // expected is the band index each column should end up in. bandRows band rows (type 7) are
    // declared before the columns.
    struct Column {
        int number, band_index, ss_grid_index, ss_band, expected;
    };
    struct Case {
        int bandRows;
        int expectedBands;
        std::vector<Column> columns;
    };
    // Without band rows the grid still has one band, and every column goes into band 0. With two
    // bands and ss_grid_index 0, band_index chooses the band: column 20 goes to 1, while 21 (index
    // 2) and 24 (index 5) fall back to 0. When ss_grid_index is set, ss_grid_band_Index decides
    // instead, so column 22 goes into band 1 although its band_index is 0.
    const Case cases[] = {
        {0, 1, {{20, 1, 0, 0, 0}, {21, 0, 0, 0, 0}}},
        {2, 2, {{20, 1, 0, 0, 1}, {21, 2, 0, 0, 0}, {22, 0, 1, 1, 1}, {23, 1, 1, 2, 1}, {24, 5, 0, 0, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bandRows);
        component(1, 4, 0, {{s("table_number"), 2}, {s("style_str"), s("ShowBand")}});
        // The first band row is given align_type_number 3, which fixes that band on the left.
        for (int b = 0; b < c.bandRows; ++b)
            component(10 + b, 7, 1, {{s("caption_name"), QStringLiteral("带%1").arg(b)}, {s("align_type_number"), b == 0 ? 3 : 0},
                                     {s("component_index"), b}});
        for (const Column &col : c.columns)
            component(col.number, 52, 1, {{s("field_name"), s("name")}, {s("band_index"), col.band_index},
                                          {s("ss_grid_index"), col.ss_grid_index}, {s("ss_grid_band_Index"), col.ss_band}});
        ASSERT_EQ(build(), 1);
        auto *grid = com<Grid>(1);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->bandCount(), c.expectedBands);
        EXPECT_TRUE(grid->showBands());
        for (const Column &col : c.columns)
            EXPECT_EQ(com<ViewColumn>(col.number)->bandIndex(), col.expected) << col.number;
        if (c.bandRows == 2) {
            EXPECT_EQ(grid->band(0)->caption(), s("带0"));
            EXPECT_EQ(grid->band(0)->fixed(), BandFixed::Left);
            // The band's position is written back into its row's tag field. Its aCom entry points
            // at the grid and takes the grid's table_number, so by-name calls on c10 or c11 reach
            // the band.
            EXPECT_EQ(rowValue(10, "tag").toInt(), 0) << "the band's index is kept in its row";
            EXPECT_EQ(rowValue(11, "tag").toInt(), 1);
            EXPECT_EQ(window->aCom[11].com, grid);
            EXPECT_EQ(window->aCom[11].table_number, 2);
        }
        startOver();
    }
}

TEST_F(BuilderTest, GridColumnsGroupingSummariesMergingAndTables)
{
    // The style keywords turn on the footer, group-by box, indicator and cell selection, and
    // ShowFooter also turns on group footers. The grid's tag becomes its component number 1.
    component(1, 4, 0, {{s("table_number"), 2}, {s("style_str"), s("ShowFooter GroupByBox Indicator CellSelect")},
                        {s("dblclick_component_number"), 9}});
    // Both kind and colour ask for group_index 1, but kind is hidden, so only colour ends up
    // grouped.
    component(2, 52, 1, {{s("field_name"), s("kind")}, {s("group_index"), 1}, {s("f_invisible"), 1}});
    component(3, 52, 1, {{s("field_name"), s("colour")}, {s("group_index"), 1}});
    // footermax sets both the footer and the group summary to Max. edit_format becomes the summary
    // format and the editor's display format, and its three digits after the point give 3
    // decimals.
    component(4, 45, 1, {{s("field_name"), s("price")}, {s("style_str"), s("footermax")}, {s("edit_format"), s(",0.000;-,0.000")}});
    // qty combines footersum, cellmergingByIndex and the non-ASCII keyword that marks the column
    // required. data_type_number 4 makes its editor right-aligned and makes it post each change
    // immediately.
    component(5, 52, 1, {{s("field_name"), s("qty")}, {s("style_str"), s("footersum cellmergingByIndex 非空")},
                         {s("data_type_number"), 4}});
    component(6, 52, 1, {{s("field_name"), s("name")}, {s("style_str"), s("cellmerging")}, {s("f_unable"), 1}});
    component(7, 47, 1, {{s("field_name"), s("item_number")}});
    ASSERT_EQ(build(), 1);
    auto *grid = com<Grid>(1);
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->showFooter());
    EXPECT_TRUE(grid->showGroupFooters());
    EXPECT_TRUE(grid->showGroupByBox());
    EXPECT_TRUE(grid->showIndicator());
    EXPECT_TRUE(grid->cellSelect());
    EXPECT_EQ(grid->property("tag").toInt(), 1);
    EXPECT_EQ(window->aCom[1].table_number, 2);

    auto *hiddenGroup = com<ViewColumn>(2);
    EXPECT_EQ(hiddenGroup->groupIndex(), -1) << "a hidden column is not grouped";
    EXPECT_FALSE(hiddenGroup->isVisible());
    EXPECT_EQ(grid->groupedColumns(), QList<ViewColumn *>{com<ViewColumn>(3)});
    EXPECT_FALSE(grid->visibleColumns().contains(com<ViewColumn>(3))) << "a grouped column leaves the header";

    auto *price = com<ViewColumn>(4);
    EXPECT_EQ(price->footerSummary(), SummaryKind::Max);
    EXPECT_EQ(price->groupSummary(), SummaryKind::Max);
    EXPECT_EQ(price->summaryFormat(), s(",0.000;-,0.000"));
    EXPECT_EQ(price->editor().displayFormat, s(",0.000;-,0.000"));
    EXPECT_EQ(price->editor().decimals, 3);

    auto *qty = com<ViewColumn>(5);
    EXPECT_EQ(qty->footerSummary(), SummaryKind::Sum);
    EXPECT_TRUE(qty->merging()) << "cellmergingByIndex alone switches merging on";
    EXPECT_TRUE(qty->mergingByCallback());
    // Merging by callback installs onCompareForMerging on the grid itself, which is called with
    // the column and two row numbers.
    ASSERT_TRUE(grid->onCompareForMerging);
    EXPECT_TRUE(grid->onCompareForMerging(qty, 0, 1)) << "rows 0 and 1 agree in the first column";
    EXPECT_TRUE(qty->required());
    EXPECT_TRUE(qty->editor().alignment & Qt::AlignRight);
    EXPECT_TRUE(qty->editor().immediatePost);

    auto *name = com<ViewColumn>(6);
    EXPECT_TRUE(name->merging());
    EXPECT_FALSE(name->mergingByCallback());
    // f_unable on a plain column turns editing off while leaving merging on.
    EXPECT_FALSE(name->editing());
    EXPECT_FALSE(com<ViewColumn>(7)->editing()) << "type 47 is never editable";

    EXPECT_EQ(rowValue(5, "table_number").toInt(), 2) << "columns write their grid's table into their row";
    EXPECT_EQ(window->aCom[5].table_number, 2);

    // The three signals report different numbers. The double-click carries the grid's 1, not
    // dblclick_component_number 9 or the column. The edit-value change carries column 5, and the
    // size change carries column 6.
    emit grid->cellDoubleClicked(qty, 0);
    emit grid->editValueChanged(qty, 0);
    emit grid->columnSizeChanged(name);
    EXPECT_EQ(events, (QStringList{s("ComEvents_GridCellDblClick:1"), s("ComEvents_RowEditValueChanged:5"),
                                   s("GridViewColumnSizeChanged:6")}));
}

TEST_F(BuilderTest, GridPaintingRulesFollowTheStyleKeywords)
{
    // GridCellColor installs onCellColor and RowColorBySecondCol installs onRowColor. Grid 4 has
    // neither keyword and gets neither callback.
    component(1, 4, 0, {{s("table_number"), 2}, {s("style_str"), s("GridCellColor RowColorBySecondCol")}});
    component(2, 52, 1, {{s("field_name"), s("kind")}});
    component(3, 52, 1, {{s("field_name"), s("colour")}});
    component(4, 4, 0, {{s("table_number"), 2}});
    ASSERT_EQ(build(), 1);
    auto *grid = com<Grid>(1);
    ASSERT_TRUE(grid->onCellColor && grid->onRowColor);
    // onCellColor looks for marker characters in the cell text. A text without any marker gives an
    // invalid colour.
    EXPECT_EQ(grid->onCellColor(0, nullptr, QString(QChar(28)) + QChar(30)), cellMarkerColor(QString(QChar(28))))
        << "the last marker found wins";
    EXPECT_FALSE(grid->onCellColor(0, nullptr, s("plain")).isValid());
    // onRowColor takes only a row number, and the expected results rest on the fixture's
    // second-column values for rows 0 and 1.
    EXPECT_TRUE(grid->onRowColor(0).isValid()) << "green";
    EXPECT_FALSE(grid->onRowColor(1).isValid()) << "Green is no colour word";
    EXPECT_FALSE(com<Grid>(4)->onCellColor);
    EXPECT_FALSE(com<Grid>(4)->onRowColor);
}

TEST_F(BuilderTest, SearchColumnsCarryTheirNumberAndKeepTheirButtons)
{
    component(1, 4, 0, {{s("table_number"), 2}});
    // A search column (48) replaces its field with editbutton_field_name. Even with f_unable it
    // stays editable so its button works, but it hides the text cursor and keeps its buttons
    // always shown. Its tag and identity both carry the component number.
    component(2, 48, 1, {{s("field_name"), s("supplier_number")}, {s("editbutton_field_name"), s("supplier_name")},
                         {s("f_unable"), 1}});
    // A button edit (50) keeps field_name as its data field, and CanNotEdit hides its cursor.
    component(3, 50, 1, {{s("field_name"), s("supplier_number")}, {s("style_str"), s("CanNotEdit")},
                         {s("search_condition"), s(" and 1=1")}});
    // The lookup (49) maps keys through lookup table 3 from key_field_name to value_field_name, so
    // key 2 shows that table's matching name.
    component(4, 49, 1, {{s("field_name"), s("unit_number")}, {s("lookup_table_number"), 3},
                         {s("key_field_name"), s("unit_number")}, {s("value_field_name"), s("unit_name")}});
    ASSERT_EQ(build(), 1);
    auto *search = com<ViewColumn>(2);
    EXPECT_EQ(search->dataField(), s("supplier_name"));
    EXPECT_TRUE(search->editing()) << "the button of a disabled search column still works";
    EXPECT_TRUE(search->hiddenCursor());
    EXPECT_TRUE(search->editor().buttonsAlwaysShown);
    EXPECT_EQ(search->tag(), 2);
    EXPECT_EQ(search->identity(), s("2"));
    auto *edit = com<ViewColumn>(3);
    EXPECT_EQ(edit->dataField(), s("supplier_number"));
    EXPECT_TRUE(edit->hiddenCursor());
    EXPECT_EQ(edit->tag(), 3) << "a searching button edit carries its number";
    auto *lookup = com<ViewColumn>(4);
    EXPECT_EQ(lookup->identity(), s("4")) << "lookups carry it on their own first button";
    ASSERT_TRUE(lookup->editor().lookup);
    EXPECT_EQ(lookup->editor().lookup->textForKey(2), s("米"));

    auto *grid = com<Grid>(1);
    // Of the four emissions, only the search column's two produce events, both with number 2: the
    // button click becomes EditButtonClick and the text edit becomes searchEditPropertiesChange.
    // The lookup's text edit is ignored as well.
    emit grid->editButtonClicked(search, 0, 0);
    emit grid->cellTextEdited(search, 0);
    emit grid->cellTextEdited(lookup, 0);
    emit grid->editButtonClicked(lookup, 0, 0);
    EXPECT_EQ(events, (QStringList{s("ComEvents_EditButtonClick:2"), s("searchEditPropertiesChange:2")}))
        << "a lookup's own drop-down is no edit button";
}

// ------------------------------------------------------------ tree lists, vertical grids

TEST_F(BuilderTest, TreeListsWithBandsAndColumns)
{
    // The tree list (5) takes its key and parent fields from tree_key_field and tree_parent_field.
    component(1, 5, 0, {{s("table_number"), 2}, {s("tree_key_field"), s("item_number")},
                        {s("tree_parent_field"), s("parent_number")}, {s("style_str"), s("ShowBand ShowFooter")},
                        {s("dblclick_component_number"), 8}, {s("f_invisible"), 1}, {s("f_unable"), 1}});
    // Type 67 rows become tree bands, and align_type_number 4 fixes the second band on the right.
    component(2, 67, 1, {{s("caption_name"), s("名称")}});
    component(3, 67, 1, {{s("caption_name"), s("数量")}, {s("align_type_number"), 4}});
    // footersum on a tree column sets only the footer summary, with no group summary as footermax
    // gives on a grid column. The type 38 column gets a Count footer, and f_unable stops its
    // editing.
    component(4, 54, 1, {{s("field_name"), s("qty")}, {s("band_index"), 1}, {s("component_width"), 70},
                         {s("data_type_number"), 4}, {s("style_str"), s("footersum")}});
    component(5, 38, 1, {{s("field_name"), s("name")}, {s("style_str"), s("footercount")}, {s("f_unable"), 1}});
    ASSERT_EQ(build(), 1);
    auto *tree = com<TreeList>(1);
    ASSERT_NE(tree, nullptr);
    EXPECT_FALSE(tree->isHidden()) << "f_invisible does not apply to tree lists";
    EXPECT_EQ(tree->keyField(), s("item_number"));
    EXPECT_EQ(tree->parentField(), s("parent_number"));
    EXPECT_EQ(tree->bandCount(), 2);
    EXPECT_EQ(tree->band(1)->fixed(), BandFixed::Right);
    // The tree draws horizontal grid lines although no style keyword asks for them.
    EXPECT_EQ(tree->gridLines(), GridLines::Horizontal);
    EXPECT_TRUE(tree->showFooter());
    auto *qty = com<ViewColumn>(4);
    EXPECT_EQ(qty->bandIndex(), 1);
    EXPECT_EQ(qty->width(), 70);
    EXPECT_EQ(qty->footerSummary(), SummaryKind::Sum);
    EXPECT_EQ(qty->groupSummary(), SummaryKind::None);
    EXPECT_EQ(com<ViewColumn>(5)->footerSummary(), SummaryKind::Count);
    EXPECT_FALSE(com<ViewColumn>(5)->editing());
    // A double-click reports TreeDblClick with the tree's number 1, not the column's.
    emit tree->cellDoubleClicked(qty, 0);
    EXPECT_EQ(events, QStringList{s("ComEvents_TreeDblClick:1")});
}

TEST_F(BuilderTest, VerticalGridRowsFromTheirTemplates)
{
    // caption_width sets the row header width. Type 6 is a one-record vertical grid with
    // scrollBars 2, and PanelBackGround gives it the panel colour as background.
    component(1, 6, 0, {{s("table_number"), 1}, {s("caption_width"), 90}, {s("style_str"), s("PanelBackGround")}});
    // Row 2 (type 22) is a category row. Rows 3 and 4 sit under it because their parent number is
    // 2, not the grid's 1.
    component(2, 22, 1, {{s("caption_name"), s("基本")}});
    // The check-box row (25) posts immediately and treats 1 as checked. The money row (28) gets
    // the two-decimal display format and 2 decimals.
    component(3, 25, 2, {{s("field_name"), s("flag")}});
    component(4, 28, 2, {{s("field_name"), s("customer_number")}});
    // password in style_str masks the editor, the non-ASCII keyword makes the row required, and
    // f_unable stops editing. The row still writes the grid's table_number 1 into its own row.
    component(5, 53, 1, {{s("field_name"), s("remark")}, {s("style_str"), s("password 非空")}, {s("f_unable"), 1}});
    component(6, 32, 1, {{s("field_name"), s("unit_number")}, {s("lookup_table_number"), 3},
                         {s("key_field_name"), s("unit_number")}, {s("value_field_name"), s("unit_name")}});
    component(7, 60, 0, {{s("table_number"), 1}, {s("field_name"), s("remark")}}); // an editor, for comparison
    // Type 21 builds a multi-record vertical grid, and its f_unable turns off editing for the
    // whole grid.
    component(8, 21, 0, {{s("table_number"), 2}, {s("f_unable"), 1}});
    ASSERT_EQ(build(), 1);
    auto *grid = com<VerticalGrid>(1);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rowHeaderWidth(), 90);
    EXPECT_FALSE(grid->multiRecord());
    EXPECT_EQ(grid->scrollBars(), 2);
    EXPECT_EQ(grid->styles().background, grid->styles().panel);
    EXPECT_EQ(window->aCom[1].table_number, 1);
    EXPECT_TRUE(com<VerticalGrid>(8)->multiRecord());
    EXPECT_FALSE(com<VerticalGrid>(8)->editing());

    auto *category = com<VerticalGridRow>(2);
    ASSERT_NE(category, nullptr);
    EXPECT_TRUE(category->isCategory());
    auto *check = com<VerticalGridRow>(3);
    EXPECT_EQ(check->categoryRow(), category) << "a row under a category row";
    EXPECT_EQ(check->editor().kind, EditorKind::CheckBox);
    EXPECT_TRUE(check->editor().immediatePost);
    EXPECT_EQ(check->editor().checkedValue.toInt(), 1);
    auto *money = com<VerticalGridRow>(4);
    EXPECT_EQ(money->editor().displayFormat, s(",0.00;-,0.00"));
    EXPECT_EQ(money->editor().decimals, 2);
    auto *secret = com<VerticalGridRow>(5);
    EXPECT_TRUE(secret->editor().password);
    EXPECT_TRUE(secret->required());
    EXPECT_FALSE(secret->editing());
    EXPECT_EQ(rowValue(5, "table_number").toInt(), 1);
    EXPECT_EQ(com<VerticalGridRow>(6)->text(), s("米"));
}

// A disabled search row (30) keeps its button usable but makes its inline editor read-only. The
// window must be shown and active so that F2 opens an editor that takes focus.
TEST_F(BuilderTest, ADisabledSearchRowTakesNoTypingButItsButtonWorks)
{
    component(1, 6, 0, {{s("table_number"), 1}, {s("align_type_number"), 5}});
    // The row gets three editor buttons. The first opens the search, the second is captioned with
    // search_new_component_number 40 and shown, and the third stays hidden because no
    // modify_dd_component_number is given.
    component(2, 30, 1, {{s("field_name"), s("customer_number")}, {s("editbutton_field_name"), s("customer_name")},
                         {s("f_unable"), 1}, {s("search_new_component_number"), 40}});
    // Row 3 is enabled, and its third button is captioned with modify_dd_component_number 41. In a
    // one-record grid an editable row always shows its buttons, unlike the disabled row 2.
    component(3, 30, 1, {{s("field_name"), s("customer_number")}, {s("editbutton_field_name"), s("customer_name")},
                         {s("modify_dd_component_number"), 41}});
    ASSERT_EQ(build(), 1);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto *grid = com<VerticalGrid>(1);
    auto *row = com<VerticalGridRow>(2);
    EXPECT_EQ(row->dataField(), s("customer_name"));
    EXPECT_EQ(row->tag(), 2);
    EXPECT_EQ(row->identity(), s("2"));
    EXPECT_TRUE(row->editing());
    EXPECT_TRUE(row->hiddenCursor());
    EXPECT_FALSE(row->editor().buttonsAlwaysShown);
    ASSERT_EQ(row->editor().buttons.size(), 3);
    EXPECT_EQ(row->editor().buttons[1].caption, s("40"));
    EXPECT_TRUE(row->editor().buttons[1].visible);
    EXPECT_FALSE(row->editor().buttons[2].visible);
    auto *editable = com<VerticalGridRow>(3);
    EXPECT_TRUE(editable->editor().buttonsAlwaysShown) << "an editable row of a one-record grid";
    EXPECT_EQ(editable->editor().buttons[2].caption, s("41"));

    // The cell is made current before F2 so that the inline editor opens on the disabled search
    // row.
    const QModelIndex cell = grid->model()->indexOfRow(row, 1);
    grid->view()->setCurrentIndex(cell);
    QTest::keyClick(grid->view(), Qt::Key_F2);
    auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isReadOnly()) << "no typing";
    // Typing x leaves the shown customer_name value unchanged, which confirms the read-only state
    // in practice and not just the flag.
    QTest::keyClicks(line, s("x"));
    EXPECT_EQ(line->text(), s("青禾商贸"));
    auto *editor = qobject_cast<TextEditor *>(line->parentWidget());
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->button(0), nullptr);
    // The line edit sits inside a TextEditor whose button 0 opens the search. Clicking it still
    // fires EditButtonClick:2 although typing is blocked.
    QTest::mouseClick(editor->button(0), Qt::LeftButton);
    EXPECT_EQ(events, QStringList{s("ComEvents_EditButtonClick:2")}) << "the button opens the search";
}

// ------------------------------------------------------------ editors, identity buttons

TEST_F(BuilderTest, StandAloneEditorsAndTheirIdentity)
{
    // f_unable makes a standalone text editor (17) read-only and unfocusable rather than disabled.
    // Its identity is the component number, held on an extra first button.
    component(1, 17, 0, {{s("table_number"), 1}, {s("field_name"), s("remark")}, {s("f_unable"), 1}});
    // A lookup editor (59) hides for any f_invisible above 0 (here 2), and hidebutton shows its
    // buttons only while it is active.
    component(2, 59, 0, {{s("table_number"), 1}, {s("field_name"), s("unit_number")}, {s("lookup_table_number"), 3},
                         {s("key_field_name"), s("unit_number")}, {s("value_field_name"), s("unit_name")},
                         {s("style_str"), s("hidebutton")}, {s("f_invisible"), 2}});
    // A check-box editor (55) takes caption_name as its check caption, and its checked state comes
    // from the flag field.
    component(3, 55, 0, {{s("table_number"), 1}, {s("field_name"), s("flag")}, {s("caption_name"), s("加急")}});
    // A search editor (72) binds to editbutton_field_name and stores its number in the tag
    // property.
    component(4, 72, 0, {{s("table_number"), 1}, {s("field_name"), s("customer_number")},
                         {s("editbutton_field_name"), s("customer_name")}});
    // Each type 64 row builds a hidden, disabled control 1 pixel high and adds one record to
    // cds_edit_scroll with its table and component number. The two such rows give two records, the
    // first for row 5 on table 2.
    component(5, 64, 0, {{s("table_number"), 2}, {s("field_name"), s("qty")}});
    component(6, 64, 0, {{s("table_number"), 1}, {s("field_name"), s("remark")}});
    // Row 7 has no table_number, so its editor has no data source.
    component(7, 65, 0, {});
    component(8, 56, 0, {{s("table_number"), 1}, {s("field_name"), s("order_date")}});
    ASSERT_EQ(build(), 1);
    auto *text = com<DBEditor>(1);
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(text->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(text->identity(), s("1")) << "an extra first button, never shown";
    EXPECT_FALSE(text->properties().buttons.first().visible);
    auto *lookup = com<DBEditor>(2);
    EXPECT_TRUE(lookup->isHidden()) << "a lookup hides for any f_invisible > 0";
    EXPECT_EQ(lookup->text(), s("米"));
    EXPECT_EQ(lookup->identity(), s("2"));
    EXPECT_TRUE(lookup->properties().buttonsWhenActiveOnly);
    auto *check = com<DBEditor>(3);
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(check->properties().checkCaption, s("加急"));
    auto *search = com<DBEditor>(4);
    EXPECT_EQ(search->dataField(), s("customer_name"));
    EXPECT_EQ(search->property("tag").toInt(), 4);
    EXPECT_EQ(com<DBEditor>(8)->identity(), s("8"));
    EXPECT_EQ(com<DBEditor>(8)->properties().buttons.size(), 2) << "identity and the drop-down";
    EXPECT_EQ(com<DBEditor>(7)->dataSource(), nullptr);

    auto *trigger = com<DBEditor>(5);
    EXPECT_TRUE(trigger->isHidden());
    EXPECT_FALSE(trigger->isEnabled());
    EXPECT_EQ(trigger->height(), 1);
    TClientDataSet &triggers = window->model().cds_edit_scroll;
    ASSERT_EQ(triggers.recordCount(), 2);
    triggers.first();
    EXPECT_EQ(triggers.fieldByName(s("table_number"))->asInteger(), 2);
    EXPECT_EQ(triggers.fieldByName(s("component_number"))->asInteger(), 5);

    // The search editor reports its button click and text edit with number 4, and the text
    // editor's value change reports RowEditValueChanged:1. Clicking the date editor's button 1,
    // its drop-down, reports nothing.
    emit search->buttonClicked(0);
    emit search->textEdited();
    emit text->editValueChanged();
    emit com<DBEditor>(8)->buttonClicked(1);
    EXPECT_EQ(events, (QStringList{s("ComEvents_EditButtonClick:4"), s("searchEditPropertiesChange:4"),
                                   s("ComEvents_RowEditValueChanged:1")}));
}

// ------------------------------------------------------------ containers, bars, menus

TEST_F(BuilderTest, ContainersButtonsAndTheirEvents)
{
    // The page control (2) gets tab sheets (3) with component_index 1 and 2. Each sheet's tag is
    // its number, and f_invisible hides only the tab. The sheet becomes its row's ctrl, so row 4's
    // panel is placed on it.
    component(1, 2, 0, {{s("align_type_number"), 5}});
    component(2, 3, 1, {{s("caption_name"), s("明细")}, {s("component_index"), 1}});
    component(3, 3, 1, {{s("caption_name"), s("附件")}, {s("component_index"), 2}, {s("f_invisible"), 1}});
    component(4, 1, 2, {{s("component_height"), 30}, {s("align_type_number"), 1}});
    // Left-aligned buttons (14) line up from x 0 with a gap of 2. Button 5 is 60 wide and the
    // hidden button 6 takes no room, so button 7 starts at 60 + 2 = 62.
    component(5, 14, 4, {{s("caption_name"), s("新增")}, {s("component_width"), 60}, {s("align_type_number"), 3},
                         {s("icon_number"), 5}});
    component(6, 14, 4, {{s("caption_name"), s("隐藏")}, {s("component_width"), 60}, {s("align_type_number"), 3},
                         {s("f_invisible"), 1}});
    component(7, 14, 4, {{s("caption_name"), s("删除")}, {s("component_width"), 50}, {s("align_type_number"), 3},
                         {s("f_unable"), 1}});
    // The spreadsheet (70) on the first tab takes its number as caption and leaves iUserSetCount
    // at 1.
    component(8, 70, 2, {});
    ASSERT_EQ(build(), 1);
    auto *pages = com<PageControl>(1);
    ASSERT_EQ(pages->pageCount(), 2);
    EXPECT_EQ(pages->page(0)->caption(), s("明细"));
    EXPECT_EQ(pages->page(0)->tag(), 2);
    EXPECT_FALSE(pages->page(1)->tabVisible());
    EXPECT_EQ(window->aCom[2].ctrl, pages->page(0));
    EXPECT_EQ(com<QWidget>(4)->parentWidget(), pages->page(0));

    auto *add = com<QPushButton>(5);
    EXPECT_EQ(add->x(), 0);
    EXPECT_FALSE(add->icon().isNull());
    EXPECT_EQ(com<QPushButton>(7)->x(), 62) << "lined up from the left, 2 apart; hidden buttons take no place";
    EXPECT_FALSE(com<QPushButton>(7)->isEnabled());
    EXPECT_EQ(com<QWidget>(4)->property("tag").toInt(), 114);

    auto *sheet = com<SpreadSheet>(8);
    EXPECT_EQ(sheet->caption(), s("8"));
    EXPECT_EQ(window->iUserSetCount, 1);

    // A button click reports ButtonClick with the button's number. A page change reports
    // PageControl1PageChanging with the page control's 1 rather than the tab's, and the
    // spreadsheet's end-edit reports 8.
    add->click();
    bool allow = true;
    emit pages->pageChanging(pages->page(0), &allow);
    emit sheet->endEdit(0, 0);
    EXPECT_EQ(events, (QStringList{s("ComEvents_ButtonClick:5"), s("ComEvents_PageControl1PageChanging:1"),
                                   s("ComEvents_SpreadSheetEndEdit:8")}));
}

TEST_F(BuilderTest, ToolbarsDockAtTheTopWithButtonsInComponentOrder)
{
    // The toolbar (15) docks in main_BarDockControl at row 1 and stays hidden until the window
    // finishes building.
    component(1, 15, 0, {{s("component_index"), 1}, {s("caption_name"), s("操作")}});
    // The buttons (23) are declared out of order but appear by component_index: 3 (1), 4 (2), 5
    // (3), then button 2 (index 9). Button 2 is right-aligned with align_type_number 4 and also
    // follows box 6 (index 4).
    component(4, 23, 1, {{s("caption_name"), s("保存")}, {s("component_index"), 2}, {s("style_str"), s("BeginGroup")},
                         {s("icon_number"), 5}});
    component(2, 23, 1, {{s("caption_name"), s("关闭")}, {s("component_index"), 9}, {s("align_type_number"), 4}});
    component(3, 23, 1, {{s("caption_name"), s("新增")}, {s("component_index"), 1}, {s("f_unable"), 1}});
    component(5, 23, 1, {{s("caption_name"), s("隐藏")}, {s("component_index"), 3}, {s("f_invisible"), 1},
                         {s("icon_number"), 77}});
    // Type 24 builds a line edit in the toolbar, 90 wide from component_width and read-only
    // through f_unable.
    component(6, 24, 1, {{s("component_index"), 4}, {s("component_width"), 90}, {s("f_unable"), 1}});
    component(7, 4, 0, {{s("table_number"), 2}});
    // A popup menu (61) is attached to grid 7, and its only action is item 9 (type 62). Menu items
    // report ButtonClick with their own number, just like toolbar buttons.
    component(8, 61, 7, {});
    component(9, 62, 8, {{s("caption_name"), s("复制行")}});
    ASSERT_EQ(build(), 1);
    auto *bar = com<ToolBar>(1);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(window->main_BarDockControl->toolBars().contains(bar));
    EXPECT_EQ(bar->row(), 1);
    EXPECT_TRUE(bar->isHidden()) << "shown once the window is built";
    QStringList order;
    for (QAction *a : bar->actions())
        if (!a->text().isEmpty())
            order << a->text();
    EXPECT_EQ(order, (QStringList{s("新增"), s("保存"), s("隐藏"), s("关闭")}));
    EXPECT_FALSE(com<QAction>(3)->isEnabled());
    EXPECT_FALSE(com<QAction>(5)->isVisible());
    EXPECT_FALSE(com<QAction>(4)->icon().isNull());
    EXPECT_EQ(qobject_cast<QToolButton *>(bar->widgetForAction(com<QAction>(5)))->toolButtonStyle(),
              Qt::ToolButtonTextBesideIcon)
        << "a button given an icon shows caption and glyph even without the picture";
    // BeginGroup puts a separator action directly before the button's action, so the save action
    // cannot be first.
    const int save = int(bar->actions().indexOf(com<QAction>(4)));
    ASSERT_GT(save, 0);
    EXPECT_TRUE(bar->actions().at(save - 1)->isSeparator());
    EXPECT_GT(bar->actions().indexOf(com<QAction>(2)), bar->actions().indexOf(com<QAction>(6))) << "right-aligned";
    auto *box = com<QLineEdit>(6);
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_EQ(box->width(), 90);

    auto *menu = com<PopupMenu>(8);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions(), QList<QAction *>{com<QAction>(9)});
    com<QAction>(4)->trigger();
    com<QAction>(9)->trigger();
    EXPECT_EQ(events, (QStringList{s("ComEvents_ButtonClick:4"), s("ComEvents_ButtonClick:9")}));
}

// ------------------------------------------------------------ control properties by name

TEST_F(BuilderTest, ControlPropertiesAreReadByName)
{
    component(1, 17, 0, {{s("table_number"), 1}, {s("field_name"), s("remark")}});
    component(2, 55, 0, {{s("table_number"), 1}, {s("field_name"), s("flag")}});
    component(3, 6, 0, {{s("table_number"), 1}});
    component(4, 29, 3, {{s("field_name"), s("customer_name")}, {s("f_unable"), 1}});
    component(5, 4, 0, {{s("table_number"), 2}});
    component(6, 52, 5, {{s("field_name"), s("name")}, {s("f_invisible"), 1}});
    ASSERT_EQ(build(), 1);
    struct Case {
        const char *component, *property;
        QVariant expected;
    };
    // Both DataField and datafield are accepted as property names. A check-box editor is read
    // through checked, and an unsupported property such as width gives an invalid QVariant.
    const Case cases[] = {
        {"c1", "text", s("加急")},        {"c1", "visible", true},          {"c2", "checked", true},
        {"c4", "text", s("青禾商贸")},    {"c4", "enabled", false},         {"c6", "datafield", s("name")},
        {"c6", "visible", false},          {"c1", "DataField", s("remark")}, {"c1", "width", QVariant()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(window->controlPropertyByName(s(c.component), s(c.property)), c.expected) << c.component << "." << c.property;

    // With a third argument of 1, the lookup goes to fParent_form instead of this window. The
    // empty parent has no c1, so an invalid value comes back and a findComByName message is
    // logged.
    TKTOrder parent;
    window->fParent_form = &parent;
    EXPECT_FALSE(window->controlPropertyByName(s("c1"), s("text"), 1).isValid()) << "the parent has no such control";
    EXPECT_TRUE(backend->log().contains(s("findComByName 找不到控件c1")));
}

TEST_F(BuilderTest, ControlPropertiesAreSetByNameWithTheWindowsRules)
{
    // Row 1 combines f_invisible with purview_f_invisible. Row 2 has only f_invisible, plus a
    // caption box and a splitter, to show which hides a by-name call can undo.
    component(1, 17, 0, {{s("table_number"), 1}, {s("field_name"), s("remark")}, {s("f_invisible"), 1},
                         {s("purview_f_invisible"), 1}, {s("caption_width"), 40}});
    component(2, 17, 0, {{s("table_number"), 1}, {s("field_name"), s("remark")}, {s("f_invisible"), 1},
                         {s("caption_width"), 40}, {s("align_type_number"), 1}, {s("splitter_size"), 3}});
    component(3, 4, 0, {{s("table_number"), 2}});
    component(4, 7, 3, {{s("caption_name"), s("甲")}});
    component(5, 7, 3, {{s("caption_name"), s("乙")}});
    component(6, 48, 3, {{s("field_name"), s("supplier_number")}, {s("editbutton_field_name"), s("supplier_name")}});
    component(7, 2, 0, {});
    component(8, 3, 7, {{s("caption_name"), s("页一")}});
    component(10, 59, 0, {{s("table_number"), 1}, {s("field_name"), s("unit_number")}, {s("caption_width"), 30},
                          {s("caption_name"), s("单位")}});
    component(11, 6, 0, {{s("table_number"), 1}});
    component(12, 30, 11, {{s("field_name"), s("customer_number")}, {s("editbutton_field_name"), s("customer_name")},
                           {s("search_new_component_number"), 9}});
    ASSERT_EQ(build(), 1);

    window->setControlPropertyByName(s("c1"), s("visible"), true);
    EXPECT_TRUE(com<QWidget>(1)->isHidden()) << "hidden by the role's rights for good";
    // The string "1" is accepted as true. Showing c2 also shows its caption box and splitter, and
    // hiding it hides the splitter again.
    window->setControlPropertyByName(s("c2"), s("visible"), s("1"));
    EXPECT_FALSE(com<QWidget>(2)->isHidden());
    EXPECT_FALSE(window->findChild<QWidget *>(s("c2_label"))->isHidden()) << "the caption box follows";
    auto *splitter = window->findChild<Splitter *>(s("ktorder_splitter_c2"));
    ASSERT_NE(splitter, nullptr);
    EXPECT_FALSE(splitter->isHidden()) << "the splitter follows";
    window->setControlPropertyByName(s("c2"), s("visible"), false);
    EXPECT_TRUE(splitter->isHidden());

    auto *grid = com<Grid>(3);
    // c5 is the second band row, so both calls reach grid band 1 through the index kept in the
    // row's tag and change only that band. Reading c4 back still gives visible true.
    window->setControlPropertyByName(s("c5"), s("caption"), s("丙"));
    window->setControlPropertyByName(s("c5"), s("visible"), false);
    EXPECT_EQ(grid->band(1)->caption(), s("丙")) << "a band is found by the index in its row";
    EXPECT_FALSE(grid->band(1)->isVisible());
    EXPECT_TRUE(grid->band(0)->isVisible());
    EXPECT_EQ(window->controlPropertyByName(s("c4"), s("visible")), QVariant(true));

    auto *search = com<ViewColumn>(6);
    // Disabling a search column hides its single search button, and re-enabling shows it again. On
    // vertical-grid row 12 the string "0" disables it and hides both the search and new buttons.
    // Enabling restores them, while the third stays hidden for lack of modify_dd_component_number.
    window->setControlPropertyByName(s("c6"), s("enabled"), false);
    EXPECT_FALSE(search->editing());
    ASSERT_EQ(search->editor().buttons.size(), 1);
    EXPECT_FALSE(search->editor().buttons[0].visible) << "the search button goes with it";
    window->setControlPropertyByName(s("c6"), s("enabled"), true);
    EXPECT_TRUE(search->editor().buttons[0].visible);
    auto *searchRow = com<VerticalGridRow>(12);
    window->setControlPropertyByName(s("c12"), s("enabled"), s("0"));
    EXPECT_FALSE(searchRow->editing());
    EXPECT_FALSE(searchRow->editor().buttons[0].visible || searchRow->editor().buttons[1].visible);
    window->setControlPropertyByName(s("c12"), s("enabled"), true);
    EXPECT_TRUE(searchRow->editor().buttons[0].visible);
    EXPECT_TRUE(searchRow->editor().buttons[1].visible) << "the new button comes back";
    EXPECT_FALSE(searchRow->editor().buttons[2].visible) << "there is no modify component";
    // editbuttonfield rebinds the column and also writes the new name into editbutton_field_name.
    // captioncolor takes a colour word, and groupindex 0 adds the column to the grid's grouping.
    window->setControlPropertyByName(s("c6"), s("editbuttonfield"), s("kind"));
    EXPECT_EQ(search->dataField(), s("kind"));
    EXPECT_EQ(rowValue(6, "editbutton_field_name").toString(), s("kind"));
    window->setControlPropertyByName(s("c6"), s("captioncolor"), s("red"));
    EXPECT_EQ(search->captionColor(), colorFromWord(s("red")));
    window->setControlPropertyByName(s("c6"), s("groupindex"), 0);
    EXPECT_EQ(grid->groupedColumns(), QList<ViewColumn *>{search});

    // Hiding a tab sheet by name hides its tab. Setting caption on an editor with a caption box
    // changes the box's text.
    window->setControlPropertyByName(s("c8"), s("visible"), false);
    EXPECT_FALSE(com<TabSheet>(8)->tabVisible());
    window->setControlPropertyByName(s("c10"), s("caption"), s("计量单位"));
    EXPECT_EQ(window->findChild<QLineEdit *>(s("c10_label"))->text(), s("计量单位"));

    // dataset takes a table name, and "head" selects aDs_Table[1]. An unknown name keeps the
    // current source and shows an XGetValue message naming it.
    window->setControlPropertyByName(s("c3"), s("dataset"), s("head"));
    EXPECT_EQ(grid->dataSource(), window->model().aDs_Table[1].get());
    window->setControlPropertyByName(s("c3"), s("dataset"), s("nothing"));
    EXPECT_EQ(grid->dataSource(), window->model().aDs_Table[1].get());
    EXPECT_EQ(messages.shown, QStringList{s("XGetValue|未找到数据集：nothing")});

    // The name form addresses the window itself: caption sets the window caption and weight sets
    // its width to 640.
    window->setControlPropertyByName(s("form"), s("caption"), s("采购订单【新建】"));
    EXPECT_EQ(window->windowCaption(), s("采购订单【新建】"));
    window->setControlPropertyByName(s("form"), s("weight"), 640);
    EXPECT_EQ(window->width(), 640);
}

TEST_F(BuilderTest, ShowingAColumnOfATableAndFilteringAGrid)
{
    // showColumnOf(table, field) finds Unit_Number when given unit_number and shows that column of
    // table 2, but not a column hidden by rights.
    component(1, 4, 0, {{s("table_number"), 2}});
    component(2, 52, 1, {{s("field_name"), s("Unit_Number")}, {s("f_invisible"), 1}});
    component(3, 52, 1, {{s("field_name"), s("qty")}, {s("f_invisible"), 1}, {s("purview_f_invisible"), 1}});
    component(4, 52, 1, {{s("field_name"), s("kind")}});
    ASSERT_EQ(build(), 1);
    window->showColumnOf(2, s("unit_number"));
    window->showColumnOf(2, s("qty"));
    EXPECT_TRUE(com<ViewColumn>(2)->isVisible());
    EXPECT_FALSE(com<ViewColumn>(3)->isVisible()) << "a column hidden by rights stays hidden";

    auto *grid = com<Grid>(1);
    // foLike leaves the column's filter list empty. foEqual makes the value the list's only entry
    // and leaves two rows of the fixture data.
    window->setGridFilter(s("c4"), s("foLike"), s("五金"), s("五金"));
    EXPECT_TRUE(grid->columnFilter(com<ViewColumn>(4)).isEmpty());
    window->setGridFilter(s("c4"), s("foEqual"), s("五金"), s("五金"));
    EXPECT_EQ(grid->columnFilter(com<ViewColumn>(4)), QStringList{s("五金")});
    EXPECT_EQ(grid->rowsModel()->rowCount(), 2);
}

// ------------------------------------------------------------ verify lock and toolbar buttons

TEST_F(BuilderTest, VerifyLockPerFamilyWithAndWithoutExemption)
{
    // Each family pairs a type with a probe that tells whether the built item can still be edited.
    // exemptable says whether f_enabled_when_verified can keep the item editable under the lock.
    struct Family {
        int type;
        bool exemptable;
        std::function<bool(QObject *)> editable;
        bool unableLocksToo = true; // f_unable turns off what the lock turns off
    };
    const auto bound = [](QObject *o) { return qobject_cast<BoundItem *>(o)->editing(); };
    const Family families[] = {
        {4, true, [](QObject *o) { return qobject_cast<Grid *>(o)->cellSelect(); }},
        {5, false, [](QObject *o) { return qobject_cast<TreeList *>(o)->cellSelect(); }},
        {6, false, [](QObject *o) { return qobject_cast<VerticalGrid *>(o)->editing(); }},
        {42, true, bound},
        {29, true, bound},
        {30, true, [](QObject *o) { return !qobject_cast<BoundItem *>(o)->hiddenCursor(); }},
        {14, true, [](QObject *o) { return qobject_cast<QWidget *>(o)->isEnabled(); }},
        {55, true, [](QObject *o) { return qobject_cast<QWidget *>(o)->isEnabled(); }, false},
        {17, false, [](QObject *o) { return !qobject_cast<DBEditor *>(o)->isReadOnly(); }},
        {59, false, [](QObject *o) { return !qobject_cast<DBEditor *>(o)->isReadOnly(); }},
    };
    for (const Family &f : families) {
        for (const int exempt : {0, 1}) {
            SCOPED_TRACE(std::to_string(f.type) + " exempt " + std::to_string(exempt));
            // Columns (42) need grid 20, and vertical-grid rows (29, 30) need vertical grid 21;
            // all other types sit at the top level. Both containers are built in every case.
            const int container = f.type == 42 ? 20 : f.type == 29 || f.type == 30 ? 21 : 0;
            component(20, 4, 0, {{s("table_number"), 2}, {s("style_str"), s("CellSelect")}});
            component(21, 6, 0, {{s("table_number"), 1}});
            // Row 1 is editable, with f_enabled_when_verified set to exempt. Row 2 is made
            // non-editable by f_unable (and, for grids and tree lists, by having no CellSelect).
            // Row 2 is always exempt, to show that unlocking does not turn it on.
            component(1, f.type, container, {{s("table_number"), 1}, {s("field_name"), s("remark")},
                                             {s("style_str"), s("CellSelect")}, {s("f_enabled_when_verified"), exempt}});
            component(2, f.type, container, {{s("table_number"), 1}, {s("field_name"), s("remark")}, {s("f_unable"), 1},
                                             {s("style_str"), s(f.type == 4 || f.type == 5 ? "" : "CellSelect")},
                                             {s("f_enabled_when_verified"), 1}});
            ASSERT_EQ(build(), 1);
            QObject *item = window->aCom[1].com;
            QObject *alreadyLocked = window->aCom[2].com;
            ASSERT_TRUE(item && alreadyLocked);
            ASSERT_TRUE(f.editable(item));

            // The first unlock records the state before any lock and sets
            // bInit_enabled_before_verify. Locking sets bVerified_Cannot_Edit, and the item stays
            // editable only for an exemptable family with exempt 1. For example, a grid (4) with
            // exempt 1 stays editable, but a tree list (5) does not.
            window->applyVerifyLock(false);
            EXPECT_TRUE(window->bInit_enabled_before_verify);
            EXPECT_TRUE(f.editable(item)) << "unlocked at first: nothing changes";
            window->applyVerifyLock(true);
            EXPECT_TRUE(window->bVerified_Cannot_Edit);
            EXPECT_EQ(f.editable(item), f.exemptable && exempt == 1);
            window->applyVerifyLock(false);
            EXPECT_TRUE(f.editable(item)) << "unlocking gives the remembered state back";
            // For the check box (55) unableLocksToo is false, so its row 2 is not checked after
            // unlocking.
            if (f.unableLocksToo) {
                EXPECT_FALSE(f.editable(alreadyLocked)) << "and keeps what was not editable before";
            }
            startOver();
        }
    }
}

TEST_F(BuilderTest, ToolbarButtonsByTheDocumentsStateAndTheRights)
{
    // setButtonsByState reads the role's f_all_print_design through the global MainDataSets, so a
    // role record with 0 is installed here.
    kt::sessiondata::MainData main;
    main.cds_main_role.fieldDefs() = {{s("f_all_print_design"), FieldType::Integer}};
    main.cds_main_role.createDataSet();
    main.cds_main_role.append();
    main.cds_main_role.fieldByName(s("f_all_print_design"))->setValue(0);
    main.cds_main_role.post();
    kt::sessiondata::MainDataSets = &main;

    component(1, 15, 0, {});
    // Each toolbar button takes one procedure number as both procedure_number and caption. The
    // last button repeats 24 but is hidden through f_invisible, giving nine buttons numbered 2 to
    // 10.
    const int procedures[] = {24, 25, 20, 21, 10, 14, 16, 3};
    int number = 2;
    for (int p : procedures)
        component(number++, 23, 1, {{s("procedure_number"), p}, {s("caption_name"), QString::number(p)}});
    component(number, 23, 1, {{s("procedure_number"), 24}, {s("f_invisible"), 1}});
    ASSERT_EQ(build(), 1);
    window->model().cds_order_pv.fieldDefs() = {{s("f_verify"), FieldType::Integer}};
    window->model().cds_order_pv.createDataSet();
    window->model().cds_order_pv.append();
    window->model().cds_order_pv.fieldByName(s("f_verify"))->setValue(1);
    window->model().cds_order_pv.post();

    // shown builds one character per button, 1 if visible, in the order of procedures 24, 25, 20,
    // 21, 10, 14, 16, 3 and then the hidden 24.
    const auto shown = [&] {
        QString visible;
        for (int n = 2; n <= number; ++n)
            visible += com<QAction>(n)->isVisible() ? QLatin1Char('1') : QLatin1Char('0');
        return visible;
    };
    window->setButtonsByState();
    // With f_verify 1 and no list, 20, 21, 10, 14 and 3 show, while 24, 25, 16 and the hidden copy
    // of 24 do not.
    EXPECT_EQ(shown(), s("001111010")) << "24, 25 without a list; 16 without the print-design right";

    window->bList_UpDown = true;
    TKTOrder parent;
    window->fParent_form = &parent;
    window->model().iParent_Component_number = 4;
    window->fParent_is_key_search = true;
    window->model().cds_order_pv.edit();
    window->model().cds_order_pv.fieldByName(s("f_verify"))->setValue(0);
    window->model().cds_order_pv.post();
    window->setButtonsByState();
    // The list (bList_UpDown) makes 24 and 25 appear, but the copy of 24 with f_invisible stays
    // hidden. The key-search parent uses iParent_Component_number 4.
    EXPECT_EQ(shown(), s("110000010")) << "a key-search child hides 10 and 14; no verify right hides 20 and 21";
    // MainDataSets points at the local main, so it is reset before main goes out of scope.
    kt::sessiondata::MainDataSets = nullptr;
}

} // namespace
