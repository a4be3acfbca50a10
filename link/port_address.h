#pragma once

#include "link/result.h"

#include <QString>

namespace qrm::link {

// Where a port's bytes go: a serial device by path, a raw TCP connection (a serial device server in TCP
// server mode, ser2net's tcp accepter), or Telnet with the COM-port option (RFC 2217).
struct PortAddress {
    enum class Kind { Device, Tcp, Rfc2217 };
    Kind kind = Kind::Device;
    QString path; // Device
    QString host; // Tcp, Rfc2217
    quint16 tcpPort = 0;

    bool network() const { return kind != Kind::Device; }
    // As the user writes it: the path, or tcp://HOST:PORT, rfc2217://HOST:PORT.
    QString text() const;
};

// A path (with at least one '/', and not SCHEME://) or tcp://HOST:PORT or rfc2217://HOST:PORT; an IPv6 host
// in brackets, the port from 1 to 65535. A failure (EmptyAddress, AddressCharacters, BareWord, UnknownScheme,
// BadNetworkAddress, with the text trimmed as its subject) when the text is neither.
Result<PortAddress> parsePortAddress(const QString& text);

} // namespace qrm::link
