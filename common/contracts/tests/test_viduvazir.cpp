/*
 * Tests the VIDuvazir contract first as data and then over a real connection. The first test
 * checks the operation table: 25 operations, distinct names, distinct identifiers in braced
 * upper-case GUID form, and pinned entries whose position, identifier and signature must not
 * change. The second starts a ServerThread that serves the recording fake and calls it through
 * VIDuvazirProxy on a Channel to 127.0.0.1. It compares results, out parameters and CallLog lines,
 * taking the log after each group so later checks see only new calls.
 */
#include "common/contracts/tests/recordingviduvazir.h"
#include "platform/rpc/tests/serverthread.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace kt::contracts;
using namespace kt::contracts::testing;

TEST(VIDuvazirContract, OperationsInInterfaceOrderWithTheirIdentifiers)
{
    const QList<kt::rpc::OperationInfo> &ops = viduvazirOperations();
    // An ASSERT, so the ops.at lookups below cannot index past the end when the count is wrong.
    ASSERT_EQ(ops.size(), 25);
    const QRegularExpression guid(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    // Sets drop duplicates, so their sizes reach 25 only when every name and every identifier is
    // unique.
    QSet<QString> names, identifiers;
    for (const auto &op : ops) {
        names << op.name;
        identifiers << op.identifier;
        EXPECT_TRUE(guid.match(op.identifier).hasMatch()) << op.name.toStdString();
    }
    EXPECT_EQ(names.size(), 25);
    EXPECT_EQ(identifiers.size(), 25);

    // Unlike the chat test's shape, this one leaves out the name and identifier, which pinned
    // checks separately.
    auto shape = [](const kt::rpc::OperationInfo &op) {
        QStringList parts{op.resultType.isEmpty() ? QStringLiteral("-") : op.resultType};
        for (const auto &p : op.parameters)
            parts << (p.isIn ? QStringLiteral("in ") : QStringLiteral("out ")) + p.type + QLatin1Char(' ') + p.name;
        return parts.join(QStringLiteral(", "));
    };
    // number is the 1-based operation number, so entry n is compared with ops.at(n - 1).
    const struct {
        int number;
        const char *name, *identifier, *shape;
    } pinned[] = {
        {1, "ReturnData", "{90D25391-A2D9-426B-95D5-013666AF4002}", "Variant, in WideString sql_text"},
        {2, "ReturnData_2013", "{F459F1DF-A948-4D30-A750-6EF2AC6AB986}",
         "Variant, in WideString sql_text, out Integer error_flag, in WideString server_name"},
        {15, "GetMaxNumber_2013EP", "{ED1DDAD5-5B9A-4D33-80F2-2F629F1D57FB}",
         "Integer, in Integer enterprise_number, in WideString table_info, in WideString field_info, in Integer number_count, in WideString server_name"},
        {16, "GetTime", "{36202956-D971-43DA-AA68-4A50C6818B7C}", "DateTime"},
        {18, "downloadsequence", "{D09BB144-EEEC-4699-A8EF-384E97D4732F}",
         "-, in WideString filename, in Integer sequence, out Binary filedata, out Int64 filesize"},
        {22, "SetCompanyAddress4", "{8C12BA01-0FA0-47AA-8A2A-738593FB4419}",
         "Integer, in WideString company_server_name, in WideString company_server_password, in WideString data_center_server_name, "
         "out Integer f_update_cm, out DateTime web_update_datetime"},
        {25, "GetSqlDialect", "{C679B97E-48B0-48C8-B35C-7267B311C87D}", "Integer"},
    };
    for (const auto &p : pinned) {
        const auto &op = ops.at(p.number - 1);
        EXPECT_EQ(op.name, QLatin1String(p.name)) << p.number;
        EXPECT_EQ(op.identifier, QLatin1String(p.identifier)) << p.name;
        EXPECT_EQ(shape(op), QString::fromUtf8(p.shape)) << p.name;
    }
    // Index 11 is the twelfth operation, SaveDelta12_2013. Each Repeated element is its own
    // parameter, so 12 deltas + 12 table names + sql_text + server_name = 26. Parameter 11 is
    // therefore the last delta and parameter 12 the first table name.
    const auto &save12 = ops.at(11);
    ASSERT_EQ(save12.parameters.size(), 26);
    EXPECT_EQ(save12.parameters.at(11).name + QLatin1Char(':') + save12.parameters.at(11).type, QStringLiteral("delta12:Variant"));
    EXPECT_EQ(save12.parameters.at(12).name, QStringLiteral("table_info1"));
    EXPECT_EQ(save12.parameters.at(24).name, QStringLiteral("sql_text"));
    EXPECT_EQ(save12.parameters.at(25).name, QStringLiteral("server_name"));
}

TEST(VIDuvazirContract, TheProxyAndTheDispatcherAgree)
{
    CallLog log;
    // The service comes from makeRecordingService, so the calls the fake logs land in log.
    kt::rpc::testing::ServerThread server({makeRecordingService(log)});
    ASSERT_TRUE(server.listening());
    kt::rpc::Channel channel;
    channel.setEndpoint(QStringLiteral("127.0.0.1"), server.port());
    VIDuvazirProxy proxy(channel);

    // The answer decodes to one row, the row answerFor builds from the query text.
    EXPECT_EQ(kt::dataset::decodeDataStore(proxy.ReturnData(QStringLiteral("select 1")).toByteArray())->rows().size(), 1u);
    qint32 error_flag = 0;
    // "select fail" makes the fake return an invalid QVariant; the proxy must hand back an invalid
    // one too, and the fake's -1 out flag must cross the wire.
    EXPECT_FALSE(proxy.ReturnData_2013(QStringLiteral("select fail"), error_flag, QStringLiteral("S2")).isValid()) << "Null comes back as Null";
    EXPECT_EQ(error_flag, -1);
    // Non-Latin text must survive the round trip both ways.
    EXPECT_EQ(proxy.GetString(QStringLiteral("文本")), QStringLiteral("文本!"));
    EXPECT_EQ(proxy.GetMaxNumber_2013EP(5, QStringLiteral("t"), QStringLiteral("f"), 3, QStringLiteral("S")), 43);
    EXPECT_EQ(log.taken(), (QStringList{QStringLiteral("ReturnData|select 1"), QStringLiteral("ReturnData_2013|select fail|S2"),
                                        QStringLiteral("GetString|文本"), QStringLiteral("GetMaxNumber_2013EP|5|t|f|3|S")}));

    // Only the first and last of the twelve pairs are set; the rest stay an invalid QVariant and
    // an empty string.
    std::array<QVariant, 12> deltas;
    std::array<QString, 12> tables;
    deltas[0] = QByteArray("a");
    deltas[11] = QByteArray("z");
    tables[0] = QStringLiteral("t1");
    tables[11] = QStringLiteral("t12");
    EXPECT_EQ(proxy.SaveDelta12_2013(deltas, tables, QStringLiteral("script"), QStringLiteral("S")), 12);
    // The line has the operation name + 12 delta@table pairs + script + server = 15 fields; field
    // 2 is the unset second pair, "null@".
    const QStringList saved = log.taken().value(0).split(QLatin1Char('|'));
    ASSERT_EQ(saved.size(), 15);
    EXPECT_EQ(saved.at(0), QStringLiteral("SaveDelta12_2013"));
    EXPECT_EQ(saved.at(1), QStringLiteral("a@t1"));
    EXPECT_EQ(saved.at(2), QStringLiteral("null@"));
    EXPECT_EQ(saved.at(12), QStringLiteral("z@t12"));
    EXPECT_EQ(saved.mid(13), (QStringList{QStringLiteral("script"), QStringLiteral("S")}));

    QByteArray data;
    qint64 size = 0;
    // Sequence 2 of a 65537-byte file is the one byte that follows the first 65536-byte chunk.
    proxy.downloadsequence(QStringLiteral("65537.bin"), 2, data, size);
    EXPECT_EQ(data, QByteArray("d"));
    EXPECT_EQ(size, 65537);
    proxy.uploadchunk(true, QStringLiteral("u.txt"), QByteArray("chunk"));
    // downloadsequence was logged first, so uploadchunk is the second line taken.
    EXPECT_EQ(log.taken().value(1), QStringLiteral("uploadchunk|first|u.txt|5"));

    // GetTime and SetCompanyAddress4 are not logged, so only their results and out values are
    // checked.
    EXPECT_EQ(proxy.GetTime(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 500)));
    qint32 update = -1;
    QDateTime web;
    EXPECT_EQ(proxy.SetCompanyAddress4(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), update, web), 1);
    EXPECT_EQ(update, 0);
    EXPECT_EQ(web.date(), QDate(2024, 2, 29));
    EXPECT_EQ(proxy.GetSqlDialect(), qint32(SqlDialect::Firebird));
}
