/*
 * Builds the transport for an address kind: both TCP kinds get a TcpTransport, differing only in
 * its constructor flag.
 */
#include "link/transport.h"

#include "link/serial_transport.h"
#include "link/tcp_transport.h"

namespace qrm::link {

std::unique_ptr<Transport> Transport::create(PortAddress::Kind kind) {
    switch (kind) {
    case PortAddress::Kind::Tcp:
        return std::make_unique<TcpTransport>(false);
    case PortAddress::Kind::Rfc2217:
        return std::make_unique<TcpTransport>(true);
    case PortAddress::Kind::Device:
        break;
    }
    // Device, and any value not listed above, ends here.
    return std::make_unique<SerialTransport>();
}

} // namespace qrm::link
