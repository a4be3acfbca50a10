#include "link/tcp_transport.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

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
    connect(this, &TcpTransport::negotiated, &loop, &QEventLoop::quit);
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
        return Failure(fault, name_, message, 0, timeoutMs);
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
        if (socket_.state() != QAbstractSocket::ConnectedState)
            return fail(Fault::ClosedAtOnce);
        if (!codec_->comPortAgreed())
            return fail(Fault::NotRfc2217);
    }
    open_ = true;
    return done();
}

bool TcpTransport::configure(int baud, int dataBits) {
    if (!open_)
        return false;
    if (codec_)
        send(TelnetCodec::lineSettings(baud, dataBits));
    // What arrived before the port was ours is stale, as on a serial line.
    onReadyRead();
    line_.clear();
    return true;
}

void TcpTransport::close() {
    open_ = false;
    line_.clear();
    if (socket_.state() != QAbstractSocket::UnconnectedState)
        socket_.abort();
}

qint64 TcpTransport::bytesAvailable() const {
    if (!open_)
        return 0;
    return codec_ ? line_.size() : socket_.bytesAvailable();
}

QByteArray TcpTransport::read(qint64 maxBytes) {
    if (!open_ || maxBytes <= 0)
        return {};
    if (!codec_)
        return socket_.read(maxBytes);
    const QByteArray out = line_.left(maxBytes);
    line_.remove(0, out.size());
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
    if (!codec_) {
        if (open_)
            emit readyRead();
        return;
    }
    const bool agreed = codec_->comPortAgreed();
    QByteArray reply;
    const QByteArray line = codec_->decode(socket_.readAll(), reply);
    send(reply);
    if (!agreed && codec_->comPortAgreed())
        emit negotiated();
    if (!open_ || line.isEmpty())
        return;
    line_ += line;
    emit readyRead();
}

void TcpTransport::onDropped() {
    if (!open_)
        return;
    const Failure why = socket_.error() == QAbstractSocket::RemoteHostClosedError ||
                                socket_.state() == QAbstractSocket::UnconnectedState
                            ? Failure(Fault::ConnectionClosed, name_)
                            : Failure(Fault::ConnectionBroken, name_, socket_.errorString());
    close();
    emit lost(why);
}

} // namespace qrm::link
