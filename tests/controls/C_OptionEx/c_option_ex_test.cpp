/*
 * Exercises C_OptionEx, an option drawn from one of several pictures chosen by ButtonIndex, whose
 * size follows the picture. Indexes 0 to 10 give 36 × 22 and 11 to 13 give 44 × 22. From 14 to the
 * last picture the size is 42 × 24, with a dark panel face in place of the white one. A click on a
 * picture emits Click without changing the selection, which the owner sets with setValue. Indexes
 * without a picture draw only the background and ignore clicks. Loose colour predicates classify
 * the face and caption pixels.
 */
#include "controls/C_OptionEx/c_option_ex.h"

#include <QAccessible>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "tests/support/render.h"

using qrm::controls::C_OptionEx;
using qrm::controls::DesignRecord;

namespace {

using qrm::test::rendered;

// Counts matching pixels over the whole image. Callers pass a cropped copy to limit the area.
int countPixels(const QImage& img, const std::function<bool(QRgb)>& match) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += match(img.pixel(x, y)) ? 1 : 0;
    return n;
}

bool yellow(QRgb c) {
    return qRed(c) > 230 && qGreen(c) > 180 && qBlue(c) < 140;
}
bool white(QRgb c) {
    return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200;
}
bool black(QRgb c) {
    return qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60;
}
bool red(QRgb c) {
    return qRed(c) > 180 && qGreen(c) < 60 && qBlue(c) < 60;
}
bool darkRed(QRgb c) {
    return qRed(c) > 100 && qRed(c) < 170 && qGreen(c) < 30 && qBlue(c) < 30;
}
bool grey(QRgb c) {
    return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) > 90 && qRed(c) < 130;
}

} // namespace

TEST(ImageOption, EveryPictureHasItsSizeFaceAndCaptionColours) {
    for (int k = 0; k < C_OptionEx::PictureCount; ++k) {
        for (bool selected : {false, true}) {
            SCOPED_TRACE(testing::Message() << "picture " << k << (selected ? " selected" : " unselected"));
            C_OptionEx option;
            option.setButtonIndex(k);
            option.setValue(selected);
            // The expected size follows the three index ranges that the same checks apply to the
            // drawn face.
            const QSize expected = k <= 10 ? QSize(36, 22) : k <= 13 ? QSize(44, 22) : QSize(42, 24);
            EXPECT_EQ(option.size(), expected);
            const QImage img = rendered(option);
            // x 3 at mid-height lies on the face colour, just inside the picture's edge.
            const QRgb face = img.pixel(3, img.height() / 2);
            const bool panel = k >= 14;
            EXPECT_TRUE(selected ? yellow(face) : panel ? black(face) : white(face));
            // The caption is red when selected, dark red on panel faces, and otherwise white on
            // panels or grey on the plain faces.
            const auto caption = selected ? (panel ? darkRed : red) : (panel ? white : grey);
            // Trimming 4 pixels from each side keeps border pixels out of the caption count.
            const QRect inner = QRect(QPoint(0, 0), expected).adjusted(4, 4, -4, -4);
            EXPECT_GT(countPixels(img.copy(inner), caption), 8);
        }
    }
}

TEST(ImageOption, ClicksReportButLeaveTheSelectionToTheOwner) {
    C_OptionEx option;
    option.setButtonIndex(5);
    QSignalSpy clicks(&option, &C_OptionEx::Click);
    QTest::mouseClick(&option, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_FALSE(option.value());
    option.setValue(true);
    QTest::mouseClick(&option, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_TRUE(option.value());
    // Pressed on the picture but released off it: no click.
    QTest::mousePress(&option, Qt::LeftButton, {}, QPoint(5, 5));
    // x 60 is outside even the widest 44-pixel picture, so this release lands off it.
    QTest::mouseRelease(&option, Qt::LeftButton, {}, QPoint(60, 5));
    option.setValue(false);
    // The count stays at 2, and setValue(false) raises nothing either.
    EXPECT_EQ(clicks.count(), 2);
}

TEST(ImageOption, SwitchingToMuteResizesAndShowsItsState) {
    C_OptionEx option;
    option.setValue(true);
    // The selection set before switching to index 14 carries over and shows yellow on the new 42 ×
    // 24 face.
    option.setButtonIndex(14);
    EXPECT_EQ(option.size(), QSize(42, 24));
    EXPECT_TRUE(yellow(rendered(option).pixel(3, 12)));
    // The picture's size overrides any resize.
    option.resize(80, 80);
    EXPECT_EQ(option.size(), QSize(42, 24));
}

TEST(ImageOption, IndexWithoutPictureDrawsNothingAndIgnoresClicks) {
    C_OptionEx option;
    QSignalSpy clicks(&option, &C_OptionEx::Click);
    // None of these indexes has a picture. Each keeps the 36 × 22 size, and after 999 the index
    // reads back as 255.
    for (int index : {17, 200, 999}) {
        option.setButtonIndex(index);
        EXPECT_EQ(option.size(), QSize(36, 22));
        const QImage img = rendered(option);
        // No pixel differs from the background qRgb(63, 63, 61).
        EXPECT_EQ(countPixels(img, [](QRgb c) { return c != qRgb(63, 63, 61); }), 0) << index;
        QTest::mouseClick(&option, Qt::LeftButton);
    }
    EXPECT_EQ(option.buttonIndex(), 255);
    EXPECT_EQ(clicks.count(), 0);
}

TEST(ImageOption, PropertiesRoundTrip) {
    C_OptionEx a;
    a.setButtonIndex(13);
    a.setValue(true);
    DesignRecord saved;
    a.writeProperties(saved);
    EXPECT_EQ(saved, (DesignRecord{{"ButtonIndex", 13}, {"Value", true}}));
    C_OptionEx b;
    b.readProperties(saved);
    EXPECT_EQ(b.buttonIndex(), 13);
    EXPECT_TRUE(b.value());
    // Reading index 13 applies its 44 × 22 size.
    EXPECT_EQ(b.size(), QSize(44, 22));
    C_OptionEx c;
    c.readProperties(DesignRecord{});
    // An empty record gives index 0, unselected.
    EXPECT_EQ(c.buttonIndex(), 0);
    EXPECT_FALSE(c.value());
}

TEST(ImageOption, ExposesARadioButtonThatPresses) {
    C_OptionEx option;
    QSignalSpy clicks(&option, &C_OptionEx::Click);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&option);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::RadioButton);
    option.setValue(true);
    EXPECT_TRUE(iface->state().checked);
    // The accessible press emits Click once, as a mouse click would.
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks.count(), 1);
}
