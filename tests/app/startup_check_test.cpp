/*
 * Checks the start-up decision and the window design parser. The first test runs a table of twips
 * per pixel and screen sizes through decideStartup and compares whether the program runs, which
 * layout it takes and which refusal message it gives. The second test pins the layout of the
 * density message. The third test parses one accepted design and several rejected texts, each of
 * which must report BadData with a message.
 */
#include "app/startup_check.h"
#include "app/window_design.h"

#include <QStringList>
#include <gtest/gtest.h>

using qrm::LayoutKind;

// At 15 twips per pixel, 930x560 runs and 929 wide or 559 high is refused; 1280x770 stays Small
// while 1280x771 is Big. At 12 twips per pixel the start is refused at any size, so the density
// check comes first.
TEST(StartupCheck, DecidesByDensityThenSizeThenHeight) {
    struct Case {
        float twipsPerPixel, width, height;
        bool run;
        LayoutKind layout;
        const char* message; // "density", "resolution" or ""
    };
    const Case cases[] = {
        {15, 930, 560, true, LayoutKind::Small, ""},
        {15, 1280, 770, true, LayoutKind::Small, ""},
        {15, 1280, 771, true, LayoutKind::Big, ""},
        {15, 929, 1024, false, LayoutKind::Small, "resolution"},
        {15, 1920, 559, false, LayoutKind::Small, "resolution"},
        {12, 1920, 1080, false, LayoutKind::Small, "density"},
        {12, 800, 400, false, LayoutKind::Small, "density"}, // density wins over size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.twipsPerPixel << " " << c.width << "x" << c.height);
        const auto d = qrm::decideStartup(c.twipsPerPixel, c.width, c.height);
        EXPECT_EQ(d.run, c.run);
        // The layout is compared only when the program runs, so a refused start may carry any
        // layout.
        if (c.run) {
            EXPECT_EQ(d.layout, c.layout);
        }
        // The message column is mapped to the real message functions, so the test follows any
        // change in their wording; an empty column expects an empty message.
        const QString expected = QString::fromLatin1(c.message) == "density"      ? qrm::densityMessage()
                                 : QString::fromLatin1(c.message) == "resolution" ? qrm::resolutionMessage()
                                                                                  : QString();
        EXPECT_EQ(d.message, expected);
    }
}

TEST(StartupCheck, DensityMessageHasFourParagraphsSeparatedByBlankLines) {
    // Four parts means exactly three CRLF blank-line separators, with none at either end.
    const QStringList parts = qrm::densityMessage().split(QStringLiteral("\r\n\r\n"));
    ASSERT_EQ(parts.size(), 4);
    EXPECT_TRUE(parts[0].startsWith(QStringLiteral("应用程序检测到")));
    EXPECT_EQ(parts[3], QStringLiteral("点击确定退出应用程序。"));
}

TEST(WindowDesignText, TakesADesignAndRefusesWhatIsNone) {
    const auto good =
        qrm::WindowDesign::fromJson(R"({"Caption": "x", "ClientWidth": 9000, "ClientHeight": 6000,
                                                      "Controls": {"Frame1": {"Left": 0}}})");
    ASSERT_TRUE(good) << good.failure().message.toStdString();
    // 9000 by 6000 twips at 15 twips per pixel gives 600 by 400 pixels.
    EXPECT_EQ(good->clientSizePixels(), QSize(600, 400));

    // The rejected texts are an empty string, an array, a cut-off object, a design with an empty
    // Controls object, and a design with a zero ClientWidth.
    const char* const bad[] = {"", "[1, 2]", R"({"Caption": "x", "ClientWidth": 9000)",
                               R"({"ClientWidth": 9000, "ClientHeight": 6000, "Controls": {}})",
                               R"({"ClientWidth": 0, "ClientHeight": 6000, "Controls": {"Frame1": {}}})"};
    for (const char* text : bad) {
        const auto design = qrm::WindowDesign::fromJson(text);
        EXPECT_EQ(design.fault(), qrm::Fault::BadData) << text;
        EXPECT_FALSE(design.failure().message.isEmpty()) << text;
    }
}
