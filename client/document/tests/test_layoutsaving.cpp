// The user's grid layout of a document type: closing the window stores the
// widths and order of the grid's columns, and the next window of the type is
// built with them — in the same session and after the next start.

#include "documentfixture.h"

#include "client/data/dahelpers.h"
#include "client/sessiondata/startupload.h"
#include "platform/widgets/bandedheader.h"

#include <gtest/gtest.h>

namespace kt::document::testing {
namespace {

class LayoutSaving : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        Session().font_size = Session().font_size_small;
        Session().frame_size_enabled = true;
    }

    // The stored layout of the purchase order, one "component|width|index|group|band" per column.
    QStringList storedLayout()
    {
        return rows(QStringLiteral("select component_number,ss_component_width,ss_grid_index,ss_grid_group_index,ss_grid_band_index "
                                   "from ss_frame_size where order_type_number=201 order by component_number"));
    }

    static widgets::Grid *itemsGrid(TKTOrder &w)
    {
        widgets::Grid *g = grid(w, "grid_items");
        EXPECT_TRUE(g);
        return g;
    }

    static QStringList shownColumns(widgets::Grid *g)
    {
        QStringList names;
        for (widgets::ViewColumn *c : g->visibleColumns())
            names << c->objectName();
        return names;
    }

    // Widens a column by dragging the right edge of its header section with the mouse.
    static void dragColumnEdge(widgets::Grid *g, const char *column, int by)
    {
        QHeaderView *header = g->header();
        const int logical = g->columnIndex(g->columnByName(QLatin1String(column)));
        ASSERT_GE(logical, 0) << column;
        const int edge = header->sectionViewportPosition(logical) + header->sectionSize(logical) - 1;
        const int y = header->height() - 4;
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
        QTest::mouseMove(header->viewport(), QPoint(edge + by / 2, y));
        QTest::mouseMove(header->viewport(), QPoint(edge + by, y));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + by, y));
    }

    // Widens the material-name column of the lines with the mouse; it must get wider.
    void widenMaterialName(TKTOrder &w, int by)
    {
        widgets::Grid *g = itemsGrid(w);
        ASSERT_TRUE(g);
        const int before = widthOf(w, "col_material_name");
        dragColumnEdge(g, "col_material_name", by);
        ASSERT_GT(widthOf(w, "col_material_name"), before);
    }

    // A new start of the client: the metadata is read from the database again.
    void restartSession()
    {
        main.reset();
        loadSession();
    }

    int widthOf(TKTOrder &w, const char *column)
    {
        widgets::Grid *g = itemsGrid(w);
        widgets::ViewColumn *c = g ? g->columnByName(QLatin1String(column)) : nullptr;
        return c ? c->width() : -1;
    }
};

TEST_F(LayoutSaving, WideningAColumnReplacesTheTypesRowsAndTheNextWindowsShowIt)
{
    // A row of a component that is no column any more goes with the rest.
    sql(QStringLiteral(
        "insert into ss_frame_size (order_type_number,component_number,ss_component_width,ss_grid_index) values (201,99,10,5)"));
    TKTOrder *w = openExisting(201, 1);
    ASSERT_TRUE(w);
    widgets::Grid *g = itemsGrid(*w);
    ASSERT_TRUE(g);
    const int before = widthOf(*w, "col_material_name");
    dragColumnEdge(g, "col_material_name", 40);
    const int widened = widthOf(*w, "col_material_name");
    ASSERT_GT(widened, before);
    EXPECT_TRUE(w->bFrame_size_changed);
    EXPECT_TRUE(w->close());

    // The eight columns of the item grid in their order; two bands, no grouping.
    EXPECT_EQ(storedLayout(), (QStringList{
                                  QStringLiteral("17|46|100|null|0"),
                                  QStringLiteral("18|90|200|null|0"),
                                  QStringLiteral("19|%1|300|null|0").arg(widened),
                                  QStringLiteral("20|60|400|null|0"),
                                  QStringLiteral("21|80|500|null|1"),
                                  QStringLiteral("22|80|600|null|1"),
                                  QStringLiteral("23|100|700|null|1"),
                                  QStringLiteral("40|90|800|null|1"),
                              }));

    TKTOrder *again = openExisting(201, 1);
    ASSERT_TRUE(again);
    EXPECT_EQ(widthOf(*again, "col_material_name"), widened);
    EXPECT_FALSE(again->bFrame_size_changed);
    EXPECT_TRUE(again->close());

    restartSession();
    TKTOrder *afterStart = openExisting(201, 1);
    ASSERT_TRUE(afterStart);
    EXPECT_EQ(widthOf(*afterStart, "col_material_name"), widened);
    EXPECT_EQ(widthOf(*afterStart, "col_material_id"), 90);
}

TEST_F(LayoutSaving, MovingAColumnChangesTheOrderOfTheNextWindows)
{
    TKTOrder *w = openExisting(201, 1);
    ASSERT_TRUE(w);
    widgets::Grid *g = itemsGrid(*w);
    ASSERT_TRUE(g);
    const QStringList designed = shownColumns(g);
    ASSERT_EQ(designed.mid(0, 4), (QStringList{QStringLiteral("col_item_index"), QStringLiteral("col_material_id"),
                                               QStringLiteral("col_material_name"), QStringLiteral("col_unit")}));
    // The user drags the unit column in front of the material number.
    QHeaderView *header = g->header();
    header->moveSection(header->visualIndex(g->columnIndex(g->columnByName(QStringLiteral("col_unit")))),
                        header->visualIndex(g->columnIndex(g->columnByName(QStringLiteral("col_material_id")))));
    QStringList moved = designed;
    moved.move(3, 1);
    ASSERT_EQ(shownColumns(g), moved);
    EXPECT_TRUE(w->close());

    const QStringList stored = storedLayout();
    ASSERT_EQ(stored.size(), 8);
    EXPECT_TRUE(stored.at(3).startsWith(QStringLiteral("20|60|200|"))) << stored.at(3).toStdString();
    EXPECT_TRUE(stored.at(1).startsWith(QStringLiteral("18|90|300|"))) << stored.at(1).toStdString();

    TKTOrder *again = openExisting(201, 1);
    ASSERT_TRUE(again);
    EXPECT_EQ(shownColumns(itemsGrid(*again)), moved);
    EXPECT_TRUE(again->close());

    restartSession();
    TKTOrder *afterStart = openExisting(201, 1);
    ASSERT_TRUE(afterStart);
    EXPECT_EQ(shownColumns(itemsGrid(*afterStart)), moved);
}

TEST_F(LayoutSaving, AGroupedColumnStaysGroupedInTheNextWindows)
{
    TKTOrder *w = openExisting(201, 1);
    ASSERT_TRUE(w);
    widgets::Grid *g = itemsGrid(*w);
    ASSERT_TRUE(g);
    widgets::ViewColumn *unit = g->columnByName(QStringLiteral("col_unit"));
    unit->setGroupIndex(0);
    w->GridViewColumnPosChanged(w->findComByName(QStringLiteral("col_unit"))); // as dropping it on the group box does
    EXPECT_TRUE(w->close());
    EXPECT_EQ(rows(QStringLiteral("select ss_grid_group_index from ss_frame_size where order_type_number=201 and component_number=20")),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(rows(QStringLiteral("select count(*) from ss_frame_size where order_type_number=201 and ss_grid_group_index is not null")),
              QStringList{QStringLiteral("1")});

    for (bool restart : {false, true}) {
        if (restart)
            restartSession();
        TKTOrder *again = openExisting(201, 1);
        ASSERT_TRUE(again);
        widgets::Grid *ag = itemsGrid(*again);
        ASSERT_TRUE(ag);
        ASSERT_EQ(ag->groupedColumns().size(), 1) << "restart " << restart;
        EXPECT_EQ(ag->groupedColumns().first()->objectName(), QStringLiteral("col_unit"));
        // Closing again stores the same level, not one more.
        again->bFrame_size_changed = true;
        EXPECT_TRUE(again->close());
        EXPECT_EQ(rows(QStringLiteral("select ss_grid_group_index from ss_frame_size where order_type_number=201 and component_number=20")),
                  QStringList{QStringLiteral("1")});
    }
}

struct UnstoredCase {
    const char *name;
    bool widen;     // the user widens a column
    bool enabled;   // the role may store layouts
    bool smallFont; // the small UI font is in use
};

class LayoutNotStored : public LayoutSaving, public ::testing::WithParamInterface<UnstoredCase> {};

TEST_P(LayoutNotStored, LeavesTheStoredLayoutAndTheStampAlone)
{
    const UnstoredCase &c = GetParam();
    sql(QStringLiteral(
        "insert into ss_frame_size (order_type_number,component_number,ss_component_width,ss_grid_index) values (201,19,150,300)"));
    sql(QStringLiteral("update ss_company set cache_update_datetime='2001-02-03 04:05:06'"));
    Session().frame_size_enabled = c.enabled;
    Session().font_size = c.smallFont ? Session().font_size_small : Session().font_size_medium;
    TKTOrder *w = openExisting(201, 1);
    ASSERT_TRUE(w);
    if (c.widen)
        ASSERT_NO_FATAL_FAILURE(widenMaterialName(*w, 30));
    EXPECT_TRUE(w->close());
    EXPECT_EQ(storedLayout(), QStringList{QStringLiteral("19|150|300|null|null")});
    EXPECT_EQ(rows(QStringLiteral("select cache_update_datetime from ss_company")).value(0).left(10), QStringLiteral("2001-02-03"));
}

INSTANTIATE_TEST_SUITE_P(Cases, LayoutNotStored,
                         ::testing::Values(UnstoredCase{"NothingChanged", false, true, true},
                                           UnstoredCase{"RoleMayNotStore", true, false, true},
                                           UnstoredCase{"LargerFont", true, true, false}),
                         [](const ::testing::TestParamInfo<UnstoredCase> &info) { return std::string(info.param.name); });

TEST_F(LayoutSaving, AFailureIsJournalledAndTheWindowStillCloses)
{
    sql(QStringLiteral("drop table ss_frame_size"));
    TKTOrder *w = openExisting(201, 1);
    ASSERT_TRUE(w);
    ASSERT_NO_FATAL_FAILURE(widenMaterialName(*w, 40));
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(errorLogLines(QStringLiteral("save_frame_size ")), 1);

    // Nothing was stored, so the next window keeps the designed width.
    TKTOrder *again = openExisting(201, 1);
    ASSERT_TRUE(again);
    EXPECT_EQ(widthOf(*again, "col_material_name"), 160);
}

} // namespace
} // namespace kt::document::testing
