// The company directory of a data center, end to end: a real KTServer on
// loopback whose server name CENTER selects a second database, called
// through the client's proxy. Calls come from 127.0.0.1; entries are seeded
// with other addresses where the call should move them.

#include "ktserverprocess.h"

#include "client/foundation/textutils.h"
#include "common/cipher/passwordcipher.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/valuecodec.h"
#include "platform/dataset/values.h"

#include <gtest/gtest.h>
#include <optional>

using namespace kt::server::testing;
using kt::dataset::TClientDataSet;

namespace {

// The server name that the suite's extra ini maps to DB2, center.fdb.
const QString kCenter = QStringLiteral("CENTER");
// The address every call appears to come from, since clients connect over loopback.
const QString kCaller = QStringLiteral("127.0.0.1");
// The update_datetime that each seed writes; a later value shows that the call wrote the row.
const QDateTime kSeededUpdate(QDate(2001, 1, 1), QTime(0, 0));
// The web stamp SetUpTestSuite writes into ss_company of the center database, which
// SetCompanyAddress4 is expected to hand back.
const QDateTime kWebUpdate(QDate(2025, 3, 4), QTime(5, 6, 7));

// Every call encrypts afresh (with its own salt), as the company's own row
// and the directory's row hold different cipher texts of one password.
QString encrypted(const QString &password)
{
    return kt::cipher::Encrypt(password, kt::cipher::storedPasswordKey());
}

QString quoted(const QString &text)
{
    // Puts QuoteSql's output between single quotes, for literals in the test's own SQL.
    return QLatin1Char('\'') + kt::foundation::QuoteSql(text) + QLatin1Char('\'');
}

QString sqlValue(const std::optional<QString> &text)
{
    // An absent value becomes the SQL keyword null, as seed needs for cm_update_datetime.
    return text ? quoted(*text) : QStringLiteral("null");
}

// The server's wall clock moved back by some hours, as the database writes it.
QString hoursAgo(int hours)
{
    namespace values = kt::dataset::values;
    const QDateTime now = QDateTime::currentDateTime();
    // Subtracts in wall-clock milliseconds and converts back, so crossing midnight works: 25 hours
    // before 01:00 on the 3rd gives 00:00 on the 2nd.
    const qint64 ms = values::wallMs(now.date(), now.time()) - qint64(hours) * 3600 * 1000;
    return values::wallDate(ms).toString(QStringLiteral("yyyy-MM-dd ")) + values::wallTime(ms).toString(QStringLiteral("HH:mm:ss"));
}

class CompanyDirectory : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // One server serves the whole suite. center.fdb is copied into its folder before start(),
        // so DB2 exists when the server reads server.ini.
        s_server = new ServerProcess(QStringLiteral("[DataBase]\r\nDB2=center.fdb\r\n[ServerName]\r\nServer2=CENTER\r\n"));
        s_server->addDatabase(QStringLiteral("center.fdb"));
        ASSERT_TRUE(s_server->start()) << s_server->failure().toStdString();
        // Sets a known web stamp in the center database; one affected row is expected.
        ASSERT_EQ(s_server->client(kCenter)->XRunSql(QStringLiteral("update ss_company set web_update_datetime = '2025-03-04 05:06:07'")),
                  1);
    }
    static void TearDownTestSuite()
    {
        // The destructor terminates the server if it still runs.
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override
    {
        // Each test gets two fresh connections. The one without a server name makes the service
        // calls, and the one to CENTER seeds and reads rows.
        m_da = s_server->client();
        m_center = s_server->client(kCenter);
    }

    kt::contracts::VIDuvazirProxy &service() { return m_da->iService(); }

    // Replaces the entry in the data center's database. infoUpdated: cm_update_datetime.
    void seed(const QString &name, const QString &storedPassword, const QString &ip = QStringLiteral("10.1.2.3"),
              const std::optional<QString> &infoUpdated = std::nullopt)
    {
        // Delete, then insert, so each case starts from the same row whatever an earlier case
        // left: the given ip, update_datetime 2001-01-01, name 'seeded' and cm_max_order_date
        // 2020-02-02.
        ASSERT_EQ(m_center->XRunSql(QStringLiteral("delete from sv_company_list where company_server_name = %1;\n"
                                                   "insert into sv_company_list (company_server_name, company_server_password, ip, "
                                                   "update_datetime, cm_update_datetime, cm_company_name, cm_max_order_date) "
                                                   "values (%1, %2, %3, '2001-01-01 00:00:00', %4, 'seeded', '2020-02-02');")
                                        .arg(quoted(name), quoted(storedPassword), quoted(ip), sqlValue(infoUpdated))),
                  1);
    }

    // The entry's row in the data center's database (no row: an empty set).
    std::unique_ptr<TClientDataSet> entry(const QString &name)
    {
        auto ds = std::make_unique<TClientDataSet>();
        // A successful query returns 1 even when no row matches; an unknown name then gives zero
        // records.
        EXPECT_EQ(m_center->XGetData(*ds, QStringLiteral("select * from sv_company_list where company_server_name = %1").arg(quoted(name))),
                  1);
        return ds;
    }

    static QString field(TClientDataSet &ds, const char *name) { return ds.fieldByName(QLatin1String(name))->asString(); }
    static bool isNull(TClientDataSet &ds, const char *name) { return ds.fieldByName(QLatin1String(name))->isNull(); }
    static QDateTime dateTime(TClientDataSet &ds, const char *name) { return ds.fieldByName(QLatin1String(name))->asDateTime(); }

    // Counts occurrences over every log file so far. Tests compare before and after, because the
    // suite's single server keeps adding to its log.
    static qsizetype logged(const QString &text) { return s_server->log().count(text); }

    std::unique_ptr<kt::data::TDA_Rem> m_da, m_center;
    // Made in SetUpTestSuite and shared by every test of the suite; inline lets the class define
    // it.
    static inline ServerProcess *s_server = nullptr;
};

} // namespace

TEST_F(CompanyDirectory, RegisteringTheCallersAddress)
{
    // The stored cipher text. Each case encrypts the password it sends separately, so the sent
    // text differs from this one even when the password matches.
    const QString secret = encrypted(QStringLiteral("secret"));
    const struct {
        const char *what;
        bool seeded;
        QString storedPassword, sentPassword, seededIp;
        std::optional<QString> infoUpdated;
        int result;   // of SetCompanyAddress3 and 4; SetCompanyAddress gives 1 for all of these
        int infoDue;  // f_update_cm
        bool written; // ip and update_datetime
    } cases[] = {
        {"a new address", true, secret, encrypted(QStringLiteral("secret")), QStringLiteral("10.1.2.3"), std::nullopt, 1, 1, true},
        {"the same address", true, secret, encrypted(QStringLiteral("secret")), kCaller, std::nullopt, 1, 1, false},
        {"information 23 hours old", true, secret, encrypted(QStringLiteral("secret")), kCaller, hoursAgo(23), 1, 0, false},
        {"information 25 hours old", true, secret, encrypted(QStringLiteral("secret")), QStringLiteral("10.1.2.3"), hoursAgo(25), 1, 1,
         true},
        {"a wrong password", true, secret, encrypted(QStringLiteral("secreT")), QStringLiteral("10.1.2.3"), std::nullopt, -1, 0, false},
        {"no password sent", true, secret, QString(), QStringLiteral("10.1.2.3"), std::nullopt, -1, 0, false},
        {"a password sent in clear", true, secret, QStringLiteral("secret"), QStringLiteral("10.1.2.3"), std::nullopt, -1, 0, false},
        {"no password stored", true, QString(), QString(), QStringLiteral("10.1.2.3"), std::nullopt, -1, 0, false},
        {"an unknown company", false, secret, encrypted(QStringLiteral("secret")), QString(), std::nullopt, -1, 0, false},
    };
    const QString errors = QStringLiteral("ktserver SetCompanyAddress");
    // Counted before the loop, since entries from earlier tests remain in the shared log.
    const qsizetype errorsBefore = logged(errors);
    for (const auto &c : cases) {
        // Each case runs against all three versions of the call, each on its own entry (reg-1,
        // reg-3 or reg-4) and each reseeded.
        for (const int operation : {1, 3, 4}) {
            const QString name = QStringLiteral("reg-%1").arg(operation);
            if (c.seeded)
                seed(name, c.storedPassword, c.seededIp, c.infoUpdated);
            else
                ASSERT_EQ(m_center->XRunSql(QStringLiteral("delete from sv_company_list where company_server_name = %1").arg(quoted(name))),
                          1);
            // For example "a wrong password, SetCompanyAddress3"; version 1 gets no suffix.
            const std::string label = std::string(c.what) + ", SetCompanyAddress" + (operation == 1 ? "" : std::to_string(operation));

            // No case expects -7, so an out parameter the call never set fails the check.
            qint32 infoDue = -7;
            QDateTime web;
            switch (operation) {
            // Version 1 returns 1 in every case, so only the row shows what it did.
            case 1: EXPECT_EQ(service().SetCompanyAddress(name, c.sentPassword, kCenter), 1) << label; break;
            case 3: EXPECT_EQ(service().SetCompanyAddress3(name, c.sentPassword, kCenter, infoDue), c.result) << label; break;
            case 4: EXPECT_EQ(service().SetCompanyAddress4(name, c.sentPassword, kCenter, infoDue, web), c.result) << label; break;
            }
            if (operation != 1) {
                EXPECT_EQ(infoDue, c.infoDue) << label;
            }
            if (operation == 4) {
                // On failure the web stamp comes back as day zero of the codec rather than the
                // stored stamp.
                EXPECT_EQ(web, c.result == 1 ? kWebUpdate : kt::dataset::codec::fromDayCount(0)) << label;
            }

            const auto row = entry(name);
            // The call must not create an entry for an unknown company.
            if (!c.seeded) {
                EXPECT_EQ(row->recordCount(), 0) << label << ": no entry is made";
                continue;
            }
            ASSERT_EQ(row->recordCount(), 1) << label;
            EXPECT_EQ(field(*row, "ip"), c.written ? kCaller : c.seededIp) << label;
            if (c.written)
                EXPECT_GT(dateTime(*row, "update_datetime"), kSeededUpdate) << label;
            else
                EXPECT_EQ(dateTime(*row, "update_datetime"), kSeededUpdate) << label << ": nothing was written";
        }
    }
    EXPECT_EQ(logged(errors), errorsBefore) << "only errors are logged";
}

TEST_F(CompanyDirectory, AnEmptyWebStampIsDayZero)
{
    seed(QStringLiteral("web"), encrypted(QStringLiteral("pw")));
    // Clears the suite's web stamp for this test only; the last step puts it back for the other
    // tests.
    ASSERT_EQ(m_center->XRunSql(QStringLiteral("update ss_company set web_update_datetime = null")), 1);
    qint32 infoDue = 0;
    QDateTime web;
    EXPECT_EQ(service().SetCompanyAddress4(QStringLiteral("web"), encrypted(QStringLiteral("pw")), kCenter, infoDue, web), 1);
    EXPECT_EQ(web, kt::dataset::codec::fromDayCount(0));
    ASSERT_EQ(m_center->XRunSql(QStringLiteral("update ss_company set web_update_datetime = '2025-03-04 05:06:07'")), 1);
}

TEST_F(CompanyDirectory, LookingUpAnAddress)
{
    // Two entries: one with a password, and one with none stored, which must never be found, even
    // with an empty password.
    seed(QStringLiteral("look"), encrypted(QStringLiteral("pw")), QStringLiteral("192.0.2.7"));
    seed(QStringLiteral("mute"), QString(), QStringLiteral("192.0.2.8"));
    const struct {
        const char *what;
        QString name, password, dataCenter, address;
    } cases[] = {
        {"the right password", QStringLiteral("look"), encrypted(QStringLiteral("pw")), kCenter, QStringLiteral("192.0.2.7")},
        {"a wrong password", QStringLiteral("look"), encrypted(QStringLiteral("pW")), kCenter, QString()},
        {"no password", QStringLiteral("look"), QString(), kCenter, QString()},
        {"no password stored", QStringLiteral("mute"), QString(), kCenter, QString()},
        {"an unknown company", QStringLiteral("nobody"), encrypted(QStringLiteral("pw")), kCenter, QString()},
        {"the main database, which has no such entry", QStringLiteral("look"), encrypted(QStringLiteral("pw")), QString(), QString()},
    };
    const QString errors = QStringLiteral("ktserver GetCompanyAddress");
    const qsizetype errorsBefore = logged(errors);
    // An unmatched lookup gives an empty string. An empty data center goes to the main database,
    // which holds no such entry.
    for (const auto &c : cases)
        EXPECT_EQ(service().GetCompanyAddress(c.name, c.password, c.dataCenter), c.address) << c.what;
    EXPECT_EQ(logged(errors), errorsBefore) << "only errors are logged";
}

TEST_F(CompanyDirectory, ClientsFindTheAddressACompanyRegisteredFrom)
{
    seed(QStringLiteral("moved"), encrypted(QStringLiteral("pw")), QStringLiteral("192.0.2.9"));
    auto center = s_server->client(kCenter);
    // Looks the entry up through the client's own XGetCompanyAddress, before and after a
    // SetCompanyAddress from loopback moves it.
    ASSERT_EQ(center->XGetCompanyAddress(QStringLiteral("moved"), encrypted(QStringLiteral("pw"))), QStringLiteral("192.0.2.9"));
    EXPECT_EQ(service().SetCompanyAddress(QStringLiteral("moved"), encrypted(QStringLiteral("pw")), kCenter), 1);
    EXPECT_EQ(center->XGetCompanyAddress(QStringLiteral("moved"), encrypted(QStringLiteral("pw"))), kCaller);
}

TEST_F(CompanyDirectory, UpdatingTheInformationRecord)
{
    const QString name = QStringLiteral("info");
    const QString password = encrypted(QStringLiteral("pw"));
    seed(name, password);
    // Mixes empty text, a Chinese heading, 12-hour times marked 下午, a slash date, a numeric and a
    // string count, and an ip member, which the row must keep at its seeded value.
    const QString record = QStringLiteral(R"({"cm_company_name": "", "cm_company_print_head": "抬头", "cm_max_order_date": "",
        "cm_kterp_datetime": "2026-12-15 下午 03:04:05", "cm_fm_update_datetime": "2026-12-15 下午 03:04:05",
        "cm_min_order_date": "2026/1/5", "cm_employee_count": 12, "cm_user_count": "3", "ip": "203.0.113.1"})");
    EXPECT_EQ(service().UpdateCompanyInfo(name, password, kCenter, record), 1);
    const auto row = entry(name);
    ASSERT_EQ(row->recordCount(), 1);
    EXPECT_FALSE(isNull(*row, "cm_update_datetime"));
    EXPECT_FALSE(isNull(*row, "cm_company_name")) << "empty text stays text";
    EXPECT_EQ(field(*row, "cm_company_name"), QString());
    EXPECT_EQ(field(*row, "cm_company_print_head"), QStringLiteral("抬头"));
    EXPECT_TRUE(isNull(*row, "cm_max_order_date")) << "an empty date is NULL";
    // 下午 with hour 03 gives 15:04:05.
    EXPECT_EQ(dateTime(*row, "cm_kterp_datetime"), QDateTime(QDate(2026, 12, 15), QTime(15, 4, 5))) << "下午 is an afternoon";
    EXPECT_EQ(field(*row, "cm_fm_update_datetime"), QStringLiteral("2026-12-15 15:04:05"));
    EXPECT_EQ(dateTime(*row, "cm_min_order_date"), QDateTime(QDate(2026, 1, 5), QTime(0, 0)));
    // A JSON number and a JSON string both end up as plain text in their columns.
    EXPECT_EQ(field(*row, "cm_employee_count"), QStringLiteral("12"));
    EXPECT_EQ(field(*row, "cm_user_count"), QStringLiteral("3"));
    EXPECT_EQ(field(*row, "ip"), QStringLiteral("10.1.2.3")) << "members that name no column of the record are passed over";
}

TEST_F(CompanyDirectory, DatesOfTheInformationRecord)
{
    const QString name = QStringLiteral("dates");
    const QString password = encrypted(QStringLiteral("pw"));
    // The exact log line for a value that cannot be read as a date.
    const QString problem = QStringLiteral("ktserver UpdateCompanyInfo :cm_max_order_date 不是日期时间");
    // Hour 12 with 下午 stays noon and with 上午 becomes hour 0, e.g. 上午 12:10:00 is 00:10. 上午 alone
    // and "soon" both become NULL, but only "soon" is logged.
    const struct {
        QString text;
        std::optional<QDateTime> stored;
        bool logged;
    } cases[] = {
        {QStringLiteral("2026-12-15 下午 03:04:05"), QDateTime(QDate(2026, 12, 15), QTime(15, 4, 5)), false},
        {QStringLiteral("2026-12-15 下午 12:10:00"), QDateTime(QDate(2026, 12, 15), QTime(12, 10)), false},
        {QStringLiteral("2026-12-15 上午 12:10:00"), QDateTime(QDate(2026, 12, 15), QTime(0, 10)), false},
        {QStringLiteral("2026/1/5 3:04:05 下午"), QDateTime(QDate(2026, 1, 5), QTime(15, 4, 5)), false},
        {QStringLiteral("2026-12-15 15:04:05"), QDateTime(QDate(2026, 12, 15), QTime(15, 4, 5)), false},
        {QStringLiteral("上午"), std::nullopt, false},
        {QStringLiteral("soon"), std::nullopt, true},
    };
    // Reseeding each time resets cm_max_order_date to 2020-02-02, so a NULL or a new date comes
    // from this call.
    for (const auto &c : cases) {
        seed(name, password);
        const qsizetype problemsBefore = logged(problem);
        // The text goes into the JSON as is; none of the cases holds a quote or a backslash.
        const QString record = QStringLiteral(R"({"cm_max_order_date": "%1"})").arg(c.text);
        EXPECT_EQ(service().UpdateCompanyInfo(name, password, kCenter, record), 1) << c.text.toStdString();
        const auto row = entry(name);
        ASSERT_EQ(row->recordCount(), 1);
        if (c.stored)
            EXPECT_EQ(dateTime(*row, "cm_max_order_date"), *c.stored) << c.text.toStdString();
        else
            EXPECT_TRUE(isNull(*row, "cm_max_order_date")) << c.text.toStdString();
        // The call returns 1 in every case, even when the date is dropped.
        EXPECT_EQ(logged(problem) - problemsBefore, c.logged ? 1 : 0) << c.text.toStdString();
    }
}

TEST_F(CompanyDirectory, InformationThatIsNotStored)
{
    const QString name = QStringLiteral("refused");
    const QString password = encrypted(QStringLiteral("pw"));
    // The log prefix for information that is not a JSON object.
    const QString tag = QStringLiteral("ktserver UpdateCompanyInfo :");
    // The log text of a statement the database refuses, here a name of 101 characters.
    const QString scriptError = QStringLiteral(": Script Error ");
    const struct {
        const char *what;
        QString name, password, info;
        int result;
        QString logLine; // one more of these in the log
    } cases[] = {
        {"a wrong password", name, encrypted(QStringLiteral("pW")), QStringLiteral(R"({"cm_company_name": "x"})"), -1, QString()},
        {"an unknown company", QStringLiteral("nobody"), password, QStringLiteral(R"({"cm_company_name": "x"})"), -1, QString()},
        {"an array", name, password, QStringLiteral(R"(["cm_company_name", "x"])"), -1, tag},
        {"not JSON", name, password, QStringLiteral("cm_company_name=x"), -1, tag},
        {"a name too long for its column", name, password, QStringLiteral(R"({"cm_company_name": "%1"})").arg(QString(101, u'长')), 1,
         scriptError},
    };
    for (const auto &c : cases) {
        seed(name, password);
        // Cases with an empty log line are not checked against the log.
        const qsizetype before = c.logLine.isEmpty() ? 0 : logged(c.logLine);
        // The overlong name still returns 1, although the row stays unchanged.
        EXPECT_EQ(service().UpdateCompanyInfo(c.name, c.password, kCenter, c.info), c.result) << c.what;
        if (!c.logLine.isEmpty()) {
            EXPECT_EQ(logged(c.logLine) - before, 1) << c.what;
        }
        const auto row = entry(name);
        ASSERT_EQ(row->recordCount(), 1);
        // Every case must leave the seeded row as it was: name 'seeded' and no cm_update_datetime,
        // so a refused record writes neither.
        EXPECT_EQ(field(*row, "cm_company_name"), QStringLiteral("seeded")) << c.what;
        EXPECT_TRUE(isNull(*row, "cm_update_datetime")) << c.what;
    }
}
