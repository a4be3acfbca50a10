/*
 * Shows how far a transfer has got by counting the engine's frameWritten signals while a transfer
 * is active. On a fleet unit's thread, where threadCapture() returns that unit's capture, the
 * counts go into the capture and the fleet draws the line. Elsewhere a bar is redrawn on standard
 * error, and only when standard error is a terminal. The destructor disconnects the counter and,
 * outside a fleet, ends the redrawn line.
 */
#include "ctl/progress_bar.h"

#include "ctl/console.h"

#include <algorithm>
#include <unistd.h>
#include <utility>

namespace qrm::ctl {

namespace {
constexpr int kBarWidth = 30;
}

bool ProgressBar::wanted() {
    return ::isatty(STDERR_FILENO) == 1;
}

ProgressBar::ProgressBar(link::TransactionEngine& engine, QString label, int framesTotal)
    : engine_(engine), label_(std::move(label)), framesTotal_(std::max(1, framesTotal)) {
    if (UnitCapture* capture = threadCapture()) {
        // One unit of a fleet: the fleet draws every unit's line itself.
        capture->framesTotal = framesTotal_;
        capture->framesDone = 0;
        connection_ = QObject::connect(&engine_, &link::TransactionEngine::frameWritten, [this, capture] {
            // Frames written while no transfer is active are not counted.
            if (engine_.transferActive())
                capture->framesDone = ++framesDone_;
        });
        return;
    }
    if (!wanted())
        return;
    // Counted here: the engine tells of a frame before it counts it.
    connection_ = QObject::connect(&engine_, &link::TransactionEngine::frameWritten, [this] {
        if (engine_.transferActive())
            draw(++framesDone_);
    });
    draw(0);
}

ProgressBar::~ProgressBar() {
    QObject::disconnect(connection_);
    if (!threadCapture())
        endRedrawnLine();
}

void ProgressBar::draw(int framesDone) {
    const int done = std::clamp(framesDone, 0, framesTotal_);
    // Whole bar characters, rounded down. For example, 7 of 20 frames fills 7*30/20 = 10 of 30 and
    // shows "label [##########....................] 7/20".
    const int filled = done * kBarWidth / framesTotal_;
    const QString bar = QString(filled, QLatin1Char('#')) + QString(kBarWidth - filled, QLatin1Char('.'));
    redrawLine(QStringLiteral("\r%1 [%2] %3/%4").arg(label_, bar).arg(done).arg(framesTotal_));
}

} // namespace qrm::ctl
