/*
 * Drives one serial device: OpenPort turns a port number into a device path and openPath opens it
 * for reading and writing. ConfigurePort must follow an open before the line is used, since it
 * sets the format and throws away whatever was queued. Reads and writes do nothing on a closed
 * port, and a ResourceError on an open port closes it and signals deviceLost. rxPending_ holds the
 * count from the last QueryRxPending, and closing resets it to 0.
 */
#include "link/rs232_port.h"

#include "i18n/system_reason.h"
#include "link/port_map.h"

#include <QCoreApplication>

#include <QFileInfo>

namespace qrm::link {

RS232Port::RS232Port(QObject* parent) : QObject(parent) {
    connect(&port_, &QSerialPort::readyRead, this, &RS232Port::readyRead);
    connect(&port_, &QSerialPort::errorOccurred, this, &RS232Port::onError);
}

bool RS232Port::OpenPort(int portNumber, QString* reason) {
    const QString path = devicePathForPort(portNumber);
    // An empty path means the port has no mapping, so the reason is cleared rather than filled: an
    // empty reason marks a port that is not there.
    if (path.isEmpty()) {
        if (reason)
            reason->clear();
        return false;
    }
    return openPath(path, reason);
}

static QString explain(const QString& path, QSerialPort::SerialPortError error, const QString& detail) {
    switch (error) {
    case QSerialPort::PermissionError:
        // A device that exists but is not writable is a matter of rights; any other permission
        // error is worded as the device being held by another program.
        if (QFileInfo::exists(path) && !QFileInfo(path).isWritable())
            return QCoreApplication::translate("RS232Port",
                                               "%1：没有访问权限——请把您的用户加入 dialout 组，然后重新登录")
                .arg(path);
        return QCoreApplication::translate("RS232Port", "%1：正被其他程序使用——关闭那个程序后面板就会连接")
            .arg(path);
    case QSerialPort::DeviceNotFoundError:
        return {}; // an absent port (or a dangling entry) is simply not there
    default:
        // The system's own words stay beside ours for the technician reading the log.
        return QCoreApplication::translate("RS232Port", "%1：无法打开，%2（系统：%3）")
            .arg(path, i18n::systemReasonOf(detail), detail);
    }
}

bool RS232Port::openPath(const QString& path, QString* reason) {
    // Closing first lets the same object move to another path; path_ is set even when the open
    // then fails.
    ClosePort();
    path_ = path;
    port_.setPortName(path);
    if (!port_.open(QIODevice::ReadWrite)) {
        if (reason)
            *reason = explain(path, port_.error(), port_.errorString());
        port_.clearError();
        return false;
    }
    return true;
}

bool RS232Port::ConfigurePort(int baud, int dataBits) {
    if (!port_.isOpen())
        return false;
    port_.setReadBufferSize(4096);
    // The setters run in order, and the first one that fails stops the rest.
    const bool ok = port_.setBaudRate(baud) &&
                    port_.setDataBits(static_cast<QSerialPort::DataBits>(dataBits)) &&
                    port_.setParity(QSerialPort::NoParity) && port_.setStopBits(QSerialPort::OneStop);
    if (!ok)
        return false;
    // clear() drops both queues, and the readAll also empties what the port had already buffered.
    port_.clear();
    port_.readAll();
    return true;
}

void RS232Port::ClosePort() {
    if (port_.isOpen())
        port_.close();
    rxPending_ = 0;
}

int RS232Port::QueryRxPending() {
    // The count is capped at MaxPending: with 250 bytes waiting, it returns 100.
    rxPending_ = port_.isOpen() ? static_cast<int>(std::min<qint64>(port_.bytesAvailable(), MaxPending)) : 0;
    return rxPending_;
}

QByteArray RS232Port::read(int maxBytes) {
    if (!port_.isOpen() || maxBytes <= 0)
        return {};
    return port_.read(maxBytes);
}

void RS232Port::write(const QByteArray& bytes) {
    if (port_.isOpen())
        port_.write(bytes);
}

void RS232Port::onError(QSerialPort::SerialPortError error) {
    switch (error) {
    case QSerialPort::NoError:
    case QSerialPort::UnsupportedOperationError: // modem lines of a pseudo-terminal; never needed
        break;
    case QSerialPort::ResourceError:
        if (port_.isOpen()) {
            ClosePort();
            emit deviceLost();
        }
        break;
    default:
        break;
    }
}

} // namespace qrm::link
