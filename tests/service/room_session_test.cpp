// One room of the service against a simulated unit on a pseudo-terminal: the link found and read, edits
// sent as the panel sends them, a lost unit found again, and the raw port held by a client.

#include "ctl/settings.h"
#include "link/protocol.h"
#include "service/room_session.h"
#include "sim/pty_unit.h"
#include "tests/link/link_fixture.h"
#include "transfer/transfer_sequences.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace qrm::service {
namespace {

using protocol::group::MasterVolume;
using protocol::group::Mute;

// QTest::qWaitFor sleeps 10 ms between looks, which would pace every request of a run: this looks again after
// each millisecond of a running event loop instead.
bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    if (done())
        return true;
    QEventLoop loop;
    QTimer look;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    look.start(1);
    deadline.start(timeoutMs);
    loop.exec();
    return done();
}

QByteArray frame(std::initializer_list<int> bytes) {
    QByteArray f;
    for (int b : bytes)
        f.append(static_cast<char>(b));
    return f;
}

class RoomSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(unit.open(&error)) << error.toStdString();
        unit.setPacing(false);
        // Not the factory values: the read must bring the unit's own.
        unit.unit().setValue(protocol::group::PowerOnMaximum, 0, 0, 40);
        unit.unit().setValue(MasterVolume, 0, 0, 33);
        unit.unit().setValue(Mute, 0, 0, 1);
    }

    // A session whose link has come up and whose first read of all settings has ended.
    std::unique_ptr<RoomSession> connected(sim::PtyUnit& on) {
        auto session = std::make_unique<RoomSession>(QStringLiteral("Room 1"), on.devicePath(), timing());
        QObject::connect(session.get(), &RoomSession::journal,
                         [](const QString& l) { qInfo("%s", qPrintable(l)); });
        session->start();
        EXPECT_TRUE(waitUntil([&] { return session->settingsKnown(); }, 10'000));
        return session;
    }

    static link::LinkTiming timing() {
        link::LinkTiming t = test::shortTiming();
        t.keepAliveMs = 60'000; // no keep-alive among the frames under test, unless a test asks for it
        return t;
    }

    static const ctl::Setting* setting(const char* name) {
        return ctl::findSetting(QString::fromLatin1(name));
    }

    // Runs the edits and waits for their outcome.
    static EditOutcome apply(RoomSession& session, std::vector<Edit> edits) {
        std::optional<EditOutcome> outcome;
        session.apply(std::move(edits), [&](const EditOutcome& o) { outcome = o; });
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }, 5'000));
        return outcome.value_or(EditOutcome{RunEnd::NotConnected, {}, {}, {}});
    }

    sim::PtyUnit unit;
};

TEST_F(RoomSessionTest, FindsTheUnitAndReadsEverySettingWithoutWritingAny) {
    auto session = std::make_unique<RoomSession>(QStringLiteral("Room 1"), unit.devicePath(), timing());
    QSignalSpy states(session.get(), &RoomSession::stateChanged);
    QList<RoomState> seen;
    QObject::connect(session.get(), &RoomSession::stateChanged, [&] { seen << session->state(); });
    EXPECT_EQ(session->state(), RoomState::Searching);
    session->start();
    ASSERT_TRUE(waitUntil([&] { return session->settingsKnown(); }, 10'000));
    EXPECT_EQ(seen, (QList<RoomState>{RoomState::Connected, RoomState::Busy, RoomState::Connected}));

    // The identification, the 211 reads of the panel's read-all and the three master volumes; no write.
    const QList<QByteArray>& requests = unit.unit().requests();
    ASSERT_EQ(requests.size(), 1 + 211 + 3);
    for (const QByteArray& r : requests)
        EXPECT_NE(static_cast<std::uint8_t>(r.at(1)), protocol::command::Write) << r.toHex(' ').toStdString();
    EXPECT_EQ(ctl::storedValue(*setting("poweron.music.max"), session->store()), 40);
    EXPECT_EQ(ctl::storedValue(*setting("master.music"), session->store()), 33);
    EXPECT_EQ(ctl::storedValue(*setting("mute"), session->store()), 1);
}

TEST_F(RoomSessionTest, EditsGoOutAsThePanelSendsThemAndAreHeld) {
    auto session = connected(unit);
    unit.unit().clearRequests();
    QSignalSpy changed(session.get(), &RoomSession::settingsChanged);
    const EditOutcome outcome =
        apply(*session, {Edit{"master.music", setting("master.music"), Choice::Music, 70},
                         Edit{"mute", setting("mute"), Choice::Music, 0},
                         Edit{"select.echo", nullptr, Choice::Echo, 2}});
    EXPECT_EQ(outcome.end, RunEnd::Done);
    EXPECT_EQ(outcome.applied, (QStringList{"master.music", "mute", "select.echo"}));

    const QList<QByteArray>& requests = unit.unit().requests();
    ASSERT_GE(requests.size(), 2);
    // Above the power-on maximum of 40: limited to it, as the panel limits its fader.
    EXPECT_EQ(requests[0], frame({0xCD, 0x02, MasterVolume, 0, 0, 40}));
    EXPECT_EQ(requests[1], frame({0xCD, 0x02, Mute, 0, 0, 0}));
    // EFF1 pushes the first EFF program's values, slot by slot, as the panel's drop-down does.
    const params::PresetStore& held = session->store();
    const auto pushes = params::presetPushRequests(held, params::Bank::Eff, 0);
    ASSERT_EQ(requests.size(), 2 + qsizetype(pushes.size()));
    EXPECT_EQ(static_cast<std::uint8_t>(requests[2].at(3)), 20);

    EXPECT_EQ(held.device.masterVolume[0], 40);
    EXPECT_FALSE(held.device.mute);
    EXPECT_EQ(session->choice(Choice::Echo), 2);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toStringList(), outcome.applied);
}

TEST_F(RoomSessionTest, ARefusedKeyAndASilentUnitStopTheRunWhereTheyHappen) {
    sim::UnitOptions refusing;
    refusing.refuseKey = true;
    unit.unit().setOptions(refusing);
    auto session = connected(unit);
    const EditOutcome refused = apply(*session, {Edit{"mute", setting("mute"), Choice::Music, 0},
                                                 Edit{"key", setting("key"), Choice::Music, 7},
                                                 Edit{"exciter", setting("exciter"), Choice::Music, 1}});
    EXPECT_EQ(refused.end, RunEnd::Refused);
    EXPECT_EQ(refused.applied, QStringList{"mute"});
    EXPECT_EQ(refused.failedAt, "key");
    EXPECT_EQ(session->store().device.musicKey, params::kNaturalKey);
    EXPECT_FALSE(session->store().device.exciter);

    unit.setAnswering(false);
    const EditOutcome silent = apply(*session, {Edit{"exciter", setting("exciter"), Choice::Music, 1}});
    EXPECT_EQ(silent.end, RunEnd::NoAnswer);
    EXPECT_TRUE(silent.applied.isEmpty());
    EXPECT_EQ(session->state(), RoomState::Lost);
    // Nothing more is taken while the unit is away.
    EXPECT_EQ(apply(*session, {Edit{"exciter", setting("exciter"), Choice::Music, 1}}).end,
              RunEnd::NotConnected);

    // Back again: found and read anew, without a write.
    unit.unit().clearRequests();
    unit.setAnswering(true);
    ASSERT_TRUE(waitUntil([&] { return unit.unit().requests().size() >= 1 + 211 + 3; }, 5'000));
    ASSERT_TRUE(waitUntil([&] { return session->state() == RoomState::Connected; }, 5'000));
    for (const QByteArray& r : unit.unit().requests())
        EXPECT_NE(static_cast<std::uint8_t>(r.at(1)), protocol::command::Write);
}

// The pause after unmuting holds one room's line, not the service: another room's edit is answered meanwhile.
TEST_F(RoomSessionTest, OneRoomsWaitHoldsUpNoOtherRoom) {
    sim::PtyUnit other;
    ASSERT_TRUE(other.open());
    other.setPacing(false);
    auto first = connected(unit);
    auto second = connected(other);
    QStringList order;
    first->apply({Edit{"mute", setting("mute"), Choice::Music, 0}},
                 [&](const EditOutcome&) { order << QStringLiteral("first"); });
    second->apply({Edit{"exciter", setting("exciter"), Choice::Music, 1}},
                  [&](const EditOutcome&) { order << QStringLiteral("second"); });
    ASSERT_TRUE(waitUntil([&] { return order.size() == 2; }, 5'000));
    EXPECT_EQ(order, (QStringList{"second", "first"}));
}

// The keep-alive keeps an idle room honest: an echo that does not come drops the link, the journal says why,
// and the unit is searched for and found again.
TEST_F(RoomSessionTest, AMissedKeepAliveEchoDropsTheLinkAndTheUnitIsFoundAgain) {
    link::LinkTiming t = timing();
    t.keepAliveMs = 100;
    t.watchdogMs = 80;
    sim::UnitOptions o;
    o.noEchoAfter = 1;
    unit.unit().setOptions(o);
    auto session = std::make_unique<RoomSession>(QStringLiteral("Room 1"), unit.devicePath(), t);
    QStringList journal;
    QObject::connect(session.get(), &RoomSession::journal, [&](const QString& l) { journal << l; });
    QList<RoomState> seen;
    QObject::connect(session.get(), &RoomSession::stateChanged, [&] { seen << session->state(); });
    session->start();
    ASSERT_TRUE(waitUntil([&] { return seen.count(RoomState::Connected) >= 3; }, 10'000))
        << journal.join('\n').toStdString();

    EXPECT_EQ(unit.unit().echoesSent(), 1);
    const qsizetype lost = seen.indexOf(RoomState::Lost);
    ASSERT_GE(lost, 0);
    EXPECT_EQ(seen.mid(lost, 2), (QList<RoomState>{RoomState::Lost, RoomState::Connected}));
    const qsizetype missed = journal.indexOf(
        QStringLiteral("Room 1: the unit did not echo the keep-alive byte; the link is dropped"));
    ASSERT_GE(missed, 0) << journal.join('\n').toStdString();
    EXPECT_TRUE(journal.value(missed + 1).startsWith(QStringLiteral("Room 1: link lost (")))
        << journal.join('\n').toStdString();
}

TEST_F(RoomSessionTest, AClientOfTheRawPortHoldsTheLineAndTheSettingsAreReadAfter) {
    link::LinkTiming t = timing();
    t.keepAliveMs = 100;
    t.watchdogMs = 80;
    auto session = std::make_unique<RoomSession>(QStringLiteral("Room 1"), unit.devicePath(), t);
    QObject::connect(session.get(), &RoomSession::journal,
                     [](const QString& l) { qInfo("%s", qPrintable(l)); });
    session->start();
    ASSERT_TRUE(waitUntil([&] { return session->settingsKnown(); }, 10'000));

    QByteArray toClient;
    ASSERT_TRUE(session->holdLine([&](const QByteArray& bytes) { toClient += bytes; }));
    EXPECT_EQ(session->state(), RoomState::Passthrough);
    EXPECT_EQ(apply(*session, {Edit{"mute", setting("mute"), Choice::Music, 0}}).end, RunEnd::Busy);
    unit.unit().clearRequests();
    session->writeRaw(frame({0xCD, 0xE2, 0, 0, 0, protocol::Model}));
    ASSERT_TRUE(waitUntil([&] { return toClient.contains(char(protocol::Model)); }, 2'000));
    // Counted once the client's answer is back: a keep-alive sent just before the hold has been echoed by
    // then.
    const int echoes = unit.unit().echoesSent();
    EXPECT_FALSE(toClient.contains(char(protocol::KeepAlive)))
        << "the client gets no echo of the service's keep-alive";
    // Several keep-alive intervals pass; then the client's second request, answered, shows the unit has
    // heard everything the service may have written before it.
    QTest::qWait(5 * t.keepAliveMs);
    session->writeRaw(frame({0xCD, 0xE2, 0, 0, 0, protocol::Model}));
    ASSERT_TRUE(waitUntil([&] { return toClient.count(char(protocol::Model)) == 2; }, 5'000));
    EXPECT_EQ(unit.unit().echoesSent(), echoes) << "no keep-alive while the client holds the line";
    EXPECT_EQ(session->state(), RoomState::Passthrough) << "the watchdog leaves a held line alone";
    EXPECT_EQ(unit.unit().requests().size(), 2) << "the unit hears the client only";

    session->releaseLine();
    ASSERT_TRUE(waitUntil([&] { return unit.unit().requests().size() >= 1 + 211 + 3; }, 10'000));
    ASSERT_TRUE(waitUntil([&] { return session->state() == RoomState::Connected; }, 5'000));

    // A client that speaks while a read still holds the line is heard once the read has ended.
    std::optional<ReadOutcome> read;
    session->readAll([&](const ReadOutcome& o) { read = o; });
    toClient.clear();
    ASSERT_TRUE(session->holdLine([&](const QByteArray& bytes) { toClient += bytes; }));
    EXPECT_NE(session->state(), RoomState::Passthrough);
    session->writeRaw(frame({0xCD, 0xE2, 0, 0, 0, protocol::Model}));
    ASSERT_TRUE(waitUntil([&] { return toClient.contains(char(protocol::Model)); }, 5'000));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->end, RunEnd::Done);
    EXPECT_EQ(session->state(), RoomState::Passthrough);
    session->releaseLine();
}

// A burst of changes to one room: a change still waiting gives up a setting that a later one sets again,
// what is left still goes in the order given, and one client cannot fill the room's queue.
TEST_F(RoomSessionTest, QueuedChangesMergeIntoTheLastAndTheQueueIsBounded) {
    auto session = connected(unit);
    unit.unit().clearRequests();
    std::vector<std::optional<EditOutcome>> outcomes(3);
    const auto keep = [&](std::size_t n) { return [&, n](const EditOutcome& o) { outcomes[n] = o; }; };
    // The first starts at once; the other two wait behind it.
    session->apply({Edit{"master.music", setting("master.music"), Choice::Music, 10}}, keep(0), "a");
    session->apply({Edit{"master.music", setting("master.music"), Choice::Music, 20},
                    Edit{"mute", setting("mute"), Choice::Music, 0}},
                   keep(1), "a");
    session->apply({Edit{"master.music", setting("master.music"), Choice::Music, 30}}, keep(2), "b");
    ASSERT_TRUE(waitUntil([&] { return outcomes[2].has_value(); }, 5'000));
    EXPECT_EQ(outcomes[1]->end, RunEnd::Done);
    EXPECT_EQ(outcomes[1]->applied, QStringList{"mute"});
    EXPECT_EQ(outcomes[1]->superseded, QStringList{"master.music"});
    EXPECT_EQ(unit.unit().requests(), (QList<QByteArray>{frame({0xCD, 0x02, MasterVolume, 0, 0, 10}),
                                                         frame({0xCD, 0x02, Mute, 0, 0, 0}),
                                                         frame({0xCD, 0x02, MasterVolume, 0, 0, 30})}));

    // A slow unit: one change runs, the rest wait; each client may queue its share, the room a bound.
    unit.setAnswerDelay(std::chrono::milliseconds(50));
    int full = 0;
    int answered = 0;
    const auto count = [&](const EditOutcome& o) { o.end == RunEnd::QueueFull ? ++full : ++answered; };
    session->apply({Edit{"mute", setting("mute"), Choice::Music, 1}}, count, "a");
    for (int n = 0; n < kMaxQueuedRunsPerClient + 2; ++n)
        session->apply({Edit{QStringLiteral("music1.%1").arg(n), setting("exciter"), Choice::Music, n % 2}},
                       count, "a");
    EXPECT_EQ(full, 2) << "past its share, a client is told to wait";
    session->apply({Edit{"exciter", setting("exciter"), Choice::Music, 1}}, count, "b");
    EXPECT_EQ(full, 2) << "another client still gets a place";
    for (int n = 0; n < kMaxQueuedRuns; ++n)
        session->apply({Edit{QStringLiteral("x%1").arg(n), setting("exciter"), Choice::Music, 0}}, count,
                       QStringLiteral("c%1").arg(n));
    EXPECT_EQ(full, 2 + 1 + kMaxQueuedRunsPerClient) << "the room's queue is bounded whoever asks";
    unit.setAnswerDelay(std::chrono::milliseconds(0));
    ASSERT_TRUE(waitUntil([&] { return answered == 1 + kMaxQueuedRuns; }, 10'000));
}

// A room removed under a change: whoever waits is told, with what the unit took before.
TEST_F(RoomSessionTest, ARemovedRoomEndsItsRunsAndSaysHowFarTheyWent) {
    auto session = connected(unit);
    unit.unit().clearRequests();
    unit.setAnswerDelay(std::chrono::milliseconds(30));
    std::optional<EditOutcome> running;
    std::optional<EditOutcome> waiting;
    std::optional<ReadOutcome> read;
    session->apply({Edit{"master.music", setting("master.music"), Choice::Music, 10},
                    Edit{"mute", setting("mute"), Choice::Music, 0},
                    Edit{"exciter", setting("exciter"), Choice::Music, 1}},
                   [&](const EditOutcome& o) { running = o; });
    session->apply({Edit{"master.mic", setting("master.mic"), Choice::Music, 10}},
                   [&](const EditOutcome& o) { waiting = o; });
    session->readAll([&](const ReadOutcome& o) { read = o; });
    // The second frame on the line: the first was answered and taken.
    ASSERT_TRUE(waitUntil([&] { return unit.unit().requests().size() >= 2; }, 5'000));
    session.release()->retire();
    ASSERT_TRUE(running && waiting && read) << "every waiting run is told at once";
    EXPECT_EQ(running->end, RunEnd::Removed);
    EXPECT_EQ(running->applied.value(0), "master.music");
    EXPECT_LT(running->applied.size(), 3);
    EXPECT_EQ(waiting->end, RunEnd::Removed);
    EXPECT_TRUE(waiting->applied.isEmpty());
    EXPECT_EQ(read->end, RunEnd::Removed);
    QTest::qWait(200); // the answer still on its way finds the run ended, and the session gone
}

// What the unit cannot be asked or cannot show stays unknown, not guessed: the music key until set or reset,
// a value out of its setting's range (kept, and named), and a unit left with half an upload.
TEST_F(RoomSessionTest, WhatIsNotKnownIsSaidSo) {
    unit.unit().setValue(protocol::group::PowerOnMinimum, 0, 0, 90);
    auto session = connected(unit);
    EXPECT_FALSE(session->keyKnown());
    EXPECT_FALSE(session->connectedSince().isNull());
    std::optional<ReadOutcome> read;
    session->readAll([&](const ReadOutcome& o) { read = o; });
    ASSERT_TRUE(waitUntil([&] { return read.has_value(); }, 5'000));
    EXPECT_EQ(read->end, RunEnd::BadAnswer);
    EXPECT_EQ(read->kept, QStringList{"poweron.music.min"});
    EXPECT_EQ(apply(*session, {Edit{"key", setting("key"), Choice::Music, 7}}).end, RunEnd::Done);
    EXPECT_TRUE(session->keyKnown());

    // An upload cut off by a unit that stops answering.
    sim::UnitOptions hangs;
    hangs.silentAfter = int(unit.unit().requests().size()) + 20;
    unit.unit().setOptions(hangs);
    std::optional<RunEnd> upload;
    RoomState atEnd = RoomState::Searching;
    const auto uploaded = [&](RunEnd end) {
        upload = end;
        atEnd = session->state();
    };
    session->upload(session->store(), uploaded);
    ASSERT_TRUE(waitUntil([&] { return upload.has_value(); }, 10'000));
    EXPECT_EQ(*upload, RunEnd::NoAnswer);
    ASSERT_TRUE(session->interruptedUpload().has_value());
    EXPECT_FALSE(session->interruptedUpload()->linkLost);
    EXPECT_TRUE(session->connectedSince().isNull());

    // Found again and read: still a mix, as far as anyone can tell, until a whole upload.
    unit.unit().setOptions({});
    ASSERT_TRUE(waitUntil([&] { return session->state() == RoomState::Connected; }, 10'000));
    read.reset();
    session->readAll([&](const ReadOutcome& o) { read = o; });
    ASSERT_TRUE(waitUntil([&] { return read.has_value(); }, 5'000));
    EXPECT_TRUE(session->interruptedUpload().has_value());
    upload.reset();
    session->upload(session->store(), uploaded);
    ASSERT_TRUE(waitUntil([&] { return upload.has_value(); }, 10'000));
    EXPECT_EQ(*upload, RunEnd::Done);
    EXPECT_FALSE(session->interruptedUpload().has_value());
    EXPECT_EQ(atEnd, RoomState::Connected) << "the end is told once the room is back from busy";
}

// The closing frame's answer is not examined, but a unit that gives none did not finish the upload: not done.
TEST_F(RoomSessionTest, AnUploadWhoseClosingFrameGoesUnansweredFails) {
    auto session = connected(unit);
    sim::UnitOptions hangs;
    hangs.silentAfter = int(unit.unit().requests().size()) + transfer::kUploadAllFrames - 1;
    unit.unit().setOptions(hangs);
    std::optional<RunEnd> upload;
    session->upload(session->store(), [&](RunEnd end) { upload = end; });
    ASSERT_TRUE(waitUntil([&] { return upload.has_value(); }, 10'000));
    EXPECT_EQ(*upload, RunEnd::NoAnswer);
    EXPECT_EQ(unit.unit().requests().size(), 1 + 211 + 3 + transfer::kUploadAllFrames);
    EXPECT_TRUE(session->interruptedUpload().has_value());
}

} // namespace
} // namespace qrm::service
