/*
 * Draws a two-position slide switch and turns presses into an on/off picture plus a Click signal.
 * The widget holds the shown picture in on_, and the reported value is derived by comparing it
 * against invert_. The pointer handler and the accessibility action both change the picture
 * through showState, which repaints and sends the checked-state notification only on a real
 * change. Both then emit Click. Persisted settings cover only the style and the inversion.
 */
#include "controls/C_FlagBar/c_flag_bar.h"
#include "controls/common/twips.h"

#include "controls/common/accessible.h"
#include "controls/common/hand_cursor.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace qrm::controls {

namespace {

constexpr QRgb Background = qRgb(63, 63, 61);
// Presses are compared in twips rather than pixels, so the split stays at the picture's midpoint.
constexpr int HalfTwips = 420; // half of the 840-twip picture

// The slot with its lever at the left (off, grey, a circle) or at the right (on, blue, a bar); the rest of
// the slot empty and white.
void drawPicture(QPainter& p, bool on) {
    p.setRenderHint(QPainter::Antialiasing);
    // Half-pixel inset keeps the one-pixel border on whole pixels under antialiasing.
    const QRectF slot(0.5, 0.5, C_FlagBar::PictureWidth - 1.0, C_FlagBar::PictureHeight - 1.0);
    QLinearGradient well(slot.topLeft(), slot.bottomLeft());
    well.setColorAt(0.0, QColor(214, 214, 214));
    well.setColorAt(0.25, Qt::white);
    well.setColorAt(1.0, Qt::white);
    p.setPen(QPen(QColor(28, 28, 28), 1.0));
    p.setBrush(well);
    p.drawRoundedRect(slot, 4.5, 4.5);

    // Both lever positions are the same 26 x 18 shape; only the x offset differs.
    const QRectF lever = on ? QRectF(27.5, 2.5, 26.0, 18.0) : QRectF(2.5, 2.5, 26.0, 18.0);
    QLinearGradient face(lever.topLeft(), lever.bottomLeft());
    if (on) {
        face.setColorAt(0.0, QColor(122, 176, 246));
        face.setColorAt(0.5, QColor(44, 112, 214));
        face.setColorAt(1.0, QColor(22, 70, 160));
        p.setPen(QPen(QColor(14, 46, 112), 1.0));
    } else {
        face.setColorAt(0.0, QColor(236, 236, 236));
        face.setColorAt(0.5, QColor(184, 184, 184));
        face.setColorAt(1.0, QColor(132, 132, 132));
        p.setPen(QPen(QColor(78, 78, 78), 1.0));
    }
    p.setBrush(face);
    p.drawRoundedRect(lever, 3.0, 3.0);

    const QPointF c = lever.center();
    p.setBrush(Qt::NoBrush);
    if (on) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(c.x() - 1.0, c.y() - 5.5, 2.0, 11.0), 1.0, 1.0);
    } else {
        p.setPen(QPen(QColor(72, 72, 72), 1.6));
        p.drawEllipse(c, 4.5, 4.5);
    }
}

} // namespace

// What assistive technology sees: a check box that is checked while the on picture shows.
class FlagBarAccessible : public ControlAccessible {
public:
    explicit FlagBarAccessible(QWidget* w) : ControlAccessible(w, QAccessible::CheckBox) {}

    // Reports the picture, not value(), so with ValueInvert set a checked box can stand for a
    // false value.
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = flag()->isOn();
        return s;
    }
    QStringList actionNames() const override { return {pressAction(), toggleAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

protected:
    // Flips the picture even when the pointer would hit the half it already shows, so this is a
    // true toggle.
    void act(const QString& name) override {
        // A press on the half that flips the switch, as a pointer user would do.
        if (name == pressAction() || name == toggleAction()) {
            flag()->showState(!flag()->isOn());
            emit flag()->Click();
        }
    }

private:
    C_FlagBar* flag() const { return static_cast<C_FlagBar*>(widget()); }
};

C_FlagBar::C_FlagBar(QWidget* parent) : QWidget(parent) {
    installAccessibleFactory<C_FlagBar, FlagBarAccessible>();
    // paintEvent fills the whole rectangle first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(handCursor());
    setFixedSize(PictureWidth, PictureHeight);
}

void C_FlagBar::showState(bool on) {
    // A repeated state does nothing, so a press on the half already shown repaints nothing and
    // sends no checked-state notification.
    if (on == on_)
        return;
    on_ = on;
    update();
    notifyCheckedChanged(this);
}

void C_FlagBar::setValue(bool v) {
    // Example: with invert_ true, setValue(true) shows the off picture, and value() still returns
    // true.
    showState(v != invert_);
}

void C_FlagBar::setValueInvert(bool invert) {
    // on_ is kept, so the picture stays and value() flips.
    invert_ = invert;
    update();
}

void C_FlagBar::setButtonStyle(int style) {
    style_ = std::clamp(style, 0, 255);
    update();
}

void C_FlagBar::readProperties(const DesignRecord& r) {
    // "Value" is not persisted, so a loaded switch starts with the off picture.
    setButtonStyle(recordInt(r, "ButtonStyle", 0));
    setValueInvert(recordBool(r, "ValueInvert", false));
}

void C_FlagBar::writeProperties(DesignRecord& r) const {
    r.insert(QStringLiteral("ButtonStyle"), style_);
    r.insert(QStringLiteral("ValueInvert"), invert_);
}

void C_FlagBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(Background));
    if (style_ == 0)
        drawPicture(p, on_);
}

void C_FlagBar::mousePressEvent(QMouseEvent* event) {
    // x is the press position in twips; the split sits at half the picture width.
    const double x = event->position().x() * double(TwipsPerPixel);
    if (x > HalfTwips)
        showState(true);
    else if (x < HalfTwips)
        showState(false);
    event->accept();
    emit Click();
}

} // namespace qrm::controls
