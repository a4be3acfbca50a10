#include "controls/C_OptionEx/c_option_ex.h"

#include "controls/common/accessible.h"
#include "controls/common/hand_cursor.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace qrm::controls {

namespace {

constexpr QRgb Background = qRgb(63, 63, 61);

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

void drawFace(QPainter& p, QSizeF size, const Look& look, qreal radius) {
    const QRectF r(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, look.faceTop);
    g.setColorAt(1.0, look.faceBottom);
    p.setPen(QPen(look.border, 1.0));
    p.setBrush(g);
    p.drawRoundedRect(r, radius, radius);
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
        bowl.moveTo(1.0, 8.6);
        bowl.cubicTo(3.6, 6.2, 7.4, 6.8, 6.0, 10.0);
        bowl.cubicTo(5.2, 11.8, 3.0, 13.0, 1.0, 14.0);
        p.setPen(QPen(colour, 1.6));
        p.drawPath(bowl);
        break;
    }
    case Sign::Natural:
        p.setPen(thin);
        p.drawLine(QPointF(1.2, 0.0), QPointF(1.2, 10.8));
        p.drawLine(QPointF(5.3, 3.2), QPointF(5.3, 14.0));
        p.setPen(thick);
        p.drawLine(QPointF(1.2, 5.0), QPointF(5.3, 3.8));
        p.drawLine(QPointF(1.2, 10.2), QPointF(5.3, 9.0));
        break;
    case Sign::Sharp:
        p.setPen(thin);
        p.drawLine(QPointF(2.0, 1.0), QPointF(2.0, 14.0));
        p.drawLine(QPointF(4.6, 0.0), QPointF(4.6, 13.0));
        p.setPen(thick);
        p.drawLine(QPointF(0.0, 5.4), QPointF(6.5, 3.8));
        p.drawLine(QPointF(0.0, 10.2), QPointF(6.5, 8.6));
        break;
    }
}

void drawKey(QPainter& p, QSize size, int index, bool selected) {
    const Look look = keyLook(selected);
    drawFace(p, size, look, 4.0);
    const Sign sign = index < 5 ? Sign::Flat : index == 5 ? Sign::Natural : Sign::Sharp;
    const QString digit = index == 5 ? QString() : QString::number(index < 5 ? index + 1 : index - 5);

    const QFont font = captionFont(13);
    const QFontMetricsF fm(font);
    constexpr qreal signWidth = 6.5;
    constexpr qreal gap = 1.5;
    const qreal digitWidth = digit.isEmpty() ? 0.0 : fm.horizontalAdvance(digit);
    const qreal total = signWidth + (digit.isEmpty() ? 0.0 : gap + digitWidth);
    const qreal left = (size.width() - total) / 2.0;
    const qreal top = (size.height() - 14.0) / 2.0;

    p.save();
    p.translate(left, top);
    drawSign(p, sign, look.caption);
    p.restore();
    if (!digit.isEmpty()) {
        p.setFont(font);
        p.setPen(look.caption);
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
    const qreal baseline = (size.height() + fm.capHeight()) / 2.0;
    p.drawText(QPointF(x, baseline), word);
}

void drawPicture(QPainter& p, int index, bool selected) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QSize size = C_OptionEx::pictureSize(index);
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

C_OptionEx::C_OptionEx(QWidget* parent) : QWidget(parent) {
    installAccessibleFactory<C_OptionEx, OptionAccessible<C_OptionEx>>();
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(handCursor());
    setFixedSize(pictureSize(0));
}

QSize C_OptionEx::pictureSize(int index) {
    if (index < 0 || index >= PictureCount)
        return {};
    if (index <= 10)
        return {36, 22}; // 540 x 330 twips
    if (index <= 13)
        return {44, 22}; // 660 x 330 twips
    return {42, 24};     // 630 x 360 twips
}

void C_OptionEx::setValue(bool selected) {
    if (selected == value_)
        return;
    value_ = selected;
    update();
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent ev(this, changed);
        QAccessible::updateAccessibility(&ev);
    }
}

void C_OptionEx::setButtonIndex(int index) {
    index_ = std::clamp(index, 0, 255);
    if (hasPicture())
        setFixedSize(pictureSize(index_));
    update();
}

void C_OptionEx::readProperties(const DesignRecord& r) {
    setValue(recordBool(r, "Value", false));
    setButtonIndex(recordInt(r, "ButtonIndex", 0));
}

void C_OptionEx::writeProperties(DesignRecord& r) const {
    r.insert(QStringLiteral("Value"), value_);
    r.insert(QStringLiteral("ButtonIndex"), index_);
}

void C_OptionEx::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(Background));
    if (hasPicture())
        drawPicture(p, index_, value_);
}

void C_OptionEx::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton && hasPicture();
    event->accept();
}

void C_OptionEx::mouseReleaseEvent(QMouseEvent* event) {
    // A click is a press and release on the picture; the owner then decides the selection.
    const bool click =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click)
        emit Click();
}

} // namespace qrm::controls
