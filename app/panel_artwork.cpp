/*
 * Paints the main window's artwork with QPainter alone. paintPanelBackground lays down the brushed
 * face first, then a header bar sized from the highest panel, then a raised panel or recessed
 * display for each ArtworkPanel, so each layer covers the one before it. panelIcon draws one
 * plate-and-fader design at four pixmap sizes into a single QIcon.
 */
#include "app/panel_artwork.h"

#include "panel/panel_look.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace qrm {

namespace {

// The shadow is the same rounded path shifted 1.5 right and 2 down and filled first, so the panel
// body covers all of it but a sliver along the bottom and right; the rim fades from light at the
// top to dark at the bottom.
void drawRaisedPanel(QPainter& p, const QRectF& r) {
    QPainterPath path;
    path.addRoundedRect(r, 5, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawPath(path.translated(1.5, 2));
    p.setBrush(panel::look::FrameBackground);
    p.drawPath(path);
    QLinearGradient rim(r.topLeft(), r.bottomLeft());
    rim.setColorAt(0, QColor(120, 126, 130));
    rim.setColorAt(1, QColor(34, 36, 38));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QBrush(rim), 1));
    p.drawPath(path);
}

// No shadow here, and the rim runs dark at the top to light at the bottom, the reverse of
// drawRaisedPanel.
void drawDisplay(QPainter& p, const QRectF& r) {
    QPainterPath path;
    path.addRoundedRect(r, 4, 4);
    QLinearGradient glass(r.topLeft(), r.bottomLeft());
    glass.setColorAt(0, QColor(6, 22, 28));
    glass.setColorAt(1, QColor(10, 34, 40));
    p.setBrush(glass);
    QLinearGradient rim(r.topLeft(), r.bottomLeft());
    rim.setColorAt(0, QColor(10, 10, 12));
    rim.setColorAt(1, QColor(110, 116, 120));
    p.setPen(QPen(QBrush(rim), 1.5));
    p.drawPath(path);
}

void drawScrew(QPainter& p, QPointF c) {
    QRadialGradient g(c - QPointF(1, 1), 5);
    g.setColorAt(0, QColor(170, 174, 178));
    g.setColorAt(1, QColor(60, 62, 66));
    p.setPen(QPen(QColor(20, 20, 22), 0.8));
    p.setBrush(g);
    p.drawEllipse(c, 4, 4);
    p.setPen(QPen(QColor(35, 36, 38), 1.2));
    p.drawLine(c + QPointF(-2.5, 2.5), c + QPointF(2.5, -2.5));
}

} // namespace

void paintPanelBackground(QPainter& p, QSize size, const std::vector<ArtworkPanel>& panels) {
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all(QPointF(0, 0), QSizeF(size));
    QLinearGradient face(all.topLeft(), all.bottomLeft());
    face.setColorAt(0, QColor(42, 45, 49));
    face.setColorAt(0.5, QColor(30, 32, 35));
    face.setColorAt(1, QColor(22, 23, 26));
    p.fillRect(all, face);
    // Fine horizontal brushing.
    for (int y = 0; y < size.height(); y += 3) {
        // Lines fall on every third row and alternate in strength: y 0 gives (0/3)%2 = 0 and alpha
        // 9, y 3 gives 1 and alpha 5.
        p.setPen(QColor(255, 255, 255, (y / 3) % 2 ? 5 : 9));
        p.drawLine(0, y, size.width(), y);
    }

    // Header bar above the first panel, with the product line at its right.
    int header = size.height();
    for (const ArtworkPanel& panel : panels)
        header = std::min(header, panel.rect.top());
    // header is the smallest panel top, or the full height when there are no panels, and the bar
    // stops 8 pixels above it; a first panel at top 40 gives a bar of 32 and a font of clamp(9.6,
    // 10, 14) = 10 pixels.
    const qreal bar = std::max(0, header - 8);
    if (bar > 0) {
        QLinearGradient band(0, 0, 0, bar);
        band.setColorAt(0, QColor(56, 60, 65));
        band.setColorAt(1, QColor(34, 36, 40));
        p.fillRect(QRectF(0, 0, size.width(), bar), band);
        p.setPen(QPen(QColor(0, 170, 200), 1.5));
        p.drawLine(QPointF(0, bar), QPointF(size.width(), bar));
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(qRound(std::clamp(bar * 0.3, 10.0, 14.0)));
        font.setBold(true);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 2.5);
        p.setFont(font);
        p.setPen(QColor(150, 160, 170));
        // The text box stops 34 pixels short of the right edge, which leaves room for the screw
        // centred 16 pixels from that edge.
        p.drawText(QRectF(0, 0, size.width() - 34, bar), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("KARAOKE EFFECT PROCESSOR"));
        drawScrew(p, QPointF(size.width() - 16, bar / 2));
    }

    for (const ArtworkPanel& panel : panels) {
        // Insetting by half a pixel puts the antialiased 1-pixel rim on pixel centres inside the
        // rect rather than smeared across two pixels.
        const QRectF r = QRectF(panel.rect).adjusted(0.5, 0.5, -0.5, -0.5);
        if (panel.display)
            drawDisplay(p, r);
        else
            drawRaisedPanel(p, r);
    }
}

QIcon panelIcon() {
    QIcon icon;
    // Each size repeats one design on a 16-unit grid scaled by u; for s = 48, u = 3, so the plate
    // spans 1.5 to 46.5 with corner radius 9.
    for (int s : {16, 32, 48, 64}) {
        QPixmap pm(s, s);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal u = s / 16.0;
        QLinearGradient plate(0, 0, 0, s);
        plate.setColorAt(0, QColor(70, 74, 78));
        plate.setColorAt(1, QColor(28, 30, 33));
        p.setPen(QPen(QColor(0, 190, 220), u * 0.8));
        p.setBrush(plate);
        p.drawRoundedRect(QRectF(0.5 * u, 0.5 * u, 15 * u, 15 * u), 3 * u, 3 * u);
        // Three fader grooves with their knobs at different heights.
        const qreal knobs[3] = {5, 9, 7};
        for (int i = 0; i < 3; ++i) {
            const qreal x = (4 + 4 * i) * u;
            p.setPen(QPen(QColor(15, 15, 15), 1.2 * u));
            p.drawLine(QPointF(x, 3 * u), QPointF(x, 13 * u));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(150, 153, 156));
            p.drawRect(QRectF(x - 1.6 * u, (knobs[i] - 1) * u, 3.2 * u, 2 * u));
            p.setBrush(QColor(230, 180, 60));
            p.drawRect(QRectF(x - 1.6 * u, (knobs[i] - 0.25) * u, 3.2 * u, 0.5 * u));
        }
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace qrm
