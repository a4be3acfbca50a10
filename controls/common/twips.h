#pragma once

#include <QtGlobal>

namespace qrm::controls {

// The designs give positions and sizes in twips; at the 96 dots per inch the panel is drawn for, 15 twips
// make one pixel.
inline constexpr int TwipsPerPixel = 15;

inline int twipsToPixels(double twips) {
    return qRound(twips / TwipsPerPixel);
}

} // namespace qrm::controls
