#pragma once

#include <QString>
#include <cstdint>

namespace qrm {

enum class LayoutKind : std::uint8_t { Big = 1, Small = 2 };

struct StartupDecision {
    bool run = false; // false: show `message` and end the process
    QString message;  // set when run is false
    LayoutKind layout = LayoutKind::Small;
};

// The display checks made before any window exists. Sizes are in pixels of the screen.
StartupDecision decideStartup(float twipsPerPixelX, float widthPx, float heightPx);

QString densityMessage();
QString resolutionMessage();

} // namespace qrm
