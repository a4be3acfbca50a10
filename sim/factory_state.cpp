/*
 * Copies each factory unit value into a simulator state entry with its group, preset, address and
 * value.
 */
#include "sim/factory_state.h"

#include "params/factory_defaults.h"

namespace qrm::sim {

std::vector<StateEntry> factoryState() {
    std::vector<StateEntry> out;
    for (const params::UnitValue& v : params::factoryUnitState())
        out.push_back({v.group, v.preset, v.address, v.value});
    return out;
}

} // namespace qrm::sim
