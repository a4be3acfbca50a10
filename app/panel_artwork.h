#pragma once

#include <QIcon>
#include <QRect>
#include <QSize>
#include <vector>

class QPainter;

namespace qrm {

// The window's own artwork, drawn rather than shipped as pictures so it stays sharp at any scale.
struct ArtworkPanel {
    QRect rect;
    bool display = false; // recessed read-out window (the status) instead of a raised panel
};

// A dark equipment front: brushed gradient, a header bar with the product line, raised panels in the
// controls' own grey behind each group and a recessed display behind the status.
void paintPanelBackground(QPainter& painter, QSize size, const std::vector<ArtworkPanel>& panels);

// The program icon: a fader knob on a dark rounded plate.
QIcon panelIcon();

} // namespace qrm
