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
    ASSERT_TRUE(QTest::qWaitFor([&] { return port.QueryRxPending() == 7; }, 5000));
    ASSERT_TRUE(port.ConfigurePort());
    // Whatever arrives first after configuring shows whether the stale bytes were kept.
    unit.sendUnsolicited(QByteArrayLiteral("m"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return port.QueryRxPending() > 0; }, 5000));
    EXPECT_EQ(port.read(port.RxPending()), QByteArrayLiteral("m"));

    unit.sendUnsolicited(QByteArray(250, 'y'));
    // The bytes may come in pieces: each look waits until what it should find has come.
    const QList<int> expected{100, 100, 50, 0};
    QList<int> taken;
    for (const int want : expected) {
        (void)QTest::qWaitFor([&] { return port.QueryRxPending() == want; }, 5000);
        taken << port.RxPending();
        port.read(port.RxPending());
    }
    EXPECT_EQ(taken, expected);
    port.ClosePort();
    port.ClosePort();
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.QueryRxPending(), 0);
}

} // namespace
