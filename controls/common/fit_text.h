#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>

namespace qrm::controls {

// The font to draw a text in a box that is too narrow for it at the design's font: the same face and size
// with the letters set closer, by at most a pixel each; the font itself when the text fits.
inline QFont fittedFont(QFont font, const QString& text, qreal width) {
    for (int quarter = 0; quarter >= -4; --quarter) {
        font.setLetterSpacing(QFont::AbsoluteSpacing, quarter / 4.0);
        if (QFontMetricsF(font).horizontalAdvance(text) <= width)
            break;
    }
    return font;
}

} // namespace qrm::controls
