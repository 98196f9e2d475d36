/*
 * Table-driven checks of the talk-address parsers and of the server-tag database lookup, each case
 * naming its input and exact expected result. The cases pin edge forms: tags out of place,
 * malformed or injected lists, out-of-range numbers and a repeated server name.
 */
#include "agent/talkaddress.h"

#include <gtest/gtest.h>

using namespace kt::agent;

TEST(TalkAddress, SendNumberSplitsIntoEnterpriseServerAndEmployee)
{
    const struct {
        const char *text;
        // An optional, so a missing enterprise tag and an empty one are told apart.
        std::optional<QString> enterprise;
        const char *server, *employee;
    } cases[] = {
        {"(3)[A]25", QStringLiteral("3"), "A", "25"},
        {"[A]25", std::nullopt, "A", "25"},
        {"(3)25", QStringLiteral("3"), "", "25"},
        {"25", std::nullopt, "", "25"},
        {"[A](3)25", QStringLiteral("3"), "A", "25"},      // the enterprise tag is taken out wherever it stands
        {"(3)[A]2(5)", QStringLiteral("3"), "A", "2(5)"},  // only its first occurrence
        {"25)(3", std::nullopt, "", "25)(3"},              // a ")" before the "(" closes nothing
        {"x[A]25", std::nullopt, "", "x[A]25"},           // the server tag leads or is not one
        {"[A25", std::nullopt, "", "[A25"},
        {"[]25", std::nullopt, "", "25"},
    };
    for (const auto &c : cases) {
        const SendNumber n = parseSendNumber(QString::fromUtf8(c.text));
        EXPECT_EQ(n.enterprise, c.enterprise) << c.text;
        EXPECT_EQ(n.server, QString::fromUtf8(c.server)) << c.text;
        EXPECT_EQ(n.employee, QString::fromUtf8(c.employee)) << c.text;
    }
}

TEST(TalkAddress, ReceiptNumbersAreABracketedListOfWholeNumbers)
{
    const struct {
        const char *text;
        // Beyond the list form, the cases cover repeats dropped, signs refused and a value beyond
        // qint32 failing the whole list.
        std::optional<QList<qint32>> numbers;
    } cases[] = {
        {"(12,15)", QList<qint32>{12, 15}},
        {"(7)", QList<qint32>{7}},
        {" ( 7 , 9 ) ", QList<qint32>{7, 9}},
        {"(7,7,9)", QList<qint32>{7, 9}},
        {"12,15", std::nullopt},
        {"()", std::nullopt},
        {"(7,)", std::nullopt},
        {"(7;9)", std::nullopt},
        {"(7) or 1=1", std::nullopt},
        {"(7,9) union select uid from me_active_employee", std::nullopt},
        {"(-7)", std::nullopt},
        {"(99999999999)", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseReceiptNumbers(QString::fromUtf8(c.text)), c.numbers) << c.text;
}

TEST(TalkAddress, IntegersAreWholeDecimalNumbers)
{
    // "2147483648" is one past the qint32 maximum: it passes the pattern but not toInt.
    const struct {
        const char *text;
        std::optional<qint32> value;
    } cases[] = {
        {"1040", 1040}, {"-1", -1}, {" 5 ", 5}, {"+3", 3}, {"abc", std::nullopt}, {"1.5", std::nullopt},
        {"", std::nullopt}, {"0x10", std::nullopt}, {"3 or 1=1", std::nullopt}, {"2147483648", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseInteger(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(TalkAddress, AServerTagChoosesTheDatabaseOfItsLastEntry)
{
    kt::server::ServerConfig config;
    config.db_name = QStringLiteral("main.fdb");
    // Entry 0 holds the main database, though no name points at it.
    config.databases[0] = config.db_name;
    config.server_names[1] = QStringLiteral("A");
    config.databases[1] = QStringLiteral("a-old.fdb");
    // Entries 1 and 4 are both named A; the lookup must return entry 4's database, a.fdb.
    config.server_names[4] = QStringLiteral("A");
    config.databases[4] = QStringLiteral("a.fdb");
    config.server_names[6] = QStringLiteral("B"); // no database set
    // B has no database, so it falls back to db_name. Names compare case-sensitively, so "a"
    // matches nothing.
    const struct {
        const char *server, *database;
    } cases[] = {
        {"A", "a.fdb"}, {"B", "main.fdb"}, {"Z", "main.fdb"}, {"", "main.fdb"}, {"a", "main.fdb"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(databaseOfServer(config, QString::fromUtf8(c.server)), QString::fromUtf8(c.database)) << c.server;
}
