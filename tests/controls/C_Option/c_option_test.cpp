/*
 * Exercises C_Option, a captioned option mark 17 pixels high. A click emits Click and leaves the
 * selected state to code calling setValue. Rendering tests read colours from the mark square at
 * the left and from the caption area, whose geometry the class publishes as constants. The Caption
 * and Value design properties round-trip, and an empty record gives default values.
 */
#include "controls/C_Option/c_option.h"

#include <QAccessible>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/render.h"

using qrm::controls::C_Option;
using qrm::controls::DesignRecord;

namespace {

using qrm::test::rendered;

// Counts pixels of one exact colour over the rectangle. Both the right and bottom edges are
// included, as QRect defines them.
int countColour(const QImage& img, QRect area, QRgb colour) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += img.pixel(x, y) == colour ? 1 : 0;
    return n;
}

} // namespace

TEST(CaptionedOption, ClickAnywhereReportsButLeavesTheSelection) {
    C_Option option;
    option.setCaption(QStringLiteral("均衡"));
    QSignalSpy clicks(&option, &C_Option::Click);
    for (QPoint at : {QPoint(8, 8), QPoint(30, 8), QPoint(110, 8)}) // mark, caption, bare background
        QTest::mouseClick(&option, Qt::LeftButton, {}, at);
    EXPECT_EQ(clicks.count(), 3);
    // Three clicks leave value false, because the control never changes its own selection.
    EXPECT_FALSE(option.value());
}

TEST(CaptionedOption, StateShowsInMarkAndCaptionColour) {
    C_Option option;
    option.setCaption(QStringLiteral("辅助"));
    QSignalSpy clicks(&option, &C_Option::Click);
    const QRect mark(0, 0, C_Option::MarkWidth, C_Option::MarkHeight);
    const QRect caption(C_Option::CaptionLeft, 0, C_Option::CaptionWidth, C_Option::Height);
    for (bool selected : {true, false}) {
        SCOPED_TRACE(selected ? "selected" : "unselected");
        option.setValue(selected);
        const QImage img = rendered(option);
        // Selection switches the caption between yellow and the dark grey qRgb(64, 64, 62), both
        // in captionColour and in the drawn pixels.
        const QRgb expectedCaption = selected ? qRgb(255, 255, 0) : qRgb(64, 64, 62);
        EXPECT_EQ(option.captionColour().rgb(), expectedCaption);
        EXPECT_GT(countColour(img, caption, expectedCaption), 4);
        const QRgb centre = img.pixel(8, 9);
        // The mark's centre at (8, 9) is yellowish when selected and an even grey when not. The
        // rim at (8, 2) stays blue and the corner stays mid grey in both states.
        EXPECT_EQ(qRed(centre) > 200 && qGreen(centre) > 200 && qBlue(centre) < 100, selected);
        EXPECT_EQ(qRed(centre) < 110 && qRed(centre) == qBlue(centre), !selected);
        const QRgb rim = img.pixel(8, 2);
        EXPECT_GT(qBlue(rim), qRed(rim) + 80);
        EXPECT_EQ(img.pixel(0, 0), qRgb(127, 127, 127));
        EXPECT_GT(countColour(img, mark, qRgb(127, 127, 127)), 0);
    }
    EXPECT_EQ(clicks.count(), 0);
}

TEST(CaptionedOption, SizeKeepsItsHeightAndAMinimumWidth) {
    C_Option option;
    option.resize(20, 27); // 300 x 400 twips
    // The height is forced to 17 and the width is raised to at least 33. A larger width such as
    // 140 is kept.
    EXPECT_EQ(option.size(), QSize(33, 17));
    option.resize(140, 40);
    EXPECT_EQ(option.size(), QSize(140, 17));
}

TEST(CaptionedOption, PropertiesRoundTrip) {
    C_Option a;
    a.setCaption(QStringLiteral("无用"));
    a.setValue(true);
    DesignRecord saved;
    a.writeProperties(saved);
    EXPECT_EQ(saved, (DesignRecord{{"Caption", "无用"}, {"Value", true}}));
    C_Option b;
    b.readProperties(saved);
    EXPECT_EQ(b.caption(), QStringLiteral("无用"));
    EXPECT_TRUE(b.value());
    C_Option c;
    c.readProperties(DesignRecord{});
    // An empty record gives the caption "Label1" and value false.
    EXPECT_EQ(c.caption(), QStringLiteral("Label1"));
    EXPECT_FALSE(c.value());
}

TEST(CaptionedOption, ExposesARadioButtonThatPresses) {
    C_Option option;
    QSignalSpy clicks(&option, &C_Option::Click);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&option);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::RadioButton);
    EXPECT_FALSE(iface->state().checked);
    // The accessible press reports Click but, as with the mouse, does not select.
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_FALSE(option.value());
}
