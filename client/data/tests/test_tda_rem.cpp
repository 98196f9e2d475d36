// The remote back-end against a recording VIDuvazir: which operation each
// call becomes, how files are cut into chunks, and what failures return.

#include "fbfixture.h"

#include "client/data/tda_rem.h"
#include "common/cipher/passwordcipher.h"
#include "platform/ini/inifile.h"
#include "common/contracts/tests/recordingviduvazir.h"
#include "platform/rpc/tests/serverthread.h"

#include <QTcpServer>
#include <thread>

using namespace kt::data;
using namespace kt::data::testing;
using kt::contracts::testing::CallLog;
using kt::dataset::TClientDataSet;

namespace {

struct Remote {
    CallLog log;
    kt::rpc::testing::ServerThread server{{kt::contracts::testing::makeRecordingService(log)}};

    std::unique_ptr<TDA_Rem> connect(const QString &serverName = {})
    {
        auto da = std::make_unique<TDA_Rem>();
        da->sHost = QStringLiteral("127.0.0.1");
        da->sPort = QString::number(server.port());
        da->sServerName = serverName;
        EXPECT_TRUE(da->Connect());
        log.taken(); // forget the probe
        return da;
    }
};

QString writeLocal(const QTemporaryDir &dir, qint64 size)
{
    const QString path = dir.filePath(QStringLiteral("local_%1.bin").arg(size));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray(int(size), 'u'));
    return path;
}

} // namespace

TEST(TDA_Rem, AServerNameChoosesTheRoutedOperations)
{
    Remote remote;
    DeltaBatch batch{{QByteArray("p1")}, {QStringLiteral("t1")}, QStringLiteral("script")};
    const QString fives = QStringLiteral("p1@t1|null@|null@|null@|null@|script");
    const QString eights = QStringLiteral("p1@t1|null@|null@|null@|null@|null@|null@|null@|script");
    for (const QString &name : {QString(), QStringLiteral("BRANCH")}) {
        const bool routed = !name.isEmpty();
        auto da = remote.connect(name);
        TClientDataSet ds;
        EXPECT_EQ(da->XGetData(ds, QStringLiteral("select 1")), 1);
        EXPECT_EQ(ds.field(0)->asString(), QStringLiteral("select 1"));
        da->XGetString(QStringLiteral("select 2"));
        da->XRunSql(QStringLiteral("update x"));
        EXPECT_EQ(da->XGetMaxNumber(0, QStringLiteral("t"), QStringLiteral("f"), 2), routed ? 42 : 41);
        EXPECT_EQ(da->XGetMaxNumber(7, QStringLiteral("t"), QStringLiteral("f"), 1), 43);
        EXPECT_EQ(da->XSaveDelta(batch), 5);
        EXPECT_EQ(da->XSaveDelta8(batch), 8);
        EXPECT_EQ(da->XGetCompanyAddress(QStringLiteral("co"), QStringLiteral("pw")), QStringLiteral("co.example"));
        const QString suffix = routed ? QStringLiteral("|BRANCH") : QString();
        const QString twin = routed ? QStringLiteral("_2013") : QString();
        EXPECT_EQ(remote.log.taken(),
                  (QStringList{QStringLiteral("ReturnData") + twin + QStringLiteral("|select 1") + suffix,
                               QStringLiteral("GetString") + twin + QStringLiteral("|select 2") + suffix,
                               QStringLiteral("RunSql") + twin + QStringLiteral("|update x") + suffix,
                               QStringLiteral("GetMaxNumber") + twin + QStringLiteral("|t|f|2") + suffix,
                               QStringLiteral("GetMaxNumber_2013EP|7|t|f|1|") + name,
                               QStringLiteral("SaveDelta") + twin + QLatin1Char('|') + fives + (routed ? suffix : QStringLiteral("|")),
                               QStringLiteral("SaveDelta8") + twin + QLatin1Char('|') + eights + (routed ? suffix : QStringLiteral("|")),
                               QStringLiteral("GetCompanyAddress|co|pw|") + name}))
            << "server name '" << name.toStdString() << "'";
    }
    auto da = remote.connect();
    EXPECT_EQ(da->XSaveDelta(DeltaBatch{QList<QByteArray>(6), {}, {}}), -1) << "more packets than the operation carries";
    EXPECT_TRUE(remote.log.taken().isEmpty());
}

TEST(TDA_Rem, FailedQueriesAnswerWithTheServersFlag)
{
    Remote remote;
    TClientDataSet ds;
    EXPECT_EQ(remote.connect()->XGetData(ds, QStringLiteral("select fail")), -1);
    EXPECT_EQ(remote.connect(QStringLiteral("B"))->XGetData(ds, QStringLiteral("select fail")), -1);

    // No answer at all: -1 without a server name, the untouched flag (0) with one.
    auto plain = remote.connect();
    auto named = remote.connect(QStringLiteral("B"));
    plain->sPort = named->sPort = QStringLiteral("1");
    plain->channel().setEndpoint(QStringLiteral("127.0.0.1"), 1);
    named->channel().setEndpoint(QStringLiteral("127.0.0.1"), 1);
    EXPECT_EQ(plain->XGetData(ds, QStringLiteral("select 1")), -1);
    EXPECT_EQ(named->XGetData(ds, QStringLiteral("select 1")), 0);
    EXPECT_THROW(plain->XGetString(QStringLiteral("select 1")), kt::rpc::TransportError) << "other operations raise";
}

TEST(TDA_Rem, FilesTravelInChunksOf65536Bytes)
{
    Remote remote;
    auto da = remote.connect();
    QTemporaryDir dir;
    const struct {
        qint64 size;
        QStringList uploads;
        int downloadCalls;
    } cases[] = {
        {0, {QStringLiteral("first|f|0")}, 1},
        {65535, {QStringLiteral("first|f|65535")}, 2},
        {65536, {QStringLiteral("first|f|65536")}, 2},
        {65537, {QStringLiteral("first|f|65536"), QStringLiteral("next|f|1")}, 3},
        {131073, {QStringLiteral("first|f|65536"), QStringLiteral("next|f|65536"), QStringLiteral("next|f|1")}, 4},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(da->XUploadFile(QStringLiteral("f"), writeLocal(dir, c.size)), 1);
        QStringList uploads;
        for (const QString &call : remote.log.taken())
            uploads << call.mid(QStringLiteral("uploadchunk|").size());
        EXPECT_EQ(uploads, c.uploads) << c.size;

        const QString local = dir.filePath(QStringLiteral("down.bin"));
        EXPECT_EQ(da->XDownloadFile(QStringLiteral("%1.bin").arg(c.size), local), 1);
        EXPECT_EQ(QFileInfo(local).size(), c.size);
        EXPECT_EQ(remote.log.taken().size(), c.downloadCalls) << c.size << ": sequences until the first empty chunk";
    }

    PresenterScope messages;
    EXPECT_EQ(da->XUploadFile(QStringLiteral("f"), dir.filePath(QStringLiteral("none.bin"))), -1);
    EXPECT_TRUE(remote.log.taken().isEmpty());
    EXPECT_TRUE(messages.presenter.messages.isEmpty()) << "a missing local file fails quietly";
    EXPECT_EQ(da->XDownloadFile(QStringLiteral("5.bin"), dir.filePath(QStringLiteral("no/folder/x.bin"))), -1);
    EXPECT_EQ(messages.presenter.messages, QStringList{QStringLiteral("文件传输|下载文件失败")});
}

TEST(TDA_Rem, ConnectProbesTheServiceAndLearnsItsDialect)
{
    Remote remote;
    auto da = remote.connect();
    EXPECT_EQ(da->serverDialect(), 3);
    EXPECT_EQ(da->sqlDialect(), 3) << "the helpers hand PrepareSql the Firebird dialect";
    EXPECT_EQ(da->iConnectType, 2) << "the connection stays a remote one";
    EXPECT_EQ(da->XGetTime(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 500)));

    // A port that accepts connections but does not answer as the service.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    quint16 nothing;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        nothing = probe.serverPort();
    }
    const struct {
        const char *what;
        QString port;
    } refused[] = {
        {"a port that is not a number", QStringLiteral("12x8")},
        {"nothing behind the port", QString::number(nothing)},
        {"a listener that is not the service", QString::number(silent.serverPort())},
    };
    for (const auto &r : refused) {
        TDA_Rem other;
        other.sHost = QStringLiteral("127.0.0.1");
        other.sPort = r.port;
        other.useProbeTimeouts();
        EXPECT_FALSE(other.Connect()) << r.what;
        EXPECT_EQ(other.sqlDialect(), 2) << r.what;
    }
}

TEST(TDA_Rem, TheLargeFileSwitchChangesLimitAndTimeOut)
{
    TDA_Rem da;
    const kt::rpc::ChannelOptions &o = da.channel().options();
    EXPECT_EQ(o.connectTimeoutMs, 50000);
    EXPECT_EQ(o.requestTimeoutMs, 100000);
    EXPECT_EQ(o.maxMessageSize, 10485760);
    da.XSetLageFileTimeOut();
    EXPECT_EQ(o.requestTimeoutMs, 500000);
    EXPECT_EQ(o.maxMessageSize, 94371840);
    da.XSetLageFileTimeOutCancel();
    EXPECT_EQ(o.requestTimeoutMs, 100000);
    EXPECT_EQ(o.maxMessageSize, 10485760);
}

TEST(TDA_Rem, SecuritySettingsComeFromItsConnectionSection)
{
    const std::optional<bool> byHost;
    const struct {
        const char *text;
        std::optional<bool> tls;
        bool verify;
        QString caFile, fingerprint;
    } cases[] = {
        {"", byHost, true, {}, {}},
        {"Tls=1\nTlsVerify=0\n", true, false, {}, {}},
        {"Tls=0\n", false, true, {}, {}},
        {"TlsCaFile=certs/server.pem\n", byHost, true, QStringLiteral("/etc/erp/certs/server.pem"), {}},
        {"TlsFingerprint=AB:CD\n", byHost, true, {}, QStringLiteral("AB:CD")},
    };
    for (const auto &c : cases) {
        const kt::ini::IniFile ini = kt::ini::IniFile::fromText(QStringLiteral("[Connection1]\n") + QString::fromLatin1(c.text));
        TDA_Rem da;
        da.readSecuritySettings(ini, QStringLiteral("Connection1"), QStringLiteral("/etc/erp"));
        kt::rpc::ChannelOptions copied; // what the message server's connection takes over
        da.copySecurityTo(copied);
        for (const kt::rpc::ClientTlsOptions &tls : {da.channel().options().tls, copied.tls}) {
            EXPECT_EQ(tls.enabled, c.tls) << c.text;
            EXPECT_EQ(tls.verifyPeer, c.verify) << c.text;
            EXPECT_EQ(tls.caFile, c.caFile) << c.text;
            EXPECT_EQ(tls.fingerprint, c.fingerprint) << c.text;
        }
    }

    const QString stored = kt::cipher::Encrypt(QStringLiteral("the key"), kt::cipher::storedPasswordKey());
    TDA_Rem keyed;
    keyed.readSecuritySettings(kt::ini::IniFile::fromText(QStringLiteral("[C]\nAccessKey=%1\n").arg(stored)), QStringLiteral("C"), {});
    kt::rpc::ChannelOptions copied;
    keyed.copySecurityTo(copied);
    EXPECT_EQ(copied.accessKey, QByteArrayLiteral("the key"));
}
