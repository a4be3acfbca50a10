#pragma once

#include "i18n/fault_text.h"
#include "link/result.h"

#include <string>

namespace qrm::test {

// A failed result as a test's message: the user's words and the system's.
template <typename R> std::string why(const R& result) {
    const Failure& f = result.failure();
    return (i18n::faultText(f) + QStringLiteral(" [") + f.subject + QStringLiteral("; ") + f.message +
            QStringLiteral("]"))
        .toStdString();
}

} // namespace qrm::test
