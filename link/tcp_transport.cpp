#include "link/tcp_transport.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace qrm::link {

TcpTransport::TcpTransport(bool telnet, QObject* parent) : Transport(parent), telnet_(telnet) {
    connect(&socket_, &QTcpSocket::readyRead, this, &TcpTransport::onReadyRead);
    connect(&socket_, &QTcpSocket::disconnected, this, &TcpTransport::onDropped);
    connect(&socket_, &QTcpSocket::errorOccurred, this, &TcpTransport::onDropped);
}

TcpTransport::~TcpTransport() {
    open_ = false;
    socket_.disconnect(this);
    socket_.abort();
}

Result<> TcpTransport::open(const PortAddress& address, int timeoutMs) {
    close();
    name_ = address.text();
    codec_.reset();
    if (telnet_)
        codec_.emplace(TelnetCodec::Role::Client);
    line_.clear();
    seen_.clear();
    said_.clear();
    closedByPeer_ = false;

    QPointer<TcpTransport> alive(this);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&socket_, &QTcpSocket::connected, &loop, &QEventLoop::quit);
    connect(&socket_, &QTcpSocket::stateChanged, &loop, [&loop](QAbstractSocket::SocketState s) {
        if (s == QAbstractSocket::UnconnectedState)
            loop.quit();
    });
    connect(this, &TcpTransport::handshakeEnded, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);

    socket_.connectToHost(address.host, address.tcpPort);
    // A refused connection on this machine is known at once; an unreachable one costs the time-out.
    if (socket_.state() != QAbstractSocket::ConnectedState &&
        socket_.state() != QAbstractSocket::UnconnectedState)
        loop.exec();
    // Connecting runs events, in which the transport may go away: nothing of it may be touched then.
    const auto gone = [&address] {
        return Failure(Fault::Other, address.text(), QStringLiteral("closed while connecting"));
    };
    if (!alive)
        return gone();

    const auto fail = [&](Fault fault, const QString& message = {}) {
        socket_.abort();
        return Failure(fault, name_, message, 0,
                       fault == Fault::TelnetTooLong ? TelnetCodec::MaxSubnegotiation : timeoutMs);
    };
    if (socket_.state() != QAbstractSocket::ConnectedState) {
        switch (socket_.error()) {
        case QAbstractSocket::ConnectionRefusedError:
            return fail(Fault::ConnectionRefused, socket_.errorString());
        case QAbstractSocket::HostNotFoundError:
            return fail(Fault::HostNotFound, socket_.errorString());
        default:
            if (deadline.isActive())
                return fail(Fault::ConnectFailed, socket_.errorString());
            return fail(Fault::ConnectTimedOut);
        }
    }
    // Each frame leaves at once, in one segment.
    socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (codec_) {
        send(codec_->greeting());
        if (!codec_->comPortAgreed() && deadline.isActive())
            loop.exec();
        if (!alive)
            return gone();
        if (codec_->subnegotiationTooLong())
            return fail(Fault::TelnetTooLong);
        if (socket_.state() != QAbstractSocket::ConnectedState) {
            pull();
            // A text such as "port in use" says more than the closing alone.
            if (const std::optional<Failure> text = peerNotAUnit(); text && text->fault == Fault::ServerText)
                return *text;
            return fail(Fault::ClosedAtOnce);
        }
        if (!codec_->comPortAgreed()) {
            if (seen_.isEmpty())
                return fail(Fault::ServerSilent);
            if (const std::optional<Failure> text = peerNotAUnit();
                text && text->fault == Fault::ServerText) {
                socket_.abort();
                return *text;
            }
            return fail(Fault::NotRfc2217);
        }
    }
    open_ = true;
    return done();
}

bool TcpTransport::configure(const protocol::LineSettings& line) {
    if (!open_)
        return false;
    if (codec_)
        send(TelnetCodec::lineSettings(line));
    // What arrived before the port was ours is stale, as on a serial line.
    pull();
    line_.clear();
    dropping_ = false;
    return open_;
}

void TcpTransport::close() {
    open_ = false;
    line_.clear();
    dropping_ = false;
    if (socket_.state() != QAbstractSocket::UnconnectedState)
        socket_.abort();
}

qint64 TcpTransport::bytesAvailable() const {
    return open_ ? line_.size() : 0;
}

QByteArray TcpTransport::read(qint64 maxBytes) {
    if (!open_ || maxBytes <= 0)
        return {};
    const QByteArray out = line_.left(maxBytes);
    line_.remove(0, out.size());
    if (line_.isEmpty())
        dropping_ = false;
    return out;
}

void TcpTransport::write(const QByteArray& bytes) {
    if (open_)
        send(codec_ ? TelnetCodec::escape(bytes) : bytes);
}

void TcpTransport::send(const QByteArray& bytes) {
    if (bytes.isEmpty() || socket_.state() != QAbstractSocket::ConnectedState)
        return;
    socket_.write(bytes);
    // Written now rather than when the event loop next runs: the unit's answer time counts from here.
    socket_.flush();
}

void TcpTransport::onReadyRead() {
    pull();
    if (open_ && !line_.isEmpty())
        emit readyRead();
}

void TcpTransport::pull() {
    // A socket the peer has closed holds nothing more to read, and reading it would only warn.
    if (!socket_.isOpen())
        return;
    // All of it, every time: what the queue cannot hold is dropped here rather than kept by the socket.
    const QByteArray stream = socket_.readAll();
    if (stream.isEmpty())
        return;
    if (seen_.size() < SeenKept)
        seen_ += QByteArrayView(stream).first(std::min<qsizetype>(stream.size(), SeenKept - seen_.size()));
    QByteArray line;
    if (codec_) {
        const bool agreed = codec_->comPortAgreed();
        QByteArray reply;
        line = codec_->decode(stream, reply);
        send(reply);
        if (codec_->subnegotiationTooLong()) {
            // A stream that never ends its sub-negotiation is no port to talk to.
            if (open_) {
                const Failure why(Fault::TelnetTooLong, name_, {}, 0, TelnetCodec::MaxSubnegotiation);
                close();
                emit lost(why);
            } else {
                emit handshakeEnded();
            }
            return;
        }
        if (!agreed && codec_->comPortAgreed())
            emit handshakeEnded();
    } else {
        line = stream;
    }
    if (said_.size() < SeenKept)
        said_ += QByteArrayView(line).first(std::min<qsizetype>(line.size(), SeenKept - said_.size()));
    if (!open_ || line.isEmpty())
        return;
    const qint64 room = InputQueueSize - line_.size();
    if (line.size() > room) {
        line_ += QByteArrayView(line).first(std::max<qint64>(room, 0));
        if (!dropping_) {
            dropping_ = true;
            emit inputDropped();
        }
    } else {
        line_ += line;
    }
}

void TcpTransport::onDropped() {
    if (!open_)
        return;
    // What the server said before it closed is worth showing.
    pull();
    if (!open_)
        return;
    const Failure why = socket_.error() == QAbstractSocket::RemoteHostClosedError ||
                                socket_.state() == QAbstractSocket::UnconnectedState
                            ? Failure(Fault::ConnectionClosed, name_)
                            : Failure(Fault::ConnectionBroken, name_, socket_.errorString());
    closedByPeer_ = why.fault == Fault::ConnectionClosed;
    close();
    emit lost(why);
}

std::optional<Failure> TcpTransport::peerNotAUnit() const {
    if (seen_.isEmpty())
        return closedByPeer_ ? std::optional(Failure(Fault::ConnectionClosed, name_)) : std::nullopt;
    if (!telnet_ && static_cast<std::uint8_t>(seen_.at(0)) == TelnetCodec::IAC)
        return Failure(Fault::TelnetOnRawPort, name_);
    // A unit sends single bytes; a few characters of printable text that hold a letter are a server's words.
    // They are judged on the line's bytes: over RFC 2217 the server's Telnet handshake comes before them.
    const bool text =
        said_.size() >= 3 &&
        std::all_of(said_.begin(), said_.end(),
                    [](char c) { return (c >= 0x20 && c < 0x7F) || c == '\r' || c == '\n' || c == '\t'; }) &&
        std::any_of(said_.begin(), said_.end(),
                    [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
    if (text) {
        Failure why(Fault::ServerText, name_);
        why.received = said_;
        return why;
    }
    return closedByPeer_ ? std::optional(Failure(Fault::ConnectionClosed, name_)) : std::nullopt;
}

} // namespace qrm::link
