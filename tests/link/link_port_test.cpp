#include "link/link_port.h"

#include "sim/pty_unit.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace qrm;

namespace {

TEST(LinkPort, TakesAtMostAHundredWaitingBytesAtATime) {
    sim::PtyUnit unit;
    ASSERT_TRUE(unit.open());
    link::LinkPort port;
    ASSERT_TRUE(port.openPath(unit.devicePath()));
    unit.sendUnsolicited(QByteArray(7, 'x')); // sent before the port was configured: stale
    QTest::qWait(50);
    ASSERT_TRUE(port.ConfigurePort());
    QTest::qWait(50);
    EXPECT_EQ(port.QueryRxPending(), 0);

    unit.sendUnsolicited(QByteArray(250, 'y'));
    QTest::qWait(100);
    QList<int> taken;
    for (int i = 0; i < 4; ++i) {
        taken << port.QueryRxPending();
        port.read(port.RxPending());
    }
    EXPECT_EQ(taken, (QList<int>{100, 100, 50, 0}));
    port.ClosePort();
    port.ClosePort();
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.QueryRxPending(), 0);
}

} // namespace
