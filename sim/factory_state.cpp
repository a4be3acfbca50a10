#include "sim/factory_state.h"

namespace qrm::sim {

std::vector<StateEntry> factoryState() {
    // filled from the parameter table
    return {};
}

} // namespace qrm::sim
