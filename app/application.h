#pragma once

#include <QString>

namespace qrm {

// The title of the panel's message boxes.
inline const QString ApplicationTitle = QStringLiteral("QRM-460");

// Process-wide settings of the panel, made once before the first window. Window captions stay exactly
// those of the design: the desktop entry, not a display name (which Qt appends to every caption), ties the
// windows to the program.
void configureApplication();

} // namespace qrm
