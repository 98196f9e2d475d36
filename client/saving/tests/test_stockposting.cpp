// Stock and FIFO postings through the save pipeline of the shipped goods
// receipt (211), sales issue (221) and transfer (231): balances per
// warehouse, the checks at the document's place in time, and FIFO matches
// that always equal a full recomputation.

#include "stockfixture.h"

using namespace kt::saving;
using namespace kt::saving::testing;
using kt::dataset::TClientDataSet;

namespace {

// Adds nothing to StockFixture: post, draft, editLine, moveTo, balance, matches, fifoDifferences
// and the other helpers used below all come from it.
class StockPostings : public StockFixture {};

} // namespace

// ------------------------------------------------------------ stock

TEST_F(StockPostings, ReceiptsIssuesAndTransfersMoveTheBalancesOfTheirWarehouses)
{
    // A key without a balance row gets one.
    const int receipt = post(kReceipt, today, {{1, 100, 1}});
    // post returns the new document's number, positive on success. Of a line's values the third is
    // the receiving warehouse (in_party_number, as the edit further down shows) and the fourth the
    // issuing one.
    ASSERT_GT(receipt, 0) << messages().toStdString();
    EXPECT_TRUE(lastTablesWritten().contains(QStringLiteral("im_warehouse_stock")));
    // A balance row is keyed by warehouse, material and three stock mapping numbers, which a plain
    // line leaves at 0. rows joins each row's columns with "|".
    EXPECT_EQ(rows(QStringLiteral("select warehouse_number, material_number, stock_mapping_number1, stock_mapping_number2, stock_mapping_number3, "
                                  "quantity from im_warehouse_stock")),
              QStringList{QStringLiteral("1|1|0|0|0|100")});
    ASSERT_GT(post(kIssue, today, {{1, 30, 0, 1}}), 0) << messages().toStdString();
    ASSERT_GT(post(kTransfer, today, {{1, 20, 2, 1}}), 0) << messages().toStdString();
    // 100 in, 30 issued from warehouse 1, then 20 moved from warehouse 1 to 2: 100 - 30 - 20 = 50
    // stay and 20 arrive.
    EXPECT_EQ(balance(1, 1), 50);
    EXPECT_EQ(balance(2, 1), 20);
    // Stored matches that disagree with a full recomputation make this non-zero, as the rebuild
    // test at the end shows by raising every match.
    EXPECT_EQ(fifoDifferences(), 0);
}

TEST_F(StockPostings, OnlyAChangedMovementTouchesStockAndFifo)
{
    // w receives the receipt's document model, so the later edits save that same document again.
    DocumentModel *w = nullptr;
    ASSERT_GT(post(kReceipt, today, {{1, 5, 1}}, &w), 0) << messages().toStdString();
    ASSERT_GT(post(kIssue, today, {{1, 2, 0, 1}}), 0) << messages().toStdString();

    // The price alone: the lines are written, stock and FIFO are not.
    ASSERT_EQ(editLine(*w, 1, {{QStringLiteral("unit_price"), 3.5}, {QStringLiteral("total_value_er"), 17.5}}), 1) << messages().toStdString();
    // The head and line tables come first in the write, and no stock or FIFO table follows,
    // because no quantity, material, warehouse or date changed.
    EXPECT_EQ(lastTablesWritten().mid(0, 2), (QStringList{QStringLiteral("im_order_head"), QStringLiteral("im_order_item")}));
    EXPECT_FALSE(lastTablesWritten().contains(QStringLiteral("im_warehouse_stock")));
    EXPECT_FALSE(lastTablesWritten().contains(QStringLiteral("im_fifo")));

    // The warehouse of the line: -5 on the old key, +5 on the new one; the
    // issue from warehouse 1 no longer has its goods there.
    EXPECT_EQ(editLine(*w, 1, {{QStringLiteral("in_party_number"), 2}}), -1);
    // Receipt 5 and issue 2 leave 3 in warehouse 1. Taking the receipt's 5 away would leave -2, so
    // the edit is refused with the shortage message.
    EXPECT_EQ(lastMessage(), kShortOfBolts);
    // A further 2 into warehouse 1 makes 5 there, so moving the first receipt's 5 now leaves
    // exactly 0.
    ASSERT_EQ(post(kReceipt, today, {{1, 2, 1}}) > 0, true) << messages().toStdString();
    ASSERT_EQ(editLine(*w, 1, {{QStringLiteral("in_party_number"), 2}}), 1) << messages().toStdString();
    EXPECT_EQ(balance(1, 1), 0);
    EXPECT_EQ(balance(2, 1), 5);
    EXPECT_EQ(fifoDifferences(), 0);
}

TEST_F(StockPostings, ABalanceMayNotFallBelowZeroNowOrInHistory)
{
    struct Case {
        const char *name;
        std::function<DocumentModel *()> arrange; // the documents before, and the one to save
        // Performs the save that must be refused, on the document that arrange returned, and
        // returns its result.
        std::function<int(DocumentModel &)> refused;
    };
    // Drafts, not posts, an issue of material 1 from warehouse 1, so that only the refused save
    // can write it.
    auto issueOf = [&](const QDate &date, double quantity) { return draft(kIssue, date, {{1, quantity, 0, 1}}); };
    const Case cases[] = {
        {"deleting a receipt whose goods were issued",
         [&] {
             DocumentModel *r = nullptr;
             post(kReceipt, today, {{1, 10, 1}}, &r);
             EXPECT_GT(post(kIssue, today, {{1, 4, 0, 1}}), 0) << messages().toStdString();
             // Receipt 10 and issue 4: deleting the receipt would leave -4.
             return r;
         },
         [&](DocumentModel &r) { return saveData(r, SaveRequest::Delete); }},
        {"issuing more than there is",
         [&] {
             post(kReceipt, today, {{1, 3, 1}});
             // 3 on hand, 4 asked for.
             return issueOf(today, 4);
         },
         [&](DocumentModel &i) { return saveData(i); }},
        {"an issue dated yesterday that only today's receipt covers",
         [&] {
             post(kReceipt, today, {{1, 10, 1}});
             // The balance is 10 today, but on yesterday's date it would be -5, so the check has
             // to run at the document's date and not only on the final balance.
             return issueOf(today.addDays(-1), 5);
         },
         [&](DocumentModel &i) { return saveData(i); }},
        {"moving a receipt from the 10th to the 20th past an issue of its goods",
         [&] {
             DocumentModel *r = nullptr;
             post(kReceipt, day(10), {{1, 10, 1}}, &r);
             EXPECT_GT(post(kIssue, day(15), {{1, 8, 0, 1}}), 0) << messages().toStdString();
             // From day 20 on, the receipt no longer covers day 15's issue, which would leave -8
             // on that day.
             return r;
         },
         [&](DocumentModel &r) { return moveTo(r, day(20)); }},
        {"moving an issue before the receipt that covers it",
         [&] {
             post(kReceipt, day(10), {{1, 10, 1}});
             DocumentModel *i = nullptr;
             EXPECT_GT(post(kIssue, day(15), {{1, 8, 0, 1}}, &i), 0) << messages().toStdString();
             // No receipt exists on day 5, so the balance there would be -8.
             return i;
         },
         [&](DocumentModel &i) { return moveTo(i, day(5)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no movement lines of the three types, no balances and no matches,
        // so its own arrangement alone decides the balances.
        sql(QStringLiteral("delete from im_order_item where order_type_number in (211, 221, 231); delete from im_warehouse_stock; delete from im_fifo"));
        DocumentModel *w = c.arrange();
        ASSERT_TRUE(w);
        // Messages from arranging are dropped, so lastMessage can only be the refused save's.
        presenter.messages.clear();
        // Balances and lines are captured before the save and compared afterwards, which shows the
        // refusal changed nothing.
        const QStringList stock = rows(QStringLiteral("select warehouse_number, quantity from im_warehouse_stock order by 1"));
        const QStringList lines = rows(QStringLiteral("select order_number, item_number, order_date, quantity, f_delete from im_order_item order by 1, 2"));
        EXPECT_EQ(c.refused(*w), -1);
        EXPECT_EQ(lastMessage(), kShortOfBolts);
        EXPECT_EQ(rows(QStringLiteral("select warehouse_number, quantity from im_warehouse_stock order by 1")), stock) << "nothing written";
        EXPECT_EQ(rows(QStringLiteral("select order_number, item_number, order_date, quantity, f_delete from im_order_item order by 1, 2")), lines);
        EXPECT_EQ(fifoDifferences(), 0);
    }
}

TEST_F(StockPostings, StockDimensionsKeepBalancesApart)
{
    // Two lines of the same material and warehouse. The second gets stock mapping 7 before the
    // save, so the 6 and the 4 land on separate balance rows.
    DocumentModel *r = draft(kReceipt, today, {{1, 6, 1}, {1, 4, 1}});
    ASSERT_TRUE(r);
    TClientDataSet &items = table(*r, "item");
    // last() positions the dataset on the second line, which set then changes.
    items.last();
    set(items, {{QStringLiteral("stock_mapping_number1"), 7}});
    ASSERT_EQ(saveData(*r), 1) << messages().toStdString();
    EXPECT_EQ(rows(QStringLiteral("select stock_mapping_number1, quantity from im_warehouse_stock order by 1")),
              (QStringList{QStringLiteral("0|6"), QStringLiteral("7|4")}));
}

// ------------------------------------------------------------ FIFO

TEST_F(StockPostings, IssuesAreMatchedToTheEarliestReceipts)
{
    // Receipts of 10 on day 1 and 5 on day 2, then an issue of 12 on day 3: the first receipt
    // gives all of its 10, the second the remaining 2.
    const int first = post(kReceipt, day(1), {{1, 10, 1}});
    const int second = post(kReceipt, day(2), {{1, 5, 1}});
    const int issue = post(kIssue, day(3), {{1, 12, 0, 1}});
    ASSERT_GT(issue, 0) << messages().toStdString();
    // A match reads issue/line<-receipt/line:quantity, in the order matches returns them for the
    // material.
    EXPECT_EQ(matches(1), (QStringList{QStringLiteral("%1/1<-%2/1:10").arg(issue).arg(first), QStringLiteral("%1/1<-%2/1:2").arg(issue).arg(second)}));

    // An appended issue continues with what is left of the last receipt.
    const int next = post(kIssue, day(4), {{1, 2, 0, 1}});
    ASSERT_GT(next, 0) << messages().toStdString();
    // After giving 2, the second receipt has 3 left, so the next issue of 2 is taken from there.
    EXPECT_EQ(matches(1).last(), QStringLiteral("%1/1<-%2/1:2").arg(next).arg(second));
    EXPECT_EQ(fifoDifferences(), 0);
}

TEST_F(StockPostings, MovingAnIssueBackRecomputesItsMaterialFromTheNewDate)
{
    const int r1 = post(kReceipt, day(1), {{1, 10, 1}});
    const int r2 = post(kReceipt, day(2), {{1, 10, 1}});
    const int early = post(kIssue, day(10), {{1, 8, 0, 1}});
    DocumentModel *late = nullptr;
    const int moved = post(kIssue, day(20), {{1, 5, 0, 1}}, &late);
    ASSERT_GT(moved, 0) << messages().toStdString();
    // r1 and r2 hold 10 each. The early issue (8, day 10) takes 8 of r1, and the moved one (5, day
    // 20) takes r1's last 2 and then 3 of r2.
    EXPECT_EQ(matches(1), (QStringList{QStringLiteral("%1/1<-%2/1:8").arg(early).arg(r1), QStringLiteral("%1/1<-%2/1:2").arg(moved).arg(r1),
                                       QStringLiteral("%1/1<-%2/1:3").arg(moved).arg(r2)}));

    ASSERT_EQ(moveTo(*late, day(5)), 1) << messages().toStdString();
    // On day 5 the moved issue comes first and takes 5 of r1. The early issue then takes r1's
    // other 5 and 3 of r2, so both issues of the material were matched again from the new date.
    EXPECT_EQ(matches(1), (QStringList{QStringLiteral("%1/1<-%2/1:5").arg(moved).arg(r1), QStringLiteral("%1/1<-%2/1:5").arg(early).arg(r1),
                                       QStringLiteral("%1/1<-%2/1:3").arg(early).arg(r2)}));
    EXPECT_EQ(fifoDifferences(), 0);

    // And forward again, past the other issue.
    ASSERT_EQ(moveTo(*late, day(25)), 1) << messages().toStdString();
    // On day 25 the early issue is first again and takes 8 of r1, as before the moves.
    EXPECT_EQ(matches(1).first(), QStringLiteral("%1/1<-%2/1:8").arg(early).arg(r1));
    EXPECT_EQ(fifoDifferences(), 0);
}

TEST_F(StockPostings, ManyMatchesAheadAreFoundMaterialByMaterial)
{
    // Thousands of matches of another material lie ahead of the documents'
    // days, so the affected matches are looked up per material.
    sql(QStringLiteral("insert into im_fifo (issue_date, issue_order_number, issue_item_number, receipt_date, receipt_order_number, "
                       "receipt_item_number, material_number, quantity) select first 6000 dateadd(1 day to current_date), 90000 + n, 1, "
                       "dateadd(1 day to current_date), 80000 + n, 1, 99, 1 from (select row_number() over () as n from rdb$types a, rdb$types b)"));
    // Material 99's 6000 matches are all dated the day after today; the material-1 saves below
    // must leave them as they are.
    const int r1 = post(kReceipt, day(1), {{1, 10, 1}});
    const int r2 = post(kReceipt, day(2), {{1, 10, 1}});
    DocumentModel *issue = nullptr;
    const int i = post(kIssue, day(5), {{1, 12, 0, 1}}, &issue);
    ASSERT_GT(i, 0) << messages().toStdString();
    // 12 on day 5: 10 of r1 and 2 of r2.
    EXPECT_EQ(matches(1), (QStringList{QStringLiteral("%1/1<-%2/1:10").arg(i).arg(r1), QStringLiteral("%1/1<-%2/1:2").arg(i).arg(r2)}));
    ASSERT_EQ(editLine(*issue, 1, {{QStringLiteral("order_quantity"), 15.0}}), 1) << messages().toStdString();
    // Raising the line to 15 takes 5 of r2 instead of 2.
    EXPECT_EQ(matches(1), (QStringList{QStringLiteral("%1/1<-%2/1:10").arg(i).arg(r1), QStringLiteral("%1/1<-%2/1:5").arg(i).arg(r2)}));
    ASSERT_EQ(moveTo(*issue, day(3)), 1) << messages().toStdString();
    // Both receipts are dated before day 3, so moving the issue there changes no match.
    EXPECT_EQ(matches(1), (QStringList{QStringLiteral("%1/1<-%2/1:10").arg(i).arg(r1), QStringLiteral("%1/1<-%2/1:5").arg(i).arg(r2)}));
    EXPECT_EQ(matches(99).size(), 6000) << "another material's matches are left alone";
}

TEST_F(StockPostings, EditsAndDeletionsKeepTheMatchesEqualToAFullRecomputation)
{
    DocumentModel *r1 = nullptr;
    DocumentModel *i1 = nullptr;
    // r1 brings 10 each of materials 1 and 2 on day 1, and a second receipt 10 more of material 1
    // on day 3. i1 issues 6 and 3 on day 4, and another issue takes 6 of material 1 on day 6.
    post(kReceipt, day(1), {{1, 10, 1}, {2, 10, 1}}, &r1);
    post(kReceipt, day(3), {{1, 10, 1}});
    post(kIssue, day(4), {{1, 6, 0, 1}, {2, 3, 0, 1}}, &i1);
    ASSERT_GT(post(kIssue, day(6), {{1, 6, 0, 1}}), 0) << messages().toStdString();
    ASSERT_EQ(fifoDifferences(), 0);

    struct Step {
        const char *name;
        std::function<int()> act;
    };
    // The steps run in order on the same data, each on what the previous one left. The new-receipt
    // step maps post's document number onto 1 or -1, so every step is checked alike.
    const Step steps[] = {
        {"a receipt line grows", [&] { return editLine(*r1, 1, {{QStringLiteral("order_quantity"), 12.0}}); }},
        {"an issue line changes material", [&] { return editLine(*i1, 2, {{QStringLiteral("material_number"), 1}}); }},
        {"an issue line is removed", [&] {
             // Removes i1's last line, which by this step is the one switched to material 1.
             TClientDataSet &items = table(*i1, "item");
             items.last();
             items.deleteRecord();
             return saveData(*i1);
         }},
        {"a receipt dated earlier than the first", [&] { return post(kReceipt, day(1).addDays(-1), {{1, 4, 1}}) > 0 ? 1 : -1; }},
        {"an issue document is deleted", [&] { return saveData(*i1, SaveRequest::Delete); }},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        // ASSERT ends the loop at the first failing step, because every later step builds on it.
        ASSERT_EQ(s.act(), 1) << messages().toStdString();
        EXPECT_EQ(fifoDifferences(), 0);
    }
}

TEST_F(StockPostings, MatchesThatDisagreeWithTheLinesFailTheSaveAndAreLogged)
{
    struct Case {
        const char *name;
        // The error-log text each case must produce exactly once.
        const char *code;
        // Leaves the data in disorder; the document whose save then fails.
        std::function<DocumentModel *()> arrange;
    };
    const Case cases[] = {
        {"a stored match names a receipt that is gone", "FIFO错误1 ",
         [&] {
             post(kReceipt, today, {{1, 10, 1}});
             post(kIssue, today, {{1, 4, 0, 1}});
             sql(QStringLiteral("update im_fifo set receipt_order_number = 999"));
             // Receipt 10 and issue 4 are matched. Pointing every match at receipt 999 leaves a
             // match that names no receipt line, and the next issue's save runs into it.
             return draft(kIssue, today, {{1, 2, 0, 1}});
         }},
        {"a stored match names an issue that is gone", "FIFO错误2 ",
         [&] {
             post(kReceipt, day(1), {{1, 5, 1}});
             DocumentModel *r2 = nullptr;
             post(kReceipt, day(2), {{1, 5, 1}}, &r2);
             const int issue = post(kIssue, day(3), {{1, 8, 0, 1}});
             sql(QStringLiteral("update im_order_item set f_delete = 1 where order_number = %1").arg(issue));
             TClientDataSet &items = table(*r2, "item");
             items.first();
             set(items, {{QStringLiteral("order_quantity"), 6.0}});
             // The issue of 8 on day 3 takes 5 of the day-1 receipt and 3 of r2. Marking its lines
             // deleted in SQL leaves those matches naming a deleted issue, and changing r2's
             // quantity to 6 makes the save match over them again.
             return r2;
         }},
        {"an issue finds no receipt: stock that came in without one", "FIFO错误3 ",
         [&] {
             sql(QStringLiteral("insert into im_warehouse_stock (warehouse_number, material_number, stock_mapping_number1, stock_mapping_number2, "
                                "stock_mapping_number3, quantity) values (1, 1, 0, 0, 0, 100)"));
             // A balance of 100 with no receipt line: the balance check passes, but the issue of 5
             // has no receipt to be matched to.
             return draft(kIssue, today, {{1, 5, 0, 1}});
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // ss_error is emptied as well, so each case's log count covers only its own save.
        sql(QStringLiteral("delete from im_order_item where order_type_number in (211, 221, 231); delete from im_warehouse_stock; delete from im_fifo; "
                           "delete from ss_error"));
        DocumentModel *w = c.arrange();
        ASSERT_TRUE(w);
        presenter.messages.clear();
        const QStringList stock = rows(QStringLiteral("select quantity from im_warehouse_stock"));
        const QStringList matches = rows(QStringLiteral("select issue_order_number, receipt_order_number, quantity from im_fifo"));
        EXPECT_EQ(saveData(*w), -1);
        EXPECT_EQ(lastMessage(), QStringLiteral("更新库存数据错误，无法保存，请执行【数据维护】功能"));
        EXPECT_EQ(errorLogLines(QString::fromUtf8(c.code)), 1);
        if (QByteArray(c.code) == "FIFO错误3 ")
            EXPECT_EQ(errorLogLines(QStringLiteral("FIFO错误3 %1  1  1").arg(w->iOrder_number)), 1) << "the issue's number, line and material";
        // Balances and matches are as they were before the failed save.
        EXPECT_EQ(rows(QStringLiteral("select quantity from im_warehouse_stock")), stock) << "nothing written";
        EXPECT_EQ(rows(QStringLiteral("select issue_order_number, receipt_order_number, quantity from im_fifo")), matches);
    }
}

TEST_F(StockPostings, GoodsTakenByAnotherSaveMeanwhileAreReportedAsShortNotAsDisorder)
{
    const int receipt = post(kReceipt, today, {{1, 5, 1}});
    ASSERT_GT(receipt, 0) << messages().toStdString();
    DocumentModel *w = draft(kIssue, today, {{1, 5, 0, 1}});
    ASSERT_TRUE(w);
    // After this save has read the balances, another client issues the same
    // five units and commits.
    bool taken = false;
    // The hook runs before each query of the save. The first query that reads im_fifo stands for
    // the moment after the balances were read: the hook inserts a competing issue 900 of all 5
    // units, its match against the receipt, and a zero balance, as another client's committed save
    // would leave them.
    saving->beforeQuery = [&](const QString &query) {
        if (taken || !query.contains(QStringLiteral("from im_fifo")))
            return;
        taken = true;
        sql(QStringLiteral("insert into im_order_item (order_number, item_number, order_type_number, order_date, out_party_number, material_number, "
                            "stock_mapping_number1, stock_mapping_number2, stock_mapping_number3, quantity, f_delete) values (900, 1, 221, '%1', 1, 1, "
                            "0, 0, 0, 5, 0); insert into im_fifo (issue_date, issue_order_number, issue_item_number, receipt_date, receipt_order_number, "
                            "receipt_item_number, material_number, quantity) values ('%1', 900, 1, '%1', %2, 1, 1, 5); update im_warehouse_stock set quantity = 0")
                 .arg(today.toString(QStringLiteral("yyyy-MM-dd")))
                 .arg(receipt));
    };
    presenter.messages.clear();
    EXPECT_EQ(saveData(*w), -1);
    // Cleared right after the save, because the hook holds references to this test's locals.
    saving->beforeQuery = nullptr;
    ASSERT_TRUE(taken);
    EXPECT_EQ(lastMessage(), kShortOfBolts);
    // The competing issue's lines and matches agree, so no FIFO error is logged and the user only
    // sees the shortage.
    EXPECT_EQ(errorLogLines(QStringLiteral("FIFO错误")), 0);
    // 5 received minus the other client's 5; this save added nothing.
    EXPECT_EQ(balance(1, 1), 0);
    EXPECT_EQ(fifoDifferences(), 0);
}

TEST_F(StockPostings, FormulasOfTheWriteSeeWhetherItCarriesChangedFifoMatches)
{
    // The formula before the write refuses whatever changes FIFO matches.
    for (const int type : {kReceipt, kIssue}) {
        // The formula set below reads the form's fifo_changed value, which the save holds only
        // while it writes.
        ASSERT_TRUE(dm.kt_order_type.locate(QStringLiteral("order_type_number"), type));
        set(dm.kt_order_type, {{QStringLiteral("formula_before_delta"),
                                QStringLiteral("if XFieldAsVar('form', 'fifo_changed') then result := -1 else result := 1;")}});
    }
    ASSERT_GT(post(kReceipt, today, {{1, 10, 1}}), 0) << "a receipt after every issue matches nothing";
    DocumentModel *issue = draft(kIssue, today, {{1, 4, 0, 1}});
    ASSERT_TRUE(issue);
    // An issue of 4 against the receipt creates a match, so the formula returns -1 and the save
    // fails.
    EXPECT_EQ(saveData(*issue), -1);
    EXPECT_FALSE(issue->bFifo_changed) << "only while the save writes";
    EXPECT_TRUE(rows(QStringLiteral("select * from im_fifo")).isEmpty());
}

TEST_F(StockPostings, ARetriedWriteCarriesTheSamePostings)
{
    // The first 3 writes are refused, so the save succeeds on its 4th attempt, which the 4
    // recorded writes confirm.
    saving->refuseWrites = 3;
    ASSERT_GT(post(kReceipt, today, {{1, 10, 1}}), 0) << messages().toStdString();
    ASSERT_EQ(saving->writes.size(), 4);
    // The first and the last attempt carry the same deltas, and the balance is 10, not a multiple
    // of it.
    EXPECT_EQ(saving->writes.first().deltas, saving->writes.last().deltas);
    EXPECT_EQ(balance(1, 1), 10);

    // Clearing the record makes first() the issue's first attempt.
    saving->writes.clear();
    saving->refuseWrites = 3;
    ASSERT_GT(post(kIssue, today, {{1, 4, 0, 1}}), 0) << messages().toStdString();
    EXPECT_EQ(saving->writes.first().deltas, saving->writes.last().deltas);
    // The retried issue write still carries the FIFO table, and 10 - 4 = 6 remain.
    EXPECT_TRUE(saving->writes.last().tables.contains(QStringLiteral("im_fifo")));
    EXPECT_EQ(balance(1, 1), 6);
    EXPECT_EQ(fifoDifferences(), 0);
}

TEST_F(StockPostings, TheFullRebuildStoresWhatACheckExpects)
{
    post(kReceipt, day(1), {{1, 10, 1}, {2, 5, 1}});
    // Issues of 7 of material 1 and 5 of material 2 against receipts of 10 and 5; then every
    // stored match is raised by 1 so that they disagree.
    post(kIssue, day(2), {{1, 7, 0, 1}, {2, 5, 0, 1}});
    sql(QStringLiteral("update im_fifo set quantity = quantity + 1"));
    EXPECT_GT(fifoDifferences(), 0);
    TSetup_CheckFIFO fifo;
    // The first rebuild repairs the matches of both materials, and 1 reports success.
    ASSERT_EQ(fifo.ReBuildFifo(QString()), 1);
    EXPECT_EQ(fifoDifferences(), 0);
    EXPECT_TRUE(fifo.shortfalls().empty());
    // One material alone; a material named by anything but its number is refused.
    sql(QStringLiteral("delete from im_fifo where material_number=2"));
    EXPECT_GT(fifoDifferences(), 0);
    // Only material 2's matches were deleted, and rebuilding material 2 alone restores them.
    ASSERT_EQ(fifo.ReBuildFifo(QStringLiteral("2")), 1);
    EXPECT_EQ(fifoDifferences(), 0);
    EXPECT_EQ(fifo.ReBuildFifo(QStringLiteral("2 or 1=1")), -1);
}
