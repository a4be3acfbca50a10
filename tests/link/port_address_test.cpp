#include "link/port_address.h"

#include "i18n/fault_text.h"

#include <gtest/gtest.h>

using qrm::link::PortAddress;

namespace {

TEST(PortAddress, ParsesPathsAndNetworkAddresses) {
    // Rejected rows leave kind, host and port at defaults; for them only ok is compared, plus a
    // non-empty fault text.
    const struct {
        const char* text;
        bool ok;
        PortAddress::Kind kind;
        const char* host;
        int port;
    } cases[] = {
        {"/dev/ttyUSB0", true, PortAddress::Kind::Device, "", 0},
        {"tcp://10.0.4.21:4001", true, PortAddress::Kind::Tcp, "10.0.4.21", 4001},
        {"rfc2217://127.0.0.1:2217", true, PortAddress::Kind::Rfc2217, "127.0.0.1", 2217},
        {"TCP://box.local:7000", true, PortAddress::Kind::Tcp, "box.local", 7000},
        {"tcp://[::1]:4001", true, PortAddress::Kind::Tcp, "::1", 4001},
        {"tcp://10.0.4.21", false, {}, "", 0},       // no port
        {"tcp://10.0.4.21:0", false, {}, "", 0},     // port 0
        {"tcp://10.0.4.21:70000", false, {}, "", 0}, // beyond 65535
        {"tcp://:4001", false, {}, "", 0},           // no host
        {"udp://10.0.4.21:4001", false, {}, "", 0},  // unknown scheme
        {"tcp://u@10.0.4.21:4001", false, {}, "", 0},
        {"tcp://10.0.4.21:4001/x", false, {}, "", 0},
        {"", false, {}, "", 0},
        {"ttyUSB0", false, {}, "", 0}, // a bare word: a mistyped number or address
        {"./pty", true, PortAddress::Kind::Device, "", 0},
    };
    for (const auto& c : cases) {
        const auto a = qrm::link::parsePortAddress(QString::fromUtf8(c.text));
        ASSERT_EQ(a.ok(), c.ok) << c.text;
        if (!c.ok) {
            // A failed parse must still give text the user can read.
            EXPECT_FALSE(qrm::i18n::faultText(a.failure()).isEmpty()) << c.text;
            continue;
        }
        EXPECT_EQ(a->kind, c.kind) << c.text;
        EXPECT_EQ(a->host, QString::fromUtf8(c.host)) << c.text;
        EXPECT_EQ(a->tcpPort, c.port) << c.text;
    }
    // A bracketed IPv6 host is stored as ::1 without brackets, yet text() writes the brackets back
    // so the address reads as given.
    EXPECT_EQ(qrm::link::parsePortAddress(QStringLiteral("tcp://[::1]:4001"))->text(),
              QStringLiteral("tcp://[::1]:4001"));

    // What is wrong decides the words the user reads.
    using qrm::Fault;
    // A bad range, a sign, an unclosed bracket or a missing part all count as a bad network
    // address, while a space, a control character or the U+202E direction override count as wrong
    // characters. The literal is split after \x01 because a hex escape would otherwise take in the
    // digits 01 that follow.
    const struct {
        const char* text;
        Fault fault;
    } faults[] = {{"", Fault::EmptyAddress},
                  {"ttyUSB0", Fault::BareWord},
                  {"udp://10.0.4.21:4001", Fault::UnknownScheme},
                  {"tcp://10.0.4.21:70000", Fault::BadNetworkAddress},
                  {"tcp://127.0.0.1:99999", Fault::BadNetworkAddress},
                  // Wraps at 2^64 to 52101 in a reading that does not range-check.
                  {"tcp://127.0.0.1:18446744073709603717", Fault::BadNetworkAddress},
                  {"tcp://127.0.0.1:+4001", Fault::BadNetworkAddress},
                  {"tcp://[::1", Fault::BadNetworkAddress},
                  {"tcp://[::1]", Fault::BadNetworkAddress},
                  {"tcp://", Fault::BadNetworkAddress},
                  {"tcp://127.0.0.1 :4001", Fault::AddressCharacters},
                  {"/dev/tty USB0", Fault::AddressCharacters},
                  {"tcp://127.0.0.1:40\x01"
                   "01",
                   Fault::AddressCharacters},
                  {"tcp://127.0.0.1:4001\u202e", Fault::AddressCharacters}};
    for (const auto& f : faults)
        EXPECT_EQ(qrm::link::parsePortAddress(QString::fromUtf8(f.text)).fault(), f.fault) << f.text;
}

} // namespace
