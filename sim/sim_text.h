#pragma once

#include <QCoreApplication>

namespace qrm::sim {

// The context of the simulator's texts, written in English; only English is offered for them.
struct Sim {
    Q_DECLARE_TR_FUNCTIONS(Sim)
};

} // namespace qrm::sim
