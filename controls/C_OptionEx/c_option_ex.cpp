/*
 * Paints one of a set of picture buttons chosen by ButtonIndex, as opposed to a single shared
 * artwork. Indexes 0 to 10 are key buttons showing a flat, natural or sharp sign with a digit. 11
 * to 13 are input words on the same key face. From 14 upward are panel words on a dark face.
 * pictureSize gives each group its fixed widget size, and setButtonIndex applies it. paintEvent
 * draws the picture from the index and the base class's value(). Clicks are only forwarded, and
 * the owner sets the selection.
 */
#include "controls/C_OptionEx/c_option_ex.h"

#include "controls/common/accessible.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>

namespace qrm::controls {

namespace {

constexpr QRgb Background = qRgb(63, 63, 61);

// Natural and Sharp share drawStrokes; Flat is a stem with a curved bowl.
enum class Sign { Flat, Natural, Sharp };

struct Look {
    QColor faceTop, faceBottom, border, caption;
};

// Keys and input words: red on a yellow key when selected, grey on a white key when not.
Look keyLook(bool selected) {
    if (selected)
        return {QColor(255, 240, 120), QColor(238, 196, 0), QColor(150, 110, 0), QColor(214, 18, 18)};
    return {QColor(255, 255, 255), QColor(214, 214, 210), QColor(118, 118, 116), QColor(112, 112, 112)};
}

// Mute, Lock, Reset: dark red on yellow when selected, white on black when not.
Look panelLook(bool selected) {
    if (selected)
        return {QColor(255, 240, 120), QColor(238, 196, 0), QColor(150, 110, 0), QColor(128, 0, 0)};
    return {QColor(48, 48, 48), QColor(0, 0, 0), QColor(104, 104, 104), QColor(255, 255, 255)};
}

QFont captionFont(int pixelSize) {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixelSize);
    f.setBold(true);
    return f;
}

// The half-pixel inset keeps the one-pixel border crisp under antialiasing.
void drawFace(QPainter& p, QSizeF size, const Look& look, qreal radius) {
    const QRectF r(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, look.faceTop);
    g.setColorAt(1.0, look.faceBottom);
    p.setPen(QPen(look.border, 1.0));
    p.setBrush(g);
    p.drawRoundedRect(r, radius, radius);
}

// The natural and the sharp: two thin upright strokes crossed by two thick slanting ones.
void drawStrokes(QPainter& p, const QPen& thin, const std::array<QLineF, 2>& uprights, const QPen& thick,
                 const std::array<QLineF, 2>& bars) {
    p.setPen(thin);
    for (const QLineF& line : uprights)
        p.drawLine(line);
    p.setPen(thick);
    for (const QLineF& line : bars)
        p.drawLine(line);
}

// The accidental in a box 6.5 wide and 14 high with its top-left at the origin, drawn as strokes so it needs
// no music font.
void drawSign(QPainter& p, Sign sign, const QColor& colour) {
    p.setBrush(Qt::NoBrush);
    const QPen thin(colour, 1.3, Qt::SolidLine, Qt::FlatCap);
    const QPen thick(colour, 2.1, Qt::SolidLine, Qt::FlatCap);
    switch (sign) {
    case Sign::Flat: {
        p.setPen(thin);
        p.drawLine(QPointF(1.0, 0.0), QPointF(1.0, 14.0));
        QPainterPath bowl;
        // The bowl starts partway down the stem and closes at its foot, so the stem and curve meet
        // at the bottom.
        bowl.moveTo(1.0, 8.6);
        bowl.cubicTo(3.6, 6.2, 7.4, 6.8, 6.0, 10.0);
        bowl.cubicTo(5.2, 11.8, 3.0, 13.0, 1.0, 14.0);
        p.setPen(QPen(colour, 1.6));
        p.drawPath(bowl);
        break;
    }
    case Sign::Natural:
        drawStrokes(p, thin, {QLineF(1.2, 0.0, 1.2, 10.8), QLineF(5.3, 3.2, 5.3, 14.0)}, thick,
                    {QLineF(1.2, 5.0, 5.3, 3.8), QLineF(1.2, 10.2, 5.3, 9.0)});
        break;
    case Sign::Sharp:
        drawStrokes(p, thin, {QLineF(2.0, 1.0, 2.0, 14.0), QLineF(4.6, 0.0, 4.6, 13.0)}, thick,
                    {QLineF(0.0, 5.4, 6.5, 3.8), QLineF(0.0, 10.2, 6.5, 8.6)});
        break;
    }
}

void drawKey(QPainter& p, QSize size, int index, bool selected) {
    const Look look = keyLook(selected);
    drawFace(p, size, look, 4.0);
    // Example: index 2 is a flat with digit 3, index 5 a lone natural, and index 7 a sharp with
    // digit 2.
    const Sign sign = index < 5 ? Sign::Flat : index == 5 ? Sign::Natural : Sign::Sharp;
    const QString digit = index == 5 ? QString() : QString::number(index < 5 ? index + 1 : index - 5);

    const QFont font = captionFont(13);
    const QFontMetricsF fm(font);
    constexpr qreal signWidth = 6.5;
    constexpr qreal gap = 1.5;
    const qreal digitWidth = digit.isEmpty() ? 0.0 : fm.horizontalAdvance(digit);
    const qreal total = signWidth + (digit.isEmpty() ? 0.0 : gap + digitWidth);
    // The sign and digit are centred as one group; for index 5 there is no digit, so left = (36 -
    // 6.5) / 2 = 14.75.
    const qreal left = (size.width() - total) / 2.0;
    // The 14-high sign box is centred vertically; on a 22-high key, top = 4.
    const qreal top = (size.height() - 14.0) / 2.0;

    p.save();
    p.translate(left, top);
    drawSign(p, sign, look.caption);
    p.restore();
    if (!digit.isEmpty()) {
        p.setFont(font);
        p.setPen(look.caption);
        // Centres the digit's capital height inside the sign's 14-pixel box, so digit and sign
        // share a middle line.
        const qreal baseline = top + 14.0 - (14.0 - fm.capHeight()) / 2.0;
        p.drawText(QPointF(left + signWidth + gap, baseline), digit);
    }
}

void drawWord(QPainter& p, QSize size, const QString& word, const Look& look, qreal radius, int pixelSize) {
    drawFace(p, size, look, radius);
    const QFont font = captionFont(pixelSize);
    const QFontMetricsF fm(font);
    p.setFont(font);
    p.setPen(look.caption);
    const qreal x = (size.width() - fm.horizontalAdvance(word)) / 2.0;
    // Puts the middle of the capital height on the middle of the face.
    const qreal baseline = (size.height() + fm.capHeight()) / 2.0;
    p.drawText(QPointF(x, baseline), word);
}

void drawPicture(QPainter& p, int index, bool selected) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QSize size = C_OptionEx::pictureSize(index);
    // The key pictures have no word; the word table starts at index 11, hence words[index - 11].
    if (index <= 10) {
        drawKey(p, size, index, selected);
        return;
    }
    static const char* const words[] = {"AUTO", "AUX", "BGM", "Mute", "Lock", "Reset"};
    const QString word = QString::fromLatin1(words[index - 11]);
    if (index <= 13)
        drawWord(p, size, word, keyLook(selected), 4.0, 11);
    else
        drawWord(p, size, word, panelLook(selected), 5.0, 11);
}

} // namespace

C_OptionEx::C_OptionEx(QWidget* parent) : OptionControl(parent) {
    installAccessibleFactory<C_OptionEx, OptionAccessible<C_OptionEx>>();
    setFixedSize(pictureSize(0));
}

QSize C_OptionEx::pictureSize(int index) {
    // An index with no picture gets an empty size.
    if (index < 0 || index >= PictureCount)
        return {};
    if (index <= 10)
        return {36, 22}; // 540 x 330 twips
    if (index <= 13)
        return {44, 22}; // 660 x 330 twips
    return {42, 24};     // 630 x 360 twips
}

void C_OptionEx::setButtonIndex(int index) {
    index_ = std::clamp(index, 0, 255);
    // An index without a picture keeps the previous size, and paintEvent then shows only the
    // background.
    if (hasPicture())
        setFixedSize(pictureSize(index_));
    update();
}

void C_OptionEx::readProperties(const DesignRecord& r) {
    // Value is read before ButtonIndex; a missing index falls back to the first key picture.
    setValue(recordBool(r, "Value", false));
    setButtonIndex(recordInt(r, "ButtonIndex", 0));
}

void C_OptionEx::writeProperties(DesignRecord& r) const {
    r.insert(QStringLiteral("Value"), value());
    r.insert(QStringLiteral("ButtonIndex"), index_);
}

void C_OptionEx::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(Background));
    if (hasPicture())
        drawPicture(p, index_, value());
}

// A click is a press and release on the picture; the owner then decides the selection.
void C_OptionEx::reportClick() {
    // Emits Click only; selection changes are left to the owner.
    emit Click();
}

} // namespace qrm::controls
