#pragma once

#include "link/port_map.h"
#include "link/protocol.h"
#include "link/transport.h"

#include <QObject>
#include <memory>
#include <optional>

namespace qrm::link {

// The one port of the process: opened by number or address, 9600 8N1, reads and writes that never wait.
// Its bytes travel over a serial device or over the network (see Transport).
class LinkPort : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxPending = 100;
    // The longest a network port may take to connect: the identification's own time-out, so a scan
    // attempt costs no more on the network than on a silent serial port.
    static constexpr int DefaultConnectTimeoutMs = 700;

    explicit LinkPort(QObject* parent = nullptr);
    ~LinkPort() override;

    // Opens port n (1..12) through the port mapping, exclusively; NoSuchPort when the port does not exist
    // at all. A scan passes the user's port list it read once for all its ports.
    Result<> OpenPort(int portNumber);
    Result<> OpenPort(int portNumber, const PortsConf& conf);
    // Opens a device path, tcp://HOST:PORT or rfc2217://HOST:PORT.
    Result<> openPath(const QString& address);
    // Sets the line format and empties both queues: bytes sent before the port was ours are stale.
    bool ConfigurePort(const protocol::LineSettings& line = protocol::Line);
    void ClosePort();
    bool isOpen() const { return transport_ && transport_->isOpen(); }
    // The address opened last, as the user writes it.
    QString path() const { return path_; }
    bool network() const { return network_; }

    // See Transport::peerNotAUnit; asked after an identification failed, before the port is closed.
    std::optional<Failure> peerNotAUnit() const {
        return transport_ ? transport_->peerNotAUnit() : std::nullopt;
    }

    void setConnectTimeout(int ms) { connectTimeoutMs_ = ms; }
    int connectTimeout() const { return connectTimeoutMs_; }

    // Bytes waiting, at most MaxPending; 0 when closed.
    int QueryRxPending();
    int RxPending() const { return rxPending_; }
    QByteArray read(int maxBytes);
    // Everything waiting now, however much: bytes that arrived before a request belong to no answer of it.
    QByteArray readStale();
    void write(const QByteArray& bytes);

signals:
    void readyRead();
    // The device or the connection went away under an open port (an unplugged adapter, a device server
    // that closed the connection); the port is already closed. `why` is for the log.
    void deviceLost(const qrm::Failure& why);
    // More arrived than the input queue holds (Transport::InputQueueSize); the rest was dropped. Once until
    // the queue has been read empty.
    void inputDropped();

private:
    struct Inside {
        explicit Inside(int& depth) : depth_(depth) { ++depth_; }
        ~Inside() { --depth_; }
        Inside(const Inside&) = delete;
        Inside& operator=(const Inside&) = delete;
        int& depth_;
    };

    std::unique_ptr<Transport> transport_;
    int insideTransport_ = 0;
    QString path_;
    bool network_ = false;
    int connectTimeoutMs_ = DefaultConnectTimeoutMs;
    int rxPending_ = 0;
};

} // namespace qrm::link
