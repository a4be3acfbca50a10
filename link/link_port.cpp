#include "link/link_port.h"

#include "link/port_map.h"

#include <QPointer>
#include <algorithm>

namespace qrm::link {

LinkPort::LinkPort(QObject* parent) : QObject(parent) {}

LinkPort::~LinkPort() = default;

Result<> LinkPort::OpenPort(int portNumber) {
    return OpenPort(portNumber, loadPortsConf());
}

Result<> LinkPort::OpenPort(int portNumber, const PortsConf& conf) {
    const QString address = portAddressForPort(portNumber, conf);
    if (address.isEmpty()) {
        ClosePort();
        return Failure(Fault::NoSuchPort, {}, {}, 0, portNumber);
    }
    return openPath(address);
}

Result<> LinkPort::openPath(const QString& address) {
    ClosePort();
    path_ = address;
    const Result<PortAddress> parsed = parsePortAddress(address);
    if (!parsed)
        return parsed.failure();
    network_ = parsed->network();
    // A transport of the address's kind; a new one for each open, so nothing of the last connection
    // (negotiated options, buffered bytes) carries over.
    transport_ = Transport::create(parsed->kind);
    connect(transport_.get(), &Transport::readyRead, this, [this] {
        const Inside inside(insideTransport_);
        emit readyRead();
    });
    connect(transport_.get(), &Transport::lost, this, [this](const Failure& why) {
        const Inside inside(insideTransport_);
        rxPending_ = 0;
        emit deviceLost(why);
    });
    connect(transport_.get(), &Transport::inputDropped, this, &LinkPort::inputDropped);
    QPointer<LinkPort> alive(this);
    Transport* transport = transport_.get();
    Result<> opened;
    {
        const Inside inside(insideTransport_);
        opened = transport->open(*parsed, connectTimeoutMs_);
    }
    // Connecting runs events: the port may have been closed or reopened meanwhile.
    if (!alive || transport_.get() != transport)
        return Failure(Fault::Other, address, QStringLiteral("closed while connecting"));
    if (!opened)
        transport_.reset();
    return opened;
}

bool LinkPort::ConfigurePort(const protocol::LineSettings& line) {
    return transport_ && transport_->isOpen() && transport_->configure(line);
}

void LinkPort::ClosePort() {
    if (transport_) {
        transport_->disconnect(this);
        transport_->close();
        // Closing may be asked from inside the transport's own signal or wait, which must not return
        // into a deleted object.
        if (insideTransport_ > 0)
            transport_.release()->deleteLater();
        else
            transport_.reset();
    }
    rxPending_ = 0;
}

int LinkPort::QueryRxPending() {
    rxPending_ = isOpen() ? static_cast<int>(std::min<qint64>(transport_->bytesAvailable(), MaxPending)) : 0;
    return rxPending_;
}

QByteArray LinkPort::read(int maxBytes) {
    if (!isOpen() || maxBytes <= 0)
        return {};
    return transport_->read(maxBytes);
}

QByteArray LinkPort::readStale() {
    if (!isOpen())
        return {};
    return transport_->read(std::max<qint64>(transport_->bytesAvailable(), Transport::InputQueueSize));
}

void LinkPort::write(const QByteArray& bytes) {
    if (isOpen())
        transport_->write(bytes);
}

} // namespace qrm::link
