/*
 * Keeps the device settings within their ranges and gives checked access to the four preset banks.
 * The free functions change DeviceSettings in place. They refuse out-of-range values with false,
 * and they pull the group's master volume down to the power-on maximum whenever a range is set or
 * a read answer is stored. PresetStore maps a bank to its array through mutableSlots and guards
 * every read and write with contains, so a place outside a bank reads as 0 and a write to it is
 * dropped. The const readers reuse the non-const lookup through const_cast.
 */
#include "params/preset_store.h"

#include <algorithm>

namespace qrm::params {

// Example: minimum 50 and maximum 30 store minimum 50 and maximum 50, and a master volume of 70
// then drops to 50. Values are checked before the group is looked up, so a group outside the array
// throws std::out_of_range from powerOn.at before any field is written.
bool setPowerOnRange(DeviceSettings& device, int volumeGroup, int minimum, int maximum) {
    if (minimum < 0 || minimum > kMaxVolume || maximum < 0 || maximum > kMaxVolume)
        return false;
    PowerOnSetting& setting = device.powerOn.at(static_cast<std::size_t>(volumeGroup));
    // Both values are known here, so the old maximum must not clamp the new minimum.
    setting.minimum = static_cast<std::uint8_t>(minimum);
    setting.maximum = static_cast<std::uint8_t>(std::max(minimum, maximum));
    // The unchecked index is reached only after powerOn.at has accepted the same group.
    std::uint8_t& master = device.masterVolume[static_cast<std::size_t>(volumeGroup)];
    master = std::min(master, setting.maximum);
    return true;
}

bool setPowerOnMode(DeviceSettings& device, int volumeGroup, int mode) {
    if (mode < 0 || mode > kMaxPowerOnMode.at(static_cast<std::size_t>(volumeGroup)))
        return false;
    device.powerOn[static_cast<std::size_t>(volumeGroup)].mode = static_cast<std::uint8_t>(mode);
    return true;
}

// Example: with a power-on maximum of 60, a volume of 75 gives 60 and one of -3 gives 0.
std::uint8_t limitedMasterVolume(const DeviceSettings& device, int volumeGroup, int volume) {
    const int maximum = device.powerOn.at(static_cast<std::size_t>(volumeGroup)).maximum;
    return static_cast<std::uint8_t>(std::clamp(volume, 0, maximum));
}

bool applyDeviceAnswer(DeviceSettings& device, std::uint8_t group, int volumeGroup, std::uint8_t answer) {
    switch (group) {
    case protocol::group::Mute:
        device.mute = answer != 0;
        return true;
    case protocol::group::Lock:
        device.lock = answer != 0;
        return true;
    case protocol::group::Exciter:
        device.exciter = answer != 0;
        return true;
    case protocol::group::InputSelect:
        // An answer at or above kInputChoices names no button and is stored as kNoInput.
        device.inputSelect = answer < kInputChoices ? answer : kNoInput;
        return true;
    case protocol::group::MasterVolume:
        // Capped twice, first at kMaxVolume and then at the group's power-on maximum: an answer of
        // 200 with a maximum of 60 stores 60.
        device.masterVolume.at(static_cast<std::size_t>(volumeGroup)) =
            limitedMasterVolume(device, volumeGroup, std::min<int>(answer, kMaxVolume));
        return true;
    default:
        return false;
    }
}

std::span<ParamSlot> PresetStore::mutableSlots(Bank bank) {
    switch (bank) {
    case Bank::Music:
        return MusicPresets;
    case Bank::Mic:
        return MicPresets;
    case Bank::Ktv:
        return KtvPresets;
    case Bank::Eff:
        return EffPresets;
    }
    // Reached only for a Bank value outside the four named ones, which gets an empty span.
    return {};
}

std::span<const ParamSlot> PresetStore::bankData(Bank bank) const {
    return const_cast<PresetStore*>(this)->mutableSlots(bank);
}

bool PresetStore::contains(Bank bank, int preset, int slot) {
    const BankShape shape = bankShape(bank);
    return preset >= 0 && preset < shape.presetCount && slot >= 0 && slot < shape.slotCount;
}

ParamSlot* PresetStore::at(Bank bank, int preset, int slot) {
    // A place outside the bank is a caller's slip: it reads as 0 and takes no write, and never reaches
    // outside the array.
    if (!contains(bank, preset, slot))
        return nullptr;
    return &mutableSlots(bank)[static_cast<std::size_t>(slotIndex(bank, preset, slot))];
}

std::uint8_t PresetStore::value(Bank bank, int preset, int slot) const {
    const ParamSlot* p = const_cast<PresetStore*>(this)->at(bank, preset, slot);
    return p ? p->value : 0;
}

void PresetStore::setValue(Bank bank, int preset, int slot, std::uint8_t value) {
    if (ParamSlot* p = at(bank, preset, slot))
        p->value = value;
}

std::uint8_t PresetStore::address(Bank bank, int slot) const {
    // Preset 0 stands for the whole bank, because setAddress writes the same address into every
    // preset.
    const ParamSlot* p = const_cast<PresetStore*>(this)->at(bank, 0, slot);
    return p ? p->address : 0;
}

void PresetStore::setAddress(Bank bank, int slot, std::uint8_t address) {
    // A slot outside the bank fails contains in every round, so nothing is written.
    for (int p = 0; p < bankShape(bank).presetCount; ++p)
        if (ParamSlot* place = at(bank, p, slot))
            place->address = address;
}

} // namespace qrm::params
