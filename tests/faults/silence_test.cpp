// A unit that stops answering in the middle of a run of frames: the run ends at that frame with one
// message, the window is the user's again, and the panel finds the unit once it answers again.

#include "i18n/link_text.h"
#include "tests/faults/line_fixture.h"

#include "controls/C_Button/c_button.h"
#include "controls/C_ComboBox/c_combo_box.h"

#include <algorithm>
#include <ostream>

namespace {

using qrm::test::PanelOnTheLine;

enum class Run { SyncAfterConnecting, ReadAll, UploadAll, PresetPush };

struct SilenceCase {
    Run run;
    int frames;      // frames of the whole run
    int silentFrame; // 0-based: the first frame left unanswered
};

std::ostream& operator<<(std::ostream& os, const SilenceCase& k) {
    const char* names[] = {"sync", "read-all", "upload-all", "preset push"};
    return os << names[static_cast<int>(k.run)] << " silent at frame " << k.silentFrame + 1 << " of "
              << k.frames;
}

constexpr int kIdentify = 1;
constexpr int kSyncFrames = 42; // the window opens on KTV1

void start(PanelOnTheLine& w, Run run) {
    switch (run) {
    case Run::SyncAfterConnecting:
        break; // runs by itself after the identification
    case Run::ReadAll:
        emit w.c().commandButtons[0]->Click();
        break;
    case Run::UploadAll:
        emit w.c().commandButtons[1]->Click();
        break;
    case Run::PresetPush:
        emit w.c().musicPresetList->ItemClick(3);
        break;
    }
}

class FaultSilence : public ::testing::TestWithParam<SilenceCase> {};

TEST_P(FaultSilence, EndsTheRunOnceAndReconnectsWhenTheUnitAnswersAgain) {
    const SilenceCase k = GetParam();
    PanelOnTheLine w;
    const int before = k.run == Run::SyncAfterConnecting ? kIdentify : kIdentify + kSyncFrames;
    qrm::sim::UnitOptions silent;
    silent.silentAfter = before + k.silentFrame;
    const auto quiet = w.plugIn(1, silent);

    if (k.run != Run::SyncAfterConnecting) {
        ASSERT_TRUE(w.waitConnected());
        ASSERT_EQ(w.frames.size(), before);
    }
    w.frames.clear();
    start(w, k.run);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.messages.entries.empty() && w.dropped(); }, 5000));

    const qsizetype opening = k.run == Run::SyncAfterConnecting ? kIdentify : 0;
    ASSERT_EQ(w.messages.entries.size(), 1u);
    EXPECT_EQ(w.messages.entries[0].kind, "warning");
    EXPECT_EQ(w.messages.entries[0].text, qrm::i18n::linkLostText());
    // The unanswered frame was the last one of the run.
    EXPECT_EQ(w.framesAtMessage[0], opening + k.silentFrame + 1);

    // Scanning resumes, the silent unit is asked only who it is, and nobody is told anything more.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto& r = quiet->unit().requests();
            return std::count_if(r.begin(), r.end(), qrm::test::isIdentify) >= 2;
        },
        5000));
    for (qsizetype i = opening + k.silentFrame + 1; i < w.frames.size(); ++i)
        EXPECT_TRUE(qrm::test::isIdentify(w.frames[i])) << i << ": " << w.frames[i].toHex().toStdString();

    const auto awake = w.plugIn(1);
    ASSERT_TRUE(w.waitConnected());
    const QList<QByteArray>& heard = awake->unit().requests();
    ASSERT_GE(heard.size(), kIdentify + kSyncFrames);
    EXPECT_TRUE(qrm::test::isIdentify(heard[0]));
    EXPECT_EQ(w.messages.entries.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    AcrossEachRun, FaultSilence,
    ::testing::Values(SilenceCase{Run::SyncAfterConnecting, 42, 0},
                      SilenceCase{Run::SyncAfterConnecting, 42, 20},
                      SilenceCase{Run::SyncAfterConnecting, 42, 41}, SilenceCase{Run::ReadAll, 211, 0},
                      SilenceCase{Run::ReadAll, 211, 105}, SilenceCase{Run::ReadAll, 211, 210},
                      SilenceCase{Run::UploadAll, 212, 0}, SilenceCase{Run::UploadAll, 212, 105},
                      SilenceCase{Run::UploadAll, 212, 207}, // the mute frame
                      SilenceCase{Run::UploadAll, 212, 211}, // the closing frame
                      SilenceCase{Run::PresetPush, 18, 0}, SilenceCase{Run::PresetPush, 18, 9},
                      SilenceCase{Run::PresetPush, 18, 17}));

// While the time-out message is open its box runs the event loop, so the timers go on; the user here
// takes longer to read it than a keep-alive and its watchdog (9 s at the unit's real pace).
// The link is dropped only once the box is dismissed; until then keep-alive and watchdog stand still, or
// the watchdog would show the same message a second time on top of the first.
TEST(FaultSilenceSlowReader, OneMessageEvenWhileTheFirstIsStillOpen) {
    PanelOnTheLine w;
    qrm::sim::UnitOptions silent;
    silent.silentAfter = kIdentify + kSyncFrames + 105;
    const auto quiet = w.plugIn(1, silent);
    ASSERT_TRUE(w.waitConnected());
    const auto t = qrm::test::scaledTiming();
    w.messages.onMessage = [&](const qrm::test::RecordingMessages::Entry&) {
        if (w.messages.entries.size() == 1)
            QTest::qWait(t.keepAliveMs + t.watchdogMs + 100);
    };
    emit w.c().commandButtons[0]->Click();
    EXPECT_EQ(w.messages.texts().join(" | ").toStdString(), qrm::i18n::linkLostText().toStdString());
    EXPECT_TRUE(w.dropped());
}

// A unit that answers frames but not keep-alives: behind the open message the scan finds it again and
// the watchdog loses it again, over and over. Those later losses go to the log; the user sees one box,
// not a stack of boxes each one event loop deeper.
TEST(FaultSilenceKeepAlive, LossesWhileTheMessageIsOpenAreLoggedNotStacked) {
    PanelOnTheLine w;
    qrm::sim::UnitOptions deaf;
    deaf.noEchoAfter = 2;
    const auto unit = w.plugIn(1, deaf);
    ASSERT_TRUE(w.waitConnected());
    w.form->commLog().enabled = true;
    w.form->commLog().text.clear();
    const auto t = qrm::test::scaledTiming();
    qsizetype identifiesBehind = 0;
    std::size_t messagesBehind = 0;
    w.messages.onMessage = [&](const qrm::test::RecordingMessages::Entry&) {
        if (w.messages.entries.size() != 1)
            return;
        const auto identifies = [&] {
            return std::count_if(w.frames.begin(), w.frames.end(), qrm::test::isIdentify);
        };
        const qsizetype before = identifies();
        // Long enough for several rounds of scan, sync, keep-alives and watchdog.
        QTest::qWait(6 * (t.scanIntervalMs + 3 * t.keepAliveMs + t.watchdogMs));
        identifiesBehind = identifies() - before;
        messagesBehind = w.messages.entries.size();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.messages.entries.empty(); }, 10000));
    w.messages.onMessage = nullptr;
    EXPECT_GE(identifiesBehind, 2); // the unit was found again, and lost again, behind the box
    EXPECT_EQ(messagesBehind, 1u);
    EXPECT_GE(w.form->commLog().text.count(qrm::i18n::linkLostText()), 1);
}

} // namespace
