/*
 * Tests the transaction engine against a simulated unit on a pseudo-terminal. Each test opens the
 * unit, connects a LinkPort to its device path and builds the engine with the timing under test.
 * The engine's link losses are routed into a recording message sink. The test then sends protocol
 * requests and checks the Outcome, the logged traffic, the emitted signals, the elapsed time and
 * whether the link stayed up. Bytes scheduled with timers reach the engine while send() is
 * waiting, and the nested-transaction test starts a second send from such a timer. Time-outs not
 * under test are set far from the one being measured, so an elapsed time shows which one ended a
 * wait.
 */
#include "i18n/link_text.h"
#include "session/unit_session.h"
#include "tests/link/link_fixture.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace qrm;
using qrm::link::TransactionEngine;
namespace group = qrm::protocol::group;

namespace {

// A unit that answers no request but can still be made to send bytes of its own.
sim::UnitOptions mute() {
    sim::UnitOptions o;
    o.silentAfter = 0;
    return o;
}

class EngineTest : public ::testing::Test {
protected:
    // Order matters: the unit must be open before its device path can be opened, and the port must
    // be configured before the engine uses it. The link is marked up directly, so requests go out
    // without a connection scan. An ASSERT failure here returns only from start(), not from the
    // test.
    void start(link::LinkTiming timing = test::shortTiming(), sim::UnitOptions options = {}) {
        QString error;
        unit = std::make_unique<sim::PtyUnit>(options);
        ASSERT_TRUE(unit->open(&error)) << error.toStdString();
        unit->setPacing(false);
        const Result<> opened = port.openPath(unit->devicePath());
        ASSERT_TRUE(opened) << test::why(opened);
        ASSERT_TRUE(port.ConfigurePort());
        engine = std::make_unique<TransactionEngine>(port, log, timing);
        session::tellLinkLosses(*engine, messages);
        engine->setLinkUp(true);
        log.enabled = true;
    }
    // The log joins lines with CRLF; skipping empty parts keeps a trailing CRLF from adding an
    // empty entry.
    QStringList logLines() const { return log.text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts); }
    // Bytes the unit sends on its own after `ms`, while a transaction waits.
    void sendLater(int ms, QByteArray bytes) {
        // The unit is the timer's context, so the callback is dropped if the unit is gone before
        // it fires. The bytes are captured by value because the caller's copy is out of scope by
        // then.
        QTimer::singleShot(ms, unit.get(), [this, bytes] { unit->sendUnsolicited(bytes); });
    }

    // The engine takes the port and the log by reference. Declaring them before it means they are
    // destroyed after it.
    link::LinkPort port;
    link::CommLog log{i18n::logWords()};
    test::RecordingMessages messages;
    std::unique_ptr<sim::PtyUnit> unit;
    std::unique_ptr<TransactionEngine> engine;
};

TEST_F(EngineTest, AcknowledgedAndCountedRequestsAreLoggedAndAnswered) {
    start();
    link::Outcome o = engine->send(protocol::writeValue(group::Music, 1, 5, 10));
    EXPECT_EQ(o.kind, link::Outcome::Answered);
    EXPECT_EQ(o.value, protocol::Ack);
    // Storing 0x33 here makes the later read answer with the same byte that acknowledged the
    // write.
    unit->unit().setValue(0, 1, 5, 0x33);
    // The write reaches the unit unchanged: its last three bytes 01, 05 and 0A are the arguments
    // 1, 5 and 10.
    EXPECT_EQ(unit->unit().requests().last(), QByteArray::fromHex("cd020001050a"));
    o = engine->send(protocol::identify());
    EXPECT_EQ(o.kind, link::Outcome::Answered);
    EXPECT_EQ(o.value, 0x6E);
    // While counting, 0x33 is data, not an acknowledgement.
    o = engine->send(protocol::readValue(group::Music, 1, 5));
    EXPECT_EQ(o.kind, link::Outcome::Answered);
    EXPECT_EQ(o.value, 0x33);

    // Each request is logged with its reply, as comma-separated upper-case hex. The write's reply
    // is also 33, the same byte the read returns as data.
    EXPECT_EQ(logLines(), (QStringList{"发送: CD,02,00,01,05,0A", "接收: 33", "发送: CD,E2,00,00,00,6E",
                                       "接收: 6E", "发送: CD,01,00,01,05,00", "接收: 33"}));
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(EngineTest, SortsUnitBytes) {
    link::LinkTiming timing = test::shortTiming();
    timing.replyTimeoutMs = 60000; // only the unit's bytes end these waits, however late they come
    start(timing, mute());
    // Spies count the signals for the key reset and keep-alive echo bytes that arrive mixed into
    // replies.
    QSignalSpy resets(engine.get(), &TransactionEngine::keyReset);
    QSignalSpy echoes(engine.get(), &TransactionEngine::keepAliveEcho);

    // Counted: FE and FC are acted upon and never stored; 0x33 is stored.
    sendLater(20, QByteArray::fromHex("fefc33"));
    EXPECT_TRUE(engine->send(protocol::readValue(group::Music, 0, 0)).answered());
    // A count of 1 shows that FE and FC were consumed as signals and never stored as reply bytes.
    EXPECT_EQ(engine->replyCount(), 1);
    EXPECT_EQ(engine->replyByte(0), 0x33);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(echoes.count(), 1);

    // Acknowledged: stray bytes leave it waiting until 0x33.
    QElapsedTimer clock;
    clock.start();
    // 12, 6E and 01 arrive at 20 ms and must not end the acknowledged wait. Only the 33 sent at
    // 120 ms may end it.
    sendLater(20, QByteArray::fromHex("126e01"));
    sendLater(120, QByteArray::fromHex("fe33"));
    EXPECT_TRUE(engine->send(protocol::writeValue(group::Music, 0, 0, 1)).answered());
    // The 33 is scheduled at 120 ms; the bound of 100 leaves 20 ms for timer slack. The write
    // still took at least that long, so the earlier stray bytes did not end it.
    EXPECT_GE(clock.elapsed(), 100);
    EXPECT_EQ(resets.count(), 2);
}

TEST_F(EngineTest, StrayDataAfterACountedAnswerStaysInsideTheBuffer) {
    start(test::shortTiming(), mute());
    QSignalSpy resets(engine.get(), &TransactionEngine::keyReset);
    // 5005 bytes of 0x01 follow right behind the counted read's request. Its answer is the first
    // of them.
    sendLater(10, QByteArray(5005, '\x01'));
    EXPECT_TRUE(engine->send(protocol::readValue(group::Music, 0, 0)).answered());
    // A key reset sent after them is sorted only once every stray byte before it has been (100 per 15 ms).
    unit->sendUnsolicited(QByteArray(1, char(protocol::KeyReset)));
    // At 100 bytes per 15 ms, 5005 bytes take about 51 rounds, roughly 750 ms, before the reset
    // byte is reached. The 10 s limit leaves wide margin.
    ASSERT_TRUE(QTest::qWaitFor([&] { return resets.count() == 1; }, 10000));
    // Only 1005 of the 5005 bytes are kept as reply bytes, so the stored reply stays bounded.
    EXPECT_EQ(engine->replyCount(), 1005);
}

TEST_F(EngineTest, SilentUnitWhileConnectingFailsQuietlyAfterTheConnectTimeout) {
    link::LinkTiming timing;       // the real 700 ms to connect
    timing.replyTimeoutMs = 60000; // far from it, so a wait of the wrong length cannot pass for it
    start(timing);
    unit->setAnswering(false);
    // In the Identifying state, the wait uses the connect time-out instead of the reply time-out.
    engine->setState(link::LinkState::Identifying);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(engine->send(protocol::identify()).kind, link::Outcome::NoAnswer);
    EXPECT_GE(clock.elapsed(), 700);
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_TRUE(messages.entries.empty());
    // A failed identification leaves the port open and sends no message.
    EXPECT_TRUE(port.isOpen()); // the scan closes it itself
}

TEST_F(EngineTest, SilentUnitOutsideAScanDropsTheLinkAfterTheMessage) {
    start(link::LinkTiming{}); // the real 4000 ms
    unit->setAnswering(false);
    bool upWhileShown = false;
    // Records the link state at the moment the message is shown. This proves the message comes
    // before the port is closed.
    messages.onMessage = [&](const auto&) { upWhileShown = engine->linkUp() && port.isOpen(); };
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(engine->send(protocol::writeValue(group::Music, 0, 1, 5)).kind, link::Outcome::NoAnswer);
    EXPECT_GE(clock.elapsed(), 4000);
    // Under 8000 ms means one 4000 ms reply time-out was enough; there was no second wait.
    EXPECT_LT(clock.elapsed(), 2 * 4000) << "told after one reply time-out";
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].kind, "warning");
    EXPECT_EQ(messages.entries[0].text, "与目标通信连接超时，已断开连接。");
    EXPECT_TRUE(upWhileShown);
    EXPECT_FALSE(engine->linkUp());
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(i18n::statusText(engine->status()), "未连接");
}

TEST_F(EngineTest, ZeroToTheMuteGroupPausesBeforeWaiting) {
    link::LinkTiming t = test::shortTiming();
    t.zeroPauseMs = 1500;
    start(t);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(engine->send(protocol::writeMute(true)).answered());
    // restart() returns the time since start and resets the clock, so each send is timed on its
    // own.
    const qint64 withOne = clock.restart();
    EXPECT_TRUE(engine->send(protocol::writeMute(false)).answered());
    const qint64 withZero = clock.elapsed();
    EXPECT_GE(withZero, 1500);
    EXPECT_LT(withOne, 1500) << "a one goes without the pause";
}

TEST_F(EngineTest, ProgressEveryFifthFrameAndAtTheEnd) {
    start();
    QSignalSpy progress(engine.get(), &TransactionEngine::progress);
    // 211 frames are announced but 215 are sent, which also tests frames beyond the total.
    engine->beginTransfer(211);
    for (int i = 0; i < 215; ++i)
        ASSERT_TRUE(engine->send(protocol::uploadValue(group::Music, 0, 0, 1)).answered());
    engine->endTransfer();
    QList<int> shown;
    for (const auto& args : progress)
        shown << args.at(0).toInt();
    ASSERT_EQ(shown.size(), 42 + 1 + 4); // frames 5..210, frame 211, frames 212..215
    // Progress is frame × 100 / 211, truncated. Frame 5 gives 2.37, shown as 2. Frame 10 gives
    // 4.74, shown as 4. Frame 15 gives 7.1, shown as 7. Frame 210 gives 99.5, shown as 99.
    EXPECT_EQ(shown.mid(0, 3), (QList<int>{2, 4, 7}));
    EXPECT_EQ(shown.at(41), 99);
    // Frame 211 and every frame past the total show 100, never more.
    EXPECT_EQ(shown.mid(42), (QList<int>{100, 100, 100, 100, 100}));
    EXPECT_EQ(engine->framesSent(), 215);

    // Frames outside a transfer move nothing.
    progress.clear();
    ASSERT_TRUE(engine->send(protocol::uploadValue(group::Music, 0, 0, 1)).answered());
    EXPECT_TRUE(progress.isEmpty());
}

TEST_F(EngineTest, ARequestForConsentIsAnsweredOrRefusedAndTheLinkHoldsEitherWay) {
    start();
    protocol::Request key = protocol::writeValue(group::MusicKey, 0, 0, 3);
    key.answer = protocol::Answer::Consent;
    const struct {
        bool refuse;
        link::Outcome::Kind kind;
        std::uint8_t value;
    } cases[] = {{false, link::Outcome::Answered, protocol::Ack}, {true, link::Outcome::Refused, 0x00}};
    for (const auto& c : cases) {
        // The options are read, changed and written back on each pass, so the second pass refuses.
        sim::UnitOptions options = unit->unit().options();
        options.refuseKey = c.refuse;
        unit->unit().setOptions(options);
        const link::Outcome o = engine->send(key);
        EXPECT_EQ(o.kind, c.kind) << c.refuse;
        EXPECT_EQ(o.value, c.value) << c.refuse;
        EXPECT_EQ(o.heard(), true);
        EXPECT_TRUE(engine->linkUp());
    }
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(EngineTest, ARequestWithNoPortOpenWentNowhereAndIsToldAsALostLink) {
    start();
    // Closing the port under a link the engine still thinks is up makes the next send find no
    // port.
    port.ClosePort();
    const link::Outcome o = engine->send(protocol::writeValue(group::Music, 0, 1, 5));
    EXPECT_EQ(o.kind, link::Outcome::NotConnected);
    EXPECT_FALSE(o.heard());
    EXPECT_EQ(messages.texts(), QStringList{i18n::linkLostText()});
    EXPECT_EQ(engine->state(), link::LinkState::Down);
}

TEST_F(EngineTest, NothingIsLoggedWhileLoggingIsOff) {
    start();
    log.enabled = false;
    // A marker value: any logged traffic would be appended after it.
    log.text = "kept";
    EXPECT_TRUE(engine->send(protocol::writeValue(group::Music, 1, 5, 10)).answered());
    EXPECT_EQ(log.text, "kept");
}

TEST_F(EngineTest, ATransactionInsideAnotherWaitEndsBothWithItsOutcome) {
    link::LinkTiming timing = test::shortTiming();
    timing.replyTimeoutMs = 60000; // only the inner answer can end the outer wait in time
    start(timing);
    // The outer write gets no answer, so only the nested identify can end its wait.
    unit->setAnswering(false);
    link::Outcome inner;
    // Fires 30 ms into the outer send's wait and sends a second request from inside it.
    QTimer::singleShot(30, engine.get(), [&] {
        unit->setAnswering(true);
        inner = engine->send(protocol::identify());
    });
    QElapsedTimer clock;
    clock.start();
    const link::Outcome outer = engine->send(protocol::writeValue(group::Music, 0, 1, 1));
    EXPECT_EQ(outer.kind, link::Outcome::Answered);
    EXPECT_EQ(outer.value, protocol::Model) << "the inner request's answer ends both";
    EXPECT_EQ(inner.kind, link::Outcome::Answered);
    EXPECT_LT(clock.elapsed(), 30000);
}

} // namespace
