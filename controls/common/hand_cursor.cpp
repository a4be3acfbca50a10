/*
 * Paints a white, black-outlined hand with a raised index finger into a transparent 32 by 32
 * pixmap and turns it into a cursor, so only the hand's shape is opaque.
 */
#include "controls/common/hand_cursor.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace qrm::controls {

QCursor handCursor() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Index finger up from (5, 0), the other fingers folded into the palm.
    QPainterPath hand;
    hand.moveTo(3.5, 2.5);
    hand.quadTo(5.5, -0.5, 7.5, 2.5);
    hand.lineTo(7.5, 12.5);
    hand.quadTo(9.5, 10.5, 11.5, 12.5);
    hand.quadTo(13.5, 10.5, 15.5, 13.0);
    hand.quadTo(17.5, 11.5, 19.5, 14.0);
    hand.lineTo(19.5, 22.0);
    hand.quadTo(19.0, 27.5, 15.5, 29.5);
    hand.lineTo(7.5, 29.5);
    hand.quadTo(4.5, 26.0, 0.5, 19.5);
    hand.quadTo(0.5, 16.0, 3.5, 18.0);
    hand.closeSubpath();
    p.setPen(QPen(Qt::black, 1.0));
    p.setBrush(Qt::white);
    p.drawPath(hand);
    // Two short strokes run from the knuckle bumps down into the palm to set the folded fingers
    // apart.
    p.drawLine(QPointF(11.5, 12.5), QPointF(11.5, 17.0));
    p.drawLine(QPointF(15.5, 13.0), QPointF(15.5, 17.5));
    p.end();
    // The hotspot (5, 0) is the top of the raised fingertip, where the click lands; the painter is
    // ended first so the pixmap is complete when the cursor takes it.
    return QCursor(pm, 5, 0);
}

} // namespace qrm::controls
