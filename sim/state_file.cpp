/*
 * Converts between the simulator's flat list of state entries and the panel's PresetStore, and
 * reads and writes configuration files through the store. Loading imports the file into a fresh
 * factory store and flattens it into entries. Dumping rebuilds a store from the entries and hands
 * it to the panel's saver. storeOfState needs the store's address tables, so it starts from the
 * factory store and fills in values.
 */
#include "sim/state_file.h"

#include "i18n/fault_text.h"
#include "params/factory_defaults.h"
#include "sim/sim_text.h"
#include "transfer/config_file.h"

#include <QFileInfo>

#include <map>
#include <tuple>

namespace qrm::sim {

using namespace qrm::params;

namespace {

// Addresses come first, because the defaults and every later lookup go by them.
params::PresetStore factoryStore() {
    PresetStore store;
    LoadParamAddresses(store);
    LoadFactoryDefaults(store);
    return store;
}

} // namespace

std::vector<StateEntry> stateOfStore(const PresetStore& store) {
    std::vector<StateEntry> out;
    for (const UnitValue& v : unitState(store))
        out.push_back({v.group, v.preset, v.address, v.value});
    return out;
}

std::vector<StateEntry> factoryState() {
    std::vector<StateEntry> out;
    for (const UnitValue& v : params::factoryUnitState())
        out.push_back({v.group, v.preset, v.address, v.value});
    return out;
}

PresetStore storeOfState(const std::vector<StateEntry>& state) {
    std::map<std::tuple<int, int, int>, int> held;
    // When an entry's (group, preset, address) key appears twice, the later value wins.
    for (const StateEntry& e : state)
        held[{e.group, e.preset, e.address}] = e.value;
    auto valueAt = [&held](int group, int preset, int address) {
        const auto it = held.find({group, preset, address});
        // Missing entries read as 0, and the cast keeps only the low byte: a held 0x1FF would show
        // as 0xFF.
        return static_cast<std::uint8_t>(it == held.end() ? 0 : it->second);
    };

    PresetStore store = factoryStore();
    // Every slot of every preset of every bank is overwritten, so no factory value survives unless
    // the state holds it at that slot's address.
    for (Bank bank : kBanks) {
        const BankShape shape = bankShape(bank);
        for (int p = 0; p < shape.presetCount; ++p) {
            for (int s = 0; s < shape.slotCount; ++s)
                store.setValue(bank, p, s,
                               valueAt(groupOf(bank), presetNumber(bank, p), store.address(bank, s)));
        }
    }
    DeviceSettings& d = store.device;
    d.mute = valueAt(group::Mute, 0, 0) != 0;
    d.lock = valueAt(group::Lock, 0, 0) != 0;
    d.exciter = valueAt(group::Exciter, 0, 0) != 0;
    d.musicKey = valueAt(group::MusicKey, 0, 0);
    const std::uint8_t input = valueAt(group::InputSelect, 0, 0);
    // An input outside the known choices is shown as none selected rather than refused.
    d.inputSelect = input < kInputChoices ? input : kNoInput;
    // As held, unchecked: a dump shows the unit, even values the panel would refuse.
    for (int g = 0; g < kVolumeGroups; ++g) {
        const auto i = static_cast<std::size_t>(g);
        d.masterVolume[i] = valueAt(group::MasterVolume, 0, g);
        d.powerOn[i] = {valueAt(group::PowerOnMinimum, 0, g), valueAt(group::PowerOnMaximum, 0, g),
                        valueAt(group::PowerOnMode, 0, g)};
    }
    return store;
}

bool loadStateFile(const QString& path, std::vector<StateEntry>& state, QString* error) {
    if (!QFileInfo(path).isFile()) {
        *error = Sim::tr("--state: there is no file %1").arg(path);
        return false;
    }
    // Importing onto a factory store means a successful load yields the whole store, not only what
    // the file names.
    PresetStore store = factoryStore();
    const Result<> imported = transfer::importConfig(path, store);
    // Each fault that can be told apart gets its own message; any other fault is described by
    // faultText.
    switch (imported.fault()) {
    case Fault::None:
        state = stateOfStore(store);
        return true;
    case Fault::WrongModel:
        *error = Sim::tr("--state: %1 is not a QRM-460 configuration file (its \"Type\" is not \"QRM-460\")")
                     .arg(path);
        return false;
    case Fault::BadData:
        *error = Sim::tr("--state: %1 holds a value the unit cannot take under \"%2\"")
                     .arg(path, imported.failure().subject);
        return false;
    default:
        *error = Sim::tr("--state: cannot read %1: %2").arg(path, i18n::faultText(imported.failure()));
        return false;
    }
}

bool dumpStateFile(const QString& path, const std::vector<StateEntry>& state, QString* error) {
    // error is set only on failure, and the return value follows the result of saveConfig.
    const Result<> status = transfer::saveConfig(path, storeOfState(state));
    if (!status)
        *error = Sim::tr("--dump: cannot write %1: %2").arg(path, i18n::faultText(status.failure()));
    return status.ok();
}

} // namespace qrm::sim
