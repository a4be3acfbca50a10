/*
 * Exercises C_ScrollBar, a vertical fader. It draws tick marks, a groove, a knob, a title and a
 * sunken read-out box whose text, valueTip, is formatted from the value according to ValueTipType.
 * Code setters clamp the value to 0..maxValue and never emit Scroll. Dragging, arrow keys and the
 * accessible value emit it once per new value. The knob centre runs from y 36 at the maximum to y
 * 105 at zero on the tall (ShowSize) fader, or 94 on the short one. Entering the knob's zone makes
 * it hot, which highlights it and arms the arrow keys. Most tests send mouse events straight to an
 * unshown widget, while FaderOnWindow drives a shown one through QTest.
 */
#include "controls/C_ScrollBar/c_scroll_bar.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/render.h"
#include <vector>

using qrm::controls::C_ScrollBar;
using qrm::controls::DesignRecord;

namespace {

constexpr QRgb Background = qRgb(61, 63, 63);
constexpr QRgb Tick = qRgb(31, 26, 23);
constexpr QRgb Edge = qRgb(31, 34, 27);
constexpr QRgb Shadow = qRgb(115, 115, 115);
constexpr QRgb Light = qRgb(222, 222, 220);
constexpr QRgb Amber4 = qRgb(206, 154, 56);
constexpr QRgb Amber5 = qRgb(195, 147, 57);
constexpr QRgb Yellow = qRgb(255, 255, 0);

// Builds the mouse event and delivers it with sendEvent, so no window needs to be shown. The held
// buttons are given apart from the button that changed.
void mouse(QWidget& w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(pos), QPointF(w.mapToGlobal(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

void hover(QWidget& w, QPoint pos) {
    mouse(w, QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
}
// A move with the left button held, as during a drag.
void dragTo(QWidget& w, QPoint pos) {
    mouse(w, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton);
}
void press(QWidget& w, QPoint pos) {
    mouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
}
void release(QWidget& w, QPoint pos) {
    mouse(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

using qrm::test::rendered;

QString rgb(QRgb c) {
    return QStringLiteral("(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

// SetUp makes the fader 99 wide and turns ShowSize on, which raises it to 111 pixels. The value
// starts at 5, which PressOffTheKnobDoesNotMoveIt relies on.
struct Fader : ::testing::Test {
    C_ScrollBar bar;
    // scrolls counts Scroll signals, and entries counts MouseIn, emitted once each time the
    // pointer enters the knob's zone.
    QSignalSpy scrolls{&bar, &C_ScrollBar::Scroll};
    QSignalSpy entries{&bar, &C_ScrollBar::MouseIn};

    void SetUp() override {
        bar.resize(99, 100);
        bar.setShowSize(true);
    }
    // x 52 is in the groove and knobCentre gives the knob's current row, so this point follows the
    // knob as its value changes.
    QPoint onKnob() const { return {52, bar.knobCentre()}; }
};

} // namespace

TEST(ValueTip, FormatsEveryTypeByTable) {
    struct Case {
        int type, max, value;
        const char* text;
    };
    // Types 0 to 6, 8 and 9 each map a value and range to text. Type 6 centres 0 dB on half the
    // range, so max 20 runs from −10 to +10 dB.
    const Case cases[] = {
        {0, 127, 40, "40"},    {0, 10, 0, "0"},      {1, 15, 0, "12ms"},     {1, 15, 8, "110ms"},
        {1, 15, 15, "196ms"},  {1, 20, 20, "196ms"}, {2, 60, 0, "0.0s"},     {2, 60, 5, "0.5s"},
        {2, 60, 30, "3.0s"},   {2, 60, 60, "6.0s"},  {2, 127, 127, "12.7s"}, {3, 100, 20, "20ms"},
        {4, 127, 64, "192ms"}, {4, 127, 0, "0ms"},   {5, 3, 2, "2dB"},       {6, 20, 0, "-10dB"},
        {6, 20, 7, "-3dB"},    {6, 20, 9, "-1dB"},   {6, 20, 10, "0dB"},     {6, 20, 11, "+1dB"},
        {6, 20, 20, "+10dB"},  {8, 13, 6, "80Hz"},   {8, 21, 10, "120Hz"},   {8, 21, 0, "20Hz"},
        {9, 6, 0, "OFF"},      {9, 6, 1, "0.775V"},  {9, 6, 3, "1.2V"},      {9, 6, 6, "2V"},
        {9, 10, 10, "2V"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " max " << c.max << " value " << c.value);
        C_ScrollBar bar;
        bar.setMaxValue(c.max);
        bar.setValueTipType(c.type);
        bar.setValue(c.value);
        EXPECT_EQ(bar.valueTip(), QString::fromLatin1(c.text));
    }
    // formatValueTip gives no text for types 7, 10, 99 and −1, and such types keep whatever text
    // is already set.
    for (int keeping : {7, 10, 99, -1})
        EXPECT_FALSE(qrm::controls::formatValueTip(keeping, 3).has_value()) << keeping;
}

TEST(ValueTip, LoadedFaderSitsMidRangeRoundedHalfToEven) {
    struct Case {
        int max, type, value;
        const char* text;
    };
    // Loading sets the value to half the range, rounded half to even: 15 gives 7.5 → 8, 13 gives
    // 6.5 → 6, 21 gives 10.5 → 10, 127 gives 63.5 → 64 and 1 gives 0.5 → 0. Types 7 and 12 keep
    // the record's own ValueTip "kept".
    const Case cases[] = {
        {15, 1, 8, "110ms"},   {13, 8, 6, "80Hz"}, {21, 8, 10, "120Hz"}, {3, 5, 2, "2dB"},
        {127, 4, 64, "192ms"}, {1, 0, 0, "0"},     {15, 7, 8, "kept"},   {15, 12, 8, "kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "max " << c.max << " type " << c.type);
        C_ScrollBar bar;
        bar.readProperties(DesignRecord{
            {"MaxValue", c.max}, {"ValueTipType", c.type}, {"ValueTip", "kept"}, {"Title", "ECHO-A DLY"}});
        EXPECT_EQ(bar.value(), c.value);
        EXPECT_EQ(bar.valueTip(), QString::fromLatin1(c.text));
    }
}

TEST(ValueTip, HandSetTextSurvivesValueChangesUnderTypeSeven) {
    C_ScrollBar bar;
    bar.setValueTipType(7);
    bar.setValueTip(QStringLiteral("Live"));
    bar.setValue(9);
    // setMaxValue(20) moves the value to the midpoint 10, yet type 7 keeps "Live". Switching to
    // type 0 then formats that 10.
    bar.setMaxValue(20);
    EXPECT_EQ(bar.valueTip(), QStringLiteral("Live"));
    bar.setValueTipType(0);
    EXPECT_EQ(bar.valueTip(), QStringLiteral("10"));
}

TEST_F(Fader, CodeSettersClampAndNeverRaiseScroll) {
    bar.setMaxValue(20);
    bar.setValue(-5);
    EXPECT_EQ(bar.value(), 0);
    bar.setValue(1000);
    EXPECT_EQ(bar.value(), 20);
    bar.setValue(12);
    // setMaxValuePreview only clamps the value (12 → 10, while 4 is kept). setMaxValue recentres
    // it: 15 gives 7.5 → 8.
    bar.setMaxValuePreview(10);
    EXPECT_EQ(bar.value(), 10);
    bar.setValue(4);
    bar.setMaxValuePreview(10);
    EXPECT_EQ(bar.value(), 4);
    bar.setMaxValue(15);
    EXPECT_EQ(bar.value(), 8);
    EXPECT_EQ(scrolls.count(), 0);
}

TEST_F(Fader, MaxValueBelowOneActsAsOne) {
    bar.setMaxValue(0);
    EXPECT_EQ(bar.maxValue(), 1);
    bar.setValue(5);
    EXPECT_EQ(bar.value(), 1);
    // With max 1 and value 1 the knob sits at the top of its track, y 36.
    EXPECT_EQ(bar.knobCentre(), 36);
    bar.setMaxValuePreview(-3);
    EXPECT_EQ(bar.maxValue(), 1);
    // Rendering at the clamped range still yields an image.
    EXPECT_FALSE(rendered(bar).isNull());
}

TEST_F(Fader, DrawsTicksGrooveKnobAndReadoutBox) {
    for (bool tall : {true, false}) {
        SCOPED_TRACE(tall ? "tall" : "short");
        bar.setShowSize(tall);
        EXPECT_EQ(bar.height(), tall ? 111 : 100);
        bar.setValue(bar.maxValue()); // knob at the top, clear of the lower ticks
        const QImage img = rendered(bar);
        auto at = [&](int x, int y) { return rgb(img.pixel(x, y)); };
        // s is the tick spacing: 7 pixels on the tall fader and 6 on the short one.
        const int s = tall ? 7 : 6;

        // Tick k sits at y 28 + (11 − k) · s, so k = 0 lands on 105 (tall) or 94 (short), the knob
        // centre at value 0.
        const int bottom = 28 + 11 * s; // major tick k = 0, three pixels high, x 35..67
        for (int y : {bottom - 1, bottom, bottom + 1}) {
            EXPECT_EQ(at(35, y), rgb(Tick)) << y;
            EXPECT_EQ(at(67, y), rgb(Tick)) << y;
            EXPECT_EQ(at(68, y), rgb(Background)) << y;
        }
        EXPECT_EQ(at(40, bottom + 2), rgb(Background));
        const int minor = 28 + 10 * s; // k = 1, one pixel high, x 36..66
        EXPECT_EQ(at(36, minor), rgb(Tick));
        EXPECT_EQ(at(66, minor), rgb(Tick));
        EXPECT_EQ(at(35, minor), rgb(Background));
        EXPECT_EQ(at(67, minor), rgb(Background));
        EXPECT_EQ(at(40, minor - 1), rgb(Background));
        EXPECT_EQ(at(40, minor + 1), rgb(Background));
        const int middle = 28 + 6 * s; // k = 5, major
        EXPECT_EQ(at(40, middle + 1), rgb(Tick));

        // Groove: x 51..53 down to y0 + 79 (tall) or y0 + 68 (short), end excluded.
        const int grooveEnd = 28 + (tall ? 79 : 68);
        EXPECT_EQ(at(51, grooveEnd - 1), rgb(Tick));
        EXPECT_EQ(at(53, minor + 2), rgb(Tick));
        EXPECT_EQ(at(54, minor + 2), rgb(Background));
        EXPECT_EQ(at(52, grooveEnd), rgb(Background));

        // Knob at the maximum: centre 36, rows 31..40, sides at x 34 and 68.
        const QRgb rows[10] = {Edge, qRgb(155, 157, 158), qRgb(143, 145, 149), Edge, Amber4, Amber5,
                               Edge, qRgb(155, 157, 158), qRgb(143, 145, 149), Edge};
        // Rows 4 and 5 (y 35 and 36) form the amber index line. The rows around it alternate
        // between edge and two bevel greys, with edge-coloured sides.
        for (int r = 0; r < 10; ++r) {
            EXPECT_EQ(at(40, 31 + r), rgb(rows[r])) << r;
            EXPECT_EQ(at(34, 31 + r), rgb(Edge)) << r;
            EXPECT_EQ(at(68, 31 + r), rgb(Edge)) << r;
        }
        EXPECT_EQ(at(40, 41), rgb(Background));

        // Sunken read-out box.
        EXPECT_EQ(at(34, 20), rgb(Shadow));
        // Shadow on the top and left edges and light on the bottom and right make the read-out box
        // look sunken.
        EXPECT_EQ(at(35, 20), rgb(Shadow));
        EXPECT_EQ(at(50, 13), rgb(Shadow));
        EXPECT_EQ(at(50, 14), rgb(Shadow));
        EXPECT_EQ(at(67, 20), rgb(Light));
        EXPECT_EQ(at(68, 20), rgb(Light));
        EXPECT_EQ(at(50, 26), rgb(Light));
        EXPECT_EQ(at(50, 27), rgb(Light));
        EXPECT_EQ(at(36, 16), rgb(Background));
        EXPECT_EQ(at(90, 60), rgb(Background));
    }
}

TEST_F(Fader, KnobTravelsTheTrackAndLightsUpWhileHot) {
    bar.setValue(0);
    // At value 0 on the tall fader the knob centre is at 105.
    EXPECT_EQ(bar.knobCentre(), 105);
    hover(bar, onKnob());
    EXPECT_TRUE(bar.isHot());
    EXPECT_EQ(entries.count(), 1);
    QImage img = rendered(bar);
    // While hot, both index rows, the centre row and the one above it, turn yellow.
    EXPECT_EQ(rgb(img.pixel(40, 104)), rgb(Yellow));
    EXPECT_EQ(rgb(img.pixel(40, 105)), rgb(Yellow));
    EXPECT_EQ(rgb(img.pixel(40, 103)), rgb(Edge));

    hover(bar, onKnob() + QPoint(17, 6)); // zone corner, still inside
    EXPECT_EQ(entries.count(), 1);
    // Seven pixels above the centre is outside the zone, so the knob stops being hot and the amber
    // returns.
    hover(bar, onKnob() + QPoint(0, -7));
    EXPECT_FALSE(bar.isHot());
    img = rendered(bar);
    EXPECT_EQ(rgb(img.pixel(40, 104)), rgb(Amber4));
    EXPECT_EQ(rgb(img.pixel(40, 105)), rgb(Amber5));
    hover(bar, onKnob() + QPoint(-19, 0)); // x 33 is the zone's left bound
    // Coming back in at the zone's left edge counts as a second entry.
    EXPECT_EQ(entries.count(), 2);

    bar.setShowSize(false);
    // The short fader's track ends at 94 instead.
    EXPECT_EQ(bar.knobCentre(), 94);
}

TEST_F(Fader, DisabledIgnoresPointerAndKeysButDrawsTheSame) {
    bar.setValue(3);
    const QImage enabledLook = rendered(bar);
    bar.setEnabled(false);
    // Disabling leaves the drawing unchanged.
    EXPECT_EQ(rendered(bar), enabledLook);
    hover(bar, onKnob());
    EXPECT_FALSE(bar.isHot());
    EXPECT_EQ(entries.count(), 0);

    bar.setEnabled(true);
    hover(bar, onKnob());
    ASSERT_TRUE(bar.isHot());
    bar.setEnabled(false);
    // Keys are ignored while disabled, even though the knob was still hot.
    QTest::keyClick(&bar, Qt::Key_Up);
    EXPECT_EQ(bar.value(), 3);
    EXPECT_EQ(scrolls.count(), 0);
}

class FaderDrag : public Fader, public ::testing::WithParamInterface<int> {};

TEST_P(FaderDrag, RaisesScrollOncePerDistinctValueFromMaxToZero) {
    bar.setMaxValue(GetParam());
    bar.setValue(bar.maxValue());
    std::vector<int> reported;
    // The lambda records the value at each Scroll, giving the sequence of reported values.
    QObject::connect(&bar, &C_ScrollBar::Scroll, [&] { reported.push_back(bar.value()); });

    hover(bar, onKnob());
    press(bar, onKnob());
    // 36 is the top of the knob's track and 111 is below its bottom at 105, so the drag sweeps the
    // whole range.
    for (int y = 36; y <= 111; ++y) {
        dragTo(bar, {52, y});
        dragTo(bar, {52, y}); // the same spot twice reports nothing new
    }
    release(bar, {52, 111});

    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), 0);
    EXPECT_EQ(bar.value(), 0);
    for (std::size_t i = 1; i < reported.size(); ++i)
        EXPECT_LT(reported[i], reported[i - 1]);
    // The tall track is 105 − 36 = 69 pixels. Ranges up to 69 steps give every step at least one
    // row, so each value from max − 1 down to 0 is reported once.
    if (GetParam() <= 69) { // at least one pixel per step: every value is reached
        EXPECT_EQ(int(reported.size()), GetParam());
    }
}

// 10 and 15 report every value. 127 is finer than a pixel, so only its ordering and its final 0
// are checked.
INSTANTIATE_TEST_SUITE_P(Ranges, FaderDrag, ::testing::Values(10, 15, 127));

TEST_F(Fader, DragStopsOutsideItsBoundsAndOnRelease) {
    hover(bar, onKnob());
    press(bar, onKnob());
    dragTo(bar, {52, 40});
    // The value reached at y 40 must survive the later moves once the drag has ended.
    const int reached = bar.value();
    dragTo(bar, {80, 60}); // x beyond 69 ends the drag
    dragTo(bar, {52, 100});
    EXPECT_EQ(bar.value(), reached);
    release(bar, {52, 100});
    EXPECT_FALSE(bar.isDragging());
}

TEST_F(Fader, PressOffTheKnobDoesNotMoveIt) {
    for (int y : {bar.knobCentre() + 30, bar.knobCentre() - 20}) {
        hover(bar, {52, y});
        press(bar, {52, y});
        dragTo(bar, {52, y + 3});
        release(bar, {52, y + 3});
        // The default value 5 stays whether the press lands below or above the knob.
        EXPECT_EQ(bar.value(), 5);
    }
    EXPECT_EQ(scrolls.count(), 0);
}

TEST_F(Fader, ReleaseMissedWhileDisabledEndsTheDrag) {
    hover(bar, onKnob());
    press(bar, onKnob());
    bar.setEnabled(false); // the owner sends the edit
    // A release that arrives while disabled still ends the drag, so the later hover moves nothing.
    release(bar, onKnob());
    bar.setEnabled(true);
    hover(bar, onKnob() + QPoint(0, 5));
    EXPECT_FALSE(bar.isDragging());
    EXPECT_EQ(bar.value(), 5);
    EXPECT_EQ(scrolls.count(), 0);
}

TEST_F(Fader, OwnersDisableDuringAnEditDoesNotEndTheDrag) {
    bar.setMaxValue(10);
    bar.setValue(10);
    // What the owner does with every Scroll: disable the fader, send, enable it again. Disabling takes the
    // focus.
    QObject::connect(&bar, &C_ScrollBar::Scroll, [&] {
        bar.setEnabled(false);
        QFocusEvent lost(QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(&bar, &lost);
        bar.setEnabled(true);
    });
    hover(bar, onKnob());
    press(bar, onKnob());
    for (int y = 37; y <= 60; ++y)
        dragTo(bar, {52, y});
    EXPECT_TRUE(bar.isDragging());
    // y 60 on a 10-step tall fader gives (105 − 60) × 10 / 69 ≈ 6.5, which rounds to 7. The value
    // passes 9, 8 and 7, one Scroll each, three in all.
    EXPECT_EQ(bar.value(), 7);
    EXPECT_EQ(scrolls.count(), 3);

    QFocusEvent lost(QEvent::FocusOut, Qt::ActiveWindowFocusReason); // a real focus loss ends it
    QApplication::sendEvent(&bar, &lost);
    EXPECT_FALSE(bar.isDragging());
    // The real focus loss also clears the hot state.
    EXPECT_FALSE(bar.isHot());
}

TEST_F(Fader, LeavingTheControlDropsTheHighlightEvenWhileDisabled) {
    hover(bar, onKnob());
    bar.setEnabled(false);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&bar, &leave);
    // Leave clears hot even while disabled, so no highlight is left behind.
    EXPECT_FALSE(bar.isHot());
}

TEST_F(Fader, ArrowKeysStepOnlyWhileHotAndStopAtTheEnds) {
    // Max 2 recentres the value at half the range, 1.
    bar.setMaxValue(2);
    QTest::keyClick(&bar, Qt::Key_Up); // not hot: swallowed
    EXPECT_EQ(bar.value(), 1);
    EXPECT_EQ(scrolls.count(), 0);

    hover(bar, onKnob());
    // Each hover at onKnob() returns the pointer to the knob's current row after a step has moved
    // it.
    QTest::keyClick(&bar, Qt::Key_Up);
    EXPECT_EQ(bar.value(), 2);
    EXPECT_EQ(bar.valueTip(), QStringLiteral("2"));
    EXPECT_EQ(scrolls.count(), 1);
    hover(bar, onKnob());
    QTest::keyClick(&bar, Qt::Key_Up);
    QTest::keyClick(&bar, Qt::Key_Left);
    // At the top, Up does nothing and Left raises no Scroll.
    EXPECT_EQ(scrolls.count(), 1);

    QTest::keyClick(&bar, Qt::Key_Down);
    hover(bar, onKnob());
    QTest::keyClick(&bar, Qt::Key_Down);
    hover(bar, onKnob());
    QTest::keyClick(&bar, Qt::Key_Down);
    EXPECT_EQ(bar.value(), 0);
    // Two of the three Down presses step, 2 → 1 → 0. The third meets the bottom, so Scroll totals
    // 3.
    EXPECT_EQ(scrolls.count(), 3);
}

TEST(FaderProperties, RoundTripThroughADesignRecord) {
    C_ScrollBar a;
    a.setMaxValue(15);
    a.setTitle(QStringLiteral("ECHO-A DLY"));
    a.setText1(QStringLiteral("196ms"));
    a.setText2(QStringLiteral("98ms"));
    a.setText3(QStringLiteral("12ms"));
    a.setEnabled(false);
    a.setShowSize(true);
    a.setTitleVisible(false);
    a.setValueGlobal(true);
    a.setValueTipType(1);
    DesignRecord saved;
    a.writeProperties(saved);
    // Eleven design keys are written. ValueTip holds the type-1 text for the value 8, the midpoint
    // of 15.
    EXPECT_EQ(saved.size(), 11);
    EXPECT_EQ(saved.value("ValueTip").toString(), QStringLiteral("110ms"));

    C_ScrollBar b;
    b.readProperties(saved);
    DesignRecord again;
    b.writeProperties(again);
    // Reading a record and writing it again reproduces it key for key.
    EXPECT_EQ(again, saved);
    // The loaded value is the midpoint 8, and ShowSize makes the fader 111 high.
    EXPECT_EQ(b.value(), 8);
    EXPECT_EQ(b.height(), 111);
}

TEST(FaderProperties, NewAndEmptyRecordDefaults) {
    C_ScrollBar fresh;
    EXPECT_EQ(fresh.title(), QStringLiteral("BASS"));
    EXPECT_EQ(fresh.text2(), QStringLiteral("508ms"));
    EXPECT_EQ(fresh.valueTip(), QStringLiteral("5"));
    EXPECT_EQ(fresh.height(), 100);

    C_ScrollBar loaded;
    loaded.readProperties(DesignRecord{});
    // A new fader and one loaded from an empty record have different defaults. The loaded one gets
    // max 10, so its value is 5 and its tip "5".
    EXPECT_EQ(loaded.title(), QStringLiteral("None"));
    EXPECT_EQ(loaded.text3(), QStringLiteral("None"));
    EXPECT_EQ(loaded.maxValue(), 10);
    EXPECT_EQ(loaded.valueTip(), QStringLiteral("5"));
    EXPECT_TRUE(loaded.isEnabled());
    EXPECT_TRUE(loaded.titleVisible());
}

TEST_F(Fader, TitleIsCentredOnX51) {
    bar.setTitle(QStringLiteral("OUT LIMIT"));
    const QRect r = bar.titleRect();
    EXPECT_EQ(r.top(), 1);
    // The title's top is row 1, and it is centred on x 51 using integer halving of its width.
    EXPECT_EQ(r.left(), 51 - r.width() / 2);
}

TEST_F(Fader, ExposesASliderWithItsValue) {
    bar.setMaxValue(6);
    bar.setValueTipType(9);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&bar);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Slider);
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("1.2V"));
    QAccessibleValueInterface* value = iface->valueInterface();
    ASSERT_NE(value, nullptr);
    // Max 6 puts the value at 3, which type 9 shows as "1.2V".
    EXPECT_EQ(value->currentValue().toInt(), 3);
    EXPECT_EQ(value->maximumValue().toInt(), 6);
    value->setCurrentValue(6);
    EXPECT_EQ(bar.value(), 6);
    // Setting the value through accessibility counts as a user change, unlike setValue from code.
    EXPECT_EQ(scrolls.count(), 1); // a user's change, reported like an arrow key
    iface->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    // The increase action at the maximum changes nothing and raises no Scroll.
    EXPECT_EQ(scrolls.count(), 1);
}

namespace {

// A fader on a shown window, driven by QTest's mouse as a user drives it.
struct FaderOnWindow : ::testing::Test {
    QWidget window;
    // The window owns the fader through Qt parenting, so the fixture never deletes it itself.
    C_ScrollBar* bar = new C_ScrollBar(&window);

    void SetUp() override {
        window.resize(140, 130);
        bar->move(10, 10);
        bar->resize(88, 100);
        window.show();
        // The window must be exposed before QTest's mouse events reach the fader.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void configure(bool tall, int max, int value) {
        bar->setShowSize(tall);
        bar->setMaxValue(max);
        bar->setValue(value);
    }
    // Grabs the knob where it is drawn and drags it to y.
    void dragKnobTo(int y) {
        const QPoint knob(52, bar->knobCentre());
        QTest::mouseMove(&window, QPoint(130, 120)); // off the fader, so the next move enters the knob
        QTest::mouseMove(bar, knob);
        ASSERT_TRUE(bar->isHot());
        QTest::mousePress(bar, Qt::LeftButton, {}, knob);
        QTest::mouseMove(bar, QPoint(52, y));
        // Pressing on the knob, moving once and releasing ends the drag at row y.
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(52, y));
    }
};

// Rows where the design's single-precision product lands on a .5 that a double product misses, so the knob
// would sit one pixel off: the equaliser's 0 dB on a tall 20-step fader among them.
struct KnobCase {
    bool tall;
    int max, value, centre;
};
// An ordinary row: tall 15 at value 8 gives 105 − 69 × 8 / 15 = 68.2, drawn at 68. The short track
// of 58 pixels gives 94 − 58 × 8 / 15 ≈ 63.07, drawn at 63.
const KnobCase knobCases[] = {
    {true, 20, 10, 70},
    {true, 40, 20, 70},
    {true, 60, 10, 94},
    {true, 60, 50, 48},
    {true, 80, 40, 70},
    {false, 20, 15, 50},
    {false, 40, 30, 50},
    {false, 60, 15, 80},
    {false, 80, 60, 50},
    {false, 100, 25, 80},
    // Ordinary rows, either precision agrees.
    {true, 20, 20, 36},
    {true, 20, 0, 105},
    {true, 15, 8, 68},
    {false, 15, 8, 63},
    {false, 6, 3, 65},
    {false, 10, 0, 94},
};

// Names a case for SCOPED_TRACE, for example "tall 20@10".
QString describe(const KnobCase& c) {
    return QStringLiteral("%1 %2@%3").arg(c.tall ? "tall" : "short").arg(c.max).arg(c.value);
}

} // namespace

TEST_F(FaderOnWindow, KnobIsDrawnWhereTheSinglePrecisionScalePutsIt) {
    for (const KnobCase& c : knobCases) {
        SCOPED_TRACE(describe(c).toStdString());
        configure(c.tall, c.max, c.value);
        EXPECT_EQ(bar->knobCentre(), c.centre);
        // The amber index line is the knob's rows 4 and 5: the centre line and the one above it.
        const QImage img = rendered(*bar);
        // Both index rows carry amber at the expected centre, and the row below is edge-coloured.
        // This ties the drawing to knobCentre.
        EXPECT_EQ(rgb(img.pixel(40, c.centre - 1)), rgb(Amber4));
        EXPECT_EQ(rgb(img.pixel(40, c.centre)), rgb(Amber5));
        EXPECT_EQ(rgb(img.pixel(40, c.centre + 1)), rgb(Edge));
    }
}

// Dropping the knob on a drawn position gives back the value drawn there, wherever a step is at least a pixel
// (finer scales draw several values on one row).
TEST_F(FaderOnWindow, DraggingToADrawnKnobPositionGivesItsValue) {
    for (const KnobCase& c : knobCases) {
        // Skips ranges finer than a pixel: more than 69 steps on the tall track, or more than 94 −
        // 36 = 58 on the short one.
        if (c.max > (c.tall ? 69 : 58))
            continue;
        SCOPED_TRACE(describe(c).toStdString());
        // The knob starts at 0 when the target is the maximum and at the maximum otherwise, so
        // every drag moves it.
        configure(c.tall, c.max, c.value == c.max ? 0 : c.max);
        dragKnobTo(c.centre);
        EXPECT_EQ(bar->value(), c.value);
    }
}

// The drag's own rounding in single precision: where the quotient lands on exactly .5 in float, halves go to
// the even neighbour; a double quotient falls just short of it.
TEST_F(FaderOnWindow, DragRoundsTheSinglePrecisionQuotient) {
    struct Case {
        bool tall;
        int max, y, value;
    };
    // For short 15 at y 65, (94 − 65) × 15 / 58 = 7.5, which goes to the even 8. Short 127 at the
    // same row gives 63.5 → 64.
    for (const Case& c : {Case{false, 15, 65, 8}, Case{false, 127, 65, 64}, Case{true, 20, 71, 10},
                          Case{true, 15, 90, 3}, Case{false, 6, 60, 4}}) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2 y %3").arg(c.tall ? "tall" : "short").arg(c.max).arg(c.y).toStdString());
        // Each case starts at the maximum, at the top of the track.
        configure(c.tall, c.max, c.max);
        dragKnobTo(c.y);
        EXPECT_EQ(bar->value(), c.value);
    }
}
