// Two users, each through an application server of his own, both servers on
// one database of a Firebird server, save at the same moment:
// - issues of the last units of a material: one issue is saved, the other is
//   refused, the balance never falls below zero and the FIFO matches stay
//   those a full recomputation gives;
// - receipts against one purchase-order line: both are saved and the order
//   line's received quantity counts both.
// Everything runs as real processes on loopback ports.

#include "server/tests/firebirdserverprocess.h"
#include "server/tests/ktserverprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <csignal>
#include <gtest/gtest.h>

using kt::server::testing::DatabaseServer;
using kt::server::testing::FirebirdServerProcess;
using kt::server::testing::ServerProcess;

namespace {

// SYSDBA of the test's own Firebird server; it exists only in the test's database copy.
const QString kFirebirdPassword = QStringLiteral("stock-race-3f9c");
constexpr int kRounds = 50;
constexpr int kMaterial = 1;  // M001 of the starter company
constexpr int kWarehouse = 1; // its first warehouse
constexpr int kUnits = 5;
// The refused issue is written four times, the last after a pause (a second
// in the program); the outcome does not depend on its length.
constexpr int kRetryPause = 20;

QString testProgram(const char *name)
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absoluteDir().filePath(QLatin1String(name));
}

// The connection.ini of a folder for the programs that reach an application server.
QString writeConnectionIni(const QTemporaryDir &folder, quint16 serverPort)
{
    const QString path = folder.filePath(QStringLiteral("connection.ini"));
    QFile ini(path);
    if (ini.open(QIODevice::WriteOnly))
        ini.write(QStringLiteral("[Connection1]\r\nConnectType=2\r\nHost=127.0.0.1\r\nServerPort=%1\r\n").arg(serverPort).toUtf8());
    return path;
}

// A stock_client process signed in through one application server.
class Client {
public:
    explicit Client(quint16 serverPort)
    {
        writeConnectionIni(m_dir, serverPort);
        // Its messages go to the test's output, so that a full pipe never stops it.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(testProgram("stock_client"), {m_dir.path(), QStringLiteral("--retry-pause"), QString::number(kRetryPause)});
    }

    ~Client()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("quit\n");
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000)) {
            ::kill(pid_t(m_process.processId()), SIGKILL);
            m_process.waitForFinished(5000);
        }
    }

    QString iniPath() const { return m_dir.filePath(QStringLiteral("connection.ini")); }

    // Written through at once: QProcess would otherwise keep the line in its
    // buffer until this client's next wait, after the other client's answer.
    void send(const QString &command)
    {
        m_process.write((command + QLatin1Char('\n')).toUtf8());
        EXPECT_TRUE(m_process.waitForBytesWritten(10000));
    }

    // The next answer line; empty when the client ended or said nothing in time.
    QString answer(int milliseconds = 60000)
    {
        const QDeadlineTimer deadline(milliseconds);
        while (!m_process.canReadLine()) {
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return {};
            m_process.waitForReadyRead(100);
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

    QString ask(const QString &command)
    {
        send(command);
        return answer();
    }

    double balance()
    {
        bool ok = false;
        const double quantity = ask(QStringLiteral("balance %1 %2").arg(kMaterial).arg(kWarehouse)).toDouble(&ok);
        EXPECT_TRUE(ok);
        return ok ? quantity : -1e9;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

// "RESULT\tORDER\tMESSAGE" of a save.
int resultOf(const QString &answer)
{
    bool ok = false;
    const int result = answer.section(QLatin1Char('\t'), 0, 0).toInt(&ok);
    return ok ? result : 0;
}

// ktsql through an application server, as an administrator runs it.
QString ktsql(const QString &ini, const QStringList &arguments)
{
    QProcess p;
    p.start(kt::server::testing::program("ktsql"), QStringList{QStringLiteral("--ini"), ini} + arguments);
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished(5000);
        return QStringLiteral("ktsql did not finish");
    }
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

// The first row of a ktsql query as its cells; empty when it gave none.
QStringList firstRow(const QString &output)
{
    const QString row = output.section(QLatin1Char('\n'), 1, 1);
    return row.isEmpty() ? QStringList() : row.split(QLatin1Char('\t'));
}

// A Firebird server with a copy of the starter database, two application
// servers on it and, once started, a client signed in through each.
class StockConcurrency : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(firebird.start()) << firebird.failure().toStdString();
        DatabaseServer database;
        database.host = firebird.host();
        database.database = firebird.alias();
        database.user = firebird.user();
        database.password = firebird.password();
        for (auto &server : servers) {
            server = std::make_unique<ServerProcess>(database);
            ASSERT_TRUE(server->start()) << server->failure().toStdString();
        }
    }

    void TearDown() override
    {
        for (auto &client : clients)
            client.reset();
        for (auto &server : servers) {
            if (server) {
                EXPECT_EQ(server->terminate(), 0);
            }
        }
        firebird.stop();
    }

    void startClients()
    {
        for (size_t i = 0; i < clients.size(); ++i)
            clients[i] = std::make_unique<Client>(servers[i]->port());
        for (auto &client : clients)
            ASSERT_EQ(client->answer(), QStringLiteral("ready"));
    }

    // Both documents are drafted before either save starts, so that the two
    // saves run side by side; the clients' answers to the saves.
    std::array<QString, 2> saveAtOnce(const std::array<QString, 2> &drafts)
    {
        std::array<QString, 2> answers;
        for (size_t i = 0; i < clients.size(); ++i)
            clients[i]->send(drafts[i]);
        for (auto &client : clients)
            EXPECT_EQ(client->answer(), QStringLiteral("drafted"));
        for (auto &client : clients)
            client->send(QStringLiteral("save"));
        for (size_t i = 0; i < clients.size(); ++i)
            answers[i] = clients[i]->answer();
        return answers;
    }

    FirebirdServerProcess firebird{QStringLiteral("ktstock"), kt::server::testing::templateDatabase(), kFirebirdPassword};
    std::array<std::unique_ptr<ServerProcess>, 2> servers;
    std::array<std::unique_ptr<Client>, 2> clients;
};

} // namespace

TEST_F(StockConcurrency, OfTwoIssuesOfTheLastUnitsAtOnceExactlyOneIsSaved)
{
    ASSERT_NO_FATAL_FAILURE(startClients());
    ASSERT_EQ(clients[0]->balance(), 0) << "the starter company has no stock of the material";

    QMap<QString, int> refusals; // how often each reason was given
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(QStringLiteral("round %1").arg(round + 1).toStdString());
        Client &receiver = *clients[size_t(round % 2)];
        const QString receipt = receiver.ask(QStringLiteral("receipt %1 %2 %3").arg(kMaterial).arg(kWarehouse).arg(kUnits));
        ASSERT_EQ(resultOf(receipt), 1) << receipt.toStdString();
        ASSERT_EQ(receiver.balance(), kUnits);

        const QString issue = QStringLiteral("draft issue %1 %2 %3").arg(kMaterial).arg(kWarehouse).arg(kUnits);
        const std::array<QString, 2> answers = saveAtOnce({issue, issue});
        ASSERT_FALSE(HasFailure());
        const int saved = int(std::count_if(answers.begin(), answers.end(), [](const QString &a) { return resultOf(a) == 1; }));
        const int refused = int(std::count_if(answers.begin(), answers.end(), [](const QString &a) { return resultOf(a) == -1; }));
        ASSERT_EQ(saved, 1) << answers[0].toStdString() << "\n" << answers[1].toStdString();
        ASSERT_EQ(refused, 1) << answers[0].toStdString() << "\n" << answers[1].toStdString();
        for (const QString &a : answers)
            if (resultOf(a) == -1) {
                // The loser either found the goods gone or had its write refused.
                const QString reason = a.section(QLatin1Char('\t'), 2);
                EXPECT_TRUE(reason.contains(QStringLiteral("库存数量不足"))
                            || reason.contains(QStringLiteral("无法保存，可能服务器忙或同时有其他人编辑此记录，请稍候再试")))
                    << reason.toStdString();
                ++refusals[a.section(QLatin1Char('\t'), 2)];
            }
        // Each server reads the one balance of the database.
        for (auto &client : clients)
            ASSERT_EQ(client->balance(), 0);
    }

    // Nothing of a refused issue was left behind.
    const QString issued =
        ktsql(clients[0]->iniPath(), {QStringLiteral("select count(*), sum(quantity) from im_order_item where order_type_number=221 "
                                                     "and f_delete=0 and material_number=%1")
                                          .arg(kMaterial)});
    EXPECT_EQ(issued.split(QLatin1Char('\n')).value(1).split(QLatin1Char('\t')),
              (QStringList{QString::number(kRounds), QString::number(kRounds * kUnits)}))
        << issued.toStdString();
    const QString fifo = ktsql(clients[1]->iniPath(), {QStringLiteral("--check-fifo")});
    EXPECT_TRUE(fifo.startsWith(QStringLiteral("differences\t0\n"))) << fifo.toStdString();
    EXPECT_FALSE(fifo.contains(QStringLiteral("shortfall"))) << fifo.toStdString();
    for (auto it = refusals.cbegin(); it != refusals.cend(); ++it)
        std::printf("refused %d times:%s\n", it.value(), it.key().toUtf8().constData());
}

TEST_F(StockConcurrency, TwoReceiptsAgainstOneOrderLineAtOnceBothCountOnIt)
{
    // Line 2 of the demo purchase order 1: 200 pieces of M002.
    constexpr int kOrder = 1;
    constexpr int kOrderItem = 2;
    constexpr int kOrderMaterial = 2;
    constexpr int kReceiptRounds = 20;
    // Each client receives a quantity of its own.
    constexpr std::array<int, 2> kReceived{3, 5};
    // Both receive into one warehouse: the stock row is shared as well as
    // the order line, and a write refused on it is worked out again.
    constexpr int kReceiptWarehouse = 1;

    // The receipt lines fill the received quantity of the order lines they
    // point at; the definition is the shipped one when the starter metadata
    // has it, else one made here before the clients sign in.
    QTemporaryDir admin;
    const QString ini = writeConnectionIni(admin, servers[0]->port());
    const QString shipped = ktsql(ini, {QStringLiteral("select backfill_field_name from fm_order_backfill where order_type_number=211 and "
                                                       "table_number=2 and backfill_table_name='im_order_item'")});
    ASSERT_TRUE(shipped.startsWith(QStringLiteral("backfill_field_name\n"), Qt::CaseInsensitive)) << shipped.toStdString();
    QString column = firstRow(shipped).value(0).trimmed();
    if (column.isEmpty()) {
        column = QStringLiteral("received_quantity");
        const QString exists = ktsql(ini, {QStringLiteral("select count(*) from rdb$relation_fields where rdb$relation_name='IM_ORDER_ITEM' and "
                                                          "rdb$field_name='RECEIVED_QUANTITY'")});
        ASSERT_EQ(firstRow(exists).size(), 1) << exists.toStdString();
        if (firstRow(exists).value(0) == QLatin1String("0")) {
            ASSERT_EQ(ktsql(ini, {QStringLiteral("--run"), QStringLiteral("alter table im_order_item add received_quantity double precision")}),
                      QStringLiteral("1\n"));
        }
        ASSERT_EQ(ktsql(ini, {QStringLiteral("--run"),
                              QStringLiteral("insert into fm_order_backfill (order_type_number, table_number, item_index, backfill_table_id, "
                                             "backfill_table_name, backfill_field_name, field_name, mapping_order_field_name, "
                                             "mapping_item_field_name, backfill_type_number) values (211, 2, 1, 1, 'im_order_item', "
                                             "'received_quantity', 'order_quantity', 'mapping_order_number', 'mapping_item_number', 1)")}),
                  QStringLiteral("1\n"));
    }
    ASSERT_NO_FATAL_FAILURE(startClients());
    const QString filled = QStringLiteral("filled %1 %2").arg(kOrder).arg(kOrderItem);
    ASSERT_EQ(clients[0]->ask(filled), QStringLiteral("0")) << "nothing of the demo order has been received";

    int expected = 0;
    for (int round = 0; round < kReceiptRounds; ++round) {
        SCOPED_TRACE(QStringLiteral("round %1").arg(round + 1).toStdString());
        std::array<QString, 2> drafts;
        for (size_t i = 0; i < clients.size(); ++i)
            drafts[i] = QStringLiteral("draft receipt %1 %2 %3 %4 %5").arg(kOrderMaterial).arg(kReceiptWarehouse).arg(kReceived[i]).arg(kOrder).arg(kOrderItem);
        const std::array<QString, 2> answers = saveAtOnce(drafts);
        ASSERT_FALSE(HasFailure());
        for (const QString &a : answers)
            ASSERT_EQ(resultOf(a), 1) << answers[0].toStdString() << "\n" << answers[1].toStdString();
        expected += kReceived[0] + kReceived[1];
        // No receipt's quantity is lost, whichever server is asked.
        for (auto &client : clients)
            ASSERT_EQ(client->ask(filled), QString::number(expected));
    }

    // The order line holds exactly what its receipt lines in the database add up to.
    const QString lines = ktsql(clients[1]->iniPath(), {QStringLiteral("select count(*), sum(order_quantity) from im_order_item where "
                                                                       "order_type_number=211 and f_delete=0 and mapping_order_number=%1 "
                                                                       "and mapping_item_number=%2")
                                                            .arg(kOrder)
                                                            .arg(kOrderItem)});
    EXPECT_EQ(firstRow(lines), (QStringList{QString::number(2 * kReceiptRounds), QString::number(expected)})) << lines.toStdString();
    const QString line = ktsql(clients[0]->iniPath(), {QStringLiteral("select coalesce(%1,0), order_quantity from im_order_item where "
                                                                      "order_number=%2 and item_number=%3")
                                                           .arg(column)
                                                           .arg(kOrder)
                                                           .arg(kOrderItem)});
    EXPECT_EQ(firstRow(line), (QStringList{QString::number(expected), QStringLiteral("200")})) << line.toStdString();
    // Every receipt posted its stock into the warehouse.
    for (auto &client : clients)
        EXPECT_EQ(client->ask(QStringLiteral("balance %1 %2").arg(kOrderMaterial).arg(kReceiptWarehouse)), QString::number(expected));
}
