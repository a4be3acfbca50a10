/*
 * Drives sim::Unit, the byte-level model of one unit, with no port involved: bytes go in through
 * feed or process, and the bytes it would send come back. A parameterised table of request and
 * answer pairs covers each command, framing recovery and the fault options. Separate tests cover
 * stored values, device settings, the ignored write, frames split across feeds, request recording,
 * state order, and agreement of the simulator's protocol constants with the panel's.
 */
#include "sim/unit.h"

#include "link/protocol.h"

#include <gtest/gtest.h>

using namespace qrm::sim;

namespace {

QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

// One table row. Its state is loaded into a fresh unit before the request bytes are fed.
struct AnswerCase {
    const char* name;
    UnitOptions options;
    std::vector<StateEntry> state;
    const char* request; // hex, may hold several requests and garbage
    const char* answer;  // hex, everything the unit sends back
};

// Lets gtest show a failing case by its name instead of its raw bytes.
void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class SimUnitAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(SimUnitAnswers, AnswersAsTheLineExpects) {
    const AnswerCase& c = GetParam();
    Unit unit(c.options);
    unit.loadState(c.state);
    // Compared as spaced hex, so a failure prints readable bytes on both sides.
    EXPECT_EQ(unit.feed(hex(c.request)).toHex(' '), hex(c.answer).toHex(' '));
}

// Designated initialisers leave every other option at its default, so each helper changes one
// option only.
UnitOptions model(quint8 m) {
    return {.model = m};
}
UnitOptions silentAfter(int n) {
    return {.silentAfter = n};
}
UnitOptions noEchoAfter(int n) {
    return {.noEchoAfter = n};
}
UnitOptions refuseKey() {
    return {.refuseKey = true};
}

// Identify gives the model byte, a keep-alive is echoed, writes and the upload end get 33, a
// refused key write gets 00, and reads give the stored value or 0. A stored FC or FE is read back
// as FB. Bytes before a frame start are dropped, as is an incomplete frame cut off by a new start.
// With silentAfter(2), the third frame goes unanswered. noEchoAfter(1) echoes only the first
// keep-alive but still acknowledges frames.
const AnswerCase kCases[] = {
    {"Identify", {}, {}, "CDE20000006E", "6E"},
    {"IdentifyOtherModel", model(0x70), {}, "CDE20000006E", "70"},
    {"KeepAlive", {}, {}, "FC", "FC"},
    {"LiveWrite", {}, {}, "CD0202156232", "33"},
    {"UploadWrite", {}, {}, "CD0000010505", "33"},
    {"EndOfUpload", {}, {}, "CDEF00000000", "33"},
    {"KeyWrite", {}, {}, "CD020B000007", "33"},
    {"KeyWriteRefused", refuseKey(), {}, "CD020B000007", "00"},
    {"ReadStoredValue", {}, {{0, 3, 29, 4}}, "CD0100031D00", "04"},
    {"ReadMasterVolume", {}, {{6, 0, 2, 36}}, "CD0106000200", "24"},
    {"ReadUnknownIsZero", {}, {}, "CD0109000000", "00"},
    {"ReadNeverAnswersKeepAliveByte", {}, {{1, 0, 0, 0xFC}}, "CD0101000000", "FB"},
    {"ReadNeverAnswersKeyResetByte", {}, {{1, 0, 0, 0xFE}}, "CD0101000000", "FB"},
    {"AckByteIsAPlainValue", {}, {{0, 0, 17, 0x33}}, "CD0100001100", "33"},
    {"GarbageBeforeFrame", {}, {}, "0011FF33CDE20000006E", "6E"},
    {"DoubleStartByte", {}, {}, "CDCDE20000006E", "6E"},
    {"UnknownCommandThenFrame", {}, {}, "CD77CDE20000006E", "6E"},
    {"KeepAliveBetweenFrames", {}, {}, "CDE20000006EFCCDEF00000000", "6EFC33"},
    {"SilentAfterTwoFrames", silentAfter(2), {}, "CDE20000006ECDEF00000000CDE20000006E", "6E33"},
    {"SilentUnitEchoesNothing", silentAfter(1), {}, "CDE20000006EFC", "6E"},
    {"SilentFromTheStart", silentAfter(0), {}, "CDE20000006EFC", ""},
    {"NoEchoAfterOne", noEchoAfter(1), {}, "FCFCCDEF00000000FC", "FC33"},
};

INSTANTIATE_TEST_SUITE_P(Requests, SimUnitAnswers, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SimUnit, WritesAreStoredAndReadBack) {
    Unit unit;
    // Live write of EFF2's echo volume, upload write of the power-on maximum of the effect group.
    EXPECT_EQ(unit.feed(hex("CD0202156232") + hex("CD0005000250")), hex("3333"));
    // value takes a group, an index and a parameter. The live write landed in echo program 21,
    // parameter 98.
    EXPECT_EQ(unit.value(EchoProgram, 21, 98), 0x32);
    EXPECT_EQ(unit.value(PowerOnMaximum, 0, 2), 80);
    EXPECT_EQ(unit.feed(hex("CD0102156200")), hex("32"));
    // The neighbouring program was never written, so it reads as nullopt rather than 0.
    EXPECT_EQ(unit.value(EchoProgram, 20, 98), std::nullopt);
}

// Writes to the device groups show through the named getters, and resetKey puts the key back to
// kNaturalKey.
TEST(SimUnit, DeviceSettingsFollowTheirGroups) {
    Unit unit;
    unit.feed(hex("CD0206000146") + hex("CD0207000001") + hex("CD0208000001") + hex("CD020A000001") +
              hex("CD020B000008") + hex("CD020C000002"));
    EXPECT_EQ(unit.masterVolume(1), 0x46);
    EXPECT_TRUE(unit.muted());
    EXPECT_TRUE(unit.locked());
    EXPECT_TRUE(unit.exciter());
    EXPECT_EQ(unit.musicKey(), 8);
    EXPECT_EQ(unit.input(), 2);
    unit.resetKey();
    EXPECT_EQ(unit.musicKey(), kNaturalKey);
}

// With refuseKey set, a key write leaves the key set earlier unchanged.
TEST(SimUnit, RefusedKeyIsNotTaken) {
    Unit unit(refuseKey());
    unit.setValue(MusicKey, 0, 0, 5);
    unit.feed(hex("CD020B000001"));
    EXPECT_EQ(unit.musicKey(), 5);
}

// Reads and identifications in between do not count; upload writes (00) and writes (02) do.
TEST(SimUnit, IgnoredWriteIsAcknowledgedButOnlyThatOneIsLost) {
    // With ignoreWrite 3, the third counted write is acknowledged but not stored. The earlier
    // value 10 is set directly, so it does not count.
    Unit unit({.ignoreWrite = 3});
    unit.setValue(MasterVolume, 0, 0, 10);
    EXPECT_EQ(unit.feed(hex("CD0206000011"
                            "CD0106000000"
                            "CDE200000000")),
              hex("33116E"));
    // The upload write is the second counted write.
    EXPECT_EQ(unit.feed(hex("CD0006000112")), hex("33"));
    EXPECT_EQ(unit.feed(hex("CD0206000020")), hex("33")); // the third write: acknowledged as usual
    EXPECT_EQ(unit.masterVolume(0), 0x11);
    EXPECT_EQ(unit.value(MasterVolume, 0, 1), 0x12);
    // Writes after the ignored one are stored again.
    EXPECT_EQ(unit.feed(hex("CD0206000021")), hex("33"));
    EXPECT_EQ(unit.masterVolume(0), 0x21);
    // All four writes are counted, including the lost one.
    EXPECT_EQ(unit.writesReceived(), 4);
}

// Five bytes are held as pending until the sixth byte completes the frame and brings the answer.
TEST(SimUnit, FrameSplitAcrossFeedsIsAnsweredOnItsLastByte) {
    Unit unit;
    const QByteArray frame = hex("CDE20000006E");
    for (int i = 0; i < frame.size() - 1; ++i)
        EXPECT_TRUE(unit.feed(frame.mid(i, 1)).isEmpty()) << "byte " << i;
    EXPECT_EQ(unit.pendingBytes(), 5);
    EXPECT_EQ(unit.feed(frame.right(1)), hex("6E"));
    EXPECT_EQ(unit.pendingBytes(), 0);
}

// After discardPartialFrame, the three held bytes are gone, so the next frame is parsed from its
// own start byte.
TEST(SimUnit, DiscardedPartialFrameDoesNotSwallowTheNext) {
    Unit unit;
    EXPECT_TRUE(unit.feed(hex("CD0200")).isEmpty());
    unit.discardPartialFrame();
    EXPECT_EQ(unit.feed(hex("CDE20000006E")), hex("6E"));
}

// The leading 00 is not recorded. The read frame split across two feeds is recorded once it is
// complete, even though silentAfter(1) leaves it unanswered.
TEST(SimUnit, RecordsEveryCompleteRequest) {
    Unit unit(silentAfter(1));
    unit.feed(hex("00CDE20000006EFCCD0100"));
    unit.feed(hex("000000"));
    const QList<QByteArray> expected{hex("CDE20000006E"), hex("FC"), hex("CD0100000000")};
    EXPECT_EQ(unit.requests(), expected); // requests that went unanswered count too
    unit.clearRequests();
    EXPECT_TRUE(unit.requests().isEmpty());
}

// loadState replaces everything, including the value set by setValue, and state lists the entries
// in ascending order.
TEST(SimUnit, StateIsSortedAndLoadReplacesIt) {
    Unit unit;
    unit.setValue(6, 0, 0, 20);
    unit.loadState({{2, 21, 98, 50}, {0, 5, 0, 10}, {0, 0, 29, 1}});
    const std::vector<StateEntry> expected{{0, 0, 29, 1}, {0, 5, 0, 10}, {2, 21, 98, 50}};
    EXPECT_EQ(unit.state(), expected);
}

// With noEchoAfter(0), the keep-alive gets an empty answer but is still paired with its request.
TEST(SimUnit, ProcessPairsEachRequestWithItsAnswer) {
    Unit unit(noEchoAfter(0));
    const auto exchanges = unit.process(hex("FCCDE20000006E"));
    ASSERT_EQ(exchanges.size(), 2u);
    EXPECT_EQ(exchanges[0].request, hex("FC"));
    EXPECT_TRUE(exchanges[0].answer.isEmpty());
    EXPECT_EQ(exchanges[1].request, hex("CDE20000006E"));
    EXPECT_EQ(exchanges[1].answer, hex("6E"));
}

// The simulator's own copy of the protocol and the panel's must name the same bytes.
TEST(SimProtocol, AgreesWithThePanelsDefinitions) {
    namespace p = qrm::protocol;
    using namespace qrm::sim;
    EXPECT_EQ(kFrameStart, p::FrameStart);
    EXPECT_EQ(kFrameSize, p::FrameSize);
    EXPECT_EQ(kAck, p::Ack);
    EXPECT_EQ(kKeepAlive, p::KeepAlive);
    EXPECT_EQ(kKeyReset, p::KeyReset);
    // The default model must be the one the panel expects.
    EXPECT_EQ(UnitOptions{}.model, p::Model);
    const std::vector<std::pair<int, int>> commands{{UploadWrite, p::command::Upload},
                                                    {Read, p::command::Read},
                                                    {Write, p::command::Write},
                                                    {Identify, p::command::Identify},
                                                    {UploadEnd, p::command::UploadEnd}};
    const std::vector<std::pair<int, int>> groups{{MusicPreset, p::group::Music},
                                                  {MicPreset, p::group::Mic},
                                                  {EchoProgram, p::group::Echo},
                                                  {PowerOnMode, p::group::PowerOnMode},
                                                  {PowerOnMinimum, p::group::PowerOnMinimum},
                                                  {PowerOnMaximum, p::group::PowerOnMaximum},
                                                  {MasterVolume, p::group::MasterVolume},
                                                  {Mute, p::group::Mute},
                                                  {Lock, p::group::Lock},
                                                  {Exciter, p::group::Exciter},
                                                  {MusicKey, p::group::MusicKey},
                                                  {InputSelect, p::group::InputSelect}};
    for (const auto& [sim, panel] : commands)
        EXPECT_EQ(sim, panel);
    for (const auto& [sim, panel] : groups)
        EXPECT_EQ(sim, panel);
}

} // namespace
