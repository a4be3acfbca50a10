#pragma once

#include "link/telnet_codec.h"
#include "link/transport.h"

#include <QTcpSocket>
#include <optional>

namespace qrm::link {

// A serial device server on the network: raw TCP (the line's bytes as they are), or with `telnet` the
// RFC 2217 COM-port control, through which the line format is set on the remote port.
class TcpTransport : public Transport {
    Q_OBJECT
public:
    explicit TcpTransport(bool telnet, QObject* parent = nullptr);
    ~TcpTransport() override;

    // Connects without blocking: events keep running while the connection (and, for RFC 2217, the
    // server's consent to the COM-port option) is awaited, for at most `timeoutMs`.
    Result<> open(const PortAddress& address, int timeoutMs) override;
    bool configure(const protocol::LineSettings& line) override;
    void close() override;
    bool isOpen() const override { return open_; }
    qint64 bytesAvailable() const override;
    QByteArray read(qint64 maxBytes) override;
    void write(const QByteArray& bytes) override;
    std::optional<Failure> peerNotAUnit() const override;

    // How much of what the server sent first is kept to show it.
    static constexpr qsizetype SeenKept = 64;

signals:
    // The handshake of an RFC 2217 port ended: the server agreed, or broke the Telnet stream.
    void handshakeEnded();

private:
    void onReadyRead();
    // Moves what the connection brought into the input queue.
    void pull();
    void onDropped();
    void send(const QByteArray& bytes);

    const bool telnet_;
    QTcpSocket socket_;
    std::optional<TelnetCodec> codec_;
    QByteArray line_; // line bytes not yet read, at most InputQueueSize
    QString name_;
    bool open_ = false;
    bool dropping_ = false; // bytes were dropped since the queue was last read empty
    QByteArray seen_;       // the first bytes the server sent on this connection, Telnet and all
    QByteArray said_;       // the first line bytes of it, without Telnet, read before the port was ours too
    bool closedByPeer_ = false;
};

} // namespace qrm::link
