/*
 * Drives the panel's controls through the PanelTest fixture and checks three things after each
 * action: what the store holds, what the controls show, and which frames reach the simulated unit.
 * An action is either a control signal emitted directly or mouse and key events sent to the
 * widget. Once connectUnit has run, a PtyUnit answers and requests() and written record the
 * frames; before that, edits only change the store and the controls. The cases cover the factory
 * values, one frame per edit, the pause before an unmute, key selection and its timed return,
 * reset, master volumes held at their power-on maximum, focus kept by a fader, and edits queued
 * behind a slow answer.
 */
#include "tests/panel/panel_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace qrm;
using params::Bank;
using test::frame;

namespace {

// Mouse events as the window system delivers them to the control.
void mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held) {
    // QApplication::sendEvent delivers the event synchronously, so the control's handlers have run
    // by the time this returns. The global position comes from the widget's own mapping.
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A press and release at the centre; at the release no button is held any more.
void click(QWidget* w) {
    const QPoint centre = w->rect().center();
    mouse(w, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
}

// An empty subclass, so the cases here are reported under their own suite name.
class LiveEditTest : public test::PanelTest {};

TEST_F(LiveEditTest, StartsWithTheFactoryValuesOnTheControls) {
    // The nine entries are three groups, each a minimum, a maximum and a mode name. The master
    // faders start at 20, 30 and 36, which are the three minimums.
    EXPECT_EQ(controls.musicFaders[7]->valueTip(), "0.775V");
    EXPECT_EQ(controls.musicFaders[13]->valueTip(), "230Hz");
    QStringList texts;
    for (int i = 0; i < 9; ++i)
        texts << entry(i)->text();
    EXPECT_EQ(texts, (QStringList{"20", "80", "MUS1", "30", "80", "MIC1", "36", "80", "KTV1"}));
    EXPECT_EQ((std::array{master(0)->value(), master(1)->value(), master(2)->value()}),
              (std::array{20, 30, 36}));
    EXPECT_EQ(selectedKey(), 5);
    EXPECT_TRUE(controls.inputButtons[1]->value());
    EXPECT_EQ(store.device, params::factoryDeviceSettings());
    EXPECT_EQ(controls.echoProgramList->text(), "KTV1");
    EXPECT_EQ(controls.musicPresetList->itemText(5), "MUSIC6");
    EXPECT_EQ(controls.micPresetList->itemText(0), "MIC1");
    EXPECT_EQ(controls.echoProgramList->itemText(3), "EFF2");
    // Building the panel sends nothing.
    EXPECT_TRUE(written.isEmpty());
}

// A named action on the fixture together with the one frame it must send.
struct EditCase {
    const char* name;
    std::function<void(test::PanelTest&)> act;
    QByteArray expected;
};

// Each edit sends exactly one frame, after the store (or the control) already holds the value.
TEST_F(LiveEditTest, EachEditSendsItsFrame) {
    connectUnit();
    // A fader is disabled while its own request is under way, and only then.
    const auto scroll = [this](controls::C_ScrollBar* f, int v) {
        bool enabledWhileSent = true;
        const auto watch = QObject::connect(unit.get(), &sim::PtyUnit::requestReceived,
                                            [&] { enabledWhileSent = f->isEnabled(); });
        f->setValue(v);
        emit f->Scroll();
        QObject::disconnect(watch);
        EXPECT_FALSE(enabledWhileSent);
        EXPECT_TRUE(f->isEnabled());
    };
    const std::vector<EditCase> cases{
        {"EFF2 echo volume",
         [&](test::PanelTest& t) {
             // EFF2 is item 3 of the list. Whatever selecting it sent is cleared, so only the
             // fader's frame is compared.
             emit t.controls.echoProgramList->ItemClick(3);
             t.clearRequests();
             scroll(t.controls.effFaders[2], 57);
             // The EFF2 edit is kept in Eff preset 1 of the store.
             EXPECT_EQ(t.store.value(Bank::Eff, 1, 2), 57);
         },
         frame("cd0202156239")},
        {"MUSIC3 output limit",
         [&](test::PanelTest& t) {
             emit t.controls.musicPresetList->ItemClick(2);
             t.clearRequests();
             scroll(t.controls.musicFaders[7], 3);
             EXPECT_EQ(t.store.value(Bank::Music, 2, 7), 3);
             // MUSIC3 is music preset 2; MUSIC1, preset 0, keeps its own value of 1.
             EXPECT_EQ(t.store.value(Bank::Music, 0, 7), 1);
         },
         frame("cd0200021d03")},
        {"MIC2 low cut at its crossed address",
         [&](test::PanelTest& t) {
             emit t.controls.micPresetList->ItemClick(1);
             t.clearRequests();
             scroll(t.controls.micFaders[8], 9);
         },
         frame("cd0201010709")},
        {"KTV2 echo-B delay",
         [&](test::PanelTest& t) {
             emit t.controls.echoProgramList->ItemClick(1);
             t.clearRequests();
             scroll(t.controls.ktvFaders[7], 100);
         },
         frame("cd0202015164")},
        {"microphone master volume", [&](test::PanelTest& t) { scroll(t.master(1), 45); },
         frame("cd020600012d")},
        {"master volume above a typed, unapplied maximum",
         [&](test::PanelTest& t) {
             // The typed maximum of 30 is not applied with Return, yet the fader still stops at
             // 30, and both the store and the frame hold 30 rather than the 50 scrolled to.
             t.entry(1)->setText("30");
             scroll(t.master(0), 50);
             EXPECT_EQ(t.master(0)->value(), 30);
             EXPECT_EQ(t.store.device.masterVolume[0], 30);
         },
         frame("cd020600001e")},
        {"EFF In C shows its off picture: stores 1",
         [&](test::PanelTest& t) {
             t.controls.effInCSwitch->setValue(true);
             // Set to true, the switch shows its off picture; a click then stores 1 into field 16
             // of music preset 2.
             EXPECT_FALSE(t.controls.effInCSwitch->isOn());
             emit t.controls.effInCSwitch->Click();
             EXPECT_EQ(t.store.value(Bank::Music, 2, 16), 1); // MUSIC3 is still current
         },
         frame("cd0200021501")},
        {"SUB Invert off",
         [&](test::PanelTest& t) {
             t.controls.subInvertSwitch->setValue(false);
             emit t.controls.subInvertSwitch->Click();
         },
         frame("cd0200021c00")},
        {"exciter on",
         [&](test::PanelTest& t) {
             t.controls.exciterSwitch->setValue(true);
             emit t.controls.exciterSwitch->Click();
             EXPECT_TRUE(t.store.device.exciter);
         },
         frame("cd020a000001")},
        {"input AUX",
         [&](test::PanelTest& t) {
             emit t.controls.inputButtons[2]->Click();
             // Choosing AUX clears the button that was on, so only one input stays selected.
             EXPECT_FALSE(t.controls.inputButtons[1]->value());
             EXPECT_EQ(t.store.device.inputSelect, 2);
         },
         frame("cd020c000002")},
        {"mute on: no pause",
         [&](test::PanelTest& t) {
             // Switching mute on sends at once, under a second. The window is disabled for the
             // request and enabled again afterwards, as the two recorded calls show.
             QElapsedTimer clock;
             clock.start();
             emit t.controls.muteLockResetButtons[0]->Click();
             EXPECT_LT(clock.elapsed(), 1000);
             EXPECT_TRUE(t.controls.muteLockResetButtons[0]->value());
             EXPECT_EQ(t.host.enabledCalls, (std::vector<bool>{false, true}));
         },
         frame("cd0207000001")},
    };
    // Each case starts with no recorded frames and no enable calls, must send exactly its one
    // frame, and must leave every music fader enabled.
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        clearRequests();
        host.enabledCalls.clear();
        c.act(*this);
        EXPECT_EQ(requests(), QList<QByteArray>{c.expected});
        for (auto* f : controls.musicFaders)
            EXPECT_TRUE(f->isEnabled());
    }
    // None of the edits may raise a message.
    EXPECT_TRUE(messages().entries.empty());
}

TEST_F(LiveEditTest, UnmuteWaitsBeforeTheAnswer) {
    connectUnit();
    // Mute is switched on first, so that the second click is an unmute.
    emit controls.muteLockResetButtons[0]->Click();
    clearRequests();
    QElapsedTimer clock;
    clock.start();
    emit controls.muteLockResetButtons[0]->Click();
    // Unmuting holds the click for at least 1500 ms before it returns, and the window is enabled
    // again afterwards.
    EXPECT_GE(clock.elapsed(), 1500);
    EXPECT_EQ(requests(), QList<QByteArray>{frame("cd0207000000")});
    EXPECT_FALSE(store.device.mute);
    EXPECT_TRUE(window.isEnabled());
}

TEST_F(LiveEditTest, KeyStaysWhenAcceptedAndReturnsWhenRefused) {
    connectUnit();
    emit controls.keyButtons[7]->Click();
    EXPECT_EQ(requests(), QList<QByteArray>{frame("cd020b000007")});
    EXPECT_EQ(selectedKey(), 7);
    // An accepted key arms no timer to return it, and the store holds the new key.
    EXPECT_FALSE(panel->keyTimer().isActive());
    EXPECT_EQ(store.device.musicKey, 7);

    // The unit's own reset notice returns the selector at once.
    unit->sendKeyReset();
    // A reset notice from the unit moves the selector back to 5 without any click.
    EXPECT_TRUE(QTest::qWaitFor([&] { return selectedKey() == 5; }, 1000));
}

TEST_F(LiveEditTest, RefusedKeyFallsBackAfter300Ms) {
    sim::UnitOptions refusing;
    refusing.refuseKey = true;
    connectUnit(refusing);
    QElapsedTimer clock;
    clock.start();
    emit controls.keyButtons[7]->Click();
    EXPECT_EQ(selectedKey(), 7);
    ASSERT_TRUE(QTest::qWaitFor([&] { return selectedKey() == 5; }, 2000));
    // The selector returns to 5 no earlier than 295 ms after the click, a little under the 300 ms
    // of the test name. The return sends no frame of its own, so only the key's request is
    // recorded.
    EXPECT_GE(clock.elapsed(), 295);
    EXPECT_EQ(store.device.musicKey, 5);
    EXPECT_EQ(requests().size(), 1);
}

TEST_F(LiveEditTest, WithoutUnitEditsAreStoredAndShownButNotSent) {
    controls.musicFaders[3]->setValue(17);
    emit controls.musicFaders[3]->Scroll();
    emit controls.keyButtons[2]->Click();
    // With no unit to accept the key, the timer that returns it is armed all the same.
    EXPECT_TRUE(panel->keyTimer().isActive());
    controls.exciterSwitch->setValue(true);
    emit controls.exciterSwitch->Click();
    emit controls.inputButtons[0]->Click();
    master(2)->setValue(79);
    emit master(2)->Scroll();

    EXPECT_EQ(store.value(Bank::Music, 0, 3), 17);
    // Only the current preset, 0, holds the moved value; preset 1 keeps its 10.
    EXPECT_EQ(store.value(Bank::Music, 1, 3), 10);
    EXPECT_TRUE(store.device.exciter);
    EXPECT_EQ(store.device.inputSelect, 0);
    EXPECT_EQ(store.device.masterVolume[2], 79);
    // Without a unit there is no request to wait for, so the master fader stays enabled.
    EXPECT_TRUE(master(2)->isEnabled());

    // Another preset and back shows the moved value.
    emit controls.musicPresetList->ItemClick(1);
    // Selecting a preset loads its stored values into the faders, so going back to preset 0 shows
    // the 17 again.
    EXPECT_EQ(controls.musicFaders[3]->value(), 10);
    emit controls.musicPresetList->ItemClick(0);
    EXPECT_EQ(controls.musicFaders[3]->value(), 17);
    EXPECT_TRUE(written.isEmpty());
    EXPECT_TRUE(messages().entries.empty());
}

// Only the row of the current program can be moved; a stray event from the hidden row must neither
// write another program's store (KTV preset 20 does not exist) nor reach the unit.
TEST_F(LiveEditTest, HiddenEchoRowEditsNothing) {
    connectUnit();
    const params::PresetStore before = store;
    controls.effFaders[0]->setValue(3);
    // While a KTV program is current, an event from the EFF row changes nothing and sends nothing.
    emit controls.effFaders[0]->Scroll();
    EXPECT_TRUE(requests().isEmpty());
    emit controls.echoProgramList->ItemClick(3);
    clearRequests();
    controls.ktvFaders[0]->setValue(3);
    // With EFF2 current, the KTV fader is the hidden one; its event must leave both stores
    // unchanged and the fader enabled.
    emit controls.ktvFaders[0]->Scroll();
    EXPECT_EQ(store.EffPresets, before.EffPresets);
    EXPECT_EQ(store.KtvPresets, before.KtvPresets);
    EXPECT_TRUE(requests().isEmpty());
    EXPECT_TRUE(controls.ktvFaders[0]->isEnabled());
}

TEST_F(LiveEditTest, MuteAndLockNeedAUnit) {
    for (int k : {0, 1}) {
        // Without a unit, mute and lock refuse the click: each button stays off and one notice is
        // shown per click.
        emit controls.muteLockResetButtons[static_cast<std::size_t>(k)]->Click();
        EXPECT_FALSE(controls.muteLockResetButtons[static_cast<std::size_t>(k)]->value());
    }
    EXPECT_EQ(messages().texts(), (QStringList{"不可用！", "不可用！"}));
    EXPECT_TRUE(written.isEmpty());

    connectUnit();
    emit controls.muteLockResetButtons[1]->Click();
    EXPECT_TRUE(controls.muteLockResetButtons[1]->value());
    EXPECT_TRUE(store.device.lock);
    // With a unit, lock goes into the store and the window is disabled and enabled around it, but
    // no frame is sent.
    EXPECT_TRUE(requests().isEmpty()); // lock travels only with an upload
    EXPECT_EQ(host.enabledCalls, (std::vector<bool>{false, true}));
}

TEST_F(LiveEditTest, ResetRestoresDefaultsAndSendsNothing) {
    for (bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "with a unit" : "without a unit");
        if (linked)
            connectUnit();
        emit controls.musicPresetList->ItemClick(4);
        emit controls.echoProgramList->ItemClick(2);
        emit controls.musicPageButtons[1]->Click();
        controls.musicFaders[9]->setValue(3);
        emit controls.musicFaders[9]->Scroll();
        emit controls.keyButtons[9]->Click();
        // The key timer is stopped so that a pending return to natural cannot move the key during
        // the checks below.
        panel->keyTimer().stop();
        // A maximum below the factory minimum: a reset must not clamp the new minimum against it.
        entry(0)->setText("5");
        // Maximum 10 lies below the factory minimum of 20, and the master fader, scrolled to 55,
        // is held at 10.
        panel->ApplyPowerOnEntry(0);
        entry(1)->setText("10");
        panel->ApplyPowerOnEntry(1);
        spin(8)->setValue(6);
        master(0)->setValue(55);
        emit master(0)->Scroll();
        EXPECT_EQ(master(0)->value(), 10);
        messages().entries.clear();
        if (linked)
            clearRequests();

        bool litWhileOpen = false;
        // The hook runs while the reset message is up and records the button's state at that
        // moment. It is cleared right after, so later messages are not recorded.
        messages().onMessage = [&](const auto&) { litWhileOpen = controls.muteLockResetButtons[2]->value(); };
        emit controls.muteLockResetButtons[2]->Click();
        messages().onMessage = nullptr;

        EXPECT_EQ(messages().texts(), QStringList{"已复位所有设置值！"});
        EXPECT_TRUE(litWhileOpen);
        EXPECT_FALSE(controls.muteLockResetButtons[2]->value());
        // Field 9 of music preset 4 and the fader both return to 80. The entries and master volume
        // return to their factory values, because the new minimum of 20 is not clamped against the
        // old maximum of 10.
        EXPECT_EQ(store.value(Bank::Music, 4, 9), 80);
        EXPECT_EQ(controls.musicFaders[9]->value(), 80);
        EXPECT_EQ(entry(0)->text(), "20");
        EXPECT_EQ(entry(1)->text(), "80");
        EXPECT_EQ(entry(8)->text(), "KTV1");
        EXPECT_EQ(master(0)->value(), 20);
        // Not part of a reset: selections, page and key.
        EXPECT_EQ(store.CurrentMusicPreset, 4);
        // Selecting list item 2 made the effect program 20, and a reset keeps it. The device
        // settings equal the factory ones with key 9 kept.
        EXPECT_EQ(store.CurrentEffectProgram, 20);
        EXPECT_TRUE(controls.musicFaders[9]->isVisibleTo(&window));
        EXPECT_EQ(selectedKey(), 9);
        EXPECT_EQ(store.device, params::factoryDeviceSettings(9));
        // A reset sends nothing, with or without a unit.
        if (linked)
            EXPECT_TRUE(requests().isEmpty());
        else
            EXPECT_TRUE(written.isEmpty());
    }
}

// The fader is dragged by the pointer far above the group's maximum: each step past it is pulled back, and
// when the drag ends the fader, the store and the last frame all hold the maximum.
TEST_F(LiveEditTest, MasterVolumeDraggedPastItsMaximumEndsAtIt) {
    for (bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "with a unit" : "without a unit");
        if (linked)
            connectUnit();
        // The maximum 60 is typed and applied with Return, so the drag below has a maximum to run
        // into.
        panel->LoadFactoryDefaults();
        entry(1)->selectAll();
        QTest::keyClicks(entry(1), "60");
        QTest::keyClick(entry(1), Qt::Key_Return);
        if (linked)
            clearRequests();
        controls::C_ScrollBar* f = master(0);
        // The pointer first moves over the knob at x 52 and presses there. It then climbs one
        // pixel at a time up to y 30, far above the position for 60, sending each position twice.
        const QPoint knob(52, f->knobCentre());
        mouse(f, QEvent::MouseMove, knob, Qt::NoButton, Qt::NoButton);
        mouse(f, QEvent::MouseButtonPress, knob, Qt::LeftButton, Qt::LeftButton);
        for (int y = knob.y(); y >= 30; --y) {
            mouse(f, QEvent::MouseMove, {52, y}, Qt::NoButton, Qt::LeftButton);
            mouse(f, QEvent::MouseMove, {52, y}, Qt::NoButton, Qt::LeftButton);
        }
        mouse(f, QEvent::MouseButtonRelease, {52, 30}, Qt::LeftButton, Qt::NoButton);

        EXPECT_EQ(f->value(), 60);
        EXPECT_EQ(f->valueTip(), "60");
        EXPECT_EQ(store.device.masterVolume[0], 60);
        if (linked) {
            const QList<QByteArray> sent = requests();
            ASSERT_FALSE(sent.isEmpty());
            EXPECT_EQ(sent.back(), frame("cd020600003c"));
            // Byte 5 of every frame sent during the drag is checked against the maximum, and the
            // last frame must carry exactly 60.
            for (const QByteArray& r : sent)
                EXPECT_LE(quint8(r.at(5)), 60) << r.toHex().toStdString();
        }
    }
}

// A read of all settings fills the store before the controls show it. An edit made meanwhile changes its own
// setting in the store and no other, though every other device-setting control shows something else.
TEST_F(LiveEditTest, AnEditChangesOnlyItsOwnSettingInTheStore) {
    connectUnit();
    params::DeviceSettings read; // as the unit answered; the controls still show the factory values
    read.masterVolume = {50, 22, 33};
    read.lock = read.exciter = true;
    read.musicKey = 2;
    read.inputSelect = 0;
    // Each power-on group is given as minimum, maximum and mode.
    read.powerOn = {{{5, 60, 3}, {7, 70, 4}, {9, 75, 6}}};
    const auto typeAndEnter = [](QLineEdit* e, const char* keys) {
        e->selectAll();
        QTest::keyClicks(e, keys);
        QTest::keyClick(e, Qt::Key_Return);
    };
    struct Case {
        const char* name;
        std::function<void()> act;
        std::function<void(params::DeviceSettings&)> change;
    };
    const std::vector<Case> cases{
        {"exciter switched off",
         [&] {
             // A click at a quarter of the switch's width lands on its left half and turns the
             // exciter off.
             QTest::mouseClick(controls.exciterSwitch, Qt::LeftButton, {},
                               {controls.exciterSwitch->width() / 4, controls.exciterSwitch->height() / 2});
         },
         [](auto& d) { d.exciter = false; }},
        {"input AUX", [&] { QTest::mouseClick(controls.inputButtons[2], Qt::LeftButton); },
         [](auto& d) { d.inputSelect = 2; }},
        {"key sharp 3", [&] { QTest::mouseClick(controls.keyButtons[8], Qt::LeftButton); },
         [](auto& d) { d.musicKey = 8; }},
        {"mute", [&] { QTest::mouseClick(controls.muteLockResetButtons[0], Qt::LeftButton); },
         [](auto& d) { d.mute = true; }},
        {"lock", [&] { QTest::mouseClick(controls.muteLockResetButtons[1], Qt::LeftButton); },
         [](auto& d) { d.lock = true; }},
        {"microphone master volume a step up from what it shows",
         [&] {
             // Hovering the knob first gives the fader the keyboard. The controls still show 30
             // while the store holds 22, and the step up gives 31, one above what is shown.
             mouse(master(1), QEvent::MouseMove, {52, master(1)->knobCentre()}, Qt::NoButton, Qt::NoButton);
             QTest::keyClick(master(1), Qt::Key_Up);
         },
         [](auto& d) { d.masterVolume[1] = 31; }},
        {"music maximum below the stored master volume lowers that", [&] { typeAndEnter(entry(1), "30"); },
         [](auto& d) {
             // The new maximum of 30 lies below the stored master volume of 50, so the volume is
             // lowered to 30 as well.
             d.powerOn[0].maximum = 30;
             d.masterVolume[0] = 30;
         }},
        {"microphone minimum above the stored maximum takes that maximum",
         [&] { typeAndEnter(entry(3), "75"); }, [](auto& d) { d.powerOn[1].minimum = 70; }},
        {"effect mode spin's lower arrow",
         [&] {
             // Three pixels above the bottom edge, the click hits the spin box's lower arrow.
             QTest::mouseClick(spin(8), Qt::LeftButton, {}, {spin(8)->width() / 2, spin(8)->height() - 3});
         },
         [](auto& d) { d.powerOn[2].mode = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The controls are shown the factory values, and then the store is replaced underneath
        // them with the read values. Each act therefore works on controls that disagree with the
        // store, and only the setting it changes may differ from read afterwards.
        store.device = params::factoryDeviceSettings();
        panel->showAll();
        store.device = read;
        c.act();
        params::DeviceSettings expected = read;
        c.change(expected);
        EXPECT_EQ(store.device, expected);
    }
    EXPECT_TRUE(messages().entries.empty());

    // Showing the store changes nothing in it.
    store.device = read;
    // Showing the read settings must leave the store exactly as read.
    panel->showAll();
    EXPECT_EQ(store.device, read);
    EXPECT_EQ((std::array{master(0)->value(), master(1)->value(), master(2)->value()}),
              (std::array{50, 22, 33}));
    EXPECT_EQ(entry(4)->text(), "70");
    EXPECT_EQ(entry(8)->text(), "EFF3");
    EXPECT_EQ(selectedKey(), 2);
    EXPECT_TRUE(controls.inputButtons[0]->value());
}

// A key the unit refuses arms the return to natural; a key it accepts within those 300 ms stops it.
TEST_F(LiveEditTest, AnAcceptedKeyCancelsTheReturnOfARefusedOne) {
    sim::UnitOptions refusing;
    refusing.refuseKey = true;
    connectUnit(refusing);
    // The refused key arms the return, and the next key is then accepted because the options are
    // cleared.
    click(controls.keyButtons[7]);
    ASSERT_TRUE(panel->keyTimer().isActive());
    unit->unit().setOptions({});
    click(controls.keyButtons[8]);
    EXPECT_EQ(requests(), (QList<QByteArray>{frame("cd020b000007"), frame("cd020b000008")}));
    EXPECT_FALSE(panel->keyTimer().isActive()) << "the accepted key stops the return";
    // And no return comes by any other way: well past the time it would have taken.
    QTest::qWait(3 * panel->keyTimer().interval());
    EXPECT_EQ(requests().size(), 2);
    EXPECT_EQ(selectedKey(), 8);
    EXPECT_EQ(store.device.musicKey, 8);
}

} // namespace

namespace {

// A fader keeps the keyboard focus through its own edit: a fast drag (the pointer leaves the knob's zone
// between two moves) or a master volume pulled back at its maximum must not leave the focus, with its text
// selected, in a power-on entry, where the next digit typed would replace the minimum.
TEST_F(LiveEditTest, AFaderKeepsTheFocusThroughItsEdit) {
    window.show();
    window.activateWindow();
    // The window must be active for focusWidget to report the fader.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Moves are applied as jumps of dy pixels, so the pointer can leave the knob's zone between
    // two events.
    const auto fastDrag = [](controls::C_ScrollBar* f, std::initializer_list<int> moves) {
        const QPoint knob(52, f->knobCentre());
        mouse(f, QEvent::MouseMove, knob, Qt::NoButton, Qt::NoButton);
        mouse(f, QEvent::MouseButtonPress, knob, Qt::LeftButton, Qt::LeftButton);
        int y = knob.y();
        for (int dy : moves)
            mouse(f, QEvent::MouseMove, {52, y += dy}, Qt::NoButton, Qt::LeftButton);
        mouse(f, QEvent::MouseButtonRelease, {52, y}, Qt::LeftButton, Qt::NoButton);
    };
    for (bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "with a unit" : "without a unit");
        if (linked)
            connectUnit();
        panel->LoadFactoryDefaults();
        entry(1)->selectAll();
        QTest::keyClicks(entry(1), "30");
        // A maximum of 30 is applied, so the master case has a limit to be pulled back at.
        QTest::keyClick(entry(1), Qt::Key_Return);
        const struct {
            const char* name;
            controls::C_ScrollBar* fader;
            std::initializer_list<int> moves;
        } cases[] = {{"a fast drag", controls.musicFaders[0], {-20, -20}},
                     {"a master past its maximum", master(0), {-40, -10}}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const int before = c.fader->value();
            fastDrag(c.fader, c.moves);
            // Events posted during the drag, such as focus changes, are delivered before the focus
            // is checked.
            QCoreApplication::processEvents();
            EXPECT_NE(c.fader->value(), before);
            EXPECT_EQ(QApplication::focusWidget(), c.fader);
            for (int i = 0; i < 9; ++i)
                EXPECT_FALSE(entry(i)->hasSelectedText()) << i;
        }
        // After both drags the master volume stands at the maximum.
        EXPECT_EQ(master(0)->value(), 30);
    }
}

// On a slow link, changes the user makes while a master volume's edit waits for its answer go out only
// after it, each control once with its latest state: the exciter clicked twice, the input chosen twice.
TEST_F(LiveEditTest, ChangesMadeWhileAnEditWaitsFollowItOnceEach) {
    connectUnit();
    clearRequests();
    // Answers are delayed by 200 ms. After 60 ms, while the master edit is still waiting, the
    // delay is removed, the number of answers so far is noted, and the exciter is clicked twice,
    // then AUX and then input 1.
    unit->setAnswerDelay(std::chrono::milliseconds(200));
    int answersAtClicks = -1;
    int answers = 0;
    QObject::connect(unit.get(), &sim::PtyUnit::answered, [&] { ++answers; });
    QTimer::singleShot(60, &window, [&] {
        unit->setAnswerDelay(std::chrono::milliseconds(0));
        answersAtClicks = answers;
        for (QWidget* w : std::initializer_list<QWidget*>{controls.exciterSwitch, controls.exciterSwitch,
                                                          controls.inputButtons[2], controls.inputButtons[1]})
            QTest::mouseClick(w, Qt::LeftButton);
    });
    mouse(master(0), QEvent::MouseMove, {52, master(0)->knobCentre()}, Qt::NoButton, Qt::NoButton);
    // Hovering the knob first lets the Up key reach the fader and start the slow edit.
    QTest::keyClick(master(0), Qt::Key_Up);
    ASSERT_TRUE(QTest::qWaitFor([&] { return written.size() >= 3; }, 2000));
    QTest::qWait(100);
    // No answer had come yet when the clicks were made, so all of them happened while the edit was
    // waiting.
    EXPECT_EQ(answersAtClicks, 0);
    // The edit's own frame comes first, holding the fader's current value. Then one exciter frame
    // and one input frame follow, each with its latest state, and nothing for the clicks in
    // between.
    EXPECT_EQ(written, (QList<QByteArray>{frame("cd02060000") + char(master(0)->value()),
                                          frame("cd020a000000"), frame("cd020c000001")}));
    EXPECT_FALSE(store.device.exciter);
    EXPECT_EQ(store.device.inputSelect, 1);
    EXPECT_TRUE(messages().entries.empty());
}

} // namespace
