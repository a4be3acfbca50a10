/*
 * Checks, without any link, the frame lists the transfer layer builds. readAllSteps gives one read
 * request per value, each tagged with its bank, preset and slot or device target. ReadAnswers
 * applies one-byte answers to a store. uploadAllSteps gives the value frames and a closing frame,
 * and presetPushRequests gives the frames for one preset. Answers are looked up in unitState's
 * values, keyed by group, preset and address, so a read can be compared with the store it should
 * reproduce. The power-on cases show that a group's minimum and maximum are applied only as a
 * pair.
 */
#include "params/factory_defaults.h"
#include "params/live_edit.h"
#include "transfer/transfer_sequences.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

using namespace qrm::params;
using namespace qrm::transfer;

namespace {

PresetStore factoryStore() {
    PresetStore store;
    LoadParamAddresses(store);
    LoadFactoryDefaults(store);
    return store;
}

// A store that differs from the factory one in every kind of value.
PresetStore editedStore() {
    // Each change falls in a different part of the store: one slot per bank, the three switches,
    // input select, one power-on range and one mode.
    PresetStore store = factoryStore();
    store.setValue(Bank::Music, 5, 17, 1);
    store.setValue(Bank::Mic, 3, 8, 13);
    store.setValue(Bank::Ktv, 1, 7, 127);
    store.setValue(Bank::Eff, 1, 2, 57);
    store.device.mute = store.device.lock = store.device.exciter = true;
    store.device.inputSelect = 2;
    // Group 1's range of 12 to 44 and group 2's mode of 6 reappear in the upload tail below.
    EXPECT_TRUE(setPowerOnRange(store.device, 1, 12, 44));
    EXPECT_TRUE(setPowerOnMode(store.device, 2, 6));
    return store;
}

using UnitKey = std::tuple<int, int, int>;

// The key is (group, preset, address), the three frame bytes after the command; a repeated key
// keeps its last value.
std::map<UnitKey, int> unitMap(const std::vector<UnitValue>& values) {
    std::map<UnitKey, int> unit;
    for (const UnitValue& v : values)
        unit[{v.group, v.preset, v.address}] = v.value;
    return unit;
}

} // namespace

TEST(ReadAll, FramesInOrder) {
    const std::vector<ReadStep> steps = readAllSteps(factoryStore());
    ASSERT_EQ(steps.size(), static_cast<std::size_t>(kReadAllFrames));
    for (const ReadStep& s : steps) {
        // Every read expects one byte back and sends 0 in the value position.
        EXPECT_EQ(s.request.frame.b1, command::Read);
        EXPECT_EQ(s.request.answer, qrm::protocol::Answer::OneByte);
        EXPECT_EQ(s.request.frame.b5, 0);
    }
    EXPECT_EQ(steps[0].request.frame, (FrameBytes{1, 0, 0, 0, 0}));
    EXPECT_EQ(steps[16].request.frame, (FrameBytes{1, 0, 0, 21, 0})); // the two switches' tags
    EXPECT_EQ(steps[17].request.frame, (FrameBytes{1, 0, 0, 28, 0}));
    // Mic preset 0, slot 7 sits at 108 + 7, because all 108 music frames come first.
    EXPECT_EQ(steps[108 + 7].request.frame, (FrameBytes{1, 1, 0, 8, 0}));
    EXPECT_EQ(steps[178].request.frame, (FrameBytes{1, 2, 20, 82, 0})); // first EFF frame
    EXPECT_EQ(steps[197].request.frame, (FrameBytes{1, 2, 21, 111, 0}));
    // The step also records where its answer goes: EFF preset 1, slot 9.
    EXPECT_EQ(steps[197].bank, Bank::Eff);
    EXPECT_EQ(steps[197].preset, 1);
    EXPECT_EQ(steps[197].slot, 9);

    // Read order after the 198 slots is mute, lock, exciter and input select, then each volume
    // group (b4) as minimum, maximum and mode.
    const std::vector<std::pair<FrameBytes, ReadTarget>> tail{
        {{1, 7, 0, 0, 0}, ReadTarget::Mute},           {{1, 8, 0, 0, 0}, ReadTarget::Lock},
        {{1, 10, 0, 0, 0}, ReadTarget::Exciter},       {{1, 12, 0, 0, 0}, ReadTarget::InputSelect},
        {{1, 4, 0, 0, 0}, ReadTarget::PowerOnMinimum}, {{1, 5, 0, 0, 0}, ReadTarget::PowerOnMaximum},
        {{1, 3, 0, 0, 0}, ReadTarget::PowerOnMode},    {{1, 4, 0, 1, 0}, ReadTarget::PowerOnMinimum},
        {{1, 5, 0, 1, 0}, ReadTarget::PowerOnMaximum}, {{1, 3, 0, 1, 0}, ReadTarget::PowerOnMode},
        {{1, 4, 0, 2, 0}, ReadTarget::PowerOnMinimum}, {{1, 5, 0, 2, 0}, ReadTarget::PowerOnMaximum},
        {{1, 3, 0, 2, 0}, ReadTarget::PowerOnMode}};
    for (std::size_t i = 0; i < tail.size(); ++i) {
        EXPECT_EQ(steps[198 + i].request.frame, tail[i].first) << i;
        EXPECT_EQ(steps[198 + i].target, tail[i].second) << i;
    }
}

TEST(ReadAll, AnsweringFromAUnitReproducesItsState) {
    const PresetStore source = editedStore();
    const std::map<UnitKey, int> unit = unitMap(unitState(source));
    PresetStore target = factoryStore();
    ReadAnswers answers(target);
    // map::at throws when no unit value matches a frame, so this loop also checks that each read
    // frame names a real value.
    for (const ReadStep& s : readAllSteps(target))
        ASSERT_TRUE(answers.apply(s, static_cast<std::uint8_t>(unit.at(
                                         {s.request.frame.b2, s.request.frame.b3, s.request.frame.b4}))));
    // The edited store differs from the factory's in every kind of value, so equality shows each
    // kind was read and applied.
    EXPECT_EQ(target, source);
}

TEST(ReadAll, AnswersThatASettingCannotHold) {
    struct Case {
        std::size_t step;
        std::uint8_t answer;
        bool accepted;
        // expected is the whole device block after the answer; a refused answer leaves it equal to
        // the factory's.
        DeviceSettings expected;
    };
    const PresetStore base = factoryStore();
    const DeviceSettings d = base.device;
    auto with = [&](auto change) {
        DeviceSettings e = d;
        change(e);
        return e;
    };
    const std::vector<Case> cases{
        {198, 0, true, d},                                                // mute off
        {198, 255, true, with([](DeviceSettings& e) { e.mute = true; })}, // any non-zero is on
        {199, 2, true, with([](DeviceSettings& e) { e.lock = true; })},
        {201, 5, true, with([](DeviceSettings& e) { e.inputSelect = kNoInput; })},
        {202, 81, false, d}, // music power-on minimum above 80
        {203, 81, false, d}, // music power-on maximum above 80
        {204, 6, false, d},  // music mode beyond MUS6
        {210, 7, true, with([](DeviceSettings& e) { e.powerOn[2].mode = 7; })},      // EFF4
        {206, 10, true, with([](DeviceSettings& e) { e.powerOn[1].maximum = 30; })}, // raised to the minimum
    };
    const std::vector<ReadStep> steps = readAllSteps(base);
    // For example, step 206 answered with 10, when group 1's minimum is 30, yields a maximum of
    // 30: a maximum below the minimum is raised, not refused.
    for (const Case& c : cases) {
        PresetStore store = base;
        ReadAnswers answers(store);
        // A maximum is applied only together with the minimum read just before it in the same run,
        // so that minimum is answered first, at its factory value.
        if (steps[c.step].target == ReadTarget::PowerOnMaximum) { // its minimum as the unit holds it
            const auto group = static_cast<std::size_t>(steps[c.step].volumeGroup);
            ASSERT_TRUE(answers.apply(steps[c.step - 1], base.device.powerOn[group].minimum));
        }
        EXPECT_EQ(answers.apply(steps[c.step], c.answer), c.accepted) << c.step;
        EXPECT_EQ(store.device, c.expected) << c.step;
    }
}

TEST(ReadAll, ANewMinimumIsNotClampedByTheOldMaximum) {
    PresetStore store = factoryStore();
    // With an old range of 5 to 10, a minimum of 20 checked against the old maximum would
    // conflict; read together with its maximum of 60, it gives 20 to 60.
    ASSERT_TRUE(setPowerOnRange(store.device, 0, 5, 10));
    const std::vector<ReadStep> steps = readAllSteps(store);
    ReadAnswers answers(store);
    ASSERT_TRUE(answers.apply(steps[202], 20));
    ASSERT_TRUE(answers.apply(steps[203], 60));
    EXPECT_EQ(store.device.powerOn[0], (PowerOnSetting{20, 60, 0}));
}

// A read that ends after a group's minimum keeps the group's range as it was: 20/50 before, the unit
// holding 60/80, the read lost at the maximum; and a minimum read without a maximum is never applied later.
TEST(ReadAll, AGroupsRangeIsAppliedOnlyWhole) {
    PresetStore store = factoryStore();
    ASSERT_TRUE(setPowerOnRange(store.device, 0, 20, 50));
    const std::vector<ReadStep> steps = readAllSteps(store);
    {
        // Only group 0's minimum is answered; this ReadAnswers goes out of scope before any
        // maximum arrives.
        ReadAnswers answers(store);
        ASSERT_TRUE(answers.apply(steps[202], 60));
    }
    // The minimum 60 was held back and dropped along with the object, so the range stays 20 to 50.
    EXPECT_EQ(store.device.powerOn[0], (PowerOnSetting{20, 50, 0}));
    ReadAnswers again(store);
    ASSERT_TRUE(again.apply(steps[206], 75)); // the microphone maximum, its minimum not read in this run
    EXPECT_EQ(store.device.powerOn[0], (PowerOnSetting{20, 50, 0}));
    // Group 1 keeps its factory minimum of 30 and takes the maximum of 75, while group 0 gets
    // nothing from the first run's pending minimum.
    EXPECT_EQ(store.device.powerOn[1], (PowerOnSetting{30, 75, 0}));
}

TEST(UploadAll, FramesInOrderFromTheStore) {
    PresetStore store = editedStore();
    const std::vector<UploadStep> steps = uploadAllSteps(store);
    ASSERT_EQ(steps.size(), static_cast<std::size_t>(kUploadAllFrames));
    // The first frame is music preset 0, slot 0 at address 0 with the value 10, which editedStore
    // leaves unchanged; the last frame is the 0xEF closing frame.
    EXPECT_EQ(steps.front().request.frame, (FrameBytes{0, 0, 0, 0, 10}));
    EXPECT_EQ(steps.back().request.frame, (FrameBytes{0xEF, 0, 0, 0, 0}));
    for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
        EXPECT_EQ(steps[i].request.frame.b1, command::Upload) << i;
        // Only mute-group frames carry the pause-if-zero flag.
        EXPECT_EQ(steps[i].request.pauseIfZero, steps[i].request.frame.b2 == group::Mute) << i;
    }
    // After the slots, an upload sends the three power-on groups (4, 5, 3) before mute, lock,
    // exciter and input select; a read sends the switches first.
    const std::vector<FrameBytes> tail{{0, 4, 0, 0, 20}, {0, 5, 0, 0, 80}, {0, 3, 0, 0, 0},  {0, 4, 0, 1, 12},
                                       {0, 5, 0, 1, 44}, {0, 3, 0, 1, 0},  {0, 4, 0, 2, 36}, {0, 5, 0, 2, 80},
                                       {0, 3, 0, 2, 6},  {0, 7, 0, 0, 1},  {0, 8, 0, 0, 1},  {0, 10, 0, 0, 1},
                                       {0, 12, 0, 0, 2}};
    for (std::size_t i = 0; i < tail.size(); ++i)
        EXPECT_EQ(steps[198 + i].request.frame, tail[i]) << i;

    // Every value frame lands on a distinct unit value and carries the store's value.
    const std::map<UnitKey, int> unit = unitMap(unitState(store));
    std::map<UnitKey, int> written;
    for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
        const FrameBytes& f = steps[i].request.frame;
        // emplace fails on a repeated key, so two frames writing the same unit value would be
        // caught here.
        EXPECT_TRUE(written.emplace(UnitKey{f.b2, f.b3, f.b4}, f.b5).second) << i;
        EXPECT_EQ(unit.at({f.b2, f.b3, f.b4}), f.b5) << i;
    }

    // Input select kNoInput is written as 3 at step 210.
    store.device.inputSelect = kNoInput;
    EXPECT_EQ(uploadAllSteps(store)[210].request.frame, (FrameBytes{0, 12, 0, 0, 3}));
}

TEST(PresetPush, OnePresetInSlotOrder) {
    PresetStore store = editedStore();
    const auto frames = [&](Bank bank, int preset) {
        std::vector<FrameBytes> out;
        // Push frames use command 2, carry the preset in b3 and expect an acknowledgement rather
        // than a data byte.
        for (const qrm::protocol::Request& r : qrm::params::presetPushRequests(store, bank, preset)) {
            EXPECT_EQ(r.answer, qrm::protocol::Answer::Ack);
            out.push_back(r.frame);
        }
        return out;
    };
    const std::vector<FrameBytes> music = frames(Bank::Music, 3);
    ASSERT_EQ(music.size(), 18u);
    EXPECT_EQ(music[7], (FrameBytes{2, 0, 3, 29, 1}));
    EXPECT_EQ(music[16], (FrameBytes{2, 0, 3, 21, 0}));
    EXPECT_EQ(music[17], (FrameBytes{2, 0, 3, 28, 0}));
    const std::vector<FrameBytes> eff = frames(Bank::Eff, 1);
    ASSERT_EQ(eff.size(), 10u);
    // EFF preset 1 is b3 21; slot 2, at address 98, carries the 57 set in editedStore.
    EXPECT_EQ(eff[2], (FrameBytes{2, 2, 21, 98, 57}));
}
