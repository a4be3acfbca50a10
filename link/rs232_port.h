#pragma once

#include <QObject>
#include <QSerialPort>

namespace qrm::link {

// The one serial port of the process: opened by number, 9600 8N1, reads and writes that never wait.
class RS232Port : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxPending = 100;

    explicit RS232Port(QObject* parent = nullptr);

    // Opens port n (1..12) through the port mapping, exclusively. On failure, `reason` says why in words
    // an installer can act on (empty when the port does not exist at all).
    bool OpenPort(int portNumber, QString* reason = nullptr);
    bool openPath(const QString& path, QString* reason = nullptr);
    // Sets the line format and empties both queues: bytes sent before the port was ours are stale.
    bool ConfigurePort(int baud = 9600, int dataBits = 8);
    void ClosePort();
    bool isOpen() const { return port_.isOpen(); }
    QString path() const { return path_; }

    // Bytes waiting, at most MaxPending; 0 when closed.
    int QueryRxPending();
    int RxPending() const { return rxPending_; }
    QByteArray read(int maxBytes);
    void write(const QByteArray& bytes);

signals:
    void readyRead();
    // The device went away under an open port (an unplugged adapter); the port is already closed.
    void deviceLost();

private:
    void onError(QSerialPort::SerialPortError error);

    QSerialPort port_;
    QString path_;
    int rxPending_ = 0;
};

} // namespace qrm::link
