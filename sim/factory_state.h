#pragma once

#include "sim/unit.h"

#include <vector>

namespace qrm::sim {

// The values a unit holds when it leaves the factory: every preset slot, the device settings and the
// power-on settings.
std::vector<StateEntry> factoryState();

} // namespace qrm::sim
