/*
 * Exercises C_FlagBar, a two-state switch of 56 × 23 pixels whose lever is drawn on the left when
 * off and on the right when on. The displayed state (isOn) and the reported value differ by the
 * ValueInvert flag: value is isOn exclusive-or the inversion, and setValue takes a reported value.
 * A mouse press sets the state from the half it lands on and always emits Click once, while code
 * setters never emit it. Loose colour predicates classify rendered pixels so the checks do not
 * depend on exact artwork.
 */
#include "controls/C_FlagBar/c_flag_bar.h"

#include <QAccessible>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/render.h"

using qrm::controls::C_FlagBar;
using qrm::controls::DesignRecord;

namespace {

using qrm::test::rendered;

bool isWhite(QRgb c) {
    return qRed(c) > 245 && qGreen(c) > 245 && qBlue(c) > 245;
}
bool isGrey(QRgb c) {
    return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) < 245;
}
bool isBlue(QRgb c) {
    return qBlue(c) > qRed(c) + 60;
}

} // namespace

TEST(Switch, NewSwitchShowsOffAndReportsByInversion) {
    C_FlagBar plain;
    EXPECT_FALSE(plain.isOn());
    EXPECT_FALSE(plain.value());
    C_FlagBar inverted;
    inverted.setValueInvert(true);
    EXPECT_FALSE(inverted.isOn());
    EXPECT_TRUE(inverted.value());
    EXPECT_EQ(plain.size(), QSize(56, 23));
}

TEST(Switch, PressSetsStateByHalfAndAlwaysClicks) {
    struct Case {
        bool invert, startOn;
        int x;
        bool on, value;
    };
    // Half of the 56-pixel width is 28. So x 29 and above is the right half, below 28 is the left,
    // and 28 itself changes nothing.
    const Case cases[] = {
        {false, false, 29, true, true},  {false, true, 55, true, true},    // right half; already on stays on
        {false, true, 27, false, false}, {false, false, 0, false, false},  // left half
        {false, true, 28, true, true},   {false, false, 28, false, false}, // exactly the middle: unchanged
        {true, false, 40, true, false},  {true, true, 10, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "invert " << c.invert << " on " << c.startOn << " x " << c.x);
        C_FlagBar flag;
        flag.setValueInvert(c.invert);
        // setValue takes the reported value, so the switch starts displayed on exactly when
        // startOn differs from invert.
        flag.setValue(c.startOn != c.invert);
        ASSERT_EQ(flag.isOn(), c.startOn);
        QSignalSpy clicks(&flag, &C_FlagBar::Click);
        // Row 11 is the vertical middle of the 23-pixel control.
        QTest::mousePress(&flag, Qt::LeftButton, {}, QPoint(c.x, 11));
        QTest::mouseRelease(&flag, Qt::LeftButton, {}, QPoint(c.x, 11));
        EXPECT_EQ(flag.isOn(), c.on);
        EXPECT_EQ(flag.value(), c.value);
        EXPECT_EQ(clicks.count(), 1);
    }
}

TEST(Switch, CodeSettersNeverClickAndInversionFlipsOnlyTheReport) {
    C_FlagBar flag;
    QSignalSpy clicks(&flag, &C_FlagBar::Click);
    flag.setValue(true);
    EXPECT_TRUE(flag.isOn());
    flag.setValueInvert(true);
    EXPECT_TRUE(flag.isOn());
    EXPECT_FALSE(flag.value());
    // With inversion on, setValue(false) means displayed on, so isOn stays true. setValue(true)
    // then turns the lever off.
    flag.setValue(false);
    EXPECT_TRUE(flag.isOn());
    flag.setValue(true);
    EXPECT_FALSE(flag.isOn());
    EXPECT_EQ(clicks.count(), 0);
}

TEST(Switch, DrawsLeverLeftWhenOffAndRightWhenOn) {
    C_FlagBar flag;
    QImage img = rendered(flag);
    EXPECT_TRUE(isGrey(img.pixel(10, 11)));
    EXPECT_TRUE(isWhite(img.pixel(45, 11)));
    flag.setValue(true);
    img = rendered(flag);
    EXPECT_TRUE(isWhite(img.pixel(10, 11)));
    EXPECT_TRUE(isBlue(img.pixel(45, 11)));
}

TEST(Switch, StyleWithoutPicturesDrawsBareBackgroundAndKeepsWorking) {
    C_FlagBar flag;
    // Style 3 has no lever pictures, yet presses still change the value and the fixed 56 × 23 size
    // still applies.
    flag.setButtonStyle(3);
    const QImage img = rendered(flag);
    for (QPoint p : {QPoint(0, 0), QPoint(10, 11), QPoint(45, 11), QPoint(55, 22)})
        EXPECT_EQ(img.pixel(p), qRgb(63, 63, 61));
    QTest::mousePress(&flag, Qt::LeftButton, {}, QPoint(50, 11));
    EXPECT_TRUE(flag.value());
    flag.resize(100, 60);
    EXPECT_EQ(flag.size(), QSize(56, 23));
}

TEST(Switch, PropertiesRoundTrip) {
    C_FlagBar a;
    a.setValueInvert(true);
    DesignRecord saved;
    a.writeProperties(saved);
    EXPECT_EQ(saved, (DesignRecord{{"ButtonStyle", 0}, {"ValueInvert", true}}));
    C_FlagBar b;
    // The fresh switch takes the saved inversion while staying displayed off, so its value reads
    // true.
    b.readProperties(saved);
    EXPECT_TRUE(b.valueInvert());
    EXPECT_TRUE(b.value());
    EXPECT_FALSE(b.isOn());
}

TEST(Switch, ExposesACheckBoxThatPresses) {
    C_FlagBar flag;
    QSignalSpy clicks(&flag, &C_FlagBar::Click);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&flag);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::CheckBox);
    EXPECT_FALSE(iface->state().checked);
    // The accessible press acts like a user press: it turns the lever on and emits Click once.
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(flag.isOn());
    EXPECT_TRUE(iface->state().checked);
    EXPECT_EQ(clicks.count(), 1);
}
