#include "app/comm_indicator.h"
#include "i18n/link_text.h"
#include "tests/support/recording_messages.h"

#include <QTest>
#include <gtest/gtest.h>

using qrm::CommIndicator;
using qrm::link::CommLog;

namespace {

class CommIndicatorTest : public ::testing::Test {
protected:
    QString shown() const { return window->text()->toPlainText(); }
    void open() {
        window = std::make_unique<CommIndicator>(log, messages);
        window->show();
    }

    CommLog log{qrm::i18n::logWords()};
    qrm::test::RecordingMessages messages;
    std::unique_ptr<CommIndicator> window;
};

TEST_F(CommIndicatorTest, LogsOnlyWhileOpenAndShowsTheLogAtOnce) {
    log.text = QStringLiteral("双击清空显示 , 可拉长或宽");
    log.append("发送: FC 同步字");
    EXPECT_EQ(log.text, "双击清空显示 , 可拉长或宽"); // closed: nothing appended
    open();
    EXPECT_EQ(window->windowTitle(), "通信指示器  双击清空显示  可拉长或宽");
    EXPECT_TRUE(log.enabled);
    EXPECT_EQ(shown(), "双击清空显示 , 可拉长或宽");
    EXPECT_TRUE(window->text()->isReadOnly());

    window->close();
    EXPECT_FALSE(log.enabled);
    // Reopened with a log of unchanged length: shown at once, not after the next entry.
    window->show();
    EXPECT_EQ(shown(), "双击清空显示 , 可拉长或宽");
}

TEST_F(CommIndicatorTest, RefreshesOnlyWhenTheLengthChanges) {
    open();
    log.append("接收: 33");
    window->refresh();
    EXPECT_EQ(shown(), "\n接收: 33"); // CR LF shows as one line break
    log.text.replace("33", "FC");     // same length: not shown yet
    window->refresh();
    EXPECT_TRUE(shown().endsWith("33"));
    log.append("接收: 6E");
    window->refresh();
    EXPECT_TRUE(shown().endsWith("接收: FC\n接收: 6E"));
}

TEST_F(CommIndicatorTest, EmptiesTextAndViewPastTheLimit) {
    open();
    log.text = QString(CommIndicator::MaxLogLength, 'x');
    window->refresh();
    EXPECT_EQ(shown().size(), CommIndicator::MaxLogLength);
    log.append("接收: 33"); // over the limit: the entries that pushed it over are lost too
    window->refresh();
    EXPECT_TRUE(log.text.isEmpty());
    EXPECT_TRUE(shown().isEmpty());
}

// The window's own refresh tick shows both changes; the deadlines only end a test that never sees them.
TEST_F(CommIndicatorTest, DoubleClickEmptiesTheViewAtTheNextRefresh) {
    open();
    log.append("发送: CD,02,00,01,05,0A");
    window->refresh();
    QTest::mouseDClick(window->text()->viewport(), Qt::LeftButton);
    EXPECT_TRUE(log.text.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown().isEmpty(); }, 10000));
    log.append("接收: 33"); // new entries start at the top, after a line break
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == "\n接收: 33"; }, 10000));
}

TEST_F(CommIndicatorTest, TextBoxFollowsTheWindowLessItsMargins) {
    open();
    for (const QSize size : {QSize(300, 500), QSize(120, 200)}) {
        window->resize(size);
        const QRect outer = window->frameGeometry();
        EXPECT_EQ(window->text()->geometry(), QRect(0, 0, outer.width() - 7, outer.height() - 23));
    }
    window->resize(2, 2); // smaller than the margins: no failure, an empty box
    EXPECT_EQ(window->text()->size(), QSize(0, 0));
}

} // namespace
