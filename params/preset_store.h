#pragma once

// The panel's copy of everything the unit holds: the four preset banks, the current selections and
// the device settings outside the banks.

#include "params/param_map.h"

#include <array>
#include <cstdint>
#include <span>

namespace qrm::params {

struct ParamSlot {
    std::uint8_t address = 0; // unit address; the same in every preset of a bank
    std::uint8_t value = 0;
    friend bool operator==(const ParamSlot&, const ParamSlot&) = default;
};

struct PowerOnSetting {
    std::uint8_t minimum = 0; // 0..80, kept at or below maximum
    std::uint8_t maximum = kMaxVolume;
    std::uint8_t mode = 0; // 0..5 (music, microphone), 0..7 (effect)
    friend bool operator==(const PowerOnSetting&, const PowerOnSetting&) = default;
};

struct DeviceSettings {
    std::array<std::uint8_t, kVolumeGroups> masterVolume{}; // 0..80, at most the group's power-on maximum
    bool mute = false;
    bool lock = false;
    bool exciter = false;
    std::uint8_t musicKey = kNaturalKey;
    std::uint8_t inputSelect = 1; // 0 AUTO, 1 BGM, 2 AUX, kNoInput when no button is on
    std::array<PowerOnSetting, kVolumeGroups> powerOn{};
    friend bool operator==(const DeviceSettings&, const DeviceSettings&) = default;
};

// Applies a power-on range the way the editor does when both values are entered, minimum first:
// a maximum below the minimum is raised to the minimum, and the master volume is brought down to the
// maximum. Returns false (nothing changed) when a value is above 80.
bool setPowerOnRange(DeviceSettings& device, int volumeGroup, int minimum, int maximum);

// False (nothing changed) when the mode is outside the group's range.
bool setPowerOnMode(DeviceSettings& device, int volumeGroup, int mode);

// The master volume never stands above the group's power-on maximum.
std::uint8_t limitedMasterVolume(const DeviceSettings& device, int volumeGroup, int volume);

// The unit's answer to the read of a switch (mute, lock, exciter: on when not 0), the input selection (an
// answer naming no button selects none) or a master volume (limited as above), as every reader stores it.
// False for any other group, which is left to its own rules.
bool applyDeviceAnswer(DeviceSettings& device, std::uint8_t group, int volumeGroup, std::uint8_t answer);

class PresetStore {
public:
    std::uint8_t value(Bank bank, int preset, int slot) const;
    void setValue(Bank bank, int preset, int slot, std::uint8_t value);
    std::uint8_t address(Bank bank, int slot) const;
    void setAddress(Bank bank, int slot, std::uint8_t address); // in every preset of the bank

    // Raw bank in storage order: slot s of preset p at s * presets + p.
    std::span<const ParamSlot> bankData(Bank bank) const;

    // The bank and preset shown for the current echo program.
    PresetRef currentEchoPreset() const { return echoProgramPreset(CurrentEffectProgram); }

    friend bool operator==(const PresetStore&, const PresetStore&) = default;

    std::array<ParamSlot, 6 * 18> MusicPresets{};
    std::array<ParamSlot, 6 * 9> MicPresets{};
    std::array<ParamSlot, 2 * 8> KtvPresets{};
    std::array<ParamSlot, 2 * 10> EffPresets{};

    std::uint8_t CurrentMusicPreset = 0;   // 0..5
    std::uint8_t CurrentMicPreset = 0;     // 0..5
    std::uint8_t CurrentEffectProgram = 0; // 0, 1, 20, 21

    DeviceSettings device;

private:
    std::span<ParamSlot> mutableSlots(Bank bank);
    static bool contains(Bank bank, int preset, int slot);
    ParamSlot* at(Bank bank, int preset, int slot); // null outside the bank
};

static_assert(sizeof(PresetStore::MusicPresets) / sizeof(ParamSlot) == bankSize(Bank::Music));
static_assert(sizeof(PresetStore::MicPresets) / sizeof(ParamSlot) == bankSize(Bank::Mic));
static_assert(sizeof(PresetStore::KtvPresets) / sizeof(ParamSlot) == bankSize(Bank::Ktv));
static_assert(sizeof(PresetStore::EffPresets) / sizeof(ParamSlot) == bankSize(Bank::Eff));

} // namespace qrm::params
