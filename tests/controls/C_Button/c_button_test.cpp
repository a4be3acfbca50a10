#include "controls/C_Button/c_button.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCursor>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "tests/support/render.h"
#include <utility>

using qrm::controls::C_Button;
using qrm::controls::DesignRecord;

namespace {

// A button on a window, placed so the pointer can cross it.
class ButtonOnWindow : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(200, 100);
        button->move(20, 20);
        // Away from where the window opens: a window shown under the pointer left there by an earlier test
        // would enter the button before the test begins.
        QCursor::setPos(700, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::mouseMove(&window, QPoint(150, 80));
    }
    void moveOnto(QPoint p = {10, 10}) { QTest::mouseMove(&window, button->pos() + p); }
    void moveOff() { QTest::mouseMove(&window, QPoint(150, 80)); }

    QWidget window;
    C_Button* button = new C_Button(&window);
    QSignalSpy enters{button, &C_Button::MouseEnter};
    QSignalSpy leaves{button, &C_Button::MouseLeave};
    QSignalSpy clicks{button, &C_Button::Click};
};

} // namespace

TEST_F(ButtonOnWindow, EnterAndLeaveOncePerCrossing) {
    moveOnto({5, 5});
    moveOnto({10, 10});
    moveOnto({30, 12});
    EXPECT_EQ(enters.count(), 1);
    EXPECT_EQ(leaves.count(), 0);
    EXPECT_EQ(button->state(), C_Button::Hover);

    moveOff();
    moveOff();
    EXPECT_EQ(leaves.count(), 1);
    EXPECT_EQ(button->state(), C_Button::Normal);

    moveOnto();
    EXPECT_EQ(enters.count(), 2);
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(ButtonOnWindow, AnyMouseButtonClicksAndLeavesHoverLook) {
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        moveOnto();
        QTest::mousePress(button, b, {}, QPoint(10, 10));
        EXPECT_EQ(button->state(), C_Button::Pressed);
        EXPECT_TRUE(button->isPressed());
        QTest::mouseRelease(button, b, {}, QPoint(10, 10));
        EXPECT_FALSE(button->isPressed());
        EXPECT_EQ(button->state(), C_Button::Hover);
    }
    EXPECT_EQ(clicks.count(), 3);
}

// Leaving while held shows the normal look with Pressed kept; the release still clicks.
TEST_F(ButtonOnWindow, LeaveWhilePressedThenReleaseStillClicks) {
    moveOnto();
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    EXPECT_EQ(leaves.count(), 1);
    EXPECT_EQ(button->state(), C_Button::Normal);
    EXPECT_TRUE(button->isPressed());

    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(150, 80));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(button->state(), C_Button::Hover);
}

// Qt keeps the mouse grabbed while a button is held and holds the leave notice back until the release; the
// press is driven through the window, where that grab lives.
TEST_F(ButtonOnWindow, LeavingAndReturningWhilePressedFollowThePointer) {
    QWindow* w = window.windowHandle();
    ASSERT_NE(w, nullptr);
    C_Button normal, pressed;
    pressed.setState(C_Button::Pressed);
    using qrm::test::rendered;

    moveOnto();
    QTest::mousePress(w, Qt::LeftButton, {}, button->pos() + QPoint(10, 10));
    ASSERT_EQ(button->state(), C_Button::Pressed);

    QTest::mouseMove(w, QPoint(150, 80));
    EXPECT_EQ(leaves.count(), 1);
    EXPECT_EQ(button->state(), C_Button::Normal);
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(rendered(*button), rendered(normal));
    QTest::mouseMove(w, QPoint(160, 85)); // still off: nothing new
    EXPECT_EQ(leaves.count(), 1);
    EXPECT_EQ(rendered(*button), rendered(normal));

    QTest::mouseMove(w, button->pos() + QPoint(12, 12));
    EXPECT_EQ(enters.count(), 2);
    QTest::mouseMove(w, button->pos() + QPoint(14, 12));
    EXPECT_EQ(enters.count(), 2);
    EXPECT_EQ(button->state(), C_Button::Pressed);
    EXPECT_EQ(rendered(*button), rendered(pressed));

    QTest::mouseMove(w, QPoint(150, 80));
    EXPECT_EQ(leaves.count(), 2);
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(150, 80));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(button->state(), C_Button::Hover);
    EXPECT_EQ(leaves.count(), 2); // the leave Qt held back is not a second one
    EXPECT_EQ(enters.count(), 2);
}

namespace {

// The rows the caption covers: where the button drawn with its caption differs from it drawn without.
std::pair<int, int> captionRows(C_Button& b) {
    const QString caption = b.caption();
    const QImage with = qrm::test::rendered(b);
    b.setCaption(QString());
    const QImage without = qrm::test::rendered(b);
    b.setCaption(caption);
    int top = -1, bottom = -1;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y)) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
    return {top, bottom};
}

} // namespace

// Both artwork sets: the caption rises a pixel on hover and sinks a pixel when pressed.
TEST_F(ButtonOnWindow, CaptionRisesOnHoverAndSinksWhenPressed) {
    for (int set : {0, 1}) {
        SCOPED_TRACE(set);
        button->setButtonIndex(set);
        button->setCaption(QStringLiteral("读取"));
        moveOff();
        ASSERT_EQ(button->state(), C_Button::Normal);
        const auto normal = captionRows(*button);
        ASSERT_GE(normal.first, 0);

        moveOnto();
        ASSERT_EQ(button->state(), C_Button::Hover);
        const auto hover = captionRows(*button);
        EXPECT_EQ(hover.first, normal.first - 1);
        EXPECT_EQ(hover.second, normal.second - 1);

        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
        const auto pressed = captionRows(*button);
        EXPECT_EQ(pressed.first, normal.first + 1);
        EXPECT_EQ(pressed.second, normal.second + 1);
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(10, 10));
    }
}

TEST(Button, SizeAndCaptionFollowTheArtworkSet) {
    struct Case {
        int set;
        QSize size;
        int points;
    };
    for (const Case& c : {Case{0, {63, 26}, 12}, Case{1, {43, 23}, 8}}) {
        C_Button b;
        b.setButtonIndex(c.set);
        b.resize(200, 200); // the owner cannot stretch it
        EXPECT_EQ(b.size(), c.size) << c.set;
        EXPECT_EQ(b.captionFont().pointSize(), c.points) << c.set;
    }
}

TEST(Button, CaptionColourAndHeightFollowTheLook) {
    C_Button b;
    struct Case {
        int state;
        QColor colour;
        qreal top;
    };
    // 90, 70 and 80 twips, placed on whole pixels as a label is.
    for (const Case& c :
         {Case{2, {192, 192, 255}, 6.0}, Case{1, {223, 225, 227}, 4.0}, Case{0, {223, 225, 227}, 5.0}}) {
        b.setState(c.state);
        EXPECT_EQ(b.captionColour(), c.colour) << c.state;
        EXPECT_DOUBLE_EQ(b.captionTop(), c.top) << c.state;
    }
}

// An unknown look or artwork set draws nothing of the face, keeps the caption as it was and never crashes.
TEST(Button, OutOfRangeLookAndSetDrawNoFace) {
    C_Button b;
    b.setState(2);
    b.setState(7);
    EXPECT_EQ(b.captionColour(), QColor(192, 192, 255));
    EXPECT_DOUBLE_EQ(b.captionTop(), 6.0);
    b.setCaption(QString());

    QImage img(b.size(), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    b.render(&img, {}, {}, QWidget::RenderFlags());
    EXPECT_EQ(img, [&] {
        QImage empty(b.size(), QImage::Format_ARGB32);
        empty.fill(Qt::transparent);
        return empty;
    }());

    b.setButtonIndex(5);
    b.setState(0);
    b.setCaption(QStringLiteral("读取"));
    EXPECT_EQ(b.size(), QSize(63, 26));
    img.fill(Qt::transparent);
    b.render(&img, {}, {}, QWidget::RenderFlags());
    EXPECT_EQ(img.pixel(30, 13), QColor(Qt::transparent).rgba());
}

TEST(Button, PropertiesRoundTripWithDefaults) {
    C_Button fresh;
    fresh.readProperties(DesignRecord{});
    EXPECT_EQ(fresh.buttonIndex(), 0);
    EXPECT_EQ(fresh.caption(), QStringLiteral("按钮"));

    C_Button b;
    b.readProperties(DesignRecord{{"ButtonIndex", 1}, {"Caption", QStringLiteral("上传")}});
    DesignRecord out;
    b.writeProperties(out);
    EXPECT_EQ(out, (DesignRecord{{"ButtonIndex", 1}, {"Caption", QStringLiteral("上传")}}));
}

TEST(Button, AccessiblePushButtonWithPressAction) {
    C_Button b;
    b.setCaption(QStringLiteral("保存"));
    QSignalSpy clicks(&b, &C_Button::Click);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&b);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("保存"));
    b.setAccessibleName(QStringLiteral("C_Button1(3)"));
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("C_Button1(3)"));
    ASSERT_NE(iface->actionInterface(), nullptr);
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks.count(), 1);
}
