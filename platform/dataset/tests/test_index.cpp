/*
 * Checks that the dataset's indexes put rows in the right order and keep them there. The tests
 * cover index field lists, named indexes with descending and case-insensitive parts, a cursor that
 * follows an edited row, and unique indexes that refuse duplicate keys. Over hundreds of
 * pseudo-random rows they also check agreement with a plain stable sort by the store's own key
 * comparison. Each test builds rows through a TClientDataSet, chooses an index, then reads the
 * first column in cursor order. It compares that column with a fixed list or with stableKeyOrder.
 * The fixture's six stock rows have ids 1 to 6 in natural order.
 */
#include "fixtures.h"

using namespace kt::dataset;
using namespace kt::dataset::testing;

namespace {

// The first column of every row in the order a stable sort by the index's
// key comparison gives: what any faster way of sorting must reproduce.
std::vector<int> stableKeyOrder(const DataStore &store, const IndexDef &def)
{
    // The key parts come from the store for this definition and are reused for every comparison in
    // the sort below.
    const std::vector<IndexKeyPart> parts = store.keyParts(def);
    std::vector<const Record *> rows;
    for (const auto &r : store.rows())
        rows.push_back(r.get());
    // stable_sort keeps rows whose keys compare equal in the store's row order, which is the tie
    // order the index must reproduce. A plain sort could leave tied rows in any order and make the
    // expected list unreliable.
    std::stable_sort(rows.begin(), rows.end(), [&](const Record *a, const Record *b) { return store.compareKeys(parts, a->values, b->values) < 0; });
    std::vector<int> out;
    for (const Record *r : rows)
        out.push_back(r->values[0].toInt());
    return out;
}

// Repeatable pseudo-random rows: next(n) is below n; maybe(v) is now and
// then null instead of v (about one in `nullOneIn`).
struct RowDice {
    quint32 seed;
    quint32 nullOneIn;
    quint32 next(quint32 n)
    {
        // A linear congruential step that wraps modulo 2^32 through unsigned arithmetic. The same
        // seed always yields the same rows, so a failure can be repeated.
        seed = seed * 1103515245u + 12345u;
        // The draw uses the bits from 16 upward and reduces them below n with a modulo. n must not
        // be zero.
        return (seed >> 16) % n;
    }
    // Each call draws exactly once, so the order of calls fixes the data. With nullOneIn 7,
    // next(7) is 0 in about one draw in seven, and the value becomes an invalid QVariant, which is
    // a null field value.
    QVariant maybe(const QVariant &v) { return next(nullOneIn) == 0 ? QVariant() : v; }
};

} // namespace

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
    // An empty field list drops the index and returns the rows to natural order.
    ds.setIndexFieldNames(QString());
    EXPECT_EQ(ids(ds), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // An unknown field name throws rather than being ignored.
    EXPECT_THROW(ds.setIndexFieldNames(QStringLiteral("nope")), DataSetError);
}

TEST(Index, NamedIndexWithDescendingAndCaseInsensitiveFields)
{
    TClientDataSet ds;
    makeStock(ds);
    fillStock(ds);
    // The fourth argument lists descending fields (none here) and the fifth lists fields compared
    // without regard to case, as the later indexes in this document also use them. The index is
    // defined here but not yet current.
    ds.addIndex(QStringLiteral("by_code"), QStringLiteral("code"), {}, QString(), QStringLiteral("code"));
    // Index names are looked up without regard to case, so BY_CODE selects by_code.
    ds.setIndexName(QStringLiteral("BY_CODE"));
    EXPECT_EQ(ids(ds), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // id is descending within each flag value, so rows with tied flags list the higher id first.
    ds.addIndex(QStringLiteral("by_flag_desc_id"), QStringLiteral("flag;id"), {}, QStringLiteral("id"));
    ds.setIndexName(QStringLiteral("by_flag_desc_id"));
    EXPECT_EQ(ids(ds), (std::vector<int>{4, 5, 2, 6, 3, 1}));
    // A second index named by_code is refused even though its fields differ.
    EXPECT_THROW(ds.addIndex(QStringLiteral("by_code"), QStringLiteral("id")), DataSetError);
    // The failed switch leaves the current index in place, which the next line confirms.
    EXPECT_THROW(ds.setIndexName(QStringLiteral("missing")), DataSetError);
    EXPECT_EQ(ds.indexName(), QStringLiteral("by_flag_desc_id"));
    // Deleting the current index returns to natural order with no index name, while by_code stays
    // defined.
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
    // Posting re-sorts the edited row. Its id goes from 1 to 50, so it moves from the first place
    // to the last, and recNo follows it to 6 instead of staying at 1.
    ds.post();
    EXPECT_EQ(ds.recNo(), 6);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("id"))->asInteger(), 50);
    // An inserted row also takes its sorted place: id 0 goes first and the cursor lands on it.
    addRow(ds, 0, QStringLiteral("z"), QVariant(), QVariant());
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_EQ(ids(ds), (std::vector<int>{0, 2, 3, 4, 5, 6, 50}));
}

TEST(Index, UniqueIndexRefusesDuplicatesNamingTheIndex)
{
    TClientDataSet ds;
    makeStock(ds);
    fillStock(ds);
    // The options {true} make this index unique over code and flag together.
    ds.addIndex(QStringLiteral("no_repeat"), QStringLiteral("code;flag"), {true});
    try {
        // Code A01 with flag true repeats a fixture row's key, so the post inside addRow throws.
        // The error must name the index.
        addRow(ds, 7, QStringLiteral("A01"), QVariant(), QVariant(), QVariant(), true);
        FAIL() << "duplicate accepted";
    } catch (const DataSetError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no_repeat"))) << e.message().toStdString();
    }
    // The refused row is not lost. The dataset stays in insert mode, so a value can be corrected
    // (flag set to false here) and the row posted again.
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    ds.fieldByName(QStringLiteral("flag"))->setValue(false);
    ds.post();
    EXPECT_EQ(ds.recordCount(), 7);

    // Editing into a duplicate is refused too, and editing a row onto itself is fine.
    ASSERT_TRUE(ds.locate(QStringLiteral("id"), 2));
    ds.edit();
    ds.fieldByName(QStringLiteral("code"))->setValue(QStringLiteral("C02"));
    ds.fieldByName(QStringLiteral("flag"))->setValue(true);
    // Giving row 2 the key C02/true collides with another row's key.
    EXPECT_THROW(ds.post(), DataSetError);
    // cancel drops the refused edit, so row 2 keeps its old key.
    ds.cancel();
    ds.edit();
    ds.fieldByName(QStringLiteral("name"))->setValue(QStringLiteral("renamed"));
    // Only name changes here. The row's own key is not counted as a duplicate of itself.
    ds.post();

    // Deleting a row frees its key.
    ASSERT_TRUE(ds.locate(QStringLiteral("id"), 6));
    ds.deleteRecord();
    // Deleting row 6 freed the key C02/true, so row 8 can now use it.
    addRow(ds, 8, QStringLiteral("C02"), QVariant(), QVariant(), QVariant(), true);

    // A unique index over existing duplicates cannot be created.
    EXPECT_THROW(ds.addIndex(QStringLiteral("u_name"), QStringLiteral("qty"), {true}), DataSetError);
    EXPECT_EQ(ds.indexDefs().size(), 1);

    TClientDataSet codes;
    makeStock(codes);
    // {true, false, true} makes the index unique, and the last flag makes code compare without
    // regard to case, as the failure message below expects.
    codes.addIndex(QStringLiteral("u_code_ci"), QStringLiteral("code"), {true, false, true});
    addRow(codes, 1, QStringLiteral("A01"), QVariant(), QVariant());
    EXPECT_THROW(addRow(codes, 2, QStringLiteral("a01"), QVariant(), QVariant()), DataSetError)
        << "case-insensitive unique index";
}

// Every kind of field, with nulls and many equal keys, sorts as the store's
// own key comparison orders the rows, ties in natural order.
TEST(Index, SortingAgreesWithTheKeyComparisonForEveryFieldType)
{
    TClientDataSet ds;
    ds.fieldDefs() = {{QStringLiteral("id"), FieldType::Integer},     {QStringLiteral("big"), FieldType::LargeInt},
                      {QStringLiteral("code"), FieldType::String, 20}, {QStringLiteral("memo"), FieldType::Memo},
                      {QStringLiteral("qty"), FieldType::Float},      {QStringLiteral("price"), FieldType::Currency},
                      {QStringLiteral("flag"), FieldType::Boolean},   {QStringLiteral("day"), FieldType::Date},
                      {QStringLiteral("at"), FieldType::Time},        {QStringLiteral("stamp"), FieldType::DateTime},
                      {QStringLiteral("raw"), FieldType::Blob}};
    ds.createDataSet();
    // Long texts that share their first eight units and differ after them.
    const QStringList texts = {QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("ab"), QStringLiteral("a"),
                               QStringLiteral("螺丝钉 1234567b"), QStringLiteral(""), QStringLiteral("Ab"),
                               QStringLiteral("螺丝钉 1234567"), QStringLiteral("螺丝钉 1234567a"), QStringLiteral("螺丝钉 12")};
    // Seed 12345 with nulls about one in seven. Most fields take only a few values, so 400 rows
    // produce many equal keys.
    RowDice dice{12345, 7};
    const auto next = [&](quint32 n) { return dice.next(n); };
    const auto maybe = [&](const QVariant &v) { return dice.maybe(v); };
    for (int id = 1; id <= 400; ++id) {
        ds.append();
        ds.field(0)->setValue(id);
        ds.field(1)->setValue(maybe(qlonglong(next(5)) - 2));
        ds.field(2)->setValue(maybe(texts[qsizetype(next(10))]));
        ds.field(3)->setValue(maybe(texts[qsizetype(next(10))] + texts[qsizetype(next(10))]));
        // The values are -2.5, -1.5, -0.5, 0.5 or 1.5, so the sort sees both signs.
        ds.field(4)->setValue(maybe(double(next(5)) - 2.5));
        ds.field(5)->setValue(maybe(double(next(4)) / 4));
        ds.field(6)->setValue(maybe(next(2) == 1));
        ds.field(7)->setValue(maybe(QDate(2024, 1, 1).addDays(next(4))));
        ds.field(8)->setValue(maybe(QTime(0, 0).addSecs(int(next(4)) * 3600)));
        ds.field(9)->setValue(maybe(QDateTime(QDate(2024, 1, 1 + int(next(3))), QTime(int(next(3)), 0))));
        // One or two bytes, all 'a', 'b' or 'c', so blobs differ in both length and content.
        ds.field(10)->setValue(maybe(QByteArray(1 + int(next(2)), char('a' + next(3)))));
        ds.post();
    }
    const DataStore &store = *ds.store();
    const auto expected = [&](const IndexDef &def) { return stableKeyOrder(store, def); };
    const QStringList keys = {QStringLiteral("big"),        QStringLiteral("code"),         QStringLiteral("memo;id"),
                              QStringLiteral("qty;flag"),   QStringLiteral("price;day;at"), QStringLiteral("stamp;code"),
                              QStringLiteral("raw;big"),    QStringLiteral("flag;day;code;qty")};
    for (const QString &key : keys) {
        ds.setIndexFieldNames(key);
        IndexDef def;
        // A definition that sets only fields gets the default parts, ascending and case-sensitive,
        // which a field-name index is expected to match.
        def.fields = key.split(QLatin1Char(';'));
        EXPECT_EQ(ids(ds), expected(def)) << key.toStdString();
    }
    ds.setIndexFieldNames(QString());
    // Descending and case-insensitive parts, on their own and mixed.
    ds.addIndex(QStringLiteral("mixed"), QStringLiteral("code;qty;memo"), {}, QStringLiteral("qty"), QStringLiteral("code;memo"));
    ds.addIndex(QStringLiteral("down"), QStringLiteral("day;stamp;code"), {}, QStringLiteral("day;stamp;code"));
    for (const QString &name : {QStringLiteral("mixed"), QStringLiteral("down")}) {
        ds.setIndexName(name);
        // The expected order uses the store's own stored definition, so the descending and case
        // settings are the ones the index actually has.
        EXPECT_EQ(ids(ds), expected(*store.findIndex(name))) << name.toStdString();
    }
}

// Keys whose parts are all texts that repeat, Integers or Booleans are sorted
// as one packed number; the order must still be the key comparison's, with
// nulls, the ends of the Integer range, descending parts and stable ties.
TEST(Index, PackedKeysSortAsTheKeyComparison)
{
    TClientDataSet ds;
    ds.fieldDefs() = {{QStringLiteral("seq"), FieldType::Integer}, {QStringLiteral("n"), FieldType::Integer},
                      {QStringLiteral("name"), FieldType::String, 30}, {QStringLiteral("flag"), FieldType::Boolean},
                      {QStringLiteral("unique"), FieldType::String, 30}};
    ds.createDataSet();
    const QStringList names = {QStringLiteral("Bearing 6204 1"), QStringLiteral("Bearing 6204 10"), QStringLiteral("螺丝钉 7"),
                               QStringLiteral(""), QStringLiteral("bearing 6204 1"), QStringLiteral("Gear wheel 999")};
    // The extremes of the int range sit next to small values of both signs in the same column.
    const int ends[] = {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), -1, 0, 1};
    RowDice dice{777, 6};
    const auto next = [&](quint32 n) { return dice.next(n); };
    const auto maybe = [&](const QVariant &v) { return dice.maybe(v); };
    for (int seq = 1; seq <= 600; ++seq) {
        ds.append();
        ds.field(0)->setValue(seq);
        // One draw in three picks one of the five listed values, otherwise the value is between
        // -20 and 19.
        ds.field(1)->setValue(maybe(next(3) == 0 ? ends[next(5)] : int(next(40)) - 20));
        ds.field(2)->setValue(maybe(names[qsizetype(next(6))]));
        ds.field(3)->setValue(maybe(next(2) == 1));
        // Up to 100000 different texts, so this column rarely repeats, unlike name.
        ds.field(4)->setValue(maybe(QStringLiteral("u%1").arg(next(100000))));
        ds.post();
    }
    const DataStore &store = *ds.store();
    const auto expected = [&](const IndexDef &def) { return stableKeyOrder(store, def); };
    // Reads column 0 down the cursor from first to eof in the current index order.
    const auto seqs = [&] {
        std::vector<int> out;
        for (ds.first(); !ds.eof(); ds.next())
            out.push_back(ds.field(0)->asInteger());
        return out;
    };
    for (const QString &key : {QStringLiteral("name"), QStringLiteral("n"), QStringLiteral("name;n"), QStringLiteral("flag;name;n"),
                               QStringLiteral("n;flag"), QStringLiteral("unique;n"), QStringLiteral("name;unique")}) {
        ds.setIndexFieldNames(key);
        IndexDef def;
        def.fields = key.split(QLatin1Char(';'));
        EXPECT_EQ(seqs(), expected(def)) << key.toStdString();
    }
    ds.setIndexFieldNames(QString());
    ds.addIndex(QStringLiteral("name_down"), QStringLiteral("name;n"), {}, QStringLiteral("name"));
    // The direction is set through IndexOptions here instead of a field list. The expected order
    // comes from the stored definition either way.
    ds.addIndex(QStringLiteral("all_down"), QStringLiteral("flag;name;n"), IndexOptions{false, true, false});
    ds.addIndex(QStringLiteral("n_down_ci"), QStringLiteral("n;name"), {}, QStringLiteral("n"), QStringLiteral("name"));
    for (const QString &name : {QStringLiteral("name_down"), QStringLiteral("all_down"), QStringLiteral("n_down_ci")}) {
        ds.setIndexName(name);
        EXPECT_EQ(seqs(), expected(*store.findIndex(name))) << name.toStdString();
    }
}
