/*
 * Checks the preset store's layout and the factory values loaded into it, how reset and device
 * answers update the device settings, and the numbering, names and export records derived from
 * banks and slots. factoryStore loads the parameter addresses before the defaults, and every test
 * that reads factory values goes through it. Banks hold presets × slots values stored slot-major,
 * and every preset in a bank shares one address per slot.
 */
#include "params/factory_defaults.h"

#include <functional>
#include <gtest/gtest.h>

#include <set>
#include <tuple>

using namespace qrm::params;

namespace {

PresetStore factoryStore() {
    PresetStore store;
    LoadParamAddresses(store);
    LoadFactoryDefaults(store);
    return store;
}

// Reads slots 0 to slotCount - 1 of one preset, in slot order.
std::vector<std::uint8_t> presetValues(const PresetStore& store, Bank bank, int preset) {
    std::vector<std::uint8_t> values;
    for (int s = 0; s < bankShape(bank).slotCount; ++s)
        values.push_back(store.value(bank, preset, s));
    return values;
}

} // namespace

TEST(PresetStore, BanksAreStoredSlotMajor) {
    PresetStore store;
    store.setValue(Bank::Music, 2, 5, 77);
    store.setValue(Bank::Eff, 1, 3, 55);
    // Slot-major index is slot × presetCount + preset. Music preset 2, slot 5 gives 5 × 6 + 2 =
    // 32; Eff has two presets, so preset 1, slot 3 gives 3 × 2 + 1 = 7.
    EXPECT_EQ(store.MusicPresets[5 * 6 + 2].value, 77);
    EXPECT_EQ(store.EffPresets[3 * 2 + 1].value, 55);
    // 18 music slots × 6 presets = 108.
    EXPECT_EQ(store.bankData(Bank::Music).size(), 108u);
    const PresetStore before = store;
    // An out-of-range preset is ignored on write and reads back as 0.
    store.setValue(Bank::Ktv, 2, 0, 1); // KTV has presets 0 and 1 only
    EXPECT_EQ(store, before);
    EXPECT_EQ(store.value(Bank::Ktv, 2, 0), 0);
}

TEST(PresetStore, AddressIsSharedByEveryPresetOfTheBank) {
    PresetStore store;
    store.setAddress(Bank::Mic, 4, 99);
    for (int p = 0; p < 6; ++p)
        EXPECT_EQ(store.MicPresets[static_cast<std::size_t>(4 * 6 + p)].address, 99);
}

TEST(FactoryDefaults, MusicPresetsAreSixIdenticalCopies) {
    const PresetStore store = factoryStore();
    const std::vector<std::uint8_t> expected{10, 10, 10, 10, 10, 10, 10, 1, 80,
                                             80, 10, 10, 10, 21, 30, 30, 0, 0};
    for (int p = 0; p < 6; ++p)
        EXPECT_EQ(presetValues(store, Bank::Music, p), expected) << "MUSIC" << p + 1;
}

TEST(FactoryDefaults, MicrophonePresetsDifferOnlyInMic1AndMic2) {
    const PresetStore store = factoryStore();
    const std::vector<std::uint8_t> common{10, 10, 10, 10, 10, 10, 10, 0, 6};
    for (int p = 2; p < 6; ++p)
        EXPECT_EQ(presetValues(store, Bank::Mic, p), common) << "MIC" << p + 1;
    std::vector<std::uint8_t> mic1 = common;
    // MIC1 differs from the common values in slot 0 (7 instead of 10); MIC2 also differs in slot 8
    // (3 instead of 6).
    mic1[0] = 7;
    std::vector<std::uint8_t> mic2 = mic1;
    mic2[8] = 3;
    EXPECT_EQ(presetValues(store, Bank::Mic, 0), mic1);
    EXPECT_EQ(presetValues(store, Bank::Mic, 1), mic2);
}

TEST(FactoryDefaults, EchoPrograms) {
    const PresetStore store = factoryStore();
    // KTV presets have 8 slots and EFF presets have 10.
    EXPECT_EQ(presetValues(store, Bank::Ktv, 0), (std::vector<std::uint8_t>{6, 14, 40, 68, 90, 63, 75, 63}));
    EXPECT_EQ(presetValues(store, Bank::Ktv, 1), (std::vector<std::uint8_t>{8, 14, 40, 68, 80, 63, 80, 66}));
    EXPECT_EQ(presetValues(store, Bank::Eff, 0),
              (std::vector<std::uint8_t>{8, 14, 40, 68, 50, 45, 45, 20, 88, 90}));
    EXPECT_EQ(presetValues(store, Bank::Eff, 1),
              (std::vector<std::uint8_t>{8, 14, 50, 68, 50, 45, 55, 20, 80, 80}));
}

TEST(FactoryDefaults, MicrophoneFilterAddressesAreCrossed) {
    const PresetStore store = factoryStore();
    // Microphone slots 7 and 8 have each other's addresses.
    EXPECT_EQ(store.address(Bank::Mic, 7), 8);
    EXPECT_EQ(store.address(Bank::Mic, 8), 7);
    EXPECT_EQ(store.address(Bank::Music, 16), 21); // the switches' tags
    EXPECT_EQ(store.address(Bank::Music, 17), 28);
}

TEST(FactoryDefaults, ResetRestoresBanksAndDeviceButNotSelectionsOrKey) {
    PresetStore store = factoryStore();
    const PresetStore factory = store;
    store.setValue(Bank::Music, 3, 7, 6);
    store.setValue(Bank::Eff, 1, 9, 0);
    store.CurrentMusicPreset = 3;
    store.CurrentEffectProgram = 21;
    store.device.musicKey = 8;
    store.device.mute = store.device.lock = store.device.exciter = true;
    store.device.inputSelect = kNoInput;
    // A previous maximum below the factory minimum must not clamp the restored minimum.
    ASSERT_TRUE(setPowerOnRange(store.device, 2, 5, 10));
    ASSERT_TRUE(setPowerOnMode(store.device, 2, 7));

    std::vector<std::string> calls;
    FactoryResetHooks hooks;
    hooks.refreshFaders = [&] { calls.push_back("refresh"); };
    hooks.showEffectProgram = [&](int program) { calls.push_back("program " + std::to_string(program)); };
    hooks.showDeviceSettings = [&](const DeviceSettings& d) {
        calls.push_back("device min " + std::to_string(d.powerOn[2].minimum));
    };
    LoadFactoryDefaults(store, hooks);

    // The hooks run in this order: faders refresh, then the current echo program is shown, then
    // the device settings, which already hold the factory values.
    EXPECT_EQ(calls, (std::vector<std::string>{"refresh", "program 21", "device min 36"}));
    EXPECT_EQ(store.MusicPresets, factory.MusicPresets);
    EXPECT_EQ(store.EffPresets, factory.EffPresets);
    EXPECT_EQ(store.CurrentMusicPreset, 3);
    EXPECT_EQ(store.CurrentEffectProgram, 21);
    // The music key 8 set above is passed to factoryDeviceSettings, so the key survives the reset
    // and everything else in the device is factory.
    EXPECT_EQ(store.device, factoryDeviceSettings(8));
    EXPECT_EQ(store.device.masterVolume, (std::array<std::uint8_t, 3>{20, 30, 36}));
}

// How a read answer of a device setting is stored, whoever reads it (read-all, the sync after connecting,
// the service).
TEST(DeviceAnswer, StoresSwitchesInputAndLimitedMasterVolumes) {
    namespace group = qrm::protocol::group;
    DeviceSettings base = factoryDeviceSettings();
    // A group 1 maximum of 50 lets a master answer show limiting by the power-on maximum as well
    // as by the cap at 80.
    base.powerOn[1].maximum = 50;
    const struct {
        const char* what;
        std::uint8_t group;
        int volumeGroup;
        std::uint8_t answer;
        std::function<void(DeviceSettings&)> expect;
    } cases[] = {
        {"mute on", group::Mute, 0, 1, [](DeviceSettings& d) { d.mute = true; }},
        {"lock on by any non-zero", group::Lock, 0, 0xFF, [](DeviceSettings& d) { d.lock = true; }},
        {"exciter off", group::Exciter, 0, 0, [](DeviceSettings& d) { d.exciter = false; }},
        {"input AUX", group::InputSelect, 0, 2, [](DeviceSettings& d) { d.inputSelect = 2; }},
        {"input naming no button", group::InputSelect, 0, 3,
         [](DeviceSettings& d) { d.inputSelect = kNoInput; }},
        {"input far out", group::InputSelect, 0, 200, [](DeviceSettings& d) { d.inputSelect = kNoInput; }},
        {"master within", group::MasterVolume, 2, 44, [](DeviceSettings& d) { d.masterVolume[2] = 44; }},
        {"master above 80", group::MasterVolume, 0, 200, [](DeviceSettings& d) { d.masterVolume[0] = 80; }},
        {"master above its maximum", group::MasterVolume, 1, 70,
         [](DeviceSettings& d) { d.masterVolume[1] = 50; }},
    };
    for (const auto& c : cases) {
        DeviceSettings got = base;
        DeviceSettings want = base;
        c.expect(want);
        EXPECT_TRUE(applyDeviceAnswer(got, c.group, c.volumeGroup, c.answer)) << c.what;
        EXPECT_EQ(got, want) << c.what;
    }
    DeviceSettings untouched = base;
    // A power-on mode answer is not one applyDeviceAnswer stores: it returns false and leaves the
    // settings as they were.
    EXPECT_FALSE(applyDeviceAnswer(untouched, group::PowerOnMode, 0, 1));
    EXPECT_EQ(untouched, base);
}

TEST(PowerOn, RangeKeepsMinimumAtOrBelowMaximumAndLimitsTheMasterVolume) {
    DeviceSettings d = factoryDeviceSettings();
    d.masterVolume[0] = 70;
    EXPECT_TRUE(setPowerOnRange(d, 0, 9, 60));
    EXPECT_EQ(d.powerOn[0], (PowerOnSetting{9, 60, 0}));
    EXPECT_EQ(d.masterVolume[0], 60);
    // Here the maximum is raised to the minimum, whereas the panel clamps a typed minimum down to
    // the maximum.
    EXPECT_TRUE(setPowerOnRange(d, 1, 50, 40)); // a maximum below the minimum is raised to it
    EXPECT_EQ(d.powerOn[1].maximum, 50);
    const DeviceSettings before = d;
    // A refused range or mode changes nothing, which is why d is compared with the copy taken
    // before.
    EXPECT_FALSE(setPowerOnRange(d, 1, 81, 81));
    // Group 0 modes run from 0 to 5 (MUS1 to MUS6), so 6 is refused; group 2 accepts 7 (EFF4).
    EXPECT_FALSE(setPowerOnMode(d, 0, 6));
    EXPECT_EQ(d, before);
    EXPECT_TRUE(setPowerOnMode(d, 2, 7));
    // A requested 75 is cut to group 0's maximum of 60.
    EXPECT_EQ(limitedMasterVolume(d, 0, 75), 60);
}

TEST(ParamMap, EchoProgramNumbering) {
    // Echo programs 0 and 1 are KTV presets and 20 and 21 are EFF presets.
    EXPECT_EQ(echoProgramPreset(21).bank, Bank::Eff);
    EXPECT_EQ(echoProgramPreset(21).preset, 1);
    EXPECT_EQ(echoProgramPreset(1).bank, Bank::Ktv);
    EXPECT_EQ(echoProgramPreset(1).preset, 1);
    EXPECT_EQ(presetNumber(Bank::Eff, 0), 20);
    for (int item = 0; item < 4; ++item)
        EXPECT_EQ(itemOfEchoProgram(echoProgramOfItem(item)), item);
    EXPECT_EQ(echoProgramOfItem(3), 21);
}

TEST(ParamMap, NamesAndTexts) {
    EXPECT_EQ(controlName(slotSpec(Bank::Music, 3)), "C_ScrollBar7(3)");
    EXPECT_EQ(controlName(slotSpec(Bank::Music, 16)), "C_FlagBar2");
    EXPECT_EQ(presetName(Bank::Mic, 5), "MIC6");
    EXPECT_EQ(presetName(Bank::Eff, 1), "EFF2");
    const std::vector<std::tuple<int, int, QString>> modes{{0, 0, "MUS1"}, {1, 5, "MIC6"}, {2, 0, "KTV1"},
                                                           {2, 3, "KTV4"}, {2, 4, "EFF1"}, {2, 7, "EFF4"}};
    for (const auto& [g, mode, text] : modes)
        EXPECT_EQ(powerOnModeText(g, mode), text);
}

TEST(ParamMap, DesignRecordOfAFader) {
    const QJsonObject r = designRecord(slotSpec(Bank::Eff, 2), true);
    EXPECT_EQ(r["Tag"].toString(), "98");
    EXPECT_EQ(r["Title"].toString(), "ECHO VOL");
    EXPECT_EQ(r["MaxValue"].toInt(), 80);
    EXPECT_EQ(r["Text1"].toString(), "80");
    EXPECT_EQ(r["Text2"].toString(), "");
    EXPECT_TRUE(r["ShowSize"].toBool());
    // ShowSize follows the second argument.
    EXPECT_FALSE(designRecord(slotSpec(Bank::Eff, 2), false)["ShowSize"].toBool());
    EXPECT_TRUE(designRecord(slotSpec(Bank::Music, 16), true)["ValueInvert"].toBool());
}

TEST(UnitState, FactoryStateHasUniqueKeysAndMatchesTheStore) {
    const std::vector<UnitValue> state = factoryUnitState();
    // 198 bank values are Music 18 × 6 + Mic 9 × 6 + KTV 8 × 2 + EFF 10 × 2 = 108 + 54 + 16 + 20.
    EXPECT_EQ(state.size(), 198u + 3 + 5 + 9);
    std::set<std::tuple<int, int, int>> keys;
    for (const UnitValue& v : state)
        EXPECT_TRUE(keys.insert({v.group, v.preset, v.address}).second)
            << v.group << "/" << v.preset << "/" << v.address;

    const PresetStore store = factoryStore();
    // -1 never equals a stored byte, so a missing key fails the comparison.
    const auto find = [&](int g, int p, int a) {
        for (const UnitValue& v : state)
            if (v.group == g && v.preset == p && v.address == a)
                return v.value;
        return -1;
    };
    for (Bank bank : kBanks)
        for (int p = 0; p < bankShape(bank).presetCount; ++p)
            for (int s = 0; s < bankShape(bank).slotCount; ++s)
                EXPECT_EQ(find(groupOf(bank), presetNumber(bank, p), store.address(bank, s)),
                          store.value(bank, p, s));
    // EFF2 is preset 1 of EFF, numbered 21; its slot 2 has address 98 and factory value 50.
    EXPECT_EQ(find(group::Echo, 21, 98), 50); // EFF2 echo volume
    // For device groups, the master's group index is the address and the preset is 0.
    EXPECT_EQ(find(group::MasterVolume, 0, 2), 36);
    EXPECT_EQ(find(group::PowerOnMinimum, 0, 1), 30);
    EXPECT_EQ(find(group::PowerOnMaximum, 0, 1), 80);
    EXPECT_EQ(find(group::InputSelect, 0, 0), 1);
    EXPECT_EQ(find(group::MusicKey, 0, 0), 5);
    EXPECT_EQ(find(group::Mute, 0, 0), 0);
}
