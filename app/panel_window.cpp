#include "app/panel_window.h"

namespace qrm {

std::unique_ptr<QWidget> createPanelWindow(LayoutKind layout) {
    auto w = std::make_unique<QWidget>();
    const bool big = layout == LayoutKind::Big;
    w->setWindowTitle(big ? QStringLiteral("Tonaro  ") : QStringLiteral("Vireo"));
    w->setFixedSize(big ? QSize(13980 / 15, 10110 / 15) : QSize(13905 / 15, 8445 / 15));
    return w;
}

} // namespace qrm
