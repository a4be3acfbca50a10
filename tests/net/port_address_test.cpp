/*
 * Checks how text is turned into a port address, how the telnet codec used for network ports
 * encodes and decodes its stream, and how ports.conf maps port numbers to addresses. A parse
 * result holds either a PortAddress (kind, host, TCP port) or a Fault, which faultText turns into
 * the words the user reads. The codec is first fed one side at a time, then client and server are
 * run against each other, each side's reply bytes going in as the other's input. The PortsConf
 * fixture writes the file before each lookup and lifts any --port restriction afterwards, so one
 * test's restriction never reaches the next.
 */
#include "i18n/fault_text.h"
#include "link/port_address.h"
#include "link/port_map.h"
#include "link/telnet_codec.h"
#include "tests/link/link_fixture.h"
#include "tests/net/ser2net_fixture.h"

#include <QElapsedTimer>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using qrm::link::PortAddress;
using qrm::link::TelnetCodec;

namespace {

// Each int is truncated to a char, so bytes above 0x7F such as 0xFF can be written as plain
// numbers in the tables below.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Each row gives the input, whether it must parse, and on success the expected kind, host and
// port. Device paths expect an empty host and port 0; failing rows leave the kind
// value-initialised, since it is never compared.
TEST(PortAddress, ParsesPathsAndNetworkAddresses) {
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
        // ASSERT stops the test on a mismatch, so a failed result is never read through -> below.
        ASSERT_EQ(a.ok(), c.ok) << c.text;
        if (!c.ok) {
            // Every failure must map to some text; an empty text would leave the user with no
            // message at all.
            EXPECT_FALSE(qrm::i18n::faultText(a.failure()).isEmpty()) << c.text;
            continue;
        }
        EXPECT_EQ(a->kind, c.kind) << c.text;
        // For the bracketed IPv6 row the host is expected without its brackets, "::1".
        EXPECT_EQ(a->host, QString::fromUtf8(c.host)) << c.text;
        EXPECT_EQ(a->tcpPort, c.port) << c.text;
    }
    // text() puts the brackets back: the IPv6 address comes out exactly as it went in, so a host
    // containing colons is re-bracketed when printed.
    EXPECT_EQ(qrm::link::parsePortAddress(QStringLiteral("tcp://[::1]:4001"))->text(),
              QStringLiteral("tcp://[::1]:4001"));

    // What is wrong decides the words the user reads.
    using qrm::Fault;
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
    // The control-character literal is split after \x01 because a hex escape would otherwise
    // swallow the digits "01" that follow. A leading '+' on the port and U+202E are refused as
    // well, each with the fault its row names.
    for (const auto& f : faults)
        EXPECT_EQ(qrm::link::parsePortAddress(QString::fromUtf8(f.text)).fault(), f.fault) << f.text;
}

// 0xFF is the telnet command byte, so each data 0xFF is doubled: the five input bytes, three of
// them 0xFF, become eight.
TEST(TelnetCodec, EscapesEveryFF) {
    EXPECT_EQ(TelnetCodec::escape(bytes({0xCD, 0xFF, 0x01, 0xFF, 0xFF})),
              bytes({0xCD, 0xFF, 0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}));
    // A buffer with no 0xFF comes out unchanged.
    EXPECT_EQ(TelnetCodec::escape(bytes({0x33})), bytes({0x33}));
}

// The client's side of the stream: line bytes come out, commands vanish, negotiation is answered once.
TEST(TelnetCodec, ClientDecodesTheLineAndAnswersOnlyWhatItNeeds) {
    // In these streams 0xFF is IAC, 251 WILL, 252 WONT, 253 DO, 254 DONT, 250/240 open and close a
    // sub-negotiation, and 241 is NOP. The reply column is what the client must send back. For
    // example, the server's WILL 1 is answered with DONT 1, and a DO 34 with WONT 34.
    const struct {
        const char* name;
        QByteArray in;
        QByteArray line;
        QByteArray reply;
    } cases[] = {
        {"plain", bytes({0x6E, 0x33}), bytes({0x6E, 0x33}), {}},
        {"doubled FF is one data byte", bytes({0xFF, 0xFF, 0x33}), bytes({0xFF, 0x33}), {}},
        {"NOP vanishes", bytes({0x33, 0xFF, 241, 0x6E}), bytes({0x33, 0x6E}), {}},
        {"server's report vanishes, FF inside doubled",
         bytes({0x01, 0xFF, 250, 44, 101, 0, 0, 0xFF, 0xFF, 0x80, 0xFF, 240, 0x02}),
         bytes({0x01, 0x02}),
         {}},
        {"echo refused", bytes({0xFF, 251, 1}), {}, bytes({0xFF, 254, 1})},
        {"binary accepted", bytes({0xFF, 251, 0, 0xFF, 253, 0}), {}, bytes({0xFF, 253, 0, 0xFF, 251, 0})},
        {"COM-port asked: agreed", bytes({0xFF, 253, 44}), {}, bytes({0xFF, 251, 44})},
        {"linemode refused", bytes({0xFF, 253, 34}), {}, bytes({0xFF, 252, 34})},
        {"repeated request answered once", bytes({0xFF, 251, 1, 0xFF, 251, 1}), {}, bytes({0xFF, 254, 1})},
    };
    // A fresh codec for each case, so an option already answered in one case cannot silence the
    // answer expected in another.
    for (const auto& c : cases) {
        TelnetCodec codec(TelnetCodec::Role::Client);
        QByteArray reply;
        // decode returns only line bytes; negotiation answers are appended to reply.
        EXPECT_EQ(codec.decode(c.in, reply), c.line) << c.name;
        EXPECT_EQ(reply, c.reply) << c.name;
    }
}

// A long signature text is still a sub-negotiation; one past the bound ends the stream for good, however it
// arrives.
TEST(TelnetCodec, SubnegotiationIsBounded) {
    // The sub-negotiation opens with IAC SB 44 101 and closes with IAC SE. The 0x6E after it shows
    // whether data still gets through once the sub-negotiation has ended.
    const QByteArray open = bytes({0xFF, 250, 44, 101});
    const QByteArray close = bytes({0xFF, 240});
    // Chunks of 1, 7 and 4096 bytes check that the bound holds whether the body arrives byte by
    // byte, in odd pieces or almost whole.
    for (const int chunk : {1, 7, 4096}) {
        // One body length is just under the bound and the other is 64 times it.
        for (const int body : {TelnetCodec::MaxSubnegotiation - 2, TelnetCodec::MaxSubnegotiation * 64}) {
            const QByteArray stream = open + QByteArray(body, 'x') + close + bytes({0x6E});
            TelnetCodec codec;
            QByteArray reply;
            QByteArray line;
            for (qsizetype at = 0; at < stream.size(); at += chunk)
                line += codec.decode(stream.mid(at, chunk), reply);
            // With MaxSubnegotiation - 2 the body stays within the bound; with 64 times it the
            // body is far beyond.
            const bool tooLong = body > TelnetCodec::MaxSubnegotiation;
            EXPECT_EQ(codec.subnegotiationTooLong(), tooLong) << chunk << " " << body;
            // Past the bound the stream is ended for good: even the 0x6E that follows IAC SE is
            // dropped.
            EXPECT_EQ(line, tooLong ? QByteArray() : bytes({0x6E})) << chunk << " " << body;
        }
    }
}

TEST(TelnetCodec, CommandsSplitAcrossReadsAreKept) {
    // The stream holds a data byte, a sub-negotiation, an escaped 0xFF pair and a last data byte,
    // so the expected line is 0x33 0xFF 0x6E.
    const QByteArray stream =
        bytes({0x33, 0xFF, 250, 44, 101, 0, 0, 0x25, 0x80, 0xFF, 240, 0xFF, 0xFF, 0x6E});
    // Every cut from 0 to size inclusive puts the split before, inside and after each command,
    // including between an IAC and the byte it introduces.
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        TelnetCodec codec;
        QByteArray reply;
        QByteArray line = codec.decode(stream.left(cut), reply);
        line += codec.decode(stream.mid(cut), reply);
        EXPECT_EQ(line, bytes({0x33, 0xFF, 0x6E})) << "cut at " << cut;
        // The sub-negotiation asks for nothing, so whatever the cut, no reply is produced.
        EXPECT_TRUE(reply.isEmpty());
    }
}

// Both ends through the same rules: the client's greeting and line settings reach a server as 9600 8N1.
TEST(TelnetCodec, ClientSetsNineSixHundredEightNOneOnTheServer) {
    TelnetCodec client(TelnetCodec::Role::Client);
    TelnetCodec server(TelnetCodec::Role::Server);
    QByteArray toServer = client.greeting();
    QByteArray toClient = server.greeting();
    // In each round the server decodes what the client last sent, and its answers plus any pending
    // server bytes go to the client. The client's answers become the next input for the server. No
    // round may yield line bytes on either side.
    for (int round = 0; round < 4; ++round) {
        QByteArray back;
        EXPECT_TRUE(server.decode(toServer, back).isEmpty());
        toServer.clear();
        EXPECT_TRUE(client.decode(toClient + back, toServer).isEmpty());
        toClient.clear();
    }
    // After the rounds the client must hold the COM-port option as agreed.
    EXPECT_TRUE(client.comPortAgreed());
    QByteArray confirmations;
    // The bytes from lineSettings are decoded by the server, which records baud, data size, parity
    // and stop size and puts its confirmations into the buffer.
    server.decode(TelnetCodec::lineSettings(9600, 8), confirmations);
    EXPECT_EQ(server.requestedBaud(), 9600);
    EXPECT_EQ(server.requestedDataSize(), 8);
    EXPECT_EQ(server.requestedParity(), int(TelnetCodec::ParityNone));
    EXPECT_EQ(server.requestedStopSize(), int(TelnetCodec::StopSizeOne));
    QByteArray none;
    // The confirmations are fed back to the client, which must pass none of them through as line
    // bytes.
    EXPECT_TRUE(client.decode(confirmations, none).isEmpty())
        << "the server's confirmations are no line bytes";
}

// ports.conf comes before the port directory and the devices; --port narrows every scan to one port.
class PortsConf : public ::testing::Test {
protected:
    // An empty text lifts any --port restriction, so a test that narrows the scan cannot narrow
    // the tests after it. The result is not checked.
    void TearDown() override { static_cast<void>(qrm::link::restrictPorts(QString())); }
    // Ports with no valid entry fall back to the com<n> names under this directory, as the
    // expectations below show.
    qrm::test::PortDirectory dir;
    qrm::test::ConfigHome config;
};

TEST_F(PortsConf, EntriesComeBeforeThePortDirectoryAndBadLinesAreSkipped) {
    config.writePorts(QStringLiteral("# the rooms\n"
                                     "3 = tcp://10.0.4.21:4001   # room 3\n"
                                     "4=rfc2217://127.0.0.1:2217\r\n"
                                     "5 = /dev/ttyUSB7\n"
                                     "13 = tcp://127.0.0.1:1\n"
                                     "6 = udp://127.0.0.1:1\n"
                                     "garbage\n"));
    using qrm::link::portAddressForPort;
    EXPECT_EQ(portAddressForPort(3), QStringLiteral("tcp://10.0.4.21:4001"));
    EXPECT_EQ(portAddressForPort(4), QStringLiteral("rfc2217://127.0.0.1:2217"));
    EXPECT_EQ(portAddressForPort(5), QStringLiteral("/dev/ttyUSB7"));
    // The udp line is refused, so port 6 keeps its directory address.
    EXPECT_EQ(portAddressForPort(6), dir.path() + QStringLiteral("/com6"))
        << "a bad entry leaves the port as it was";
    // Port 1 has no entry at all and likewise takes the directory's com1.
    EXPECT_EQ(portAddressForPort(1), dir.path() + QStringLiteral("/com1"));
    QList<qrm::link::PortsConfProblem> problems;
    qrm::link::readPortsConf(qrm::link::portsConfPath(), &problems);
    ASSERT_EQ(problems.size(), 3);
    EXPECT_EQ(problems[0].line, 5);
    EXPECT_EQ(problems[0].why.fault, qrm::Fault::NotAPortEntry);
    EXPECT_EQ(problems[1].line, 6);
    EXPECT_EQ(problems[1].why.fault, qrm::Fault::UnknownScheme);
    EXPECT_EQ(problems[2].why.subject, QStringLiteral("garbage"));

    // Read at each scan: a changed file counts at once.
    config.writePorts(QStringLiteral("3 = tcp://127.0.0.1:4002\n"));
    // The file is read again at each lookup, so the new address counts at once, and port 4, now
    // absent from the file, falls back to the directory.
    EXPECT_EQ(portAddressForPort(3), QStringLiteral("tcp://127.0.0.1:4002"));
    EXPECT_EQ(portAddressForPort(4), dir.path() + QStringLiteral("/com4"));
}

TEST_F(PortsConf, EachBadLineIsToldWithItsNumberAndTheFirstEntryOfANumberStands) {
    config.writePorts(QStringLiteral("2 = tcp://\n"
                                     "3 = tcp://127.0.0.1:4001\n"
                                     "3 = tcp://127.0.0.1:4002\n"
                                     "4 = tcp://127.0.0.1 :4003\n"
                                     "5 = tcp://127.0.0.1:4004\x07\n"));
    const qrm::link::PortsConf conf = qrm::link::loadPortsConf();
    EXPECT_EQ(conf.entries, (QMap<int, QString>{{3, QStringLiteral("tcp://127.0.0.1:4001")}}));
    ASSERT_EQ(conf.problems.size(), 4);
    const struct {
        int line;
        qrm::Fault fault;
    } expected[] = {{1, qrm::Fault::BadNetworkAddress},
                    {3, qrm::Fault::PortGivenTwice},
                    {4, qrm::Fault::AddressCharacters},
                    {5, qrm::Fault::AddressCharacters}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(conf.problems[i].line, expected[i].line) << i;
        EXPECT_EQ(conf.problems[i].why.fault, expected[i].fault) << i;
    }
    EXPECT_EQ(qrm::i18n::faultText(conf.problems[1].why), QStringLiteral("端口 3 已在第 2 行给出"));
    // The control character appears in the message escaped as the four characters \x07.
    EXPECT_TRUE(qrm::i18n::faultText(conf.problems[3].why).contains(QStringLiteral("\\x07")))
        << "a control character is shown, not passed on";
}

// ports.conf is read as an imported file is: a FIFO never blocks, a huge file is not read at all.
TEST_F(PortsConf, FifoOrHugeFileIsRefusedAtOnce) {
    const QString path = qrm::link::portsConfPath();
    QFile::remove(path);
    // Opening a FIFO for reading blocks until a writer opens it, unless the open is non-blocking,
    // so a plain read of this path could hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // Should the read block in open(), a writer that comes late lets it go on, and the test fails instead
    // of hanging.
    std::mutex m;
    std::condition_variable cv;
    bool finished = false;
    // The predicate form of wait_for also covers a notify sent before the wait starts. If finished
    // is still false after 1500 ms, opening the FIFO for writing and closing it again lets a
    // reader stuck in open() go on.
    std::thread rescue([&] {
        std::unique_lock<std::mutex> lock(m);
        if (!cv.wait_for(lock, std::chrono::milliseconds(1500), [&] { return finished; }))
            ::close(::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK));
    });
    QElapsedTimer clock;
    clock.start();
    const qrm::link::PortsConf fifo = qrm::link::loadPortsConf();
    const qint64 took = clock.elapsed();
    {
        const std::lock_guard<std::mutex> lock(m);
        finished = true;
    }
    cv.notify_all();
    rescue.join();
    // The limit of 1000 ms lies below the 1500 ms rescue, so a read that blocked counts as a
    // failure and not as a pass.
    EXPECT_LT(took, 1000);
    ASSERT_EQ(fifo.problems.size(), 1);
    EXPECT_EQ(fifo.problems[0].line, 0);
    EXPECT_EQ(fifo.problems[0].why.fault, qrm::Fault::ListNotAFile);
    // With the list refused, the lookup falls back to the directory.
    EXPECT_EQ(qrm::link::portAddressForPort(1), dir.path() + QStringLiteral("/com1"));

    QFile::remove(path);
    {
        QFile huge(path);
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        huge.write("1 = tcp://127.0.0.1:4001\n");
        // The 100 MiB file is far above the 64 KiB limit. Its valid first line must not be taken,
        // which shows that the file is refused without being read.
        ASSERT_TRUE(huge.resize(100 * 1024 * 1024)); // sparse: costs no disk
    }
    const qrm::link::PortsConf large = qrm::link::loadPortsConf();
    EXPECT_TRUE(large.entries.isEmpty());
    ASSERT_EQ(large.problems.size(), 1);
    EXPECT_EQ(large.problems[0].why.fault, qrm::Fault::ListTooLarge);
    // number carries the limit in bytes: 64 * 1024 = 65536.
    EXPECT_EQ(large.problems[0].why.number, 64 * 1024);

    QFile::remove(path);
    // A missing ports.conf reports no problem at all.
    EXPECT_TRUE(qrm::link::loadPortsConf().problems.isEmpty()) << "no list is no problem";
}

TEST_F(PortsConf, PortOptionKeepsOnePort) {
    config.writePorts(QStringLiteral("3 = tcp://10.0.4.21:4001\n"));
    using qrm::link::portAddressForPort;
    // A number as the option keeps only that port: of ports 1 to 12, only port 3 resolves, and it
    // resolves to its ports.conf address.
    ASSERT_TRUE(qrm::link::restrictPorts(QStringLiteral("3")));
    for (int n = 1; n <= 12; ++n)
        EXPECT_EQ(portAddressForPort(n).isEmpty(), n != 3) << n;
    EXPECT_EQ(portAddressForPort(3), QStringLiteral("tcp://10.0.4.21:4001"));

    // An address as the option becomes port 1, and every other port resolves to nothing.
    ASSERT_TRUE(qrm::link::restrictPorts(QStringLiteral("rfc2217://127.0.0.1:2217")));
    EXPECT_EQ(portAddressForPort(1), QStringLiteral("rfc2217://127.0.0.1:2217"));
    for (int n = 2; n <= 12; ++n)
        EXPECT_TRUE(portAddressForPort(n).isEmpty()) << n;

    // A port number outside 1 to 12 is refused with PortNumberRange, and an address with no port
    // with BadNetworkAddress. Neither refusal replaces the restriction already in force.
    EXPECT_EQ(qrm::link::restrictPorts(QStringLiteral("13")).fault(), qrm::Fault::PortNumberRange);
    EXPECT_EQ(qrm::link::restrictPorts(QStringLiteral("tcp://nohost")).fault(),
              qrm::Fault::BadNetworkAddress);
    EXPECT_EQ(qrm::link::portRestriction(), QStringLiteral("rfc2217://127.0.0.1:2217"))
        << "a bad option changes nothing";
}

} // namespace
