#pragma once

#include <QCoreApplication>

namespace qrm::ctl {

// The context of the tool's own texts. They are written in English; i18n/qrm460_zh.ts has their Chinese.
struct Ctl {
    Q_DECLARE_TR_FUNCTIONS(Ctl)
};

} // namespace qrm::ctl
