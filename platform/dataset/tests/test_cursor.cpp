/*
 * Tests the dataset cursor: bof, eof and recNo on empty and filled data, and moving with next,
 * prior, moveBy and setRecNo. It also covers where append and insert place rows, the edit, post
 * and cancel states, the implicit post when navigating, field lookup, nulls, value conversions,
 * required and read-only fields, locate, and the order of event callbacks. Each test builds its
 * own dataset, so no state carries over between tests.
 */
#include "fixtures.h"

using namespace kt::dataset;
using namespace kt::dataset::testing;

TEST(Cursor, EmptyDataSetIsAtBothEnds)
{
    TClientDataSet ds;
    makeStock(ds);
    EXPECT_TRUE(ds.eof());
    EXPECT_TRUE(ds.bof());
    EXPECT_EQ(ds.recordCount(), 0);
    // With no rows, recNo is -1, fields read as null, and deleteRecord throws.
    EXPECT_EQ(ds.recNo(), -1);
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("id"))->isNull());
    EXPECT_THROW(ds.deleteRecord(), DataSetError);
}

TEST(Cursor, NavigationFlagsFollowThePlatform)
{
    TClientDataSet ds;
    makeStock(ds);
    fillStock(ds);
    ds.first();
    EXPECT_TRUE(ds.bof());
    EXPECT_FALSE(ds.eof());
    EXPECT_EQ(ds.recNo(), 1);
    ds.next();
    EXPECT_FALSE(ds.bof());
    EXPECT_EQ(ds.recNo(), 2);
    ds.last();
    // last sets eof at once. Reaching the last row with next does not set it; the next call after
    // that does.
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.recNo(), 6);
    ds.prior();
    EXPECT_FALSE(ds.eof());
    EXPECT_EQ(ds.recNo(), 5);
    ds.next();
    EXPECT_FALSE(ds.eof()) << "moving onto the last row is not yet the end";
    ds.next();
    EXPECT_TRUE(ds.eof()) << "a Next on the last row sets Eof and stays there";
    EXPECT_EQ(ds.fieldByName(QStringLiteral("id"))->asInteger(), 6);
    // moveBy returns the distance actually moved: from row 6 it can go back only five rows, and
    // hitting the start sets bof.
    EXPECT_EQ(ds.moveBy(-100), -5);
    EXPECT_TRUE(ds.bof());
    ds.setRecNo(4);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("ID"))->asInteger(), 4);
}

TEST(Cursor, AppendGoesToTheEndInsertBeforeTheCurrentRow)
{
    TClientDataSet ds;
    makeStock(ds);
    fillStock(ds);
    ds.setRecNo(3);
    ds.insert();
    ds.fieldByName(QStringLiteral("id"))->setValue(30);
    ds.post();
    // Insert puts the new row before the current one and leaves the cursor on it, so 30 becomes
    // record 3 and old row 3 moves to record 4.
    EXPECT_EQ(ds.recNo(), 3);
    ds.first();
    ds.insert();
    ds.fieldByName(QStringLiteral("id"))->setValue(10);
    ds.post();
    addRow(ds, 70, QStringLiteral("Z"), QVariant(), QVariant());
    // 10 went before row 1, 30 before old row 3, and 70 was appended at the end.
    EXPECT_EQ(ids(ds), (std::vector<int>{10, 1, 2, 30, 3, 4, 5, 6, 70}));
}

TEST(Cursor, ManyInsertsAtOnePlaceKeepTheirOrder)
{
    // Exhausts the gaps of the natural order so that it must renumber.
    TClientDataSet ds;
    makeStock(ds);
    addRow(ds, 0, QStringLiteral("first"), QVariant(), QVariant());
    addRow(ds, 1000, QStringLiteral("last"), QVariant(), QVariant());
    ds.last();
    // Each insert goes before the row just inserted, so inserting 999 down to 1 in front of 1000
    // gives ascending order.
    for (int i = 999; i >= 1; --i) {
        ds.insert();
        ds.fieldByName(QStringLiteral("id"))->setValue(i);
        ds.post();
    }
    std::vector<int> expected(1001);
    for (int i = 0; i <= 1000; ++i)
        expected[size_t(i)] = i;
    EXPECT_EQ(ids(ds), expected);
}

TEST(Cursor, EditPostCancelAndEditOnEmptyAppends)
{
    TClientDataSet ds;
    makeStock(ds);
    ds.edit();
    // edit on an empty dataset starts an insert instead.
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    ds.fieldByName(QStringLiteral("id"))->setValue(1);
    ds.post();
    ds.edit();
    ds.fieldByName(QStringLiteral("name"))->setValue(QStringLiteral("x"));
    // cancel drops the unposted name and returns to browse state, where writes throw.
    ds.cancel();
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("name"))->isNull());
    EXPECT_THROW(ds.fieldByName(QStringLiteral("name"))->setValue(QStringLiteral("y")), DataSetError)
        << "writing in browse state is refused";
}

TEST(Cursor, NavigatingAwayPostsModifiedRowsAndDropsUntouchedInserts)
{
    TClientDataSet ds;
    makeStock(ds);
    fillStock(ds);
    ds.append();
    // Leaving an untouched append discards the new row, so the count stays 6.
    ds.first();
    EXPECT_EQ(ds.recordCount(), 6);
    ds.edit();
    ds.fieldByName(QStringLiteral("qty"))->setValue(99);
    // Moving off an edited row posts it, so qty 99 is kept.
    ds.next();
    ds.first();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("qty"))->asFloat(), 99.0);
}

TEST(Cursor, FieldNamesAreCaseInsensitive)
{
    TClientDataSet ds;
    makeStock(ds);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NaMe")), ds.fieldByName(QStringLiteral("name")));
    EXPECT_EQ(ds.findField(QStringLiteral("nothing")), nullptr);
    EXPECT_THROW(ds.fieldByName(QStringLiteral("nothing")), DataSetError);
}

TEST(Cursor, NullIsDistinctFromEmptyTextAndZero)
{
    TClientDataSet ds;
    makeStock(ds);
    ds.append();
    auto *name = ds.fieldByName(QStringLiteral("name"));
    auto *qty = ds.fieldByName(QStringLiteral("qty"));
    auto *id = ds.fieldByName(QStringLiteral("id"));
    // Empty text stays non-null in a string field. The same text clears an integer field to null,
    // which reads as 0.
    name->setValue(QString(""));
    qty->setValue(0);
    id->setValue(QString("")); // empty text clears a number
    ds.post();
    EXPECT_FALSE(name->isNull());
    EXPECT_EQ(name->asString(), QString());
    EXPECT_FALSE(qty->isNull());
    EXPECT_EQ(qty->value(), QVariant(0.0));
    EXPECT_TRUE(id->isNull());
    EXPECT_EQ(id->asInteger(), 0);
}

TEST(Cursor, ValueConversionsAndTheirErrors)
{
    TClientDataSet ds;
    ds.fieldDefs() = {{QStringLiteral("i"), FieldType::Integer},  {QStringLiteral("c"), FieldType::Currency},
                      {QStringLiteral("s"), FieldType::String, 3}, {QStringLiteral("b"), FieldType::Boolean},
                      {QStringLiteral("d"), FieldType::DateTime},  {QStringLiteral("big"), FieldType::LargeInt}};
    ds.createDataSet();
    ds.append();
    auto f = [&](const char *n) { return ds.fieldByName(QLatin1String(n)); };
    // Integer parsing trims spaces and rounds 2.5 to 2 by half-to-even. Non-numeric text throws,
    // and so does 2^40, which is beyond 32-bit range.
    f("i")->setValue(QStringLiteral(" 12 "));
    EXPECT_EQ(f("i")->asInteger(), 12);
    f("i")->setValue(2.5);
    EXPECT_EQ(f("i")->asInteger(), 2) << "halves round to even";
    EXPECT_THROW(f("i")->setValue(QStringLiteral("abc")), DataSetError);
    EXPECT_THROW(f("i")->setValue(qlonglong(1) << 40), DataSetError);
    f("c")->setValue(0.1);
    f("c")->setValue(f("c")->asFloat() + 0.2);
    // Currency is stored as an integer scaled by 10000, so 0.1 + 0.2 is held as exactly 3000.
    EXPECT_EQ(f("c")->storedValue().toLongLong(), 3000) << "currency keeps four exact decimals";
    f("s")->setValue(QStringLiteral("abcdef"));
    // Text longer than the field size of 3 is cut to its first three characters.
    EXPECT_EQ(f("s")->asString(), QStringLiteral("abc"));
    f("b")->setValue(QStringLiteral("true"));
    EXPECT_TRUE(f("b")->asBoolean());
    f("d")->setValue(QStringLiteral("2013-05-07 14:03:09.125"));
    EXPECT_EQ(f("d")->asDateTime(), QDateTime(QDate(2013, 5, 7), QTime(14, 3, 9, 125)));
    f("d")->setValue(41401.5);
    // A number is read as days plus a fraction of a day, so 41401.5 is 2013-05-07 at noon.
    EXPECT_EQ(f("d")->asDateTime(), QDateTime(QDate(2013, 5, 7), QTime(12, 0))) << "day counts since 1899-12-30";
    f("big")->setValue(QStringLiteral("9223372036854775807"));
    EXPECT_EQ(f("big")->asLargeInt(), std::numeric_limits<qint64>::max());
}

TEST(Cursor, RequiredAndReadOnlyFields)
{
    TClientDataSet ds;
    ds.fieldDefs() = {{QStringLiteral("id"), FieldType::Integer, 0, true}, {QStringLiteral("ro"), FieldType::String, 5, false, true}};
    ds.createDataSet();
    ds.append();
    // id is required, so posting while it is null throws and the row stays in Insert.
    EXPECT_THROW(ds.post(), DataSetError);
    EXPECT_EQ(ds.state(), DataSetState::Insert) << "a refused post leaves the row open for correction";
    // ro is read-only, so writing it throws even in insert state.
    EXPECT_THROW(ds.fieldByName(QStringLiteral("ro"))->setValue(QStringLiteral("x")), DataSetError);
    ds.fieldByName(QStringLiteral("id"))->setValue(1);
    ds.post();
    EXPECT_EQ(ds.recordCount(), 1);
}

TEST(Cursor, LocateOnOneOrSeveralFields)
{
    TClientDataSet ds;
    makeStock(ds);
    fillStock(ds);
    const struct {
        const char *fields;
        QVariant values;
        LocateOptions options;
        int expectedId; // 0: not found
    } cases[] = {
        {"id", 4, {}, 4},
        {"ID", QStringLiteral("5"), {}, 5},
        {"name", QStringLiteral("bolt"), {}, 6},
        {"name", QStringLiteral("BOLT"), {true, false}, 2},
        {"code", QStringLiteral("b0"), {true, true}, 3},
        {"name", QVariant(), {}, 4},
        {"code;flag", QVariantList{QStringLiteral("C02"), true}, {}, 6},
        {"code;flag", QVariantList{QStringLiteral("C02"), false}, {}, 0},
        {"qty", 5.5, {}, 3},
        {"price", QStringLiteral("2.25"), {}, 2},
        {"id", 42, {}, 0},
    };
    // The options are case-insensitive, then partial key. 'bolt' matched exactly finds 6, and
    // 'BOLT' ignoring case finds 2 first. 'b0' as a case-free prefix finds B01, a null value finds
    // row 4, and several fields take a list of values.
    for (const auto &c : cases) {
        // Each case starts on row 1, so a failed locate shows as the id staying 1.
        ds.setRecNo(1);
        const bool found = ds.locate(QLatin1String(c.fields), c.values, c.options);
        EXPECT_EQ(found, c.expectedId != 0) << c.fields << " " << c.values.toString().toStdString();
        EXPECT_EQ(ds.fieldByName(QStringLiteral("id"))->asInteger(), c.expectedId ? c.expectedId : 1)
            << "a failed locate leaves the cursor where it was";
    }
    // Two field names with a single non-list value are refused.
    EXPECT_THROW(ds.locate(QStringLiteral("code;flag"), QStringLiteral("x")), DataSetError);
}

TEST(Cursor, EventsFireInThePlatformsOrder)
{
    TClientDataSet ds;
    makeStock(ds);
    QStringList log;
    // record makes a callback that appends its name to log.
    auto record = [&log](const char *what) { return [&log, what](TClientDataSet &) { log << QLatin1String(what); }; };
    ds.beforeInsert = record("beforeInsert");
    ds.onNewRecord = [&log](TClientDataSet &d) {
        log << QStringLiteral("onNewRecord");
        // Values set in onNewRecord act as defaults for the new row.
        d.fieldByName(QStringLiteral("qty"))->setValue(1);
    };
    ds.afterInsert = record("afterInsert");
    ds.beforePost = record("beforePost");
    ds.afterPost = record("afterPost");
    ds.beforeScroll = record("beforeScroll");
    ds.afterScroll = record("afterScroll");
    ds.append();
    EXPECT_FALSE(ds.modified()) << "defaults set for a new row do not count as an edit";
    ds.fieldByName(QStringLiteral("id"))->setValue(1);
    ds.post();
    ds.first();
    // append fires beforeInsert, beforeScroll, onNewRecord, afterInsert and afterScroll. post
    // fires beforePost and afterPost, and first fires one scroll pair.
    EXPECT_EQ(log.join(QLatin1Char(',')),
              QStringLiteral("beforeInsert,beforeScroll,onNewRecord,afterInsert,afterScroll,beforePost,afterPost,"
                             "beforeScroll,afterScroll"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("qty"))->asFloat(), 1.0);

    log.clear();
    // A throwing beforePost stops the post and leaves the dataset in Edit.
    ds.beforePost = [](TClientDataSet &) { throw DataSetError(QStringLiteral("no")); };
    ds.edit();
    ds.fieldByName(QStringLiteral("id"))->setValue(2);
    EXPECT_THROW(ds.post(), DataSetError);
    EXPECT_EQ(ds.state(), DataSetState::Edit) << "a throwing BeforePost aborts the post";
}
