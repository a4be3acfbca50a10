/*
 * Exercises C_ProgressBar by rendering it at 738 × 25 into an RGB32 image and reading pixels. The
 * bar keeps a one-pixel black border and fills interior columns 1 to 736 with a red-to-blue blend
 * up to the value and silver after it. It draws its text from x 359. A test renders one fixture
 * bar several times, and columns a later value does not repaint keep their earlier colour, so the
 * order of setValue and render calls matters. The value is stored modulo 256, and values above 100
 * fill no more than the full bar.
 */
#include "controls/C_ProgressBar/c_progress_bar.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QImage>
#include <gtest/gtest.h>

using qrm::controls::C_ProgressBar;

namespace {

constexpr int kWidth = 738;
constexpr int kHeight = 25;
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kBlue = qRgb(0, 0, 255);
constexpr QRgb kUntouched = C_ProgressBar::kSurfaceBackground;
constexpr QRgb kSilver = C_ProgressBar::kRestColour;

class ProgressBarTest : public ::testing::Test {
protected:
    QImage render() {
        // Device pixel ratio 1 makes one widget pixel one image pixel, so x and y index columns
        // and rows directly.
        QImage img(kWidth, kHeight, QImage::Format_RGB32);
        img.setDevicePixelRatio(1);
        // Magenta matches none of the expected colours, so the checks only pass on pixels the bar
        // paints itself.
        img.fill(Qt::magenta);
        bar.render(&img);
        return img;
    }
    // Row 1 lies inside the border and above the text.
    static QRgb column(const QImage& img, int x) { return img.pixel(x, 1) & 0xFFFFFF; }

    C_ProgressBar bar;

    void SetUp() override { bar.resize(kWidth, kHeight); }
};

// Turns the channels into text so a failed comparison prints readable numbers.
std::string rgb(QRgb c) {
    return std::to_string(qRed(c)) + "," + std::to_string(qGreen(c)) + "," + std::to_string(qBlue(c));
}

// Checks the one-pixel black frame on all four edges. The & 0xFFFFFF drops alpha before comparing.
void expectBorder(const QImage& img) {
    for (int x = 0; x < kWidth; ++x) {
        EXPECT_EQ(img.pixel(x, 0) & 0xFFFFFF, 0u) << x;
        EXPECT_EQ(img.pixel(x, kHeight - 1) & 0xFFFFFF, 0u) << x;
    }
    for (int y = 0; y < kHeight; ++y) {
        EXPECT_EQ(img.pixel(0, y) & 0xFFFFFF, 0u) << y;
        EXPECT_EQ(img.pixel(kWidth - 1, y) & 0xFFFFFF, 0u) << y;
    }
}

// The text is drawn with its left edge at W / 2 - 10: nothing left of it differs from the columns, and
// text-coloured pixels appear right of it.
void expectTextFrom(const QImage& img, int left) {
    // Rows 3 up to the one above the bottom border are scanned for text.
    bool textSeen = false;
    for (int y = 3; y < kHeight - 1; ++y) {
        // Left of the text each pixel must equal its column's row-1 pixel, so each column is one
        // uniform colour down to there.
        for (int x = 1; x < left; ++x)
            ASSERT_EQ(img.pixel(x, y) & 0xFFFFFF, img.pixel(x, 1) & 0xFFFFFF) << x << "," << y;
        // Looks for a text-coloured pixel within 60 pixels right of the left edge.
        for (int x = left; x < left + 60; ++x)
            textSeen = textSeen || (img.pixel(x, y) & 0xFFFFFF) == (C_ProgressBar::kTextColour & 0xFFFFFF);
    }
    EXPECT_TRUE(textSeen);
}

} // namespace

TEST_F(ProgressBarTest, FullBarRunsFromRedToBlueWithNoSilver) {
    bar.setValue(100);
    const QImage img = render();
    expectBorder(img);
    // Column 1 is pure red and column 736 pure blue at 100.
    EXPECT_EQ(rgb(column(img, 1)), rgb(kRed));
    EXPECT_EQ(rgb(column(img, 736)), rgb(kBlue));
    for (int x = 1; x <= 736; ++x) {
        const QRgb c = column(img, x);
        ASSERT_EQ(qGreen(c), 0) << x;
        ASSERT_EQ(qRed(c) + qBlue(c), 255) << x; // a pure blend, never silver
        if (x > 1) {
            // Red never rises from left to right, so the blend runs steadily from red towards
            // blue.
            ASSERT_LE(qRed(c), qRed(column(img, x - 1))) << x;
        }
    }
    // 738 / 2 − 10 = 359.
    expectTextFrom(img, 359);
}

// One bar taken through 100, 50 and 0: the columns a redraw does not reach keep what they showed before.
TEST_F(ProgressBarTest, LowerValuesPaintSilverAndLeaveUnreachedColumnsAlone) {
    bar.setValue(100);
    // This first render paints the full blend, which later renders partly keep.
    render();

    bar.setValue(50);
    QImage img = render();
    expectBorder(img);
    EXPECT_EQ(rgb(column(img, 1)), rgb(kRed));
    // At 50 the blend ends at column 366, about half of 736, where it has reached qRgb(128, 0,
    // 127).
    EXPECT_EQ(rgb(column(img, 366)), rgb(qRgb(128, 0, 127)));
    for (int x = 367; x <= 735; ++x)
        ASSERT_EQ(rgb(column(img, x)), rgb(kSilver)) << x;
    EXPECT_EQ(rgb(column(img, 736)), rgb(kBlue)); // kept from 100
    expectTextFrom(img, 359);

    bar.setValue(0);
    img = render();
    expectBorder(img);
    for (int x = 2; x <= 735; ++x)
        ASSERT_EQ(rgb(column(img, x)), rgb(kSilver)) << x;
    EXPECT_EQ(rgb(column(img, 1)), rgb(kRed));    // kept from 50
    EXPECT_EQ(rgb(column(img, 736)), rgb(kBlue)); // kept from 100
    expectTextFrom(img, 359);
}

TEST_F(ProgressBarTest, NewBarShowsEmptyBarOnSurfaceBackground) {
    const QImage img = render();
    EXPECT_EQ(rgb(column(img, 1)), rgb(kUntouched));
    // A new bar paints silver from column 2 but leaves columns 1 and 736 on the surface
    // background.
    EXPECT_EQ(rgb(column(img, 2)), rgb(kSilver));
    EXPECT_EQ(rgb(column(img, 736)), rgb(kUntouched));
    expectTextFrom(img, 359);
}

TEST_F(ProgressBarTest, ValueIsKeptModulo256) {
    bar.setValue(300);
    // 300 − 256 = 44.
    EXPECT_EQ(bar.value(), 44);
    C_ProgressBar reference;
    reference.resize(kWidth, kHeight);
    reference.setValue(44);
    QImage expected(kWidth, kHeight, QImage::Format_RGB32);
    expected.setDevicePixelRatio(1);
    reference.render(&expected);
    // Comparing whole images shows that 300 draws exactly as 44.
    EXPECT_EQ(render(), expected);
}

// 101 to 255 fit the byte but not the bar: the fill stops at the full bar instead of running past the
// border with impossible colours.
TEST_F(ProgressBarTest, ValueAbove100FillsNoMoreThanTheBar) {
    bar.setValue(200);
    const QImage img = render();
    expectBorder(img);
    EXPECT_EQ(rgb(column(img, 736)), rgb(kBlue));
    // value() still reports 200; only the drawing stops at the full bar.
    EXPECT_EQ(bar.value(), 200);
}

TEST_F(ProgressBarTest, AccessibleAsProgressBarWithValue) {
    bar.setValue(42);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&bar);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::ProgressBar);
    ASSERT_NE(iface->valueInterface(), nullptr);
    EXPECT_EQ(iface->valueInterface()->currentValue().toInt(), 42);
    // The accessible range ends at 100 even though stored values run up to 255.
    EXPECT_EQ(iface->valueInterface()->maximumValue().toInt(), 100);
}
