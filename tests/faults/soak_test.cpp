// A long session on a healthy line: ten thousand live edits while half an hour's worth of keep-alives
// go back and forth. Every edit is acknowledged, every keep-alive echoed, and memory stays put.

#include "tests/faults/line_fixture.h"

#include "controls/C_ScrollBar/c_scroll_bar.h"

#include <QFile>

#if defined(__SANITIZE_ADDRESS__)
#define QRM_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QRM_UNDER_ASAN 1
#endif
#endif

namespace {

using qrm::test::PanelOnTheLine;

constexpr int kEdits = 10'000;
constexpr int kKeepAlives = 30 * 60 / 5; // half an hour at one every 5 s

long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

TEST(FaultSoak, TenThousandEditsAndHalfAnHourOfKeepAlivesMissNothingAndKeepMemory) {
    qrm::link::LinkTiming timing = qrm::test::scaledTiming();
    timing.keepAliveMs = 20;
    // Generous, so a loaded machine cannot fake a lost echo; lost echoes are counted instead.
    timing.watchdogMs = 200;
    PanelOnTheLine w(timing);
    w.recordFrames = false; // a growing record would be the memory growth measured
    const auto unit = w.plugIn(1);
    int keepAlivesHeard = 0;
    int framesHeard = 0;
    int echoesSeen = 0;
    QObject::connect(unit.get(), &qrm::sim::PtyUnit::requestReceived, [&](const QByteArray& request) {
        ++(request.size() == 1 ? keepAlivesHeard : framesHeard);
    });
    QObject::connect(&w.engine(), &qrm::link::TransactionEngine::keepAliveEcho, [&] { ++echoesSeen; });
    ASSERT_TRUE(w.waitConnected());

    qrm::controls::C_ScrollBar* fader = w.c().musicFaders[0];
    const int framesBefore = framesHeard;
    int lastValue = 0;
    const auto edit = [&](int i) {
        lastValue = i % (fader->maxValue() + 1);
        fader->setValue(lastValue);
        emit fader->Scroll();
        if (i % 500 == 0)
            unit->unit().clearRequests(); // the simulator's own record is not the panel's memory
    };
    // Warm up first: caches, the allocator's pools and the first keep-alives settle here.
    int i = 0;
    for (; i < kEdits / 10; ++i)
        edit(i);
    const long residentBefore = residentKiB();
    for (; i < kEdits; ++i)
        edit(i);
    ASSERT_TRUE(QTest::qWaitFor([&] { return keepAlivesHeard >= kKeepAlives; }, 60'000));
    const long residentAfter = residentKiB();

    EXPECT_EQ(framesHeard - framesBefore, kEdits);
    EXPECT_EQ(unit->unit().value(0, 0, w.form->store().address(qrm::params::Bank::Music, 0)), lastValue);
    EXPECT_TRUE(QTest::qWaitFor([&] { return echoesSeen == keepAlivesHeard; }, 1000))
        << echoesSeen << " echoes for " << keepAlivesHeard << " keep-alives";
    EXPECT_EQ(unit->unit().echoesSent(), keepAlivesHeard);
    EXPECT_TRUE(w.messages.entries.empty());
    EXPECT_TRUE(w.engine().linkUp());
#ifndef QRM_UNDER_ASAN // its quarantine holds freed memory on purpose
    ASSERT_GT(residentBefore, 0);
    EXPECT_LT(residentAfter - residentBefore, 1024) << residentBefore << " KiB, then " << residentAfter;
#else
    (void)residentAfter;
#endif
}

} // namespace
