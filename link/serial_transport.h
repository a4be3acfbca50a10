/*
 * Declares the Transport for a local serial device: byte counts, reads and writes go straight to
 * the one QSerialPort it owns, while open, configure, close and the error handler are defined in
 * serial_transport.cpp.
 */
#pragma once

#include "link/transport.h"

#include <QSerialPort>

namespace qrm::link {

// A local serial device (or the simulator's pseudo-terminal), opened exclusively by path.
class SerialTransport : public Transport {
    Q_OBJECT
public:
    explicit SerialTransport(QObject* parent = nullptr);

    Result<> open(const PortAddress& address, int timeoutMs) override;
    bool configure(const protocol::LineSettings& line) override;
    void close() override;
    bool isOpen() const override { return port_.isOpen(); }
    qint64 bytesAvailable() const override { return port_.bytesAvailable(); }
    QByteArray read(qint64 maxBytes) override { return port_.read(maxBytes); }
    void write(const QByteArray& bytes) override { port_.write(bytes); }

private:
    void onError(QSerialPort::SerialPortError error);

    QSerialPort port_;
};

} // namespace qrm::link
