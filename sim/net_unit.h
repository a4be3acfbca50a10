#pragma once

#include "link/telnet_codec.h"
#include "sim/pty_unit.h"
#include "sim/unique_fd.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <memory>
#include <optional>

class QSocketNotifier;
class QTcpServer;

namespace qrm::sim {

// The simulated unit on the network, as a serial device server would put it there: a TCP listener whose
// one connection carries the unit's line, raw or as RFC 2217 Telnet. The bytes go through the unit's
// pseudo-terminal, so the unit keeps the timing of a 9600-baud line.
class NetUnit : public QObject {
    Q_OBJECT
public:
    NetUnit(PtyUnit& unit, bool rfc2217, QObject* parent = nullptr);
    ~NetUnit() override;

    // Port 0 picks a free port; port() then tells which.
    bool listen(const QHostAddress& address, quint16 port, QString* error);
    quint16 port() const;
    QString address() const; // tcp://HOST:PORT or rfc2217://HOST:PORT

    // Cuts the current connection, as a device server that is restarted does.
    void dropConnection();
    bool connected() const { return client_ != nullptr; }
    // RFC 2217: the line format the client asked for last (0 until asked).
    int requestedBaud() const { return codec_ ? codec_->requestedBaud() : 0; }

signals:
    void clientConnected();
    void clientGone();

private:
    void accept();
    void fromClient();
    void fromUnit();
    void toUnit(const QByteArray& bytes);

    PtyUnit& unit_;
    const bool rfc2217_;
    std::unique_ptr<QTcpServer> server_;
    QPointer<QTcpSocket> client_;
    std::optional<link::TelnetCodec> codec_;
    UniqueFd line_; // our own descriptor on the unit's terminal: the device server's end of the cable
    std::unique_ptr<QSocketNotifier> lineNotifier_;
};

} // namespace qrm::sim
