#pragma once
// Placeholder until the HTTP server lands.
#include <QCoreApplication>
namespace qrm::service {
inline QString serviceText(const char* source, bool) {
    return QCoreApplication::translate("Service", source);
}
} // namespace qrm::service
