/*
 * Exercises C_ComboBox, a drop-down list control whose face shows the current item and whose list
 * opens as its own top-level window, below the face or above it near the screen bottom. The
 * fixture puts a four-item combo next to a line edit on a 300 × 40 window, and a QSignalSpy on
 * ItemClick counts picks. Only a press inside the open list reports a pick. Clicking the face
 * again, losing focus or setting the index from code closes the list or changes the face without
 * reporting. Other tests cover index clamping, the ShowSize design property and the accessible
 * interface.
 */
#include "controls/C_ComboBox/c_combo_box.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using qrm::controls::C_ComboBox;
using qrm::controls::DesignRecord;

namespace {

// The effect-program list on a window; the offscreen screen is 800 x 800.
class ComboOnWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The four items take list indexes 0 to 3. The setTopIndex(0) call is needed because
        // adding items alone leaves the face text unset.
        for (const char* item : {"KTV1", "KTV2", "EFF1", "EFF2"})
            combo->AddItem(QString::fromLatin1(item));
        combo->setTopIndex(0);
        combo->move(20, 10);
        other->move(120, 10);
    }
    // Each window test picks its own position, so the list's placement against the 800-pixel
    // screen bottom is known in advance.
    void showAt(QPoint topLeft) {
        window.setGeometry(QRect(topLeft, QSize(300, 40)));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void clickFace() { QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(10, 8)); }
    QWidget* list() const { return combo->listWindow(); }
    QPoint faceOnScreen() const { return combo->mapToGlobal(QPoint(0, 0)); }

    QWidget window;
    C_ComboBox* combo = new C_ComboBox(&window);
    QLineEdit* other = new QLineEdit(&window);
    QSignalSpy picks{combo, &C_ComboBox::ItemClick};
};

} // namespace

TEST_F(ComboOnWindow, FaceOpensListBelowAndClosesItWithoutItemClick) {
    showAt({100, 100});
    clickFace();
    EXPECT_TRUE(combo->isOpen());
    EXPECT_FALSE(combo->isPressed());
    ASSERT_TRUE(list()->isVisible());
    EXPECT_TRUE(list()->isWindow());
    // The face is 19 pixels high, so the 70 × 50 list starts exactly at the face's bottom edge.
    EXPECT_EQ(list()->geometry(), QRect(faceOnScreen() + QPoint(0, 19), QSize(70, 50)));

    clickFace();
    EXPECT_FALSE(combo->isOpen());
    EXPECT_FALSE(list()->isVisible());
    EXPECT_EQ(picks.count(), 0);
    EXPECT_EQ(combo->text(), QStringLiteral("KTV1"));
}

TEST_F(ComboOnWindow, NearTheBottomOfTheScreenTheListOpensAbove) {
    ASSERT_EQ(combo->screen()->geometry().height(), 800);
    // With the window top at 740 the face sits at 750 on screen. Since 750 + 19 + 50 = 819 passes
    // 800, the list goes above the face and ends at its top.
    showAt({100, 740});
    clickFace();
    ASSERT_TRUE(list()->isVisible());
    EXPECT_EQ(list()->geometry(), QRect(faceOnScreen() - QPoint(0, 50), QSize(70, 50)));
}

TEST_F(ComboOnWindow, HoverHighlightsAndPressReportsTheItem) {
    showAt({100, 100});
    clickFace();
    // List rows are 12 pixels high, so y 29 falls in row 2, the third item "EFF1".
    QTest::mouseMove(list(), QPoint(30, 2 * 12 + 5));
    EXPECT_EQ(combo->topIndex(), 2);
    EXPECT_EQ(combo->text(), QStringLiteral("KTV1")); // the face waits for the press

    QTest::mousePress(list(), Qt::LeftButton, {}, QPoint(30, 2 * 12 + 5));
    ASSERT_EQ(picks.count(), 1);
    EXPECT_EQ(picks.at(0).at(0).toInt(), 2);
    EXPECT_FALSE(combo->isOpen());
    EXPECT_FALSE(list()->isVisible());
    EXPECT_EQ(combo->text(), QStringLiteral("EFF1"));

    // The current item again still reports; a right press picks as well.
    clickFace();
    // The earlier pick closed the list, so clickFace reopens it before the second press.
    QTest::mousePress(list(), Qt::RightButton, {}, QPoint(30, 2 * 12 + 5));
    ASSERT_EQ(picks.count(), 2);
    EXPECT_EQ(picks.at(1).at(0).toInt(), 2);
}

TEST_F(ComboOnWindow, FocusLossClosesTheListSilently) {
    showAt({100, 100});
    window.activateWindow();
    // Focus only moves between widgets of an active window, so the test waits for activation
    // before relying on hasFocus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    clickFace();
    ASSERT_TRUE(combo->hasFocus());
    ASSERT_TRUE(combo->isOpen());
    // Giving focus to the line edit is the only thing that closes the list here; no pointer event
    // is sent.
    other->setFocus();
    EXPECT_FALSE(combo->isOpen());
    EXPECT_FALSE(list()->isVisible());
    EXPECT_EQ(picks.count(), 0);
}

TEST(ComboBox, TopIndexClampsAndShowsTheItem) {
    C_ComboBox combo;
    for (const char* item : {"MUSIC1", "MUSIC2", "MUSIC3"})
        combo.AddItem(QString::fromLatin1(item));
    EXPECT_EQ(combo.topIndex(), 0);
    EXPECT_EQ(combo.text(), QStringLiteral("0")); // not shown until set from code
    combo.AddItem(QStringLiteral("MUSIC4"));

    struct Case {
        int set, expected;
        QString text;
    };
    QSignalSpy picks(&combo, &C_ComboBox::ItemClick);
    // 10 clamps to the last index, 3. Any negative value clears the selection to -1 and empties
    // the face.
    for (const Case& c : {Case{10, 3, "MUSIC4"}, Case{1, 1, "MUSIC2"}, Case{-1, -1, ""}, Case{-7, -1, ""}}) {
        combo.setTopIndex(c.set);
        EXPECT_EQ(combo.topIndex(), c.expected) << c.set;
        EXPECT_EQ(combo.text(), c.text) << c.set;
    }
    EXPECT_EQ(picks.count(), 0);

    C_ComboBox empty;
    // An empty combo has no valid index, so even 0 gives -1.
    empty.setTopIndex(0);
    EXPECT_EQ(empty.topIndex(), -1);
    EXPECT_EQ(empty.text(), QString());
}

TEST(ComboBox, ShowSizeSelectsArtworkAndRoundTrips) {
    struct Case {
        DesignRecord in;
        bool compact;
        int height;
        qreal points, textTop;
    };
    // An empty record acts like ShowSize false: a 70 × 19 face with 10.5-point text. Compact gives
    // 70 × 16 with 9-point text.
    for (const Case& c :
         {Case{{}, false, 19, 10.5, 50 / 15.0}, Case{{{"ShowSize", true}}, true, 16, 9.0, 10 / 15.0},
          Case{{{"ShowSize", false}}, false, 19, 10.5, 50 / 15.0}}) {
        C_ComboBox combo;
        combo.readProperties(c.in);
        EXPECT_EQ(combo.showSize(), c.compact);
        EXPECT_EQ(combo.size(), QSize(70, c.height));
        EXPECT_DOUBLE_EQ(combo.faceFont().pointSizeF(), c.points);
        EXPECT_TRUE(combo.faceFont().bold());
        EXPECT_DOUBLE_EQ(combo.faceTextOrigin().y(), c.textTop);
        DesignRecord out;
        combo.writeProperties(out);
        // writeProperties emits only the ShowSize key, and writes the default out explicitly.
        EXPECT_EQ(out, (DesignRecord{{"ShowSize", c.compact}}));
    }
}

TEST(ComboBox, AccessibleComboBoxWithValueAndPressAction) {
    C_ComboBox combo;
    combo.AddItem(QStringLiteral("MIC1"));
    combo.setTopIndex(0);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&combo);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::ComboBox);
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("MIC1"));
    ASSERT_NE(iface->actionInterface(), nullptr);
    EXPECT_TRUE(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
}
