/*
 * Fills a preset store from the parameter table and flattens a store into the values the unit
 * would hold. unitState reads each slot's address from the store, so LoadParamAddresses has to run
 * first; factoryUnitState does both in that order on a fresh store. LoadFactoryDefaults writes the
 * banks, then calls its optional hooks, then replaces the device settings whole.
 */
#include "params/factory_defaults.h"

namespace qrm::params {

DeviceSettings factoryDeviceSettings(std::uint8_t musicKey) {
    DeviceSettings device;
    device.powerOn = kFactoryPowerOn;
    // Each master volume starts at its group's factory power-on minimum, e.g. 20 for group 0.
    for (int g = 0; g < kVolumeGroups; ++g)
        device.masterVolume[static_cast<std::size_t>(g)] =
            kFactoryPowerOn[static_cast<std::size_t>(g)].minimum;
    device.mute = false;
    device.lock = false;
    device.exciter = false;
    device.inputSelect = kFactoryInputSelect;
    device.musicKey = musicKey;
    return device;
}

void LoadParamAddresses(PresetStore& store) {
    for (const SlotSpec& slotRow : kParamTable)
        store.setAddress(slotRow.bank, slotRow.slot, slotRow.address);
}

void LoadFactoryDefaults(PresetStore& store, const FactoryResetHooks& hooks) {
    for (const SlotSpec& slotRow : kParamTable) {
        // Preset p takes defaults[p], so each table row must hold at least presetCount defaults
        // for its bank.
        for (int p = 0; p < bankShape(slotRow.bank).presetCount; ++p)
            store.setValue(slotRow.bank, p, slotRow.slot, slotRow.defaults[static_cast<std::size_t>(p)]);
    }
    // The hooks run after the banks are written, so a refresh shows the factory values.
    if (hooks.refreshFaders)
        hooks.refreshFaders();
    if (hooks.showEffectProgram)
        hooks.showEffectProgram(store.CurrentEffectProgram);

    // The ranges are replaced whole: applying a minimum against the previous (possibly lower) maximum
    // would leave a reset that does not restore the factory minimum.
    store.device = factoryDeviceSettings(store.device.musicKey);
    if (hooks.showDeviceSettings)
        hooks.showDeviceSettings(store.device);
}

std::vector<UnitValue> unitState(const PresetStore& store) {
    std::vector<UnitValue> state;
    for (Bank bank : kBanks) {
        const BankShape shape = bankShape(bank);
        for (int p = 0; p < shape.presetCount; ++p) {
            for (int s = 0; s < shape.slotCount; ++s)
                state.push_back(
                    {groupOf(bank), presetNumber(bank, p), store.address(bank, s), store.value(bank, p, s)});
        }
    }
    // After the banks come one master volume per group, five single settings and three power-on
    // entries per group, each with preset byte 0.
    const DeviceSettings& d = store.device;
    for (int g = 0; g < kVolumeGroups; ++g)
        state.push_back({group::MasterVolume, 0, g, d.masterVolume[static_cast<std::size_t>(g)]});
    state.push_back({group::Mute, 0, 0, d.mute ? 1 : 0});
    state.push_back({group::Lock, 0, 0, d.lock ? 1 : 0});
    state.push_back({group::Exciter, 0, 0, d.exciter ? 1 : 0});
    state.push_back({group::MusicKey, 0, 0, d.musicKey});
    state.push_back({group::InputSelect, 0, 0, d.inputSelect});
    for (int g = 0; g < kVolumeGroups; ++g) {
        const PowerOnSetting& on = d.powerOn[static_cast<std::size_t>(g)];
        state.push_back({group::PowerOnMinimum, 0, g, on.minimum});
        state.push_back({group::PowerOnMaximum, 0, g, on.maximum});
        state.push_back({group::PowerOnMode, 0, g, on.mode});
    }
    return state;
}

std::vector<UnitValue> factoryUnitState() {
    PresetStore store;
    LoadParamAddresses(store);
    // With no hooks given, nothing in a window is touched; the music key stays as the fresh store
    // holds it.
    LoadFactoryDefaults(store);
    return unitState(store);
}

} // namespace qrm::params
