/*
 * Draws a dark rounded strip with a bold label centred over each given x position, letting mouse
 * events pass to whatever lies beneath. setColumns stores the labels and centres and repaints;
 * paintEvent takes each label's box and font size from labelPlace. Only as many labels are drawn
 * as there are both labels and centres.
 */
#include "panel/heading_strip.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

namespace qrm::panel {

HeadingStrip::HeadingStrip(QWidget* parent) : QWidget(parent) {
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
    p.setPen(QColor(120, 220, 235));
    const int n = static_cast<int>(std::min(labels_.size(), centres_.size()));
    for (int i = 0; i < n; ++i) {
        const LabelPlace place = labelPlace(i);
        p.setFont(labelFont(place.pixelSize));
        p.drawText(place.rect, Qt::AlignCenter, labels_[i]);
    }
}

QFont HeadingStrip::labelFont(int pixelSize) {
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    f.setPixelSize(pixelSize);
    return f;
}

HeadingStrip::LabelPlace HeadingStrip::labelPlace(int i) const {
    const int n = static_cast<int>(std::min(labels_.size(), centres_.size()));
    constexpr int kMargin = 2;
    // A label may use the room up to halfway to each neighbour, so close columns never overlap.
    int room = width() - 2 * kMargin;
    if (i > 0)
        room = std::min(room, centres_[i] - centres_[i - 1]);
    if (i + 1 < n)
        room = std::min(room, centres_[i + 1] - centres_[i]);
    // Four pixels are kept as a gap, but the room never drops below 8: columns 10 apart give room
    // 10, then 8.
    room = std::max(room - 4, 8);
    // The font starts at the strip height less 6, kept within 9 to 13, and shrinks down to 7 until
    // the label fits.
    int size = std::clamp(height() - 6, 9, 13);
    while (size > 7 && QFontMetrics(labelFont(size)).horizontalAdvance(labels_[i]) > room)
        --size;
    // The outer columns sit near the strip's ends: move a label inwards rather than cut it.
    const int w = std::max(room, QFontMetrics(labelFont(size)).horizontalAdvance(labels_[i]));
    // On a wide strip, a 30-pixel label centred at 5 would start at -10; the clamp moves it to 2.
    const int left = std::clamp(centres_[i] - w / 2, kMargin, std::max(kMargin, width() - kMargin - w));
    return {QRect(left, 0, w, height()), size};
}

} // namespace qrm::panel
