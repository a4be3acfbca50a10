/*
 * Drives the panel's power-on editor with real key, signal and mouse events, then checks what an
 * entry shows, its spin value, its text colour and the group 0 master volume. Each case starts
 * from the panel's factory defaults and acts only through the helpers below or the entries and
 * spins directly. Entries and spins come in threes per group (minimum, maximum, read-only mode
 * text), so index i belongs to group i / 3. After every case the store must hold exactly what the
 * spins and faders show.
 */
#include "tests/panel/panel_fixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <functional>

using namespace qrm;

namespace {

class PowerOnTest : public test::PanelTest {
public:
    // Selecting all first makes the keys replace the text; with an empty key string the text is
    // left as it was, only selected.
    void type(int i, const QString& keys) {
        entry(i)->selectAll();
        QTest::keyClicks(entry(i), keys);
    }
    void enter(int i) { QTest::keyClick(entry(i), Qt::Key_Return); }
    void typeAndEnter(int i, const QString& keys) {
        type(i, keys);
        enter(i);
    }
    QColor colour(int i) const { return panel->powerOnEditor().textColour(i); }
    void moveMaster(int g, int v) {
        master(g)->setValue(v);
        // Scroll is emitted by hand after setValue so that whatever the panel connects to that
        // signal runs on the new value, as a user move would.
        emit master(g)->Scroll();
    }
    // The knob dragged by the pointer, as the window system delivers the moves, to the top of its track.
    void dragMasterToTop(int g) {
        controls::C_ScrollBar* f = master(g);
        const auto mouse = [f](QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held) {
            // Both the widget-local and the global position are filled in, the global one mapped
            // through the scroll bar.
            QMouseEvent e(type, QPointF(pos), QPointF(f->mapToGlobal(pos)), button, held, Qt::NoModifier);
            QApplication::sendEvent(f, &e);
        };
        const QPoint knob(52, f->knobCentre());
        // A hover move comes before the press. Each later move goes up one pixel from the knob
        // centre to y 30, always at the same x, so the limiting logic sees every step of the drag.
        mouse(QEvent::MouseMove, knob, Qt::NoButton, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, knob, Qt::LeftButton, Qt::LeftButton);
        for (int y = knob.y(); y >= 30; --y)
            mouse(QEvent::MouseMove, {52, y}, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, {52, 30}, Qt::LeftButton, Qt::NoButton);
    }
};

// One scenario: its actions, which entry to check, and the values expected in that entry, its
// spin, its colour and the group 0 master afterwards.
struct Case {
    const char* name;
    std::function<void(PowerOnTest&)> act;
    int index;       // the entry checked
    QString text;    // what it shows
    int spin;        // its spin value afterwards
    bool red;        // unapplied
    int masterMusic; // music master volume afterwards
};

TEST_F(PowerOnTest, EntriesAndSpins) {
    const QColor red(Qt::red), black(Qt::black);
    const std::vector<Case> cases{
        {"9 under 80 stays 9 (numeric comparison)", [](PowerOnTest& t) { t.typeAndEnter(0, "9"); }, 0, "9", 9,
         false, 20},
        {"a maximum of 60 lowers the master volume at 70",
         [](PowerOnTest& t) {
             // The master goes to 70 first, so applying a maximum of 60 has to pull it down to 60.
             t.moveMaster(0, 70);
             t.typeAndEnter(1, "60");
         },
         1, "60", 60, false, 60},
        {"typing shows red and changes no spin", [](PowerOnTest& t) { t.type(3, "45"); }, 3, "45", 30, true,
         20},
        {"letters and Backspace are dropped",
         [](PowerOnTest& t) {
             // Of "4a", Backspace and "b5" only 4 and 5 land, giving 45. With no Enter the entry
             // stays red and spin 3 keeps its default 30.
             t.type(3, "4a");
             QTest::keyClick(t.entry(3), Qt::Key_Backspace);
             QTest::keyClicks(t.entry(3), "b5");
         },
         3, "45", 30, true, 20},
        // Keys as X11 delivers them: Delete carries "\x7f" and Backspace "\b"; the key decides, not the text.
        {"Delete works though the platform attaches a character",
         [](PowerOnTest& t) {
             // Home puts the cursor before the 8 of the default 80, so Delete leaves "0". It is
             // shown red because nothing was applied.
             t.entry(1)->setFocus();
             QTest::keyClick(t.entry(1), Qt::Key_Home);
             QTest::sendKeyEvent(QTest::Click, t.entry(1), Qt::Key_Delete, QStringLiteral("\x7f"),
                                 Qt::NoModifier);
         },
         1, "0", 80, true, 20},
        {"Backspace with its character is still dropped",
         [](PowerOnTest& t) {
             // With Backspace dropped, the text still equals the applied 80, which shows in black.
             QTest::keyClick(t.entry(1), Qt::Key_End);
             QTest::sendKeyEvent(QTest::Click, t.entry(1), Qt::Key_Backspace, QStringLiteral("\b"),
                                 Qt::NoModifier);
         },
         1, "80", 80, false, 20},
        {"Enter applies in black", [](PowerOnTest& t) { t.typeAndEnter(3, "45"); }, 3, "45", 45, false, 20},
        {"applying the value in force still rewrites it",
         [](PowerOnTest& t) {
             // The second Enter applies 9 again, written as 09, and the entry is rewritten as 9.
             t.typeAndEnter(0, "9");
             t.typeAndEnter(0, "09");
         },
         0, "9", 9, false, 20},
        {"a minimum above the shown maximum takes the maximum",
         [](PowerOnTest& t) {
             // The maximum is set to 60 first, so the minimum of 70 is clamped to it and both
             // become 60.
             t.typeAndEnter(1, "60");
             t.typeAndEnter(0, "70");
         },
         0, "60", 60, false, 20},
        {"a maximum below the shown minimum takes the minimum",
         [](PowerOnTest& t) { t.typeAndEnter(4, "10"); }, 4, "30", 30, false, 20},
        {"an empty entry is refused", [](PowerOnTest& t) { t.typeAndEnter(1, ""); }, 1, "80", 80, false, 20},
        {"81 to 99 is refused",
         [](PowerOnTest& t) {
             // Because the 95 is refused, the maximum stays 80 and the entry reverts to it, so the
             // master at 70 is left alone.
             t.moveMaster(0, 70);
             t.typeAndEnter(1, "95");
         },
         1, "80", 80, false, 70},
        {"pasted text that is no number is refused",
         [](PowerOnTest& t) {
             // setText skips the key filtering, as a paste would; Enter then rejects "1e" and the
             // default 20 comes back.
             t.entry(0)->setText("1e");
             t.enter(0);
         },
         0, "20", 20, false, 20},
        {"an entry without a number limits no master volume",
         [](PowerOnTest& t) {
             // The blank entry is red and not applied, so the master can go to 77, under the
             // applied 80.
             t.entry(1)->setText("");
             t.moveMaster(0, 77);
         },
         1, "", 80, true, 77},
        {"a blanked maximum leaves the one in force limiting",
         [](PowerOnTest& t) {
             t.typeAndEnter(1, "40");
             t.entry(1)->selectAll();
             QTest::keyClick(t.entry(1), Qt::Key_Delete);
             t.dragMasterToTop(0);
         },
         1, "", 40, true, 40},
        {"a higher maximum typed but not applied lifts nothing",
         [](PowerOnTest& t) {
             // With 40 applied and 70 only typed, the drag stops at 40. Together with the next
             // case, the limit is the lower of the applied value and a typed one.
             t.typeAndEnter(1, "40");
             t.type(1, "70");
             t.dragMasterToTop(0);
         },
         1, "70", 40, true, 40},
        {"a lower maximum typed but not applied limits at once",
         [](PowerOnTest& t) {
             // Typing 30 without Enter already caps the drag at 30, while spin 1 still reads 80.
             t.type(1, "30");
             t.dragMasterToTop(0);
         },
         1, "30", 80, true, 30},
        {"a minimum typed far above its maximum takes the maximum",
         [](PowerOnTest& t) {
             // As a minimum, 90 is clamped to the maximum 60 rather than refused, unlike the 95
             // typed as a maximum above.
             t.typeAndEnter(1, "60");
             t.typeAndEnter(0, "90");
         },
         0, "60", 60, false, 20},
        {"the lower arrow raises a value",
         [](PowerOnTest& t) { t.spin(3)->triggerAction(QScrollBar::SliderSingleStepAdd); }, 3, "31", 31,
         false, 20},
        {"a maximum spin at 80 stays",
         [](PowerOnTest& t) { t.spin(1)->triggerAction(QScrollBar::SliderSingleStepAdd); }, 1, "80", 80,
         false, 20},
        {"a minimum spin at 0 stays",
         [](PowerOnTest& t) {
             t.spin(0)->setValue(0);
             t.spin(0)->triggerAction(QScrollBar::SliderSingleStepSub);
         },
         0, "0", 0, false, 20},
        {"a maximum spin below its minimum is pulled back", [](PowerOnTest& t) { t.spin(4)->setValue(10); },
         4, "30", 30, false, 20},
        {"a minimum spin above its maximum is pulled back",
         [](PowerOnTest& t) {
             // Spin 7 is group 2's maximum: with it at 50, a minimum spin of 70 is pulled back to
             // 50.
             t.spin(7)->setValue(50);
             t.spin(6)->setValue(70);
         },
         6, "50", 50, false, 20},
        {"spins do not touch the master volume",
         [](PowerOnTest& t) {
             // Setting spin 1 to 40 leaves the master at 70, above it, unlike a maximum applied
             // with Enter.
             t.moveMaster(0, 70);
             t.spin(1)->setValue(40);
         },
         1, "40", 40, false, 70},
        {"effect mode 3", [](PowerOnTest& t) { t.spin(8)->setValue(3); }, 8, "KTV4", 3, false, 20},
        {"effect mode 4", [](PowerOnTest& t) { t.spin(8)->setValue(4); }, 8, "EFF1", 4, false, 20},
        {"effect mode 7", [](PowerOnTest& t) { t.spin(8)->setValue(7); }, 8, "EFF4", 7, false, 20},
        {"music mode 5", [](PowerOnTest& t) { t.spin(2)->setValue(5); }, 2, "MUS6", 5, false, 20},
        {"microphone mode 2", [](PowerOnTest& t) { t.spin(5)->setValue(2); }, 5, "MIC3", 2, false, 20},
        {"a shown setting replaces the whole range",
         [](PowerOnTest& t) {
             t.typeAndEnter(1, "10");
             // The store is changed directly and showAll reloads it. This replaces the 10 applied
             // to entry 1, so group 0 reads 50 to 70, mode 1, with the master at 60.
             t.store.device.powerOn[0] = {50, 70, 1};
             t.store.device.masterVolume[0] = 60;
             t.panel->showAll();
         },
         0, "50", 50, false, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting before each case keeps the cases independent of their order in the vector.
        panel->LoadFactoryDefaults();
        c.act(*this);
        EXPECT_EQ(entry(c.index)->text(), c.text);
        EXPECT_EQ(spin(c.index)->value(), c.spin);
        EXPECT_EQ(colour(c.index), c.red ? red : black);
        EXPECT_EQ(master(0)->value(), c.masterMusic);
        // The store always holds what the spins and faders show.
        for (int g = 0; g < 3; ++g) {
            // Spins 3g, 3g+1 and 3g+2 are group g's minimum, maximum and mode.
            const auto& on = store.device.powerOn[static_cast<std::size_t>(g)];
            EXPECT_EQ((std::array<int, 3>{on.minimum, on.maximum, on.mode}),
                      (std::array{spin(3 * g)->value(), spin(3 * g + 1)->value(), spin(3 * g + 2)->value()}));
            EXPECT_EQ(store.device.masterVolume[static_cast<std::size_t>(g)], master(g)->value());
        }
    }
    // No case may add anything to the fixture's written list.
    EXPECT_TRUE(written.isEmpty());
}

TEST_F(PowerOnTest, EntriesLookTheirPart) {
    for (int i = 0; i < 9; ++i) {
        // Mode entries (i % 3 == 2) are read-only; the other six are editable.
        EXPECT_EQ(entry(i)->palette().color(QPalette::Base), QColor(192, 221, 113));
        EXPECT_EQ(entry(i)->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        EXPECT_EQ(entry(i)->isReadOnly(), i % 3 == 2);
    }
    // Only two characters are accepted, so a third typed digit is dropped.
    type(0, "123");
    EXPECT_EQ(entry(0)->text(), "12");
}

} // namespace
