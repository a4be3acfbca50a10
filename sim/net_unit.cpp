/*
 * Bridges one TCP client to the unit's pseudo-terminal. listen opens a second descriptor on the
 * unit's device path, watches it for reading, and starts the server. Bytes from the client either
 * go straight to the terminal or, in RFC 2217 mode, pass through the Telnet codec: its negotiation
 * replies go back to the client and only the decoded line data reaches the terminal. Bytes read
 * from the terminal go to the current client, escaped by the codec when there is one. Each
 * accepted connection replaces the previous one and gets a fresh codec.
 */
#include "sim/net_unit.h"
#include "sim/sim_text.h"

#include "i18n/system_reason.h"

#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace qrm::sim {

namespace {

// The two causes a user meets, in the user's language; the rest as the system words them.
QString listenFailure(const QTcpServer& server) {
    switch (server.serverError()) {
    case QAbstractSocket::AddressInUseError:
        return Sim::tr("another program listens on it");
    case QAbstractSocket::SocketAccessError:
        return Sim::tr("this user may not listen on it (ports below 1024 need root)");
    default:
        return i18n::systemReasonOf(server.errorString());
    }
}

} // namespace

// The server exists from construction but listens only once listen() is called; each newConnection
// signal runs accept.
NetUnit::NetUnit(PtyUnit& unit, bool rfc2217, QObject* parent)
    : QObject(parent), unit_(unit), rfc2217_(rfc2217), server_(std::make_unique<QTcpServer>()) {
    connect(server_.get(), &QTcpServer::newConnection, this, &NetUnit::accept);
}

// client_ is a QPointer, so it reads null if the socket was already deleted; abort drops the
// connection at once without flushing.
NetUnit::~NetUnit() {
    if (client_)
        client_->abort();
}

// The terminal is opened non-blocking, which fromUnit and toUnit rely on to stop at EAGAIN instead
// of waiting.
bool NetUnit::listen(const QHostAddress& address, quint16 port, QString* error) {
    line_.reset(
        ::open(unit_.devicePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!line_.valid()) {
        *error = Sim::tr("cannot open the unit's terminal %1: %2")
                     .arg(unit_.devicePath(), i18n::systemReason(errno));
        return false;
    }
    // The notifier runs fromUnit whether or not a client is connected, so the unit's output is
    // read and dropped while nobody listens.
    lineNotifier_ = std::make_unique<QSocketNotifier>(line_.get(), QSocketNotifier::Read);
    connect(lineNotifier_.get(), &QSocketNotifier::activated, this, &NetUnit::fromUnit);
    if (!server_->listen(address, port)) {
        *error = Sim::tr("cannot listen on %1 port %2: %3; pick another port (0 picks a free one)")
                     .arg(address.toString())
                     .arg(port)
                     .arg(listenFailure(*server_));
        return false;
    }
    return true;
}

quint16 NetUnit::port() const {
    return server_->serverPort();
}

QString NetUnit::address() const {
    const QHostAddress host = server_->serverAddress();
    const QString shown = host.protocol() == QAbstractSocket::IPv6Protocol
                              ? QStringLiteral("[%1]").arg(host.toString())
                              : host.toString();
    return QStringLiteral("%1://%2:%3")
        .arg(rfc2217_ ? QStringLiteral("rfc2217") : QStringLiteral("tcp"), shown)
        .arg(port());
}

void NetUnit::accept() {
    // The loop drains every pending connection; each one aborts the one before it, so only the
    // last stays.
    while (QTcpSocket* next = server_->nextPendingConnection()) {
        // One connection at a time, as a device server's port: the newest wins, so a client that vanished
        // without closing does not keep the unit from the next one.
        if (client_)
            client_->abort();
        client_ = next;
        // Parenting to this ties the socket's lifetime to the NetUnit at the latest.
        client_->setParent(this);
        client_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // A new client starts a new Telnet negotiation, so the previous client's codec state is
        // thrown away.
        codec_.reset();
        if (rfc2217_)
            codec_.emplace(link::TelnetCodec::Role::Server);
        // The handler captures this socket, not client_, so a replaced socket's late disconnect
        // only deletes it and leaves the newer client and its clientGone signal alone.
        QTcpSocket* socket = client_;
        connect(socket, &QTcpSocket::readyRead, this, &NetUnit::fromClient);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            socket->deleteLater();
            if (client_ == socket) {
                client_ = nullptr;
                emit clientGone();
            }
        });
        if (codec_)
            client_->write(codec_->greeting());
        emit clientConnected();
    }
}

// client_ is cleared here too, so connected() is false right after the call whatever the socket's
// signals do.
void NetUnit::dropConnection() {
    if (client_)
        client_->abort();
    client_ = nullptr;
}

void NetUnit::fromClient() {
    // Only the current client is read; a replaced socket that still delivers data is ignored, as
    // is a call not made from a socket signal.
    auto* socket = qobject_cast<QTcpSocket*>(sender());
    if (!socket || socket != client_)
        return;
    const QByteArray stream = socket->readAll();
    if (!codec_) {
        toUnit(stream);
        return;
    }
    QByteArray reply;
    // decode splits the stream: negotiation replies are put into reply, the line data is returned.
    const QByteArray line = codec_->decode(stream, reply);
    if (!reply.isEmpty())
        socket->write(reply);
    toUnit(line);
}

// A non-blocking write may take only part of the bytes; done advances by what was taken and an
// interrupted write is retried.
void NetUnit::toUnit(const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(line_.get(), bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break; // the terminal is full: like an overrun on a real line, the rest is lost
    }
}

// Reads until EAGAIN so that one write to the client carries everything the terminal had ready.
void NetUnit::fromUnit() {
    char buf[512];
    QByteArray out;
    for (;;) {
        const ssize_t n = ::read(line_.get(), buf, sizeof buf);
        if (n > 0) {
            out.append(buf, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || errno != EAGAIN)
            lineNotifier_->setEnabled(false); // the unit's terminal is gone; nothing more will come
        break;
    }
    // With nobody connected the unit's bytes go nowhere, as on a cable with nothing at its end.
    if (out.isEmpty() || !client_)
        return;
    // In RFC 2217 mode the unit's bytes pass through the codec's escape before reaching the Telnet
    // stream.
    client_->write(codec_ ? link::TelnetCodec::escape(out) : out);
    // flush hands the bytes to the socket now instead of when control returns to the event loop.
    client_->flush();
}

} // namespace qrm::sim
