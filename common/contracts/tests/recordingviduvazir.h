/*
 * Provides a fake IVIDuvazir whose answers are fixed values or values computed from its arguments,
 * and a CallLog where the fake writes most of its calls as pipe-joined lines. makeRecordingService
 * wraps the fake in a service whose factory builds a new RecordingVIDuvazir for each call. Every
 * fake it builds writes to the same CallLog, held by reference, so the log must outlive the
 * service. GetTime, GetUpdateInfo, the SetCompanyAddress variants and GetSqlDialect write nothing
 * to the log. Tests read the log with taken(), which empties it, so each check sees only the calls
 * made since the last one.
 */
#pragma once

// A VIDuvazir that answers every operation with values derived from its
// arguments and writes each call to a log ("Operation|arg|arg…"), for tests
// of the contract and of the client back-end.

#include "common/contracts/viduvazir.h"
#include "platform/dataset/datapacket.h"

#include <QFileInfo>
#include <QMutex>

namespace kt::contracts::testing {

// The mutex guards calls, so add on the server side and taken on the test side can run on
// different threads.
struct CallLog {
    QMutex mutex;
    QStringList calls;
    void add(const QString &line)
    {
        QMutexLocker locker(&mutex);
        calls << line;
    }
    // Swaps the list for an empty one under the lock, so a line added at the same moment lands
    // either in the returned list or in the next one.
    QStringList taken()
    {
        QMutexLocker locker(&mutex);
        return std::exchange(calls, {});
    }
};

class RecordingVIDuvazir : public IVIDuvazir {
public:
    explicit RecordingVIDuvazir(CallLog &log) : m_log(log) {}

    // The comma operator writes the log line first and then returns answerFor's result.
    QVariant ReturnData(const QString &sql) override { return note("ReturnData", {sql}), answerFor(sql); }
    QVariant ReturnData_2013(const QString &sql, qint32 &error_flag, const QString &server) override
    {
        note("ReturnData_2013", {sql, server});
        const QVariant answer = answerFor(sql);
        // error_flag is 1 when answerFor built a packet and -1 for "select fail", whose answer is
        // an invalid QVariant.
        error_flag = answer.isValid() ? 1 : -1;
        return answer;
    }
    // RunSql returns 1 and RunSql_2013 returns -1, so the result shows which of the two ran.
    qint32 RunSql(const QString &sql) override { return note("RunSql", {sql}), 1; }
    qint32 RunSql_2013(const QString &sql, const QString &server) override { return note("RunSql_2013", {sql, server}), -1; }
    // GetString echoes the SQL with "!" appended; GetString_2013 returns the server name instead.
    QString GetString(const QString &sql) override { return note("GetString", {sql}), sql + QStringLiteral("!"); }
    QString GetString_2013(const QString &sql, const QString &server) override { return note("GetString_2013", {sql, server}), server; }
    // Each SaveDelta variant returns its array size N (5, 8 or 12) through saved. Variants without
    // a server pass an empty string, which still ends the log line with an empty field.
    qint32 SaveDelta(const std::array<QVariant, 5> &d, const std::array<QString, 5> &t, const QString &sql) override
    {
        return saved("SaveDelta", d, t, sql, {});
    }
    qint32 SaveDelta_2013(const std::array<QVariant, 5> &d, const std::array<QString, 5> &t, const QString &sql, const QString &s) override
    {
        return saved("SaveDelta_2013", d, t, sql, s);
    }
    qint32 SaveDelta8(const std::array<QVariant, 8> &d, const std::array<QString, 8> &t, const QString &sql) override
    {
        return saved("SaveDelta8", d, t, sql, {});
    }
    qint32 SaveDelta8_2013(const std::array<QVariant, 8> &d, const std::array<QString, 8> &t, const QString &sql, const QString &s) override
    {
        return saved("SaveDelta8_2013", d, t, sql, s);
    }
    qint32 SaveDelta12(const std::array<QVariant, 12> &d, const std::array<QString, 12> &t, const QString &sql) override
    {
        return saved("SaveDelta12", d, t, sql, {});
    }
    qint32 SaveDelta12_2013(const std::array<QVariant, 12> &d, const std::array<QString, 12> &t, const QString &sql, const QString &s) override
    {
        return saved("SaveDelta12_2013", d, t, sql, s);
    }
    // 41, 42 and 43 tell the three GetMaxNumber variants apart; number_count is logged in decimal.
    qint32 GetMaxNumber(const QString &t, const QString &f, const qint32 &n) override
    {
        return note("GetMaxNumber", {t, f, QString::number(n)}), 41;
    }
    qint32 GetMaxNumber_2013(const QString &t, const QString &f, const qint32 &n, const QString &s) override
    {
        return note("GetMaxNumber_2013", {t, f, QString::number(n), s}), 42;
    }
    qint32 GetMaxNumber_2013EP(const qint32 &e, const QString &t, const QString &f, const qint32 &n, const QString &s) override
    {
        return note("GetMaxNumber_2013EP", {QString::number(e), t, f, QString::number(n), s}), 43;
    }
    // A fixed leap-day time with milliseconds, not logged; SetCompanyAddress4 hands the same value
    // back as its date.
    QDateTime GetTime() override { return QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 500)); }
    QVariant GetUpdateInfo() override { return {}; }
    // Files of the sizes their names say ("65537.bin"), filled with 'd'.
    void downloadsequence(const QString &file, const qint32 &sequence, QByteArray &data, qint64 &size) override
    {
        note("downloadsequence", {file, QString::number(sequence)});
        // The size comes from the base name, e.g. "65537.bin" gives 65537; a name that is not a
        // number gives 0.
        size = QFileInfo(file).baseName().toLongLong();
        // Sequences count from 1. For 65537 bytes, sequence 1 covers offset 0 with 65536 bytes,
        // sequence 2 starts at 65536 with qMin(65536, 1) = 1 byte, and sequence 3 starts past the
        // end and gets an empty array.
        const qint64 offset = qint64(sequence - 1) * kFileChunkSize;
        data = offset < size ? QByteArray(int(qMin<qint64>(kFileChunkSize, size - offset)), 'd') : QByteArray();
    }
    void uploadchunk(const bool &first, const QString &file, const QByteArray &data) override
    {
        // Only the chunk's size is logged, not its bytes.
        note("uploadchunk", {first ? QStringLiteral("first") : QStringLiteral("next"), file, QString::number(data.size())});
    }
    qint32 SetCompanyAddress(const QString &, const QString &, const QString &) override { return 1; }
    // SetCompanyAddress3 sets its out flag to 1, while SetCompanyAddress4 sets it to 0 and also
    // fills the date.
    qint32 SetCompanyAddress3(const QString &, const QString &, const QString &, qint32 &f) override { return f = 1, 1; }
    qint32 SetCompanyAddress4(const QString &, const QString &, const QString &, qint32 &f, QDateTime &web) override
    {
        web = GetTime();
        return f = 0, 1;
    }
    QString GetCompanyAddress(const QString &name, const QString &password, const QString &center) override
    {
        // Logs all three arguments as given and answers the name with ".example" appended.
        return note("GetCompanyAddress", {name, password, center}), name + QStringLiteral(".example");
    }
    qint32 UpdateCompanyInfo(const QString &, const QString &, const QString &, const QString &info) override
    {
        return note("UpdateCompanyInfo", {info}), 1;
    }
    // Reports Firebird (3) as a qint32, the operation's wire type.
    qint32 GetSqlDialect() override { return qint32(SqlDialect::Firebird); }

private:
    // "select fail" fails on the server; anything else answers one row with the query's text.
    static QVariant answerFor(const QString &sql)
    {
        if (sql == QLatin1String("select fail"))
            return {};
        dataset::DataPacket packet;
        // One Memo column named SQL_TEXT with a single row holding the query; the encoded packet
        // is what a client decodes, as the proxy test does with decodeDataStore.
        packet.fields = {{QStringLiteral("SQL_TEXT"), dataset::FieldType::Memo, 0}};
        packet.rows = {{sql}};
        return dataset::encodeDataPacket(packet);
    }
    // Arguments are joined with '|' as they are, so a '|' inside an argument reads as a separator
    // when the line is split.
    void note(const char *operation, QStringList args) { m_log.add((QStringList{QLatin1String(operation)} + args).join(QLatin1Char('|'))); }
    // Each delta is written as its bytes in Latin-1, or "null" when the QVariant is invalid, then
    // '@' and its table name. For example, "a" with "t1" gives "a@t1" and an unset pair gives
    // "null@". The SQL and the server follow.
    template <size_t N>
    qint32 saved(const char *operation, const std::array<QVariant, N> &d, const std::array<QString, N> &t, const QString &sql, const QString &s)
    {
        QStringList args;
        for (size_t i = 0; i < N; ++i)
            args << (d[i].isValid() ? QString::fromLatin1(d[i].toByteArray()) : QStringLiteral("null")) + QLatin1Char('@') + t[i];
        note(operation, args << sql << s);
        return qint32(N);
    }

    // A reference, so the CallLog must outlive every fake and service built on it.
    CallLog &m_log;
};

// The factory captures log by reference, so every per-call fake writes to the caller's CallLog.
inline std::shared_ptr<rpc::Service> makeRecordingService(CallLog &log)
{
    return makeVIDuvazirService([&log](const rpc::CallContext &) { return std::make_unique<RecordingVIDuvazir>(log); });
}

} // namespace kt::contracts::testing
