#pragma once

#include <QCursor>

namespace qrm::controls {

// The pointing hand every skinned control shows; drawn, so it stays sharp at any scale.
QCursor handCursor();

} // namespace qrm::controls
