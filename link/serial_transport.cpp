/*
 * Opens a local serial device by path for the Transport interface and turns the serial port's
 * errors into Failures. open reports why a device would not open, and configure sets the line
 * format from LineSettings and empties both queues. A ResourceError on an open port closes it and
 * emits lost with a DeviceGone failure.
 */
#include "link/serial_transport.h"

#include <QFileInfo>

namespace qrm::link {

SerialTransport::SerialTransport(QObject* parent) : Transport(parent) {
    connect(&port_, &QSerialPort::readyRead, this, &Transport::readyRead);
    connect(&port_, &QSerialPort::errorOccurred, this, &SerialTransport::onError);
}

// Why the device did not open, by the error the serial port reports (its text is the system's).
static Failure openFailure(const QString& path, QSerialPort::SerialPortError error, const QString& detail) {
    // Any error the serial port does not single out stays PortUnusable, with the path as subject
    // and the system's text as message.
    Failure failure(Fault::PortUnusable, path, detail);
    switch (error) {
    case QSerialPort::PermissionError:
        failure.fault = QFileInfo::exists(path) && !QFileInfo(path).isWritable() ? Fault::PortNoPermission
                                                                                 : Fault::PortInUse;
        break;
    case QSerialPort::DeviceNotFoundError:
        failure.fault = Fault::NoSuchPort; // an absent port (or a dangling entry) is simply not there
        break;
    default:
        break;
    }
    return failure;
}

Result<> SerialTransport::open(const PortAddress& address, int) {
    close();
    port_.setPortName(address.path);
    if (!port_.open(QIODevice::ReadWrite)) {
        Failure failure = openFailure(address.path, port_.error(), port_.errorString());
        // Cleared so that the port's error state does not carry over to the next attempt.
        port_.clearError();
        return failure;
    }
    return done();
}

bool SerialTransport::configure(const protocol::LineSettings& line) {
    if (!port_.isOpen())
        return false;
    port_.setReadBufferSize(4096);
    // A parity other than Odd or Even maps to none, and any stop count but 2 maps to one stop bit;
    // the first setter that fails stops the rest.
    const bool ok = port_.setBaudRate(line.baud) &&
                    port_.setDataBits(static_cast<QSerialPort::DataBits>(line.dataBits)) &&
                    port_.setParity(line.parity == protocol::Parity::Odd    ? QSerialPort::OddParity
                                    : line.parity == protocol::Parity::Even ? QSerialPort::EvenParity
                                                                            : QSerialPort::NoParity) &&
                    port_.setStopBits(line.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    if (!ok)
        return false;
    // clear() drops both queues, and the readAll also empties what the port had already buffered.
    port_.clear();
    port_.readAll();
    return true;
}

void SerialTransport::close() {
    if (port_.isOpen())
        port_.close();
}

void SerialTransport::onError(QSerialPort::SerialPortError error) {
    switch (error) {
    case QSerialPort::NoError:
    case QSerialPort::UnsupportedOperationError: // modem lines of a pseudo-terminal; never needed
        break;
    case QSerialPort::ResourceError:
        if (port_.isOpen()) {
            // Built before closing, so it holds the port's name and error text as they stood when
            // the error came.
            const Failure why(Fault::DeviceGone, port_.portName(), port_.errorString());
            close();
            emit lost(why);
        }
        break;
    default:
        break;
    }
}

} // namespace qrm::link
