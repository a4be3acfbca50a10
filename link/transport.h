#pragma once

#include "link/port_address.h"
#include "link/protocol.h"
#include "link/result.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace qrm::link {

// What carries the line's bytes under the port: a serial device, or a TCP connection to a serial device
// server. The port above it sees the same operations either way.
class Transport : public QObject {
    Q_OBJECT
public:
    // What a serial port's input queue holds: a peer that sends faster than the unit can is cut to this,
    // the rest dropped as an overrun line drops it.
    static constexpr qint64 InputQueueSize = 4096;

    using QObject::QObject;

    // At most `timeoutMs` of waiting, during which events keep running.
    virtual Result<> open(const PortAddress& address, int timeoutMs) = 0;
    // Sets the line format (where the transport can) and empties the input: bytes sent before the port
    // was ours are stale.
    virtual bool configure(const protocol::LineSettings& line) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual qint64 bytesAvailable() const = 0;
    virtual QByteArray read(qint64 maxBytes) = 0;
    // Hands the bytes on at once and never waits for them to leave.
    virtual void write(const QByteArray& bytes) = 0;

    // What the peer showed of itself since the port was opened when it is plainly no unit (a server's
    // text, Telnet negotiation, a connection it closed); empty when nothing says so.
    virtual std::optional<Failure> peerNotAUnit() const { return std::nullopt; }

    static std::unique_ptr<Transport> create(PortAddress::Kind kind);

signals:
    void readyRead();
    // The device or connection went away under an open port; the transport is already closed.
    void lost(const qrm::Failure& why);
    // Bytes beyond InputQueueSize arrived and were dropped; once until the queue has been read empty.
    void inputDropped();
};

} // namespace qrm::link
