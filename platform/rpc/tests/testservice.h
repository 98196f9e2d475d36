/*
 * Defines ITestService with six operations and one ops descriptor per operation, tying its name,
 * identifier and parameter names to a member and signature. TypedService builds a TestServiceImpl
 * from each CallContext through a factory, and every instance shares one Meeting. That Meeting
 * counts callers entering Sleep or Meet, so tests can wait with waitUntilInside until calls
 * overlap. TestServer owns the Meeting and a ServerThread serving the service named Test, which
 * callTest addresses through a Channel.
 */
#pragma once

// A small typed service for the tests.

#include "platform/rpc/tests/serverthread.h"
#include "platform/rpc/typed.h"

#include <QThread>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace kt::rpc::testing {

// kName is the type name describe reports, such as "Int" and "Text" in the Sum description.
struct Text : ExactWire<Text, QString> {
    static constexpr const char *kName = "Text";
};

struct Int : ExactWire<Int, qint32> {
    static constexpr const char *kName = "Int";
};

struct Bytes : ExactWire<Bytes, QByteArray> {
    static constexpr const char *kName = "Bytes";
};

class ITestService {
public:
    virtual ~ITestService() = default;
    virtual MethodType<Text(In<Text>, Out<Int>)> Echo = 0;             // the text back, its length out
    virtual MethodType<Int(In<Repeated<Int, 3>>, In<Text>)> Sum = 0;   // the three numbers added; throws for "fail"
    virtual MethodType<Bytes(In<Int>)> Fill = 0;                       // that many bytes
    virtual MethodType<Int(In<Int>)> Sleep = 0;                         // waits that many ms
    virtual MethodType<Int(In<Int>)> Meet = 0;                          // waits (≤ 5 s) until that many callers are inside
    virtual MethodType<Text()> Peer = 0;                                // the caller's address
};

namespace ops {
struct Echo {
    // kParameterNames lists every wire parameter, ins and outs alike, separated by spaces. Sum's
    // repeated in therefore takes three names.
    static constexpr const char *kName = "Echo", *kIdentifier = "{E1}", *kParameterNames = "text length";
    using Signature = Text(In<Text>, Out<Int>);
    static constexpr auto member = &ITestService::Echo;
};
struct Sum {
    static constexpr const char *kName = "Sum", *kIdentifier = "{E2}", *kParameterNames = "a b c mode";
    using Signature = Int(In<Repeated<Int, 3>>, In<Text>);
    static constexpr auto member = &ITestService::Sum;
};
struct Fill {
    static constexpr const char *kName = "Fill", *kIdentifier = "{E3}", *kParameterNames = "size";
    using Signature = Bytes(In<Int>);
    static constexpr auto member = &ITestService::Fill;
};
struct Sleep {
    static constexpr const char *kName = "Sleep", *kIdentifier = "{E4}", *kParameterNames = "ms";
    using Signature = Int(In<Int>);
    static constexpr auto member = &ITestService::Sleep;
};
struct Meet {
    static constexpr const char *kName = "Meet", *kIdentifier = "{E5}", *kParameterNames = "callers";
    using Signature = Int(In<Int>);
    static constexpr auto member = &ITestService::Meet;
};
struct Peer {
    // An empty string, because Peer has no wire parameters.
    static constexpr const char *kName = "Peer", *kIdentifier = "{E6}", *kParameterNames = "";
    using Signature = Text();
    static constexpr auto member = &ITestService::Peer;
};
} // namespace ops

// Callers inside Meet, shared by all calls of a test.
struct Meeting {
    // Guards inside; arrived is notified each time inside grows.
    std::mutex mutex;
    std::condition_variable arrived;
    // Only ever incremented, so one Meeting counts every entry to Sleep or Meet over a whole test.
    int inside = 0;
};

class TestServiceImpl : public ITestService {
public:
    // Keeps a reference to meeting, which must outlive this instance.
    TestServiceImpl(Meeting &meeting, CallContext context) : m_meeting(meeting), m_context(std::move(context)) {}

    QString Echo(const QString &text, qint32 &length) override
    {
        length = qint32(text.size());
        return text;
    }
    qint32 Sum(const std::array<qint32, 3> &numbers, const QString &mode) override
    {
        // "fail" raises a RemoteException with its own class name and "std" throws
        // std::runtime_error. Any other mode, empty included, returns the sum.
        if (mode == QLatin1String("fail"))
            throw RemoteException(QStringLiteral("ETestFailure"), QStringLiteral("asked to fail"));
        if (mode == QLatin1String("std"))
            throw std::runtime_error("plain failure");
        return numbers[0] + numbers[1] + numbers[2];
    }
    QByteArray Fill(const qint32 &size) override { return QByteArray(size, 'x'); }
    // Counts itself in before sleeping, so waitUntilInside can see the call has started while it
    // still runs.
    qint32 Sleep(const qint32 &ms) override
    {
        {
            std::lock_guard lock(m_meeting.mutex);
            ++m_meeting.inside;
            m_meeting.arrived.notify_all();
        }
        QThread::msleep(ulong(ms));
        return ms;
    }
    qint32 Meet(const qint32 &callers) override
    {
        std::unique_lock lock(m_meeting.mutex);
        ++m_meeting.inside;
        m_meeting.arrived.notify_all();
        // Entries from Sleep count too. With Meet(3), the third caller's notify wakes the other
        // two; the result is 1 if they met and 0 after 5 s.
        const bool met = m_meeting.arrived.wait_for(lock, std::chrono::seconds(5), [&] { return m_meeting.inside >= callers; });
        return met ? 1 : 0;
    }
    QString Peer() override { return m_context.peerAddress; }

private:
    Meeting &m_meeting;
    CallContext m_context;
};

// The handler keys must match the operation names clients send. meeting is captured by reference,
// so it must outlive the service.
inline std::shared_ptr<Service> makeTestService(Meeting &meeting)
{
    using S = TypedService<ITestService>;
    QHash<QString, S::Handler> handlers = {
        {QStringLiteral("Echo"), &Dispatch<ITestService, ops::Echo>::run},
        {QStringLiteral("Sum"), &Dispatch<ITestService, ops::Sum>::run},
        {QStringLiteral("Fill"), &Dispatch<ITestService, ops::Fill>::run},
        {QStringLiteral("Sleep"), &Dispatch<ITestService, ops::Sleep>::run},
        {QStringLiteral("Meet"), &Dispatch<ITestService, ops::Meet>::run},
        {QStringLiteral("Peer"), &Dispatch<ITestService, ops::Peer>::run},
    };
    return std::make_shared<S>(QStringLiteral("Test"), handlers,
                               [&meeting](const CallContext &c) { return std::make_unique<TestServiceImpl>(meeting, c); });
}

// args holds the op's ins followed by variables that receive the outs, such as Echo's text and a
// qint32 for its length.
template <class Op, class... A> auto callTest(Channel &channel, A &&...args)
{
    return RemoteCall<Op>::run(channel, QStringLiteral("Test"), std::forward<A>(args)...);
}

// Waits (at most 5 s) until that many calls have entered Sleep or Meet.
inline bool waitUntilInside(Meeting &meeting, int calls)
{
    // inside counts entries since the Meeting was made, not calls still running.
    std::unique_lock lock(meeting.mutex);
    return meeting.arrived.wait_for(lock, std::chrono::seconds(5), [&] { return meeting.inside >= calls; });
}

// A server thread with the test service.
struct TestServer {
    // Declared before thread so it is built first and destroyed after the server thread.
    Meeting meeting;
    ServerThread thread;
    explicit TestServer(ServerOptions options = {}) : thread({makeTestService(meeting)}, std::move(options)) {}
    quint16 port() const { return thread.port(); }
};

} // namespace kt::rpc::testing
