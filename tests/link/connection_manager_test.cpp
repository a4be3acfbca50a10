/*
 * Drives ConnectionManager against simulated units in a private port directory, with
 * TransactionEngine and KeepAlive built over one shared LinkPort and CommLog. The fixture records
 * each status change as its display text and each user message, so a test can check which ports a
 * scan opened, what each unit received, the order of statuses, and that good or fruitless scans
 * tell the user nothing. ScanPorts runs one whole scan; start leaves scanning to the event loop,
 * so those tests wait under the short timings of test::shortTiming.
 */
#include "i18n/link_text.h"
#include "link/connection_manager.h"
#include "session/unit_session.h"
#include "tests/link/link_fixture.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTest>

using namespace qrm;
using qrm::link::ConnectionManager;
using qrm::link::TransactionEngine;

namespace {

class ConnectionTest : public ::testing::Test {
protected:
    // KeepAlive and the manager are built on the engine, and loss messages and status recording
    // are connected before any scan can run; tests place units before or after calling it.
    void build(link::LinkTiming timing = test::shortTiming()) {
        engine = std::make_unique<TransactionEngine>(port, log, timing);
        session::tellLinkLosses(*engine, messages);
        keepAlive = std::make_unique<link::KeepAlive>(*engine);
        manager = std::make_unique<ConnectionManager>(*engine, keepAlive.get());
        QObject::connect(engine.get(), &TransactionEngine::statusChanged,
                         [this](link::LinkStatus s) { statuses << i18n::statusText(s); });
    }
    // Each log entry begins with a CRLF, so the first piece of the split is empty and is dropped.
    QStringList logLines() const { return log.text.split("\r\n", Qt::SkipEmptyParts); }

    // Declared first so the directory and XDG_RUNTIME_DIR are in place before the engine exists,
    // and destroyed last, after every pointer below.
    test::PortDirectory ports;
    link::LinkPort port;
    link::CommLog log{i18n::logWords()};
    test::RecordingMessages messages;
    std::unique_ptr<TransactionEngine> engine;
    std::unique_ptr<link::KeepAlive> keepAlive;
    std::unique_ptr<ConnectionManager> manager;
    QStringList statuses;
};

sim::UnitOptions model(quint8 m) {
    sim::UnitOptions o;
    o.model = m;
    return o;
}

// A unit that never answers, so connecting to it ends only by the connect time-out (150 ms under
// shortTiming).
sim::UnitOptions silent() {
    sim::UnitOptions o;
    o.silentAfter = 0;
    return o;
}

// Port 1 is silent, port 2 has the wrong model and ports 3 to 12 are good. The scan must try 1, 2
// and 3 in order, send each one request and leave 4 to 12 unasked. The silent port adds no status
// of its own.
TEST_F(ConnectionTest, ScanStopsAtTheFirstUnitOfTheRightModel) {
    auto& p1 = ports.placeUnit(1, silent());
    auto& p2 = ports.placeUnit(2, model(0x11));
    auto& p3 = ports.placeUnit(3);
    std::vector<sim::PtyUnit*> later;
    for (int n = 4; n <= 12; ++n)
        later.push_back(&ports.placeUnit(n));
    build();
    QSignalSpy tried(manager.get(), &ConnectionManager::portTried);
    bool syncRanBeforeKeepAlive = false;
    // Records linkUp at the moment unitIdentified is emitted.
    QObject::connect(manager.get(), &ConnectionManager::unitIdentified,
                     [&] { syncRanBeforeKeepAlive = engine->linkUp(); });

    EXPECT_TRUE(manager->ScanPorts());

    QList<int> opened;
    for (const auto& args : tried)
        opened << args.at(0).toInt();
    EXPECT_EQ(opened, (QList<int>{1, 2, 3}));
    EXPECT_EQ(p1.unit().requests().size(), 1);
    EXPECT_EQ(p2.unit().requests().size(), 1);
    EXPECT_EQ(p3.unit().requests(), QList<QByteArray>{QByteArray::fromHex("cde20000006e")});
    for (auto* u : later)
        EXPECT_TRUE(u->unit().requests().isEmpty());
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(manager->connectedPort(), 3);
    EXPECT_TRUE(engine->linkUp());
    EXPECT_FALSE(engine->connecting());
    EXPECT_TRUE(syncRanBeforeKeepAlive);
    EXPECT_EQ(statuses, (QStringList{"型号不匹配", "连接成功"}));
    EXPECT_TRUE(messages.entries.empty());
}

// The lower bound on elapsed time shows the silent port was waited out rather than skipped.
TEST_F(ConnectionTest, FruitlessScanIsSilentAndEndsNotConnected) {
    ports.placeUnit(1, silent());
    ports.placeUnit(2, model(0x11));
    build();
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(manager->ScanPorts());
    EXPECT_GE(clock.elapsed(), 150 + 50); // one connecting time-out, one wrong-model pause
    EXPECT_EQ(statuses, (QStringList{"型号不匹配", "未连接"}));
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(engine->linkUp());
    EXPECT_FALSE(engine->connecting());
    EXPECT_TRUE(messages.entries.empty());
}

// Logging starts only after build, so the first four lines are the identification exchange and the
// first keep-alive with its echo.
TEST_F(ConnectionTest, IdentificationAndKeepAliveAreLogged) {
    ports.placeUnit(2);
    build();
    log.enabled = true;
    ASSERT_TRUE(manager->ScanPorts());
    // One keep-alive and its echo.
    ASSERT_TRUE(QTest::qWaitFor([&] { return logLines().size() >= 4; }, 10000)) << log.text.toStdString();
    const QStringList lines = logLines();
    EXPECT_EQ(lines.mid(0, 4),
              (QStringList{"发送: CD,E2,00,00,00,6E", "接收: 6E", "发送: FC 同步字", "接收: FC"}));
    EXPECT_TRUE(messages.entries.empty());
}

// noEchoAfter = 1 lets the unit echo one keep-alive and then stay quiet, so the watchdog drops the
// link. The callback runs while the loss is told, checks that link and port are already down, then
// feeds a late echo.
TEST_F(ConnectionTest, MissingEchoDropsTheLinkThenScanningResumes) {
    sim::UnitOptions o;
    o.noEchoAfter = 1;
    ports.placeUnit(4, o);
    build();
    bool droppedBeforeMessage = false;
    bool lateEchoChangedNothing = false;
    messages.onMessage = [&](const auto&) {
        droppedBeforeMessage = !engine->linkUp() && !port.isOpen();
        // An echo arriving after the watchdog fired (sorted here, before any new scan can run).
        engine->sortBytes(QByteArray(1, '\xFC'));
        lateEchoChangedNothing =
            !engine->linkUp() && !port.isOpen() && i18n::statusText(engine->status()) == "未连接";
    };
    manager->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->linkUp(); }, 1000));

    // One echo, then the watchdog fires after the second keep-alive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.entries.empty(); }, 1500));
    EXPECT_EQ(messages.texts(), QStringList{"与目标通信连接超时，已断开连接。"});
    EXPECT_TRUE(droppedBeforeMessage);
    // The status right after the connected one must be not-connected, with nothing between.
    EXPECT_EQ(statuses.mid(statuses.indexOf("连接成功") + 1, 1), QStringList{"未连接"});

    EXPECT_TRUE(lateEchoChangedNothing);

    // The next scan finds the unit again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine->linkUp(); }, 1000));
    EXPECT_EQ(messages.entries.size(), 1u);
}

// With every port dangling, the first scans find nothing; a unit placed on port 7 after 150 ms
// must be found by a later scan without a restart.
TEST_F(ConnectionTest, UnitComingBackIsFoundByTheNextScan) {
    build();
    manager->start();
    QTest::qWait(150);
    EXPECT_FALSE(engine->linkUp());
    ports.placeUnit(7);
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine->linkUp(); }, 1000));
    EXPECT_EQ(manager->connectedPort(), 7);
}

// Two scans leave a single com5 note, so the reason is logged once, not per scan; the held unit
// receives nothing because com5 never opened.
TEST_F(ConnectionTest, PortsThatCannotBeOpenedAreExplainedInTheLogOnce) {
    // Another program holding the port is the common case an installer must be told about.
    auto& held = ports.placeUnit(5);
    QSerialPort other(ports.path() + "/com5");
    ASSERT_TRUE(other.open(QIODevice::ReadWrite));
    build();
    log.enabled = true;
    EXPECT_FALSE(manager->ScanPorts());
    EXPECT_FALSE(manager->ScanPorts());
    const QStringList notes = log.text.split("\r\n").filter("com5");
    ASSERT_EQ(notes.size(), 1) << log.text.toStdString();
    EXPECT_TRUE(notes[0].contains("正被其他程序使用"))
        << notes[0].toStdString(); // "in use by another program"
    EXPECT_TRUE(held.unit().requests().isEmpty());
}

} // namespace
