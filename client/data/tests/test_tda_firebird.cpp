/*
 * Runs the Firebird back-end TDA_FireBird against the database file of the FirebirdFile fixture,
 * checking reads, scripts, counters, saves of change packets and the error journal. Backend points
 * a back-end at that file and installs it as Session.da[0], which the free helpers GetMaxNumber
 * and XSaveErrorMessage then use. heads reads im_order_head back as text, and newHeadDelta builds
 * a one-row insert packet from an empty query's fields. The tests check the return codes 1 and -1,
 * the rows left afterwards, and the messages collected by PresenterScope, and they show that a
 * failure anywhere in a call undoes all of that call's changes.
 */
#include "fbfixture.h"

#include "client/data/dahelpers.h"
#include "client/data/tda_firebird.h"
#include "client/foundation/session.h"

using namespace kt::data;
using namespace kt::data::testing;
using kt::dataset::TClientDataSet;
using kt::foundation::Session;

namespace {
struct Backend : FirebirdFile {
    std::shared_ptr<TDA_FireBird> da = std::make_shared<TDA_FireBird>();
    Backend()
    {
        da->sDBName = params.database;
        da->sSaPasswd = params.password;
        // Installing the back-end as Session.da[0] lets the free helpers reach this file. The
        // destructor clears the slot so no later test uses a back-end of a removed file.
        Session.da[0] = da;
    }
    ~Backend() { Session.da[0].reset(); }

    QStringList heads()
    {
        TClientDataSet ds;
        // Ordering by order_number keeps the list comparable with fixed expectations. XGetData
        // returns 1 on success.
        EXPECT_EQ(da->XGetData(ds, QStringLiteral("select order_number, order_code, memo from im_order_head order by 1")), 1);
        QStringList out;
        // Each row becomes "number|code|memo", for example "1|PO-1|first". A NULL memo prints as
        // "null", so it stays distinct from an empty string such as "2|采购-2|".
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.field(0)->asString() + QLatin1Char('|') + ds.field(1)->asString() + QLatin1Char('|')
                       + (ds.field(2)->isNull() ? QStringLiteral("null") : ds.field(2)->asString());
        return out;
    }
};

QByteArray newHeadDelta(Backend &b, int number, const QVariant &code, const QByteArray &pic = {})
{
    TClientDataSet ds;
    // "where 1=0" returns no rows but the full field list of im_order_head, so the appended row
    // carries every column.
    b.da->XGetData(ds, QStringLiteral("select * from im_order_head where 1=0"));
    ds.append();
    ds.fieldByName(QStringLiteral("order_number"))->setValue(number);
    ds.fieldByName(QStringLiteral("order_code"))->setValue(code);
    // The memo is an empty string, not NULL. The save test checks that Firebird keeps it empty.
    ds.fieldByName(QStringLiteral("memo"))->setValue(QString(""));
    if (!pic.isNull())
        ds.fieldByName(QStringLiteral("pic"))->setValue(pic);
    ds.post();
    return ds.delta();
}
} // namespace

TEST(TDA_FireBird, ReadsStringsAndRunsScriptsAsOneTransaction)
{
    Backend b;
    EXPECT_TRUE(b.da->Connect());
    EXPECT_EQ(b.da->XGetString(QStringLiteral("select order_code from im_order_head")), QStringLiteral("PO-1"));
    EXPECT_EQ(b.da->XGetString(QStringLiteral("select order_code from im_order_head where 1=0")), QString());
    EXPECT_EQ(b.da->XRunSql(QStringLiteral("  ")), 1) << "a blank script commits nothing and succeeds";

    PresenterScope messages;
    EXPECT_EQ(b.da->XRunSql(QStringLiteral("insert into im_order_head (order_number) values (2);\n"
                                           "insert into no_table values (1)")),
              -1);
    EXPECT_TRUE(b.da->bScriptError);
    ASSERT_EQ(messages.presenter.messages.size(), 1);
    EXPECT_TRUE(messages.presenter.messages[0].startsWith(QStringLiteral("连接错误|"))) << messages.presenter.messages[0].toStdString();
    EXPECT_EQ(b.heads().size(), 1) << "the first statement was rolled back with the second";

    TClientDataSet ds;
    EXPECT_EQ(b.da->XGetData(ds, QStringLiteral("select nothing from nowhere")), -1);
    EXPECT_TRUE(messages.presenter.messages.last().startsWith(QStringLiteral("读取数据错误|select nothing")));
    EXPECT_EQ(messages.presenter.inspected, QStringList{QStringLiteral("select nothing from nowhere")});
}

TEST(TDA_FireBird, CountersFollowTheFirebirdRules)
{
    Backend b;
    EXPECT_EQ(b.da->XGetMaxNumber(0, QStringLiteral("im_order_head"), QStringLiteral("whatever_field"), 1), 41);
    EXPECT_EQ(b.da->XGetString(QStringLiteral("select max_number from ss_number where table_name='im_order_head'")), QStringLiteral("42"));
    EXPECT_EQ(b.da->XGetMaxNumber(0, QStringLiteral("im_order_head"), QString(), 5), 42) << "one counter per table, whatever the field";
    EXPECT_EQ(b.da->XGetString(QStringLiteral("select max_number from ss_number where table_name='im_order_head'")), QStringLiteral("47"));
    // An enterprise of a database that serves several numbers on its own counter, which starts at 1.
    EXPECT_EQ(b.da->XGetMaxNumber(7, QStringLiteral("im_order_head"), QStringLiteral("order_number"), 5), 1);
    EXPECT_EQ(b.da->XGetMaxNumber(7, QStringLiteral("im_order_head"), QStringLiteral("order_number"), 1), 6);
    EXPECT_EQ(b.da->XGetMaxNumber(8, QStringLiteral("im_order_head"), QStringLiteral("order_number"), 1), 1);
    EXPECT_EQ(b.da->XGetString(QStringLiteral("select max_number from ss_number where table_name='im_order_head'")), QStringLiteral("47"));
    EXPECT_EQ(b.da->XGetMaxNumber(0, QStringLiteral("no_counter"), QString(), 1), -1);
    EXPECT_EQ(b.da->XGetMaxNumber(0, QStringLiteral("im_order_item"), QString(), 1), -1) << "a null counter";
    EXPECT_EQ(b.da->XGetMaxNumber(0, QStringLiteral("x' or '1'='1"), QString(), 1), -1) << "the table name is a value";

    PresenterScope messages;
    EXPECT_EQ(GetMaxNumber(0, QStringLiteral("no_counter"), QString()), -1);
    EXPECT_EQ(messages.presenter.messages, QStringList{QStringLiteral("|XGetMaxNumber<=0")});
}

TEST(TDA_FireBird, SavesSeveralPacketsAndAScriptInOneTransaction)
{
    Backend b;
    // The length 6 is given explicitly because the literal holds a zero byte, and without the
    // length the array would stop there.
    const QByteArray pic("\0\xff\0png", 6);
    DeltaBatch batch;
    batch.deltas = {newHeadDelta(b, 2, QStringLiteral("采购-2"), pic), newHeadDelta(b, 3, QStringLiteral("PO-3"))};
    batch.tables = {QStringLiteral("im_order_head"), QStringLiteral("im_order_head")};
    batch.sqlText = QStringLiteral("update im_order_head set memo = 'script' where order_number = 3");
    EXPECT_EQ(b.da->XSaveDelta(batch), 1);
    // Row 3's memo reads "script", so the script ran after the packets inside the same
    // transaction; before them, row 3 would not have existed for the update.
    EXPECT_EQ(b.heads(), (QStringList{QStringLiteral("1|PO-1|first"), QStringLiteral("2|采购-2|"), QStringLiteral("3|PO-3|script")}))
        << "empty strings stay empty";
    TClientDataSet ds;
    b.da->XGetData(ds, QStringLiteral("select pic from im_order_head where order_number = 2"));
    EXPECT_EQ(ds.field(0)->asBytes(), pic);

    PresenterScope messages;
    DeltaBatch failing;
    // Packet 4 is valid, but packet 1 repeats the key of the existing row. The whole save fails,
    // and heads still counts 3, without row 4.
    failing.deltas = {newHeadDelta(b, 4, QStringLiteral("PO-4")), newHeadDelta(b, 1, QStringLiteral("duplicate"))};
    failing.tables = {QStringLiteral("im_order_head"), QStringLiteral("im_order_head")};
    EXPECT_EQ(b.da->XSaveDelta8(failing), -1);
    ASSERT_EQ(messages.presenter.messages.size(), 1);
    EXPECT_TRUE(messages.presenter.messages[0].startsWith(QStringLiteral("保存数据异常|UpdateError  Insert  ")));
    EXPECT_EQ(b.heads().size(), 3) << "the first packet was rolled back too";

    DeltaBatch badScript;
    badScript.deltas = {newHeadDelta(b, 5, QStringLiteral("PO-5"))};
    badScript.tables = {QStringLiteral("im_order_head")};
    // The script's second statement names a missing table, so the packet for row 5 and the memo
    // update are both undone.
    badScript.sqlText = QStringLiteral("update im_order_head set memo = 'x'; delete from nowhere");
    EXPECT_EQ(b.da->XSaveDelta12(badScript), -1);
    EXPECT_EQ(b.heads().size(), 3);

    DeltaBatch onlyScript;
    // Five empty positions carry no packets, so only the script runs. It deletes row 3, which
    // leaves rows 1 and 2.
    onlyScript.tables = {QString(), QString(), QString(), QString(), QString()};
    onlyScript.deltas = {QByteArray(), QByteArray(), QByteArray(), QByteArray(), QByteArray()};
    onlyScript.sqlText = QStringLiteral("delete from im_order_head where order_number = 3");
    EXPECT_EQ(b.da->XSaveDelta(onlyScript), 1);
    EXPECT_EQ(b.heads().size(), 2);

    DeltaBatch tooMany;
    // Thirteen empty positions are more than XSaveDelta12 is expected to take, so it returns -1.
    for (int i = 0; i < 13; ++i) {
        tooMany.tables << QString();
        tooMany.deltas << QByteArray();
    }
    EXPECT_EQ(b.da->XSaveDelta12(tooMany), -1);
}

TEST(TDA_FireBird, ARowChangedByAnotherUserRefusesTheWholeSave)
{
    Backend b;
    TClientDataSet ds;
    ASSERT_EQ(b.da->XGetData(ds, QStringLiteral("select * from im_order_head")), 1);
    ds.first();
    ds.edit();
    ds.fieldByName(QStringLiteral("memo"))->setValue(QStringLiteral("mine"));
    ds.post();
    // The direct update changes memo under the loaded dataset. The delta still holds the old memo,
    // so its modify no longer matches the row.
    ASSERT_EQ(b.da->XRunSql(QStringLiteral("update im_order_head set memo = 'theirs'")), 1);
    PresenterScope messages;
    DeltaBatch batch;
    batch.deltas = {newHeadDelta(b, 9, QStringLiteral("PO-9")), ds.delta()};
    batch.tables = {QStringLiteral("im_order_head"), QStringLiteral("im_order_head")};
    // The refused modify also takes the new row 9 with it: only row 1 remains, with the other
    // user's memo.
    EXPECT_EQ(b.da->XSaveDelta(batch), -1);
    EXPECT_TRUE(messages.presenter.messages.value(0).startsWith(QStringLiteral("保存数据异常|UpdateError  Modify  ")));
    EXPECT_EQ(b.heads(), QStringList{QStringLiteral("1|PO-1|theirs")});
}

TEST(TDA_FireBird, ClockFilesAndTheErrorJournal)
{
    Backend b;
    // XGetTime is expected at most one second after the time taken just before the call.
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime t = b.da->XGetTime();
    EXPECT_LE(before.secsTo(t), 1);
    EXPECT_GE(before.secsTo(t), 0);
    // Both file transfers are expected to return -1 on this back-end.
    EXPECT_EQ(b.da->XDownloadFile(QStringLiteral("a"), QStringLiteral("b")), -1);
    EXPECT_EQ(b.da->XUploadFile(QStringLiteral("a"), QStringLiteral("b")), -1);

    Session.employee_number = 7;
    // Employee 7 comes from the session. The expected stored text is the first 2000 characters,
    // the two leading spaces plus "O'Brien " plus 1990 x's, with the leading spaces removed. The
    // quote survives unchanged.
    XSaveErrorMessage(12, 34, QStringLiteral("  O'Brien ") + QString(5000, QLatin1Char('x')));
    TClientDataSet ds;
    ASSERT_EQ(b.da->XGetData(ds, QStringLiteral("select employee_number, order_type_number, order_number, error_text from ss_error")), 1);
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.field(0)->asInteger(), 7);
    EXPECT_EQ(ds.field(1)->asInteger(), 12);
    EXPECT_EQ(ds.field(2)->asInteger(), 34);
    EXPECT_EQ(ds.field(3)->asString(), QStringLiteral("O'Brien ") + QString(1990, QLatin1Char('x')));
    // Resetting the employee number keeps the session default for later tests.
    Session.employee_number = 0;
}
