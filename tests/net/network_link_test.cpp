/*
 * Runs the panel's link over TCP, through a real ser2net serving a simulated unit on a
 * pseudo-terminal. The parameterized suite runs each of its tests once as raw TCP and once as RFC
 * 2217. The ConnectionManager finds the unit from the ports configuration or from a single
 * restricted address. The tests upload, read back and compare all settings, and stop the server
 * mid-transfer to check one lost-link message and a later reconnection. Further tests check that
 * 0xFF survives Telnet escaping both ways, that refused and silent ports keep the event loop
 * running, and that the simulator's own network listener answers both ways.
 */
#include "i18n/link_text.h"
#include "link/connection_manager.h"
#include "link/port_map.h"
#include "params/factory_defaults.h"
#include "session/unit_session.h"
#include "sim/net_unit.h"
#include "tests/link/link_fixture.h"
#include "tests/net/ser2net_fixture.h"
#include "tests/support/why.h"
#include "transfer/config_file.h"
#include "transfer/settings_transfer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <netinet/in.h>
#include <sys/socket.h>

using namespace qrm;
using link::ConnectionManager;
using link::TransactionEngine;

namespace {

// Both stores compared in the first test start from this state, so their saved files can differ
// only where the transfer left them different.
params::PresetStore factoryStore() {
    params::PresetStore store;
    params::LoadParamAddresses(store);
    params::LoadFactoryDefaults(store);
    return store;
}

// Returns an empty array if the saved file cannot be read back, which shows up as a mismatch in
// the comparison.
QByteArray configText(const params::PresetStore& store, const QString& path) {
    EXPECT_TRUE(transfer::saveConfig(path, store));
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Counts lines, not occurrences: a line containing the text twice counts once.
int countLines(const QString& log, const QString& part) {
    int n = 0;
    for (const QString& line : log.split(QStringLiteral("\r\n")))
        n += line.contains(part) ? 1 : 0;
    return n;
}

// The panel's link (port, engine, connection manager) and a simulated unit behind a real ser2net.
class NetworkLink : public ::testing::TestWithParam<bool> {
protected:
    // The unit must be open before ser2net is started on its device path. The engine, keep-alive
    // and manager follow in dependency order, each taking the one before it.
    void SetUp() override {
        QString error;
        ASSERT_TRUE(unit.open(&error)) << error.toStdString();
        unit.setPacing(false);
        server.start(unit.devicePath());
        engine = std::make_unique<TransactionEngine>(port, log, test::shortTiming());
        session::tellLinkLosses(*engine, messages);
        keepAlive = std::make_unique<link::KeepAlive>(*engine);
        manager = std::make_unique<ConnectionManager>(*engine, keepAlive.get());
        log.enabled = true;
    }
    // false runs over raw TCP and true over RFC 2217 (Telnet).
    bool telnet() const { return GetParam(); }
    QString address() const { return telnet() ? server.telnet() : server.raw(); }

    test::PortDirectory ports; // every port dangling: no real device is ever opened
    test::ConfigHome config;
    sim::PtyUnit unit;
    test::Ser2net server;
    link::LinkPort port;
    link::CommLog log{i18n::logWords()};
    test::RecordingMessages messages;
    std::unique_ptr<TransactionEngine> engine;
    std::unique_ptr<link::KeepAlive> keepAlive;
    std::unique_ptr<ConnectionManager> manager;
    // Holds the two saved configuration files that the first test compares.
    QTemporaryDir files;
};

TEST_P(NetworkLink, FindsTheUnitListedInPortsConfThenUploadsReadsAndVerifies) {
    // Only port 3 is listed, so a connection on 3 shows the scan used the configured line.
    config.writePorts(QStringLiteral("3 = %1\n").arg(address()));
    QSignalSpy tried(manager.get(), &ConnectionManager::portTried);
    ASSERT_TRUE(manager->ScanPorts()) << log.text.toStdString();
    EXPECT_EQ(manager->connectedPort(), 3);
    EXPECT_EQ(port.path(), address());

    params::PresetStore changed = factoryStore();
    changed.setValue(params::Bank::Music, 2, 5, 77);
    changed.setValue(params::Bank::Eff, 1, 9, 7);
    changed.device.mute = true;
    {
        transfer::SettingsTransfer upload(*engine, changed);
        ASSERT_EQ(upload.UploadAllSettings().fault(), qrm::Fault::None);
    }
    // The read starts from factory defaults, so only values actually read from the unit can make
    // it match the changed store.
    params::PresetStore read = factoryStore();
    transfer::SettingsTransfer transfer(*engine, read);
    ASSERT_EQ(transfer.ReadAllSettings().fault(), qrm::Fault::None);
    EXPECT_EQ(configText(read, files.filePath("read.txt")), configText(changed, files.filePath("sent.txt")));
    EXPECT_TRUE(messages.entries.empty());
}

TEST_P(NetworkLink, ServerStoppedMidTransferIsOneLostLinkAndTheLinkComesBack) {
    ASSERT_TRUE(link::restrictPorts(address()));
    ASSERT_TRUE(manager->ScanPorts());
    int frames = 0;
    QObject::connect(engine.get(), &TransactionEngine::frameWritten, [&] {
        // The server stops as the 60th frame is written, so that frame can never be answered.
        if (++frames == 60)
            server.stop();
    });
    params::PresetStore store = factoryStore();
    transfer::SettingsTransfer transfer(*engine, store);
    EXPECT_NE(transfer.UploadAllSettings().fault(), qrm::Fault::None);
    // No frame is written after the one that went unanswered.
    EXPECT_EQ(frames, 60) << "the upload stops at the first unanswered frame";
    ASSERT_EQ(messages.texts(), QStringList{i18n::linkLostText()});
    EXPECT_FALSE(engine->linkUp());
    // One disconnect line and one message for the loss, even though the scans after it keep
    // failing.
    EXPECT_EQ(countLines(log.text, QStringLiteral("断开")), 1) << log.text.toStdString();
    EXPECT_TRUE(log.text.contains(QStringLiteral("串口服务器关闭了连接")))
        << "the log says why the port went";

    // Scans while the server is away fail quietly; once it is back the next scan connects.
    manager->start();
    QTest::qWait(300);
    EXPECT_FALSE(engine->linkUp());
    server.start(unit.devicePath());
    QTRY_VERIFY_WITH_TIMEOUT(engine->linkUp(), 5000);
    // Still one message: neither the failed scans nor the reconnection adds one.
    EXPECT_EQ(messages.entries.size(), 1u);
    static_cast<void>(link::restrictPorts(QString()));
}

INSTANTIATE_TEST_SUITE_P(RawAndRfc2217, NetworkLink, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Rfc2217" : "RawTcp"; });

// 0xFF is IAC in Telnet: it must cross ser2net doubled in both directions and arrive single.
TEST(Rfc2217, ByteFFCrossesBothWays) {
    test::PortDirectory ports;
    sim::PtyUnit unit;
    QString error;
    ASSERT_TRUE(unit.open(&error)) << error.toStdString();
    unit.setPacing(false);
    test::Ser2net server;
    server.start(unit.devicePath());
    link::LinkPort port;
    link::CommLog log{i18n::logWords()};
    log.enabled = true;
    test::RecordingMessages messages;
    TransactionEngine engine(port, log, test::shortTiming());
    session::tellLinkLosses(engine, messages);
    const Result<> opened = port.openPath(server.telnet());
    ASSERT_TRUE(opened) << test::why(opened);
    ASSERT_TRUE(port.ConfigurePort());
    engine.setLinkUp(true);

    // Out: a write of 255 is acknowledged and stored as 255.
    ASSERT_TRUE(engine.send(protocol::writeValue(protocol::group::Music, 2, 5, 0xFF)).answered());
    EXPECT_EQ(unit.unit().value(0, 2, 5), 255);
    // In: the unit's FF arrives once, and the stream stays in step for the next answer.
    unit.sendUnsolicited(QByteArray(2, char(0xFF)));
    ASSERT_TRUE(engine.send(protocol::readValue(protocol::group::Music, 2, 6)).answered());
    EXPECT_EQ(countLines(log.text, QStringLiteral("接收: FF")), 2) << log.text.toStdString();
    EXPECT_TRUE(messages.entries.empty());
}

// A port that refuses at once and one whose handshake is never answered: each costs at most the connect
// time-out, the event loop keeps running meanwhile, and each reason reaches the log once.
TEST(NetworkPort, RefusedAndSilentPortsKeepTheWindowResponsive) {
    test::PortDirectory ports;
    test::ConfigHome config;
    // Refused: a port nobody listens on.
    const quint16 refused = test::freeTcpPort();
    // Silent: a listener whose queue is full, so further handshakes are dropped unanswered.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // Binding to port 0 lets the kernel choose a free loopback port; getsockname then reads it
    // back.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    const quint16 silent = ntohs(a.sin_port);
    std::vector<std::unique_ptr<QTcpSocket>> fillers;
    // Three connections are left unaccepted to fill the listener's queue of 0.
    for (int i = 0; i < 3; ++i) {
        fillers.push_back(std::make_unique<QTcpSocket>());
        fillers.back()->connectToHost(QHostAddress::LocalHost, silent);
    }
    // Gives the filler handshakes time to finish before the scans begin.
    QTest::qWait(100);
    config.writePorts(
        QStringLiteral("1 = tcp://127.0.0.1:%1\n2 = rfc2217://127.0.0.1:%2\n").arg(refused).arg(silent));

    link::LinkPort port;
    port.setConnectTimeout(300);
    link::CommLog log{i18n::logWords()};
    log.enabled = true;
    test::RecordingMessages messages;
    TransactionEngine engine(port, log, test::shortTiming());
    session::tellLinkLosses(engine, messages);
    // Built without a keep-alive, since no link is ever made here.
    ConnectionManager manager(engine);

    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longestGap = 0;
    QTimer tick;
    // Each 10 ms tick records the gap since the last one. A long gap means the event loop was
    // blocked.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, clock.elapsed() - last);
        last = clock.elapsed();
    });
    tick.start(10);
    clock.start();
    EXPECT_FALSE(manager.ScanPorts());
    EXPECT_FALSE(manager.ScanPorts());
    const qint64 took = clock.elapsed();
    tick.stop();
    ::close(listener);

    EXPECT_LT(longestGap, 200) << "the event loop stood still during a connect";
    // Two scans, each allowed 300 ms to connect plus 150 ms slack, with 1500 ms extra: 2 × 450 +
    // 1500 = 2400 ms.
    EXPECT_LT(took, 2 * (300 + 150) + 1500) << "two scans of a refused and a silent port";
    // Two scans hit each port, yet each reason is logged only once.
    EXPECT_EQ(countLines(log.text, QStringLiteral("连接被拒绝")), 1) << log.text.toStdString();
    EXPECT_EQ(countLines(log.text, QStringLiteral("连接没有应答")), 1) << log.text.toStdString();
    EXPECT_TRUE(messages.entries.empty());
    EXPECT_EQ(engine.status(), link::LinkStatus::NotConnected);
}

// The simulator's own network side: the panel's port sets 9600 8N1 through it and identifies the unit.
TEST(SimulatorOnTheNetwork, AnswersRawAndRfc2217) {
    for (const bool telnet : {false, true}) {
        sim::PtyUnit unit;
        QString error;
        ASSERT_TRUE(unit.open(&error)) << error.toStdString();
        unit.setPacing(false);
        // The simulator's own server stands in for ser2net. With telnet set, it speaks RFC 2217.
        sim::NetUnit net(unit, telnet);
        ASSERT_TRUE(net.listen(QHostAddress::LocalHost, 0, &error)) << error.toStdString();
        link::LinkPort port;
        link::CommLog log{i18n::logWords()};
        test::RecordingMessages messages;
        TransactionEngine engine(port, log, test::shortTiming());
        session::tellLinkLosses(engine, messages);
        const Result<> opened = port.openPath(net.address());
        ASSERT_TRUE(opened) << test::why(opened);
        ASSERT_TRUE(port.ConfigurePort());
        // Identification is only sent in the Identifying state, as during a scan.
        engine.setState(link::LinkState::Identifying);
        ASSERT_TRUE(engine.send(protocol::identify()).answered()) << telnet;
        EXPECT_EQ(engine.replyByte(0), protocol::Model);
        if (telnet) {
            // Only RFC 2217 carries a baud-rate request. Raw TCP sends only data bytes, so the
            // baud rate is checked only when telnet is set.
            EXPECT_EQ(net.requestedBaud(), 9600);
        }
    }
}

} // namespace
