#pragma once

#include "link/protocol.h"

// Start-up filling of the store (addresses from the parameter table, factory values) and the unit's
// own state after a factory reset, keyed as its frames address it.

#include "params/preset_store.h"

#include <QString>

#include <functional>
#include <vector>

namespace qrm::params {

// Device settings after a factory reset. The music key is not part of a reset; it keeps what it has.
inline constexpr std::array<PowerOnSetting, kVolumeGroups> kFactoryPowerOn{
    {{20, 80, 0}, {30, 80, 0}, {36, 80, 0}}};
inline constexpr std::uint8_t kFactoryInputSelect = 1; // BGM
DeviceSettings factoryDeviceSettings(std::uint8_t musicKey = kNaturalKey);

// Fills every slot's address from the parameter table, where each control's Tag comes from too.
void LoadParamAddresses(PresetStore& store);

// What a reset does to the window beyond the store; each hook may be empty.
struct FactoryResetHooks {
    std::function<void()> refreshFaders;                // then...
    std::function<void(int program)> showEffectProgram; // ...with CurrentEffectProgram
    std::function<void(const DeviceSettings&)>
        showDeviceSettings; // input, exciter, mute, lock, power-on, master
};

// Factory values into all four banks, then the window refresh, then the device settings (input BGM,
// exciter, mute and lock off, power-on ranges and modes, master volumes at the power-on minimums).
// Addresses, current selections and the music key are left as they are. Sends nothing.
void LoadFactoryDefaults(PresetStore& store, const FactoryResetHooks& hooks = {});

// One value the unit holds, keyed by frame bytes b2 (group), b3 (preset or program) and b4 (address).
using UnitValue = protocol::UnitValue;

// Every value of the store as the unit would hold it: the four banks, then master volumes, mute, lock,
// exciter, music key, input select and the power-on minimums, maximums and modes.
std::vector<UnitValue> unitState(const PresetStore& store);

// The unit after a factory reset: unitState of a store with table addresses and factory values.
std::vector<UnitValue> factoryUnitState();

} // namespace qrm::params
