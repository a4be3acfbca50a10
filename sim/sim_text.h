#pragma once

#include <QCoreApplication>

namespace qrm::sim {

// The context of the simulator's texts. They are written in English; i18n/qrm460_zh.ts has their Chinese.
struct Sim {
    Q_DECLARE_TR_FUNCTIONS(Sim)
};

} // namespace qrm::sim
