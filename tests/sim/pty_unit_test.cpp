#include "sim/pty_unit.h"
#include "tests/sim/panel_end.h"

#include <QSignalSpy>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

using namespace qrm::sim;
using qrm::sim::test::PanelEnd;

namespace {

QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}
const QByteArray kIdentify = hex("CDE20000006E");

class SimPtyUnit : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(unit.open(&error)) << error.toStdString();
        panel.emplace(unit.devicePath());
        ASSERT_TRUE(panel->isOpen()) << unit.devicePath().toStdString();
    }

    PtyUnit unit;
    std::optional<PanelEnd> panel;
};

TEST_F(SimPtyUnit, AnswersIdentificationAndReportsTheExchange) {
    QSignalSpy requests(&unit, &PtyUnit::requestReceived);
    QSignalSpy answers(&unit, &PtyUnit::answered);
    ASSERT_TRUE(panel->write(kIdentify));
    EXPECT_EQ(panel->read(1), hex("6E"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.at(0).at(0).toByteArray(), kIdentify);
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers.at(0).at(0).toByteArray(), hex("6E"));
}

TEST_F(SimPtyUnit, AnswersFollowEachOtherInOrder) {
    ASSERT_TRUE(panel->write(kIdentify + hex("FC") + hex("CD0207000001") + hex("CD0107000000")));
    EXPECT_EQ(panel->read(4), hex("6EFC3301"));
}

// A real line: the answer leaves 7 byte-times (7.29 ms) after the request's last byte. Load on the
// machine only ever delays an answer: no try may be early, and the fastest of several is the one to judge
// against the next longer wait a fault would make (the pause counted twice).
TEST_F(SimPtyUnit, PacesAnswersLikeA9600BaudLine) {
    const double expected = std::chrono::duration<double, std::milli>(kAnswerDelay).count();
    ASSERT_NEAR(expected, 7.29, 0.01);
    double fastest = 1e9;
    for (int i = 0; i < 10; ++i) {
        QByteArray answer;
        const double ms = panel->roundTripMs(kIdentify, &answer);
        ASSERT_EQ(answer, hex("6E"));
        EXPECT_GE(ms, expected * 0.9) << "answered too early on try " << i;
        fastest = std::min(fastest, ms);
    }
    EXPECT_LT(fastest, 2 * expected);
}

// A paced answer is never sooner than the pause; one try sooner shows the pause gone.
TEST_F(SimPtyUnit, WithoutPacingAnswersAtOnce) {
    unit.setPacing(false);
    const double paced = std::chrono::duration<double, std::milli>(kAnswerDelay).count();
    double fastest = 1e9;
    for (int i = 0; i < 10; ++i)
        fastest = std::min(fastest, panel->roundTripMs(kIdentify));
    EXPECT_GE(fastest, 0.0) << "unanswered";
    EXPECT_LT(fastest, paced * 0.9);
}

// A slow link: every answer comes the given time later, paced or not, and answers never overtake one
// another, so a request sent before an earlier answer came sees that answer first.
TEST_F(SimPtyUnit, DelayedAnswersComeLateAndInOrder) {
    for (const bool paced : {true, false}) {
        SCOPED_TRACE(paced ? "paced" : "unpaced");
        unit.setPacing(paced);
        unit.setAnswerDelay(std::chrono::milliseconds(120));
        QByteArray answer;
        const double ms = panel->roundTripMs(kIdentify, &answer);
        EXPECT_EQ(answer, hex("6E"));
        EXPECT_GE(ms, 120);
        QSignalSpy heard(&unit, &PtyUnit::requestReceived);
        ASSERT_TRUE(panel->write(hex("CD0207000001")));
        ASSERT_TRUE(heard.wait(1000));
        unit.setAnswerDelay(std::chrono::milliseconds(0));
        ASSERT_TRUE(panel->write(hex("CD0107000000")));
        EXPECT_EQ(panel->read(2), hex("3301"));
    }
}

TEST_F(SimPtyUnit, SwitchedOffUnitSwallowsEverything) {
    unit.setAnswering(false);
    QSignalSpy requests(&unit, &PtyUnit::requestReceived);
    QSignalSpy swallowed(&unit, &PtyUnit::swallowed);
    ASSERT_TRUE(panel->write(kIdentify + hex("FC")));
    unit.sendKeyReset();
    while (swallowed.size() == 0 && swallowed.wait(1000)) {
    }
    ASSERT_EQ(swallowed.size(), 1);
    // Nothing it swallowed may show up once it is back: the first byte is the new echo.
    unit.setAnswering(true);
    ASSERT_TRUE(panel->write(hex("FC")));
    EXPECT_EQ(panel->read(1), hex("FC"));
    EXPECT_EQ(requests.size(), 1);
}

TEST_F(SimPtyUnit, KeyResetGoesOutAtOnceAndResetsTheKey) {
    unit.unit().setValue(MusicKey, 0, 0, 9);
    unit.sendKeyReset();
    EXPECT_EQ(panel->read(1), hex("FE"));
    EXPECT_EQ(unit.unit().musicKey(), kNaturalKey);
}

TEST_F(SimPtyUnit, PanelClosingItsPortCausesNoHangUp) {
    panel.reset();
    {
        PanelEnd second(unit.devicePath());
        ASSERT_TRUE(second.write(kIdentify));
        EXPECT_EQ(second.read(1), hex("6E"));
    }
    PanelEnd reopened(unit.devicePath());
    ASSERT_TRUE(reopened.write(kIdentify));
    EXPECT_EQ(reopened.read(1), hex("6E"));
}

} // namespace
