/*
 * Paints an option control as a shaded round mark followed by a one-line caption on a grey
 * background. The selected state comes from the OptionControl base through value() and decides
 * both the mark's colours and the caption colour. Clicks are only forwarded as the Click signal;
 * choosing the selection is left to the owner.
 */
#include "controls/C_Option/c_option.h"

#include "controls/common/accessible.h"

#include <QPainter>
#include <QRadialGradient>

namespace qrm::controls {

namespace {

constexpr QRgb Background = qRgb(127, 127, 127);
constexpr QRgb SelectedCaption = qRgb(255, 255, 0);
constexpr QRgb UnselectedCaption = qRgb(64, 64, 62);

QFont captionFont() {
    // 10.5 pt at 96 dpi, as pixels so the layout does not depend on the paint device.
    QFont f(QStringLiteral("Arial"));
    // A pixel size keeps the caption the same height whatever the screen resolution.
    f.setPixelSize(14);
    return f;
}

// A disc with a blue rim: yellow when selected, dark grey when not.
void drawMark(QPainter& p, bool selected) {
    // save and restore keep the antialiasing, pen and brush from reaching the caption drawn
    // afterwards.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(C_Option::MarkWidth / 2.0, C_Option::MarkHeight / 2.0);
    constexpr qreal radius = 6.6;
    // The gradient's centre sits up and to the left of the disc's centre, which puts the highlight
    // there.
    QRadialGradient face(centre - QPointF(2.0, 2.0), radius * 1.6);
    if (selected) {
        face.setColorAt(0.0, QColor(255, 255, 200));
        face.setColorAt(0.45, QColor(255, 236, 0));
        face.setColorAt(1.0, QColor(214, 170, 0));
    } else {
        face.setColorAt(0.0, QColor(104, 104, 104));
        face.setColorAt(0.5, QColor(70, 70, 70));
        face.setColorAt(1.0, QColor(44, 44, 44));
    }
    p.setPen(QPen(QColor(36, 84, 214), 1.8));
    p.setBrush(face);
    p.drawEllipse(centre, radius, radius);
    p.restore();
}

} // namespace

C_Option::C_Option(QWidget* parent) : OptionControl(parent) {
    installAccessibleFactory<C_Option, OptionAccessible<C_Option>>();
    setMinimumWidth(MinimumWidth);
    setFixedHeight(Height);
    // Starts just wide enough for the full caption area: 19 + 97 = 116 pixels.
    resize(CaptionLeft + CaptionWidth, Height);
}

QColor C_Option::captionColour() const {
    return QColor(value() ? SelectedCaption : UnselectedCaption);
}

void C_Option::setCaption(const QString& text) {
    caption_ = text;
    update();
}

void C_Option::readProperties(const DesignRecord& r) {
    // Caption is read before Value, and both fall back to the defaults the header gives.
    setCaption(recordString(r, "Caption", QStringLiteral("Label1")));
    setValue(recordBool(r, "Value", false));
}

void C_Option::writeProperties(DesignRecord& r) const {
    r.insert(QStringLiteral("Value"), value());
    r.insert(QStringLiteral("Caption"), caption_);
}

void C_Option::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(Background));
    drawMark(p, value());
    p.setFont(captionFont());
    p.setPen(captionColour());
    // The caption box is as tall as the mark and begins right of it, so text lines up with the
    // disc's top.
    p.drawText(QRect(CaptionLeft, 0, CaptionWidth, MarkHeight),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption_);
}

// Mark, caption or bare background: a click anywhere on the control is reported.
void C_Option::reportClick() {
    emit Click();
}

} // namespace qrm::controls
