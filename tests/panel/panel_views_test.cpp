/*
 * Tests the parameter panel's views and runs. Choosing a music page or an echo program shows the
 * matching fader row and headings and sends nothing. Choosing a preset with a unit connected
 * pushes one frame per slot in slot order. The sync after connecting pushes the three current
 * presets and then reads the device settings. Other cases cover a unit that falls silent mid-run,
 * an unknown input value and a nested event loop during a run. Expected frames are built from the
 * store, so they follow its address and value tables.
 */
#include "i18n/link_text.h"
#include "panel/panel_headings.h"
#include "tests/panel/panel_fixture.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

using namespace qrm;
using params::Bank;
using test::frame;

namespace {

class PanelViewsTest : public test::PanelTest {
protected:
    bool visible(const QWidget* w) const { return w->isVisibleTo(&window); }
    // Uses isVisibleTo the window, so the count holds even though the window itself is never
    // shown.
    template <std::size_t N> int visibleCount(const std::array<controls::C_ScrollBar*, N>& row) const {
        return static_cast<int>(std::count_if(row.begin(), row.end(), [&](auto* f) { return visible(f); }));
    }
    // The frames of a preset push of what the store holds.
    QList<QByteArray> pushFrames(Bank bank, int preset) const {
        QList<QByteArray> out;
        // One frame per slot of the bank: 0xCD, 2, bank group, preset number, slot address, stored
        // value.
        for (int s = 0; s < params::bankShape(bank).slotCount; ++s)
            out << bytes({0xCD, 2, params::groupOf(bank), params::presetNumber(bank, preset),
                          store.address(bank, s), store.value(bank, preset, s)});
        return out;
    }
    static QByteArray bytes(std::initializer_list<int> values) {
        QByteArray out;
        for (int v : values)
            out.append(static_cast<char>(v));
        return out;
    }
    // A read request carries group and b4 with zeros around them, for example 0xCD 1 6 0 2 0 for
    // the third master volume.
    static QByteArray read(int group, int b4) { return bytes({0xCD, 1, group, 0, b4, 0}); }
};

TEST_F(PanelViewsTest, EchoProgramViewWithoutUnit) {
    // Item 3 sets program 21 and shows the values of Eff preset 1. Even without a unit, the window
    // is disabled and then enabled again, and no frame is written.
    emit controls.echoProgramList->ItemClick(3);
    EXPECT_EQ(store.CurrentEffectProgram, 21);
    EXPECT_EQ(visibleCount(controls.ktvFaders), 0);
    EXPECT_EQ(visibleCount(controls.effFaders), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(controls.effFaders[static_cast<std::size_t>(i)]->value(), store.value(Bank::Eff, 1, i));
        // Faders are spaced 1000 units apart and scaled by 15; for example, i = 3 gives x =
        // round(3000 / 15) = 200.
        EXPECT_EQ(controls.effFaders[static_cast<std::size_t>(i)]->pos(), QPoint(qRound(i * 1000 / 15.0), 5));
    }
    EXPECT_EQ(controls.effFaders[6]->value(), 55);
    EXPECT_TRUE(visible(controls.headingStrips[4]));
    EXPECT_FALSE(visible(controls.headingStrips[3]));
    EXPECT_EQ(controls.headingStrips[4]->labels(), panel::headings::EffLabels);
    EXPECT_EQ(controls.lowerHeading->text(), panel::headings::EffLine);
    EXPECT_EQ(host.enabledCalls, (std::vector<bool>{false, true}));
    EXPECT_TRUE(written.isEmpty());

    emit controls.echoProgramList->ItemClick(0);
    EXPECT_EQ(visibleCount(controls.ktvFaders), 8);
    EXPECT_EQ(visibleCount(controls.effFaders), 0);
    // KTV faders are spaced 1260 apart: 7 × 1260 / 15 = 588.
    EXPECT_EQ(controls.ktvFaders[7]->pos(), QPoint(qRound(7 * 1260 / 15.0), 5));
    EXPECT_EQ(controls.lowerHeading->text(), panel::headings::KtvLine);
    EXPECT_TRUE(visible(controls.headingStrips[3]));
}

TEST(PanelHeadings, LinesKeepTheirSpacing) {
    using namespace panel::headings;
    // Fixed widths keep the column text lined up over the faders.
    EXPECT_EQ(
        (std::array{MusicEqLine.size(), MusicAuxLine.size(), MicLine.size(), KtvLine.size(), EffLine.size()}),
        (std::array<qsizetype, 5>{106, 110, 112, 110, 112}));
    EXPECT_TRUE(
        EffLine.startsWith("   Echo Rep   Echo Dly   Echo Vol   Rev Vol   REV 1 Time  REV 2 Time REV 3"));
}

TEST_F(PanelViewsTest, MusicPagesShowTheirFadersAndSendNothing) {
    const params::PresetStore before = store;
    EXPECT_EQ(controls.upperHeading->text(), panel::headings::MusicEqLine);
    EXPECT_EQ(controls.middleHeading->text(), panel::headings::MicLine);
    EXPECT_TRUE(visible(controls.headingStrips[0]) && visible(controls.headingStrips[2]) &&
                visible(controls.headingStrips[3]));

    emit controls.musicPageButtons[1]->Click();
    EXPECT_TRUE(controls.musicPageButtons[1]->value());
    EXPECT_FALSE(controls.musicPageButtons[0]->value());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(visible(controls.musicFaders[static_cast<std::size_t>(i)]), i >= 8) << i;
    // The second page restarts at the first column: 1000 / 15 = 66.67 → 67, and 8980 / 15 = 598.67
    // → 599.
    EXPECT_EQ(controls.musicFaders[8]->pos(), QPoint(qRound(1000 / 15.0), 5));
    EXPECT_EQ(controls.musicFaders[15]->pos(), QPoint(qRound(8980 / 15.0), 5));
    EXPECT_EQ(controls.subInvertSwitch->pos(), QPoint(20, qRound(1150 / 15.0)));
    for (const QWidget* w : std::initializer_list<const QWidget*>{
             controls.effInCSwitch, controls.subInvertSwitch, controls.effInCLabel, controls.subInvertLabel})
        EXPECT_TRUE(visible(w));
    EXPECT_EQ(controls.upperHeading->text(), panel::headings::MusicAuxLine);
    EXPECT_EQ(controls.headingStrips[1]->labels(), panel::headings::MusicAuxLabels);
    EXPECT_TRUE(visible(controls.headingStrips[1]));
    EXPECT_FALSE(visible(controls.headingStrips[0]) || visible(controls.headingStrips[5]));

    emit controls.musicPageButtons[0]->Click();
    EXPECT_EQ(visibleCount(controls.musicFaders), 8);
    EXPECT_FALSE(visible(controls.effInCSwitch));
    // Compared with the copy taken at the start, page switching left the store untouched.
    EXPECT_EQ(store, before);
    EXPECT_TRUE(written.isEmpty());
}

class SmallLayoutTest : public test::PanelTest {
protected:
    SmallLayoutTest() : PanelTest(false) {}
};

TEST_F(SmallLayoutTest, RowsSitHigher) {
    // Small-layout rows sit at y = 2, where the large layout puts them at 5.
    EXPECT_EQ(controls.musicFaders[0]->y(), 2);
    EXPECT_EQ(controls.ktvFaders[0]->y(), 2);
}

TEST_F(PanelViewsTest, PresetChoicePushesThePresetInSlotOrder) {
    connectUnit();
    emit controls.musicPresetList->ItemClick(3);
    const QList<QByteArray> sent = requests();
    ASSERT_EQ(sent, pushFrames(Bank::Music, 3));
    // The first frame reads as group 0, preset number 3, slot address 0 and value 0x0a.
    EXPECT_EQ(sent.first(), frame("cd020003000a"));
    // Byte 4 is the slot address; slots 16 and 17 carry 21 and 28, so addresses do not follow slot
    // numbers.
    EXPECT_EQ(sent[16].at(4), 21);
    EXPECT_EQ(sent[17].at(4), 28);
    EXPECT_EQ(host.enabledCalls, (std::vector<bool>{false, true}));

    clearRequests();
    emit controls.micPresetList->ItemClick(1);
    EXPECT_EQ(requests(), pushFrames(Bank::Mic, 1));
    clearRequests();
    emit controls.echoProgramList->ItemClick(2);
    // Echo list item 2 pushes Eff preset 0, the same choice the sync test calls EFF1.
    EXPECT_EQ(requests(), pushFrames(Bank::Eff, 0));
}

TEST_F(PanelViewsTest, TimeOutEndsThePush) {
    sim::UnitOptions options;
    // The unit answers four requests; the fifth goes out unanswered, so five requests reach it and
    // the push ends.
    options.silentAfter = 4;
    connectUnit(options);
    emit controls.musicPresetList->ItemClick(3);
    EXPECT_EQ(requests(), pushFrames(Bank::Music, 3).mid(0, 5));
    EXPECT_EQ(messages().texts(), QStringList{i18n::linkLostText()});
    EXPECT_FALSE(engine.linkUp());
    EXPECT_TRUE(window.isEnabled());
    // The fader still shows the chosen preset even though the push failed.
    EXPECT_EQ(controls.musicFaders[0]->value(), store.value(Bank::Music, 3, 0));
}

TEST_F(PanelViewsTest, SyncAfterConnectingSendsPresetsAndReadsSettings) {
    emit controls.echoProgramList->ItemClick(2); // EFF1
    entry(1)->setText("60");                     // shown, not applied: limits all the same
    connectUnit();
    // The unit holds 75 for master 0, but the limit typed into entry 1 caps the shown value at 60.
    // Groups 7, 8 and 10 set to 1 come back as mute, lock and exciter on, and group 12 as input 2.
    unit->unit().setValue(6, 0, 0, 75);
    unit->unit().setValue(6, 0, 2, 44);
    unit->unit().setValue(7, 0, 0, 1);
    unit->unit().setValue(8, 0, 0, 1);
    unit->unit().setValue(10, 0, 0, 1);
    unit->unit().setValue(12, 0, 0, 2);
    host.enabledCalls.clear();

    EXPECT_TRUE(panel->PostConnectSync());
    QList<QByteArray> expected =
        pushFrames(Bank::Music, 0) + pushFrames(Bank::Mic, 0) + pushFrames(Bank::Eff, 0);
    expected << read(6, 0) << read(6, 1) << read(6, 2) << read(7, 0) << read(8, 0) << read(10, 0)
             << read(12, 0);
    EXPECT_EQ(requests(), expected);
    // Of the 44 requests, 7 are reads, so the pushes with an echo program chosen make 37 frames.
    EXPECT_EQ(requests().size(), 44);
    EXPECT_EQ(controls.progressBar->value(), 100);
    EXPECT_FALSE(engine.transferActive());
    EXPECT_EQ(master(0)->value(), 60);
    EXPECT_EQ(master(2)->value(), 44);
    EXPECT_TRUE(controls.muteLockResetButtons[0]->value() && controls.muteLockResetButtons[1]->value());
    EXPECT_TRUE(controls.exciterSwitch->value());
    EXPECT_TRUE(controls.inputButtons[2]->value());
    EXPECT_EQ(store.device.masterVolume, (std::array<std::uint8_t, 3>{60, 30, 44}));
    EXPECT_TRUE(store.device.mute && store.device.lock && store.device.exciter);
    EXPECT_EQ(store.device.inputSelect, 2);
    EXPECT_EQ(host.enabledCalls, (std::vector<bool>{false, true}));
    EXPECT_EQ(unit->unit().masterVolume(0), 75); // the lowered value is not sent back
}

// A dialog the user opens meanwhile (here: any event loop started inside the run's wait) does not hold the
// run up: each request goes out from the previous one's outcome, inside that loop.
TEST_F(PanelViewsTest, ARunGoesOnWhileAnotherEventLoopHoldsItsWaitUp) {
    connectUnit();
    const struct {
        const char* name;
        std::function<bool()> run;
        qsizetype frames;
    } cases[] = {
        {"preset push", [&] { return panel->pushPreset(Bank::Music, 3); }, pushFrames(Bank::Music, 3).size()},
        {"sync after connecting", [&] { return panel->PostConnectSync(); }, 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearRequests();
        qsizetype sentInside = -1;
        // Fires once the run is waiting in its own event loop. qWaitFor then spins a further loop,
        // and the count reached inside shows whether the run kept sending from there.
        QTimer::singleShot(0, [&] {
            // Whether it came in time shows in the count.
            static_cast<void>(QTest::qWaitFor([&] { return requests().size() >= c.frames; }, 3000));
            sentInside = requests().size();
        });
        EXPECT_TRUE(c.run());
        EXPECT_EQ(sentInside, c.frames);
        EXPECT_TRUE(engine.linkUp());
    }
}

TEST_F(PanelViewsTest, SyncWithKtvIs42FramesAndStopsQuietlyOnAnUnknownInput) {
    connectUnit();
    unit->unit().setValue(12, 0, 0, 3);
    // An input value of 3 ends the sync with false but no message; no input button is left
    // selected and the window is enabled again.
    EXPECT_FALSE(panel->PostConnectSync());
    EXPECT_EQ(requests().size(), 42);
    EXPECT_EQ(controls.progressBar->value(), 100);
    for (auto* b : controls.inputButtons)
        EXPECT_FALSE(b->value());
    EXPECT_EQ(store.device.inputSelect, params::kNoInput);
    EXPECT_TRUE(messages().entries.empty());
    EXPECT_TRUE(window.isEnabled());
}

TEST_F(PanelViewsTest, SyncStopsAtTheFirstFailure) {
    sim::UnitOptions options;
    options.silentAfter = 30; // music and microphone answered, the echo program's fourth frame not
    connectUnit(options);
    EXPECT_FALSE(panel->PostConnectSync());
    // 31 requests are the 30 answered ones plus the one that went unanswered.
    EXPECT_EQ(requests().size(), 31);
    EXPECT_EQ(messages().texts(), QStringList{i18n::linkLostText()});
    EXPECT_FALSE(engine.transferActive());
    EXPECT_TRUE(window.isEnabled());
}

} // namespace
