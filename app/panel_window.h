#pragma once

#include "app/startup_check.h"

#include <QWidget>
#include <memory>

namespace qrm {

// The main window of the chosen layout.
std::unique_ptr<QWidget> createPanelWindow(LayoutKind layout);

} // namespace qrm
