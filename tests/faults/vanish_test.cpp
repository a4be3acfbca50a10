// The unit disappears from under the open port (the pseudo-terminal is gone, as with an unplugged
// adapter): one message, no crash, no spinning on the dead descriptor, and the next unit is found.

#include "i18n/link_text.h"
#include "tests/faults/line_fixture.h"

#include "controls/C_Button/c_button.h"

#include <QProcess>
#include <functional>
#include <ostream>

namespace {

using qrm::test::PanelOnTheLine;

enum class Unit { InProcess, SimulatorKilled };
enum class Moment { Idle, MidReadAll };

struct VanishCase {
    Unit unit;
    Moment moment;
};

std::ostream& operator<<(std::ostream& os, const VanishCase& k) {
    return os << (k.unit == Unit::InProcess ? "pty closed" : "qrm460-sim killed") << ", "
              << (k.moment == Moment::Idle ? "idle" : "mid read-all");
}

constexpr int kVanishAtFrame = 100;

// One unit on port 1, in this process or as the real simulator program; vanish() takes it away at once.
class VanishingUnit {
public:
    VanishingUnit(Unit kind, PanelOnTheLine& w) : ports_(w.ports) {
        if (kind == Unit::InProcess) {
            unit_ = w.plugIn(1);
            return;
        }
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(QRM_SIM_PATH), {"--port", "1", "--no-pace"});
        EXPECT_TRUE(process_.waitForStarted());
    }

    void vanish() {
        if (unit_)
            unit_.reset();
        else
            process_.kill(); // SIGKILL: no chance to tidy up
        // The entry now names a terminal number the system hands to the next pseudo-terminal opened,
        // maybe another test's; it must not lead there.
        ports_.link(1, ports_.path() + QStringLiteral("/gone"));
    }

private:
    qrm::test::PortDirectory& ports_;
    std::unique_ptr<qrm::sim::PtyUnit> unit_;
    QProcess process_;
};

class FaultVanish : public ::testing::TestWithParam<VanishCase> {};

TEST_P(FaultVanish, IsReportedOnceWithoutSpinningAndTheNextUnitIsFound) {
    const VanishCase k = GetParam();
    PanelOnTheLine w;
    VanishingUnit unit(k.unit, w);
    ASSERT_TRUE(w.waitConnected(10000));
    w.frames.clear();

    if (k.moment == Moment::MidReadAll) {
        QObject::connect(&w.engine(), &qrm::link::TransactionEngine::frameWritten, [&] {
            if (w.frames.size() == kVanishAtFrame)
                unit.vanish();
        });
        emit w.c().commandButtons[0]->Click();
    } else {
        unit.vanish();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.messages.entries.empty() && w.dropped(); }, 5000));
    EXPECT_EQ(w.messages.texts().join(" | ").toStdString(), qrm::i18n::linkLostText().toStdString());
    if (k.moment == Moment::MidReadAll) {
        // The frame in flight when the unit went may still have been answered by a dying process.
        EXPECT_GE(w.framesAtMessage[0], kVanishAtFrame);
        EXPECT_LE(w.framesAtMessage[0], kVanishAtFrame + 1);
    } else {
        EXPECT_EQ(w.framesAtMessage[0], 0);
    }

    // A second of scanning a dead port costs next to nothing; a loop on the hung-up descriptor would
    // take the whole second.
    const double cpuBefore = qrm::test::cpuSeconds();
    QTest::qWait(1000);
    EXPECT_LT(qrm::test::cpuSeconds() - cpuBefore, 0.3);
    EXPECT_EQ(w.messages.entries.size(), 1u);

    const auto next = w.plugIn(1);
    ASSERT_TRUE(w.waitConnected());
    EXPECT_EQ(w.messages.entries.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(UnderTheOpenPort, FaultVanish,
                         ::testing::Values(VanishCase{Unit::InProcess, Moment::Idle},
                                           VanishCase{Unit::InProcess, Moment::MidReadAll},
                                           VanishCase{Unit::SimulatorKilled, Moment::Idle},
                                           VanishCase{Unit::SimulatorKilled, Moment::MidReadAll}));

} // namespace
