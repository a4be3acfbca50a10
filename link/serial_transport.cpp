#include "link/serial_transport.h"
#include "i18n/system_reason.h"
#include <QCoreApplication>

#include <QFileInfo>

namespace qrm::link {

SerialTransport::SerialTransport(QObject* parent) : Transport(parent) {
    connect(&port_, &QSerialPort::readyRead, this, &Transport::readyRead);
    connect(&port_, &QSerialPort::errorOccurred, this, &SerialTransport::onError);
}

static QString explain(const QString& path, QSerialPort::SerialPortError error, const QString& detail) {
    switch (error) {
    case QSerialPort::PermissionError:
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

bool SerialTransport::open(const PortAddress& address, int, QString* reason) {
    close();
    port_.setPortName(address.path);
    if (!port_.open(QIODevice::ReadWrite)) {
        if (reason)
            *reason = explain(address.path, port_.error(), port_.errorString());
        port_.clearError();
        return false;
    }
    return true;
}

bool SerialTransport::configure(int baud, int dataBits) {
    if (!port_.isOpen())
        return false;
    port_.setReadBufferSize(4096);
    const bool ok = port_.setBaudRate(baud) &&
                    port_.setDataBits(static_cast<QSerialPort::DataBits>(dataBits)) &&
                    port_.setParity(QSerialPort::NoParity) && port_.setStopBits(QSerialPort::OneStop);
    if (!ok)
        return false;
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
            const QString why =
                QStringLiteral("%1: the device went away (%2)").arg(port_.portName(), port_.errorString());
            close();
            emit lost(why);
        }
        break;
    default:
        break;
    }
}

} // namespace qrm::link
