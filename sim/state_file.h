#pragma once

// The unit's state as a configuration file, the same file the panel saves and imports, so that a save,
// an upload and a dump of the unit can be compared byte for byte. The conversion goes through the
// panel's store: the file holds values by preset and slot, the unit by frame address.

#include "params/preset_store.h"
#include "sim/unit.h"

#include <QString>

#include <vector>

namespace qrm::sim {

// The state a store describes, keyed as its frames address it.
std::vector<StateEntry> stateOfStore(const params::PresetStore& store);

// The unit as it leaves the factory.
std::vector<StateEntry> factoryState();

// The store that shows a unit's state: table addresses, each slot's value found under its address (0 when
// the unit holds none), the device settings as held (an input above 2 means none selected).
params::PresetStore storeOfState(const std::vector<StateEntry>& state);

// The factory state with a configuration file imported over it. False with the reason when the file is
// missing, unreadable, of another model or holds a value its setting cannot take.
bool loadStateFile(const QString& path, std::vector<StateEntry>& state, QString* error);

// Writes the state as a configuration file (keeping whatever else an existing file holds).
bool dumpStateFile(const QString& path, const std::vector<StateEntry>& state, QString* error);

} // namespace qrm::sim
