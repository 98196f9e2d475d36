/*
 * A client connection to an RPC server that sends one request at a time and waits for its answer,
 * queueing the event messages that arrive in between. open connects plainly or over TLS, chooses
 * how the server's certificate is accepted, then runs the access-key proof through calls of its
 * own. call writes a frame, reads frames until a non-event message arrives and checks that it
 * belongs to the call. Events wait in m_pendingEvents until waitForEvents or the socket's signals,
 * run from the thread's event loop, hand them on. Failures during calls close the socket and
 * report the loss through m_onLost, at most once per opening, before throwing.
 */
#include "platform/rpc/channel.h"
#include "platform/rpc/access.h"
#include "platform/rpc/fingerprint.h"
#include "platform/rpc/rpcerror.h"
#include "platform/rpc/socketwrite.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QThread>
#include <limits>

namespace kt::rpc {

namespace {

int remainingMs(const QDeadlineTimer &deadline)
{
    // Clamped at zero, so an expired deadline waits no longer.
    return int(qMax<qint64>(0, deadline.remainingTime()));
}

bool isLoopbackHost(const QString &host)
{
    const QHostAddress address(host);
    // An IP address is loopback as the address says. A host name counts only when it is localhost,
    // and it is not resolved.
    return address.isNull() ? host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 : address.isLoopback();
}

// How the server's certificate is accepted: by a pinned fingerprint, by the authorities, without a
// check, or on the strength of the access-key proof.
enum class Trust { Pinned, Authorities, Anything, KeyProof };

// The order decides. A fingerprint wins over everything, and with verification off anything
// passes. A CA file means the authorities decide. Otherwise an access key lets the proof vouch for
// the certificate, and without a key the system authorities decide.
Trust trustOf(const ChannelOptions &options)
{
    if (!options.tls.fingerprint.trimmed().isEmpty())
        return Trust::Pinned;
    if (!options.tls.verifyPeer)
        return Trust::Anything;
    if (!options.tls.caFile.isEmpty())
        return Trust::Authorities;
    return options.accessKey.isEmpty() ? Trust::Authorities : Trust::KeyProof;
}

std::unique_ptr<QSslSocket> tlsSocket(const ClientTlsOptions &tls, Trust trust)
{
    auto socket = std::make_unique<QSslSocket>();
    QSslConfiguration config = socket->sslConfiguration();
    // Only this mode lets the handshake reject the certificate. The CA file is added to the
    // default authorities, not put in their place.
    if (trust == Trust::Authorities) {
        config.setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (!tls.caFile.isEmpty()) {
            const QList<QSslCertificate> extra = QSslCertificate::fromPath(tls.caFile);
            if (extra.isEmpty())
                throw TransportError(QStringLiteral("No certificate can be read from %1").arg(tls.caFile));
            config.setCaCertificates(config.caCertificates() + extra);
        }
    } else {
        // The certificate is checked after the handshake, or by the access proof.
        config.setPeerVerifyMode(QSslSocket::QueryPeer);
    }
    socket->setSslConfiguration(config);
    return socket;
}

QString errorList(const QList<QSslError> &errors)
{
    QStringList texts;
    for (const QSslError &error : errors)
        texts << error.errorString();
    return texts.join(QStringLiteral("; "));
}

// Counts the nesting of the parts of a channel that read its socket themselves.
class Busy {
public:
    // Raises the depth for its own lifetime, so close and onSocketActivity can tell that code
    // further up is reading the socket or running inside a socket signal.
    explicit Busy(int &depth) : m_depth(depth) { ++m_depth; }
    ~Busy() { --m_depth; }
    Busy(const Busy &) = delete;
    Busy &operator=(const Busy &) = delete;

private:
    int &m_depth;
};

} // namespace

Channel::Channel() = default;

Channel::~Channel()
{
    close();
}

void Channel::setEndpoint(const QString &host, quint16 port)
{
    // A new host or port drops the current connection; the next call connects to the new endpoint.
    if (host != m_host || port != m_port)
        close();
    m_host = host;
    m_port = port;
}

bool Channel::isOpen() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void Channel::close()
{
    if (m_socket) {
        // The signals are cut first, so the abort's disconnected signal does not reenter
        // onSocketActivity.
        QObject::disconnect(m_socket.get(), nullptr, nullptr, nullptr);
        m_socket->abort();
        // Inside a socket signal the socket's own code is still on the stack, so the socket is
        // deleted later from the event loop instead of at once.
        if (m_inSocketSignal > 0)
            m_socket.release()->deleteLater();
        else
            m_socket.reset();
    }
    // Bytes of a partial frame belong to the old socket; a queued dispatch that has not yet run is
    // forgotten.
    m_reader.clear();
    m_dispatchScheduled = false;
}

void Channel::open()
{
    close();
    if (m_host.trimmed().isEmpty() || m_port == 0)
        throw TransportError(QStringLiteral("No server address is set"));
    const QString host = m_host.trimmed();
    const QDeadlineTimer deadline(m_options.connectTimeoutMs);
    // Set when the certificate was accepted unchecked because of the access key, so the proof must
    // then succeed.
    bool keyMustVouch = false;
    // When the options leave TLS unset, it is on for every host except loopback ones.
    if (m_options.tls.enabled.value_or(!isLoopbackHost(host))) {
        keyMustVouch = openEncrypted(host, remainingMs(deadline));
    } else {
        m_socket = std::make_unique<QTcpSocket>();
        m_socket->connectToHost(host, m_port);
        if (!m_socket->waitForConnected(remainingMs(deadline)))
            failToOpen();
    }
    // Calls are small request/response exchanges: do not let them wait for Nagle.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // m_opened records that a connection existed, so call can tell a lost connection from a first
    // one.
    m_opened = true;
    m_lostReported = false;
    // Events that arrive while the thread runs its event loop are handed on from there.
    if (!m_eventLoopContext || m_eventLoopContext->thread() != QThread::currentThread())
        m_eventLoopContext = std::make_unique<QObject>();
    // The context object lives in the thread that opened the channel, so these signals run there;
    // it is made anew when the channel is opened from another thread.
    QObject::connect(m_socket.get(), &QIODevice::readyRead, m_eventLoopContext.get(), [this] { onSocketActivity(); });
    QObject::connect(m_socket.get(), &QAbstractSocket::disconnected, m_eventLoopContext.get(), [this] { onSocketActivity(); });
    if (!m_options.accessKey.isEmpty())
        proveAccess(keyMustVouch);
}

bool Channel::openEncrypted(const QString &host, int timeoutMs)
{
    const Trust trust = trustOf(m_options);
    const QString pinned = parseFingerprint(m_options.tls.fingerprint);
    // A fingerprint setting that parses to nothing is refused before any connection is made.
    if (trust == Trust::Pinned && pinned.isEmpty())
        throw TrustError(QStringLiteral("TlsFingerprint %1 不是证书的 SHA-256 指纹（应为 64 位十六进制数字）").arg(m_options.tls.fingerprint));
    std::unique_ptr<QSslSocket> ssl = tlsSocket(m_options.tls, trust);
    QSslSocket *socket = ssl.get();
    // The socket is stored before connecting, so failToOpen and distrust can read its error and
    // close it.
    m_socket = std::move(ssl);
    socket->connectToHostEncrypted(host, m_port);
    if (!socket->waitForEncrypted(timeoutMs)) {
        const QList<QSslError> errors = socket->sslHandshakeErrors();
        // Handshake errors without a CA file get advice on the settings that make the certificate
        // accepted; with a CA file only the errors are named.
        if (!errors.isEmpty() && m_options.tls.caFile.isEmpty())
            distrust(QStringLiteral("服务器 %1 的证书不受信任（%2）。请在连接设置中指定 TlsCaFile（服务器的证书文件）或 "
                                    "TlsFingerprint（服务器日志中记下的证书指纹），或者设置访问密钥 AccessKey")
                         .arg(m_host, errorList(errors)));
        if (!errors.isEmpty())
            distrust(QStringLiteral("服务器 %1 的证书未通过检查：%2").arg(m_host, errorList(errors)));
        // No SSL error means the connection itself failed or timed out.
        failToOpen();
    }
    // The handshake accepted any certificate under QueryPeer, so the pinned fingerprint is checked
    // here.
    if (trust == Trust::Pinned) {
        const QString received = certificateFingerprint(socket->peerCertificate());
        if (received != pinned)
            distrust(QStringLiteral("服务器 %1 的证书指纹 %2 与 TlsFingerprint 不符").arg(m_host, readableFingerprint(received)));
    }
    return trust == Trust::KeyProof;
}

void Channel::failToOpen()
{
    // The error is read before close drops the socket.
    const bool timedOut = m_socket->error() == QAbstractSocket::SocketTimeoutError;
    const QString text = QStringLiteral("Cannot connect to %1:%2: %3").arg(m_host).arg(m_port).arg(m_socket->errorString());
    close();
    if (timedOut)
        throw TimeoutError(text);
    throw TransportError(text);
}

void Channel::distrust(const QString &text)
{
    close();
    throw TrustError(text);
}

void Channel::proveAccess(bool keyMustVouch)
{
    const auto *ssl = qobject_cast<const QSslSocket *>(m_socket.get());
    // The client takes the certificate it received; on plain TCP the fingerprint is empty, as it
    // is on the server's side.
    const QString fingerprint = ssl ? certificateFingerprint(ssl->peerCertificate()) : QString();
    const QString unproven = QStringLiteral("服务器 %1 未能证明它知道访问密钥，可能有人冒充它，连接已断开").arg(m_host);
    try {
        // The socket is already open, so this call does not reopen it.
        const ValueList challenge = call(kAccessService, QStringLiteral("Challenge"), {});
        if (challenge.isEmpty() || !std::holds_alternative<QString>(challenge.front()))
            fail(ProtocolError(QStringLiteral("The server's access challenge is not a text")));
        const QString serverChallenge = std::get<QString>(challenge.front());
        const QString nonce = QString::fromLatin1(newChallenge());
        const ValueList proof = call(kAccessService, QStringLiteral("Prove"),
                                     {accessProof(m_options.accessKey, ProofSide::Client, serverChallenge, nonce, fingerprint), nonce});
        // The server's answer must equal the server-side proof computed here; sameProof compares
        // every character.
        const QString expected = accessProof(m_options.accessKey, ProofSide::Server, serverChallenge, nonce, fingerprint);
        if (proof.isEmpty() || !std::holds_alternative<QString>(proof.front()) || !sameProof(std::get<QString>(proof.front()), expected))
            distrust(unproven);
    } catch (const RemoteException &e) {
        // A server that asks for no key does not know the access service;
        // its certificate then has nothing to vouch for it.
        if (e.className() == QLatin1String("EUnknownService")) {
            // Unless the key has to vouch for the certificate, a server without the access service
            // is taken as one that needs no key.
            if (!keyMustVouch)
                return;
            distrust(unproven);
        }
        // Any other refusal by the server closes the connection and is passed on.
        close();
        throw;
    }
}

void Channel::failTransport(const QString &what, bool timedOut)
{
    const QString text = what + QStringLiteral(" (%1:%2): ").arg(m_host).arg(m_port)
                         + (timedOut ? QStringLiteral("no answer in time") : m_socket->errorString());
    close();
    reportLost(text);
    if (timedOut)
        throw TimeoutError(text);
    throw TransportError(text);
}

// A protocol fault ends the connection and is thrown again as ProtocolError with the same message.
void Channel::fail(const RpcError &error)
{
    close();
    reportLost(error.message());
    throw ProtocolError(error.message());
}

ValueList Channel::call(const QString &service, const QString &operation, const ValueList &ins)
{
    // A lost connection is reopened only with autoReconnect; without it, m_opened shows there was
    // one and the call fails.
    if (!isOpen()) {
        if (m_opened && !m_options.autoReconnect) {
            close();
            throw TransportError(QStringLiteral("The connection to %1:%2 was lost").arg(m_host).arg(m_port));
        }
        open(); // which may make calls of its own (the access proof)
    }
    // The frame uses m_lastCallId + 1, the id taken two lines down, so the counter is raised only
    // after framing has returned.
    const QList<QByteArray> frame = frameParts(Message{MessageKind::Request, m_lastCallId + 1, service, operation, ins}, m_options.maxMessageSize);
    // While busy, the socket's signals leave the data alone, so the answer is read only here.
    const Busy busy(m_busy);
    const quint32 callId = ++m_lastCallId;
    const QDeadlineTimer deadline(m_options.requestTimeoutMs);
    m_reader.setMaxBodySize(m_options.maxMessageSize); // the limit may have changed since the last call

    // Written straight away; waiting for the socket to be writable first cost
    // a poll per call, a tenth of a short call's round trip.
    writeFrame(*m_socket, frame);
    while (m_socket->bytesToWrite() > 0) {
        if (!m_socket->waitForBytesWritten(remainingMs(deadline)))
            failTransport(QStringLiteral("Sending a request failed"), deadline.hasExpired());
    }

    Message response;
    // Whatever is already buffered is read before waiting, since the answer may have come with an
    // earlier read.
    for (;;) {
        try {
            if (std::optional<Message> m = takeArrived()) {
                response = std::move(*m);
                break;
            }
        } catch (const ProtocolError &e) {
            fail(e);
        }
        if (!m_socket->waitForReadyRead(remainingMs(deadline)))
            failTransport(QStringLiteral("Waiting for an answer failed"), deadline.hasExpired());
    }
    // Events or the start of a frame read during the call were ignored by the signals; a queued
    // dispatch hands them on from the event loop.
    if (!m_pendingEvents.empty() || m_reader.hasPartialFrame())
        scheduleDispatch();

    if (response.kind == MessageKind::Exception) {
        // Call id 0: the server refused the connection's bytes and closes it.
        if (response.callId != callId) {
            close();
            reportLost(std::get<QString>(response.values.front()));
        }
        throw RemoteException(response.name, std::get<QString>(response.values.front()));
    }
    // An answer must carry the call's id, be a Response and have the operation's response name;
    // anything else is a protocol fault.
    if (response.callId != callId || response.kind != MessageKind::Response || response.name != responseName(operation))
        fail(ProtocolError(QStringLiteral("The answer does not belong to the call of %1").arg(operation)));
    return std::move(response.values);
}

// Reads every available byte, queues events and returns the first non-event message; frames after
// it stay in m_reader for the next read.
std::optional<Message> Channel::takeArrived()
{
    m_reader.readFrom(*m_socket, std::numeric_limits<qint64>::max());
    while (std::optional<QByteArray> body = m_reader.next()) {
        Message message = decodeMessage(std::move(*body));
        if (message.kind != MessageKind::Event)
            return message;
        m_pendingEvents.push_back(std::move(message));
    }
    return std::nullopt;
}

void Channel::reportLost(const QString &reason)
{
    // Reported once per opening; open clears m_lostReported.
    if (m_lostReported)
        return;
    m_lostReported = true;
    if (m_onLost)
        m_onLost(reason);
}

// Waits up to timeoutMs for at least one event, then hands all queued events on and returns how
// many of them a handler took.
int Channel::waitForEvents(int timeoutMs)
{
    collectEvents(timeoutMs, true);
    return dispatchPending();
}

void Channel::collectEvents(int timeoutMs, bool mayWait)
{
    if (!m_socket)
        return;
    const Busy busy(m_busy);
    const QDeadlineTimer deadline(qMax(0, timeoutMs));
    m_reader.setMaxBodySize(m_options.maxMessageSize);
    try {
        for (;;) {
            // Outside a call any answer or exception is unexpected.
            if (takeArrived())
                throw ProtocolError(QStringLiteral("The server sent an answer to no call"));
            // Stops once events are queued, the socket is closed, or waiting is not allowed.
            if (!m_pendingEvents.empty() || !isOpen() || !mayWait)
                break;
            if (!m_socket->waitForReadyRead(remainingMs(deadline))) {
                takeArrived(); // what came with the end of the connection
                break;
            }
        }
    } catch (const ProtocolError &e) {
        close();
        reportLost(e.message());
        return;
    }
    // A closed socket after the reads is a lost connection, reported with the socket's error.
    if (!isOpen()) {
        const QString reason = QStringLiteral("The connection to %1:%2 was lost: %3").arg(m_host).arg(m_port).arg(m_socket->errorString());
        close();
        reportLost(reason);
    }
}

int Channel::dispatchPending()
{
    int handed = 0;
    while (!m_pendingEvents.empty()) {
        const Message event = std::move(m_pendingEvents.front());
        // The event leaves the queue before it is dispatched, so a handler that collects events
        // itself does not see it again.
        m_pendingEvents.pop_front();
        if (m_events.dispatch(event))
            ++handed;
    }
    return handed;
}

// Runs from the socket's signals or a queued dispatch, and does nothing while a call or
// collectEvents is reading the socket. m_inSocketSignal makes close defer deleting the socket.
void Channel::onSocketActivity()
{
    // Cleared first, so a later call can queue a new dispatch.
    m_dispatchScheduled = false;
    if (m_busy > 0)
        return;
    const Busy inSignal(m_inSocketSignal);
    collectEvents(0, false);
    dispatchPending();
}

void Channel::scheduleDispatch()
{
    // At most one dispatch is queued at a time, and none without an event loop context.
    if (m_dispatchScheduled || !m_eventLoopContext)
        return;
    m_dispatchScheduled = true;
    QMetaObject::invokeMethod(m_eventLoopContext.get(), [this] { onSocketActivity(); }, Qt::QueuedConnection);
}

} // namespace kt::rpc
