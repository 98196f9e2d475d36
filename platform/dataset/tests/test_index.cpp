#include "fixtures.h"

using namespace kt::dataset;
using namespace kt::dataset::testing;

TEST(Index, FieldNamesSortWithStableTies)
{
    TClientDataSet ds;
    makeStock(ds);
    fillStock(ds);
    ds.setIndexFieldNames(QStringLiteral("flag;qty"));
    // null flag first, then false, then true; within equal keys natural order.
    EXPECT_EQ(ids(ds), (std::vector<int>{4, 5, 2, 3, 6, 1}));
    ds.setIndexFieldNames(QStringLiteral("price"));
    EXPECT_EQ(ids(ds), (std::vector<int>{3, 4, 1, 2, 6, 5}));
    ds.setIndexFieldNames(QString());
    EXPECT_EQ(ids(ds), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_THROW(ds.setIndexFieldNames(QStringLiteral("nope")), DataSetError);
}

TEST(Index, NamedIndexWithDescendingAndCaseInsensitiveFields)
{
    TClientDataSet ds;
    makeStock(ds);
    fillStock(ds);
    ds.addIndex(QStringLiteral("by_code"), QStringLiteral("code"), {}, QString(), QStringLiteral("code"));
    ds.setIndexName(QStringLiteral("BY_CODE"));
    EXPECT_EQ(ids(ds), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    ds.addIndex(QStringLiteral("by_flag_desc_id"), QStringLiteral("flag;id"), {}, QStringLiteral("id"));
    ds.setIndexName(QStringLiteral("by_flag_desc_id"));
    EXPECT_EQ(ids(ds), (std::vector<int>{4, 5, 2, 6, 3, 1}));
    EXPECT_THROW(ds.addIndex(QStringLiteral("by_code"), QStringLiteral("id")), DataSetError);
    EXPECT_THROW(ds.setIndexName(QStringLiteral("missing")), DataSetError);
    EXPECT_EQ(ds.indexName(), QStringLiteral("by_flag_desc_id"));
    ds.deleteIndex(QStringLiteral("by_flag_desc_id"));
    EXPECT_EQ(ds.indexName(), QString());
    EXPECT_EQ(ds.indexDefs().size(), 1);
}

TEST(Index, TheCursorFollowsAnEditedRowToItsNewPlace)
{
    TClientDataSet ds;
    makeStock(ds);
    fillStock(ds);
    ds.setIndexFieldNames(QStringLiteral("id"));
    ds.first();
    ds.edit();
    ds.fieldByName(QStringLiteral("id"))->setValue(50);
    ds.post();
    EXPECT_EQ(ds.recNo(), 6);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("id"))->asInteger(), 50);
    addRow(ds, 0, QStringLiteral("z"), QVariant(), QVariant());
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_EQ(ids(ds), (std::vector<int>{0, 2, 3, 4, 5, 6, 50}));
}

TEST(Index, UniqueIndexRefusesDuplicatesNamingTheIndex)
{
    TClientDataSet ds;
    makeStock(ds);
    fillStock(ds);
    ds.addIndex(QStringLiteral("no_repeat"), QStringLiteral("code;flag"), {true});
    try {
        addRow(ds, 7, QStringLiteral("A01"), QVariant(), QVariant(), QVariant(), true);
        FAIL() << "duplicate accepted";
    } catch (const DataSetError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no_repeat"))) << e.message().toStdString();
    }
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    ds.fieldByName(QStringLiteral("flag"))->setValue(false);
    ds.post();
    EXPECT_EQ(ds.recordCount(), 7);

    // Editing into a duplicate is refused too, and editing a row onto itself is fine.
    ASSERT_TRUE(ds.locate(QStringLiteral("id"), 2));
    ds.edit();
    ds.fieldByName(QStringLiteral("code"))->setValue(QStringLiteral("C02"));
    ds.fieldByName(QStringLiteral("flag"))->setValue(true);
    EXPECT_THROW(ds.post(), DataSetError);
    ds.cancel();
    ds.edit();
    ds.fieldByName(QStringLiteral("name"))->setValue(QStringLiteral("renamed"));
    ds.post();

    // Deleting a row frees its key.
    ASSERT_TRUE(ds.locate(QStringLiteral("id"), 6));
    ds.deleteRecord();
    addRow(ds, 8, QStringLiteral("C02"), QVariant(), QVariant(), QVariant(), true);

    // A unique index over existing duplicates cannot be created.
    EXPECT_THROW(ds.addIndex(QStringLiteral("u_name"), QStringLiteral("qty"), {true}), DataSetError);
    EXPECT_EQ(ds.indexDefs().size(), 1);

    TClientDataSet codes;
    makeStock(codes);
    codes.addIndex(QStringLiteral("u_code_ci"), QStringLiteral("code"), {true, false, true});
    addRow(codes, 1, QStringLiteral("A01"), QVariant(), QVariant());
    EXPECT_THROW(addRow(codes, 2, QStringLiteral("a01"), QVariant(), QVariant()), DataSetError)
        << "case-insensitive unique index";
}
