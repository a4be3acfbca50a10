#include "controls/C_FlagBar/c_flag_bar.h"
#include "controls/gallery/gallery.h"

#include <QTest>
#include <gtest/gtest.h>

using qrm::controls::C_FlagBar;

// The gallery's live switch shows what the pressed half says, like every switch on the panel.
TEST(Gallery, LiveSwitchFollowsThePressedHalf) {
    const std::unique_ptr<QWidget> window = qrm::gallery::makeGallery(false);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    C_FlagBar* live = nullptr;
    for (C_FlagBar* f : window->findChildren<C_FlagBar*>())
        if (f->accessibleName() == QLatin1String("C_FlagBar1"))
            live = f;
    ASSERT_NE(live, nullptr);

    const QPoint right(C_FlagBar::PictureWidth - 10, 11), left(10, 11);
    QTest::mouseClick(live, Qt::LeftButton, {}, right);
    EXPECT_TRUE(live->isOn());
    QTest::mouseClick(live, Qt::LeftButton, {}, right); // already on: stays on
    EXPECT_TRUE(live->isOn());
    QTest::mouseClick(live, Qt::LeftButton, {}, left);
    EXPECT_FALSE(live->isOn());
    QTest::mouseClick(live, Qt::LeftButton, {}, left);
    EXPECT_FALSE(live->isOn());
}
