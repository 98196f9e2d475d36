// A document opened without a window: the model loads, tells its view, and
// names the formula that failed, whatever ran before it.

#include "modelfixture.h"

#include "client/model/componenttypes.h"
#include "client/model/fieldvalues.h"

using namespace kt::model;
using namespace kt::model::testing;
using kt::dataset::TClientDataSet;

namespace {

class Documents : public ModelFixture {};

} // namespace

TEST_F(Documents, AStoredOrderOpensWithoutAWindow)
{
    DocumentModel *d = openExisting(201, 1);
    ASSERT_TRUE(d) << messages().toStdString();
    EXPECT_EQ(d->caption(), QStringLiteral("采购订单【未审核】"));
    EXPECT_EQ(viewOf(*d).captions.last(), d->caption()) << "the view is told what to show";
    EXPECT_EQ(table(*d, "head").fieldByName(QStringLiteral("order_id"))->asString(), QStringLiteral("PO-2024-0001"));
    EXPECT_EQ(table(*d, "item").recordCount(), 3);
    EXPECT_TRUE(d->gateOpen());

    // A grid's columns show the grid's table, whatever their own rows say.
    TClientDataSet columns;
    columns.cloneCursor(d->cds_component, true);
    for (columns.first(); !columns.eof(); columns.next())
        if (intField(columns, "parent_component_number") == 14 && ComponentType::isContainerItem(intField(columns, "component_type_number")))
            EXPECT_EQ(intField(columns, "table_number"), 2) << textField(columns, "component_name").toStdString();
}

TEST_F(Documents, AFailedFormulaIsLoggedWithItsOwnTextAndComponent)
{
    // The line grid's quantity column keeps its formula compiled.
    ASSERT_TRUE(dm.kt_component.locate(QStringLiteral("order_type_number;component_number"), QVariantList{201, 20}));
    set(dm.kt_component, {{QStringLiteral("f_formula_compile"), 1}});
    DocumentModel *d = openExisting(201, 1);
    ASSERT_TRUE(d) << messages().toStdString();

    struct Case {
        const char *name;
        QString formula;
        bool compiled;
        int component;
        QString logged; // the journal line's ending: component number and formula
    };
    const Case cases[] = {
        {"a component's formula in its own engine", QStringLiteral("result := 1 div 0; { 列公式 }"), true, 20,
         QStringLiteral("  20  result := 1 div 0; { 列公式 }")},
        {"a document formula after it", QStringLiteral("result := Nothing(; { 单据公式 }"), false, 0,
         QStringLiteral("  0  result := Nothing(; { 单据公式 }")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(d->makeFormula(c.formula, c.compiled, c.component).toInt(), -1);
        EXPECT_EQ(errorLogLines(c.logged), 1);
    }
    // A formula that works in between leaves nothing behind for the next failure.
    EXPECT_EQ(d->makeFormula(QStringLiteral("result := 7;"), false).toInt(), 7);
    EXPECT_EQ(d->makeFormula(QStringLiteral("result := Missing(1); { 保存前 }"), false).toInt(), -1);
    EXPECT_EQ(errorLogLines(QStringLiteral("  0  result := Missing(1); { 保存前 }")), 1);
}
