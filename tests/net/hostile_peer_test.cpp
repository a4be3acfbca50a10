// Device servers that misbehave, written for the test on 127.0.0.1: one that floods, one that never ends a
// Telnet sub-negotiation, one that accepts and closes at once, one that closes under a connected link.
#include "i18n/link_text.h"
#include "link/connection_manager.h"
#include "link/port_map.h"
#include "link/telnet_codec.h"
#include "session/unit_session.h"
#include "tests/link/link_fixture.h"
#include "tests/net/ser2net_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <unistd.h>

using namespace qrm;
using link::ConnectionManager;
using link::TelnetCodec;
using link::TransactionEngine;

namespace {

// Answers the identification as a QRM-460 and a read request with ReadAnswer, unless told otherwise; on
// request it floods, sends what it is given, or closes.
class Peer : public QObject {
public:
    static constexpr char ReadAnswer = 0x42;

    Peer() {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* next = server_.nextPendingConnection()) {
                if (closeAtOnce) {
                    next->close();
                    next->deleteLater();
                    continue;
                }
                client_ = next;
                connect(next, &QTcpSocket::readyRead, this, [this, next] { answer(next->readAll()); });
                connect(next, &QTcpSocket::bytesWritten, this, [this] { floodMore(); });
                if (!greeting.isEmpty())
                    next->write(greeting);
                if (closeAfterGreeting)
                    next->disconnectFromHost();
            }
        });
    }
    QString address(const char* scheme = "tcp") const {
        return QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(scheme)).arg(server_.serverPort());
    }
    bool connected() const { return client_ && client_->state() == QAbstractSocket::ConnectedState; }
    void send(const QByteArray& bytes) {
        if (client_)
            client_->write(bytes);
    }
    void flood(qint64 total, char byte) {
        floodLeft_ = total;
        floodByte_ = byte;
        floodMore();
    }
    bool floodDone() const { return floodLeft_ == 0 && (!client_ || client_->bytesToWrite() == 0); }
    void closeClient() {
        if (client_)
            client_->close();
    }

    bool closeAtOnce = false;
    bool answerReads = true;
    QByteArray greeting; // sent as soon as a client connects
    bool closeAfterGreeting = false;
    QByteArray sayAtFirstRequest; // sent instead of an answer to the first request, then the peer closes

private:
    void answer(const QByteArray& in) {
        if (!sayAtFirstRequest.isEmpty() && in.contains('\xCD')) {
            send(sayAtFirstRequest);
            client_->disconnectFromHost();
            return;
        }
        if (in.size() == 1 && in.at(0) == char(protocol::KeepAlive))
            send(in);
        for (qsizetype i = in.indexOf('\xCD'); i >= 0 && i + 1 < in.size(); i = in.indexOf('\xCD', i + 1)) {
            if (in.at(i + 1) == '\xE2')
                send(QByteArray(1, char(protocol::Model)));
            else if (in.at(i + 1) == '\x01' && answerReads)
                send(QByteArray(1, ReadAnswer));
        }
    }
    void floodMore() {
        // Never more than a little ahead of the connection: the peer's own memory is not what is measured.
        while (client_ && floodLeft_ > 0 && client_->bytesToWrite() < 256 * 1024) {
            const qint64 n = std::min<qint64>(floodLeft_, 64 * 1024);
            client_->write(QByteArray(n, floodByte_));
            floodLeft_ -= n;
        }
    }

    QTcpServer server_;
    QPointer<QTcpSocket> client_;
    qint64 floodLeft_ = 0;
    char floodByte_ = 0;
};

qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

int countLines(const QString& log, const QString& part) {
    int n = 0;
    for (const QString& line : log.split(QStringLiteral("\r\n")))
        n += line.contains(part) ? 1 : 0;
    return n;
}

// The panel's link with the real line's time-outs, so that anything reported at once is not the watchdog's
// or a time-out's doing.
link::LinkTiming lineTiming() {
    link::LinkTiming t;
    t.connectTimeoutMs = 300;
    t.firstScanMs = 10;
    t.scanIntervalMs = 100;
    return t;
}

class HostilePeer : public ::testing::Test {
protected:
    void build(link::LinkTiming timing = lineTiming()) {
        engine = std::make_unique<TransactionEngine>(port, log, timing);
        session::tellLinkLosses(*engine, messages);
        keepAlive = std::make_unique<link::KeepAlive>(*engine);
        manager = std::make_unique<ConnectionManager>(*engine, keepAlive.get());
        log.enabled = true;
    }
    void TearDown() override { static_cast<void>(link::restrictPorts(QString())); }
    bool connectTo(const QString& address) {
        EXPECT_TRUE(link::restrictPorts(address));
        return manager->ScanPorts();
    }

    test::PortDirectory ports; // every other port dangling: no real device is ever opened
    test::ConfigHome config;
    link::LinkPort port;
    link::CommLog log{i18n::logWords()};
    test::RecordingMessages messages;
    std::unique_ptr<TransactionEngine> engine;
    std::unique_ptr<link::KeepAlive> keepAlive;
    std::unique_ptr<ConnectionManager> manager;
};

TEST_F(HostilePeer, FloodIsCutToTheInputQueueToldOnceAndNeverTakenForAnAnswer) {
    Peer peer;
    build();
    ASSERT_TRUE(connectTo(peer.address())) << log.text.toStdString();
    const qint64 before = residentBytes();
    peer.flood(32 * 1024 * 1024, '\x11');
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.floodDone(); }, 20000));
    QTest::qWait(50); // the last of it arrives
    const qint64 grown = residentBytes() - before;
#if !defined(__SANITIZE_ADDRESS__) // which holds freed memory back, so the resident size tells nothing
    EXPECT_LT(grown, 16 * 1024 * 1024) << "the flood is kept, not dropped";
#else
    static_cast<void>(grown);
#endif
    EXPECT_EQ(countLines(log.text, QStringLiteral("多出的已丢弃")), 1) << "told once for the whole flood";
    EXPECT_TRUE(log.text.contains(QStringLiteral("端口 1 收到的数据超过输入队列的 4096 字节")));
    // The flood is over and some of it still waits: the next request's answer is the peer's, not a byte
    // of the flood.
    ASSERT_GT(port.QueryRxPending(), 0);
    EXPECT_TRUE(engine->send(protocol::readValue(protocol::group::Music, 2, 5)).answered());
    EXPECT_EQ(engine->replyByte(0), std::uint8_t(Peer::ReadAnswer));
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(HostilePeer, BytesWaitingBeforeARequestAreNoAnswerButTheUnitsOwnBytesKeepTheirMeaning) {
    Peer peer;
    build();
    ASSERT_TRUE(connectTo(peer.address()));
    QSignalSpy echoes(engine.get(), &TransactionEngine::keepAliveEcho);
    QSignalSpy resets(engine.get(), &TransactionEngine::keyReset);
    QSignalSpy arrived(&port, &link::LinkPort::readyRead);
    // More than the pump takes at once, so most of it still waits when the request goes out.
    QByteArray stale(150, '\x11');
    stale += '\xFC';
    stale += QByteArray(60, '\x33');
    stale += '\xFE';
    stale += QByteArray(88, '\x11');
    peer.send(stale);
    ASSERT_TRUE(arrived.wait(2000));
    ASSERT_GT(port.QueryRxPending(), 0);
    EXPECT_TRUE(engine->send(protocol::readValue(protocol::group::Music, 2, 5)).answered());
    EXPECT_EQ(engine->replyByte(0), std::uint8_t(Peer::ReadAnswer));
    EXPECT_EQ(echoes.size(), 1);
    EXPECT_EQ(resets.size(), 1);
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(HostilePeer, StaleAcknowledgementsDoNotCompleteALaterWrite) {
    Peer peer; // never acknowledges a write
    link::LinkTiming timing = lineTiming();
    timing.replyTimeoutMs = 300;
    build(timing);
    ASSERT_TRUE(connectTo(peer.address()));
    QSignalSpy arrived(&port, &link::LinkPort::readyRead);
    peer.send(QByteArray(300, '\x33'));
    ASSERT_TRUE(arrived.wait(2000));
    ASSERT_GT(port.QueryRxPending(), 0);
    EXPECT_EQ(engine->send(protocol::writeValue(protocol::group::Music, 2, 5, 7)).kind,
              link::Outcome::NoAnswer);
    EXPECT_EQ(messages.texts(), QStringList{i18n::linkLostText()});
}

TEST_F(HostilePeer, EndlessTelnetSubnegotiationEndsTheConnection) {
    // While connecting: the port does not open, and says why.
    {
        Peer peer;
        QByteArray endless;
        endless.append(char(TelnetCodec::IAC))
            .append(char(TelnetCodec::SB))
            .append(char(TelnetCodec::OptComPort));
        endless += QByteArray(1024 * 1024, 'x');
        peer.greeting = endless;
        link::LinkPort own;
        own.setConnectTimeout(60000); // far beyond any machine's delay, so the bound below tells them apart
        QElapsedTimer clock;
        clock.start();
        const Result<> opened = own.openPath(peer.address("rfc2217"));
        EXPECT_EQ(opened.fault(), Fault::TelnetTooLong) << test::why(opened);
        EXPECT_LT(clock.elapsed(), 30000) << "told when seen, not after the connect time-out";
    }
    // Under a connected link: one lost link, at once.
    Peer peer;
    peer.greeting.append(char(TelnetCodec::IAC))
        .append(char(TelnetCodec::DO))
        .append(char(TelnetCodec::OptComPort));
    build();
    ASSERT_TRUE(connectTo(peer.address("rfc2217"))) << log.text.toStdString();
    QList<Fault> lost;
    QObject::connect(&port, &link::LinkPort::deviceLost, [&](const Failure& why) { lost << why.fault; });
    QByteArray endless;
    endless.append(char(TelnetCodec::IAC))
        .append(char(TelnetCodec::SB))
        .append(char(TelnetCodec::OptComPort));
    peer.send(endless);
    peer.flood(8 * 1024 * 1024, 'x');
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lost.isEmpty(); }, 3000));
    EXPECT_EQ(lost, QList<Fault>{Fault::TelnetTooLong});
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(engine->linkUp());
    EXPECT_EQ(messages.texts(), QStringList{i18n::linkLostText()});
}

TEST_F(HostilePeer, ServerClosingTheConnectionIsOneLostLinkAtOnceThenTheLinkComesBack) {
    Peer peer;
    // Time-outs far beyond any machine's delay: a loss told before them was told when it happened.
    link::LinkTiming timing = lineTiming();
    timing.replyTimeoutMs = 60000;
    timing.keepAliveMs = 60000;
    timing.watchdogMs = 60000;
    build(timing);
    ASSERT_TRUE(connectTo(peer.address()));
    manager->start();
    // Idle: told at once, not after the next keep-alive and its watchdog.
    QElapsedTimer clock;
    clock.start();
    peer.closeClient();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.entries.empty(); }, 30000));
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_EQ(messages.texts(), QStringList{i18n::linkLostText()});
    EXPECT_EQ(countLines(log.text, QStringLiteral("端口 1 断开")), 1) << log.text.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->linkUp(); }, 10000)) << "scanning resumes";

    // Mid-request: the request fails when the connection closes, not after its time-out.
    peer.answerReads = false;
    QTimer::singleShot(100, &peer, [&] { peer.closeClient(); });
    clock.restart();
    EXPECT_EQ(engine->send(protocol::readValue(protocol::group::Music, 2, 5)).kind, link::Outcome::LinkLost);
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_EQ(messages.entries.size(), 2u) << "one message for each loss";
    EXPECT_FALSE(engine->linkUp());
    // Nothing more is told of that loss: not by the time the link is back and a request has been answered.
    peer.answerReads = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->linkUp(); }, 10000)) << "scanning resumes";
    EXPECT_TRUE(engine->send(protocol::readValue(protocol::group::Music, 2, 5)).answered());
    EXPECT_EQ(messages.entries.size(), 2u);
}

TEST_F(HostilePeer, ReasonsAreLoggedOncePerChangeWithTheirPortAndAgainWhenTheLogOpens) {
    Peer closing;
    closing.closeAtOnce = true;
    config.writePorts(QStringLiteral("4 = %1\n"
                                     "2 = tcp://\n"
                                     "3 = tcp://127.0.0.1:18446744073709603717\n"
                                     "4 = /dev/ttyUSB9\n")
                          .arg(closing.address()));
    build(test::shortTiming());
    for (int scan = 0; scan < 3; ++scan)
        EXPECT_FALSE(manager->ScanPorts());
    EXPECT_EQ(countLines(log.text, QStringLiteral("端口 4 断开")), 1) << log.text.toStdString();
    EXPECT_EQ(countLines(log.text, QStringLiteral("端口 0")), 0) << log.text.toStdString();
    for (int line = 2; line <= 4; ++line)
        EXPECT_EQ(countLines(log.text, QStringLiteral("第 %1 行").arg(line)), 1)
            << line << log.text.toStdString();
    EXPECT_TRUE(log.text.contains(QStringLiteral("端口 4 已在第 1 行给出")));
    EXPECT_TRUE(messages.entries.empty());

    // The log was closed meanwhile: opening it shows every current reason.
    log.enabled = false;
    log.text.clear();
    EXPECT_FALSE(manager->ScanPorts());
    log.enabled = true;
    manager->logCurrentReasons();
    EXPECT_EQ(countLines(log.text, QStringLiteral("端口 4 断开")), 1) << log.text.toStdString();
    EXPECT_EQ(countLines(log.text, QStringLiteral("行: ")), 3) << log.text.toStdString();
}

// A peer that is plainly no unit is logged as what it showed, never as a unit of another model.
TEST_F(HostilePeer, PeerThatIsNoUnitIsToldAsWhatItShowed) {
    QByteArray telnet;
    telnet.append(char(TelnetCodec::IAC)).append(char(TelnetCodec::DO)).append(char(TelnetCodec::OptComPort));
    struct Case {
        const char* what;
        QByteArray greeting;
        bool close;
        const char* scheme;
        QString logged; // %1: the peer's TCP port
        QByteArray sayAtFirstRequest = {};
    };
    // ser2net's side of the handshake, as it greets every RFC 2217 client.
    const QByteArray ser2netTelnet(
        "\xFF\xFB\x03\xFF\xFD\x03\xFF\xFB\x01\xFF\xFE\x01\xFF\xFD\x00\xFF\xFB\x00\xFF\xFD\x2C", 21);
    const QByteArray deviceInUse("Port's device already in use\r\n");
    const QString deviceInUseLogged = QStringLiteral(
        "串口服务器用文字作答：“Port's device already in use\\x0D\\x0A”——多半是另一个客户端正占用这个端口");
    const Case cases[] = {
        {"ser2net's second client", "Port already in use\r\n", true, "tcp",
         QStringLiteral(
             "串口服务器用文字作答：“Port already in use\\x0D\\x0A”——多半是另一个客户端正占用这个端口")},
        // The words come after the Telnet handshake: they are read from the line, not from the raw stream.
        {"ser2net's device held by its other accepter", ser2netTelnet + deviceInUse, true, "rfc2217",
         deviceInUseLogged},
        {"the same, the words arriving after the handshake", ser2netTelnet, false, "rfc2217",
         deviceInUseLogged, deviceInUse},
        {"an RFC 2217 port as tcp://", telnet, false, "tcp", QStringLiteral("请写 rfc2217://127.0.0.1:%1")},
        {"a silent rfc2217:// server",
         {},
         false,
         "rfc2217",
         QStringLiteral("一个字节也没有发来——若这是原始 TCP 端口，请写 tcp://127.0.0.1:%1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Peer peer;
        peer.greeting = c.greeting;
        peer.closeAfterGreeting = c.close;
        peer.sayAtFirstRequest = c.sayAtFirstRequest;
        manager.reset();
        engine.reset();
        build(test::shortTiming());
        QStringList statuses;
        QObject::connect(engine.get(), &TransactionEngine::statusChanged,
                         [&](link::LinkStatus s) { statuses << i18n::statusText(s); });
        log.text.clear();
        EXPECT_FALSE(connectTo(peer.address(c.scheme)));
        const QString port = peer.address().section(QLatin1Char(':'), -1);
        EXPECT_EQ(
            countLines(log.text, c.logged.contains(QLatin1String("%1")) ? c.logged.arg(port) : c.logged), 1)
            << log.text.toStdString();
        EXPECT_FALSE(statuses.contains(i18n::statusText(link::LinkStatus::WrongModel)))
            << statuses.join(' ').toStdString();
        EXPECT_TRUE(messages.entries.empty());
    }
}

TEST_F(HostilePeer, PortsConfIsReadOncePerScan) {
    sim::UnitOptions silent;
    silent.silentAfter = 0;
    ports.placeUnit(1, silent);
    ports.placeUnit(5);
    config.writePorts(QStringLiteral("2 = %1/com5\n").arg(ports.path()));
    build(test::shortTiming());
    // Changed while the scan runs: the scan goes on with the list it read at its start.
    QObject::connect(manager.get(), &ConnectionManager::portTried, [&](int n) {
        if (n == 1)
            config.writePorts(QStringLiteral("# emptied\n"));
    });
    ASSERT_TRUE(manager->ScanPorts());
    EXPECT_EQ(manager->connectedPort(), 2);
}

} // namespace
