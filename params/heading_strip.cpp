/*
 * Draws a rounded, shaded bar with bold labels, each centred in a 120-pixel box around its given x
 * position. setColumns stores the labels and positions and repaints, and paintEvent draws from
 * them.
 */
#include "params/heading_strip.h"

#include <QLinearGradient>
#include <QPainter>

namespace qrm::params {

HeadingStrip::HeadingStrip(QWidget* parent) : QWidget(parent) {
    // Mouse events pass through to the widgets beneath the strip.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void HeadingStrip::setColumns(const QStringList& labels, const QList<int>& centres) {
    labels_ = labels;
    centres_ = centres;
    setAccessibleDescription(labels.join(QStringLiteral(", ")));
    update();
}

void HeadingStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(46, 49, 52));
    g.setColorAt(1, QColor(28, 30, 32));
    p.setPen(QPen(QColor(90, 96, 100), 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 3, 3);
    QFont f(QStringLiteral("Arial"));
    // Text size follows the strip height: a 20-pixel strip gets 14-pixel text, and anything under
    // 15 pixels stays at 9.
    f.setPixelSize(std::max(9, height() - 6));
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(120, 220, 235));
    // A label without a position, or a position without a label, is not drawn.
    const int n = static_cast<int>(std::min(labels_.size(), centres_.size()));
    for (int i = 0; i < n; ++i) {
        const int halfWidth = 60;
        p.drawText(QRect(centres_[i] - halfWidth, 0, 2 * halfWidth, height()), Qt::AlignCenter, labels_[i]);
    }
}

} // namespace qrm::params
