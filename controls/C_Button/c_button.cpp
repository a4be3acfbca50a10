#include "controls/C_Button/c_button.h"
#include "controls/common/twips.h"

#include "controls/common/accessible.h"
#include <QAccessible>
#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace qrm::controls {

namespace {

bool validSet(int index) {
    return index == 0 || index == 1;
}
bool validState(int state) {
    return state >= C_Button::Normal && state <= C_Button::Pressed;
}

QSize pictureSize(int set) {
    return set == 1 ? QSize(43, 23) : QSize(63, 26);
}

// The artwork: a dark slate key with a bevel. Hover lifts it and lights the rim, pressed sinks it.
void drawFace(QPainter& p, const QRectF& r, int state) {
    struct Colours {
        QColor rim, top, bottom, shine;
    };
    static const Colours looks[] = {
        {QColor(14, 17, 21), QColor(82, 92, 104), QColor(36, 41, 48), QColor(255, 255, 255, 70)},
        {QColor(86, 168, 214), QColor(100, 116, 132), QColor(44, 52, 62), QColor(255, 255, 255, 110)},
        {QColor(8, 10, 12), QColor(28, 32, 38), QColor(58, 66, 76), QColor(0, 0, 0, 90)},
    };
    const Colours& c = looks[state];
    const qreal radius = r.height() * 0.22;
    p.setRenderHint(QPainter::Antialiasing);

    const QRectF outer = r.adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient body(outer.topLeft(), outer.bottomLeft());
    body.setColorAt(0.0, c.top);
    body.setColorAt(0.55, c.top.darker(115).lighter(100));
    body.setColorAt(1.0, c.bottom);
    p.setPen(QPen(c.rim, 1.0));
    p.setBrush(body);
    p.drawRoundedRect(outer, radius, radius);

    // A thin bevel line just inside the rim: light along the top when raised, a shadow when sunk.
    const QRectF inner = outer.adjusted(1.0, 1.0, -1.0, -1.0);
    QPainterPath bevel;
    bevel.moveTo(inner.left(), inner.bottom() - radius);
    bevel.lineTo(inner.left(), inner.top() + radius);
    bevel.quadTo(inner.topLeft(), QPointF(inner.left() + radius, inner.top()));
    bevel.lineTo(inner.right() - radius, inner.top());
    bevel.quadTo(inner.topRight(), QPointF(inner.right(), inner.top() + radius));
    p.setPen(QPen(c.shine, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(bevel);

    if (state != C_Button::Pressed) {
        // Gloss over the upper half.
        QLinearGradient gloss(inner.topLeft(), QPointF(inner.left(), inner.center().y()));
        gloss.setColorAt(0.0, QColor(255, 255, 255, state == C_Button::Hover ? 46 : 30));
        gloss.setColorAt(1.0, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(gloss);
        p.drawRoundedRect(QRectF(inner.left(), inner.top(), inner.width(), inner.height() / 2), radius - 1,
                          radius - 1);
    }
}

class ButtonAccessible : public ControlAccessible {
public:
    explicit ButtonAccessible(C_Button* button) : ControlAccessible(button, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        const QString own = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && own.isEmpty())
            return button()->caption();
        return own;
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.pressed = button()->isPressed();
        return s;
    }
    QStringList actionNames() const override {
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }

protected:
    void act(const QString& name) override {
        if (name == pressAction())
            emit button()->Click();
        else
            ControlAccessible::act(name);
    }

private:
    C_Button* button() const { return static_cast<C_Button*>(widget()); }
};

} // namespace

C_Button::C_Button(QWidget* parent) : QWidget(parent) {
    installAccessibleFactory<C_Button, ButtonAccessible>();
    setMouseTracking(true); // the hover look follows plain moves, not only drags
    resizeToPicture();
    applyLook();
}

void C_Button::setState(int state) {
    if (state == state_)
        return;
    state_ = state;
    applyLook();
    update();
}

void C_Button::setCaption(const QString& caption) {
    caption_ = caption;
    resizeToPicture();
    update();
}

void C_Button::setButtonIndex(int index) {
    buttonIndex_ = index;
    resizeToPicture();
    applyLook();
    update();
}

void C_Button::readProperties(const DesignRecord& record) {
    setButtonIndex(recordInt(record, "ButtonIndex", 0));
    setCaption(recordString(record, "Caption", QStringLiteral("按钮")));
}

void C_Button::writeProperties(DesignRecord& record) const {
    record.insert(QStringLiteral("ButtonIndex"), buttonIndex_);
    record.insert(QStringLiteral("Caption"), caption_);
}

QSize C_Button::sizeHint() const {
    return validSet(buttonIndex_) ? pictureSize(buttonIndex_) : size();
}

QFont C_Button::captionFont() const {
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(captionPointSize_);
    return f;
}

// The caption's size follows the set; its colour and height follow the look, and an unknown look leaves
// them as they were.
void C_Button::applyLook() {
    if (validSet(buttonIndex_))
        captionPointSize_ = buttonIndex_ == 1 ? 8 : 12;
    if (!validState(state_))
        return;
    captionColour_ = state_ == Pressed ? QColor(192, 192, 255) : QColor(223, 225, 227);
    // Whole pixels, as a label is placed: 5, 4 and 6, so the caption visibly rises a pixel on hover and sinks
    // one when pressed. Fractional tops would round 70 and 80 twips to the same row.
    static constexpr int topTwips[] = {80, 70, 90};
    captionTop_ = topTwips[state_] / TwipsPerPixel;
}

void C_Button::resizeToPicture() {
    if (validSet(buttonIndex_))
        setFixedSize(pictureSize(buttonIndex_));
}

void C_Button::paintEvent(QPaintEvent*) {
    if (!validSet(buttonIndex_))
        return;
    QPainter p(this);
    if (validState(state_))
        drawFace(p, QRectF(QPointF(0, 0), QSizeF(pictureSize(buttonIndex_))), state_);
    if (caption_.isEmpty())
        return;
    p.setFont(captionFont());
    p.setPen(captionColour_);
    // Centred on the control, even when the caption is wider than the face.
    const qreal w = width();
    p.drawText(QRectF(-w, captionTop_, 3 * w, height()), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
               caption_);
}

void C_Button::mousePressEvent(QMouseEvent* event) {
    pressed_ = true;
    setState(Pressed);
    event->accept();
}

// While a button is held Qt keeps the mouse grabbed and holds the leave notice back until the release, so
// the pointer's going and coming back during a press is followed here.
void C_Button::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (!rect().contains(event->position().toPoint())) {
        pointerLeft();
        return;
    }
    setState(pressed_ ? Pressed : Hover);
    pointerEntered();
}

// Any button raises Click, wherever the pointer is when it comes up.
void C_Button::mouseReleaseEvent(QMouseEvent* event) {
    pressed_ = false;
    setState(Hover);
    event->accept();
    emit Click();
}

void C_Button::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    pointerEntered();
}

void C_Button::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    pointerLeft();
}

void C_Button::pointerEntered() {
    if (pointerInside_)
        return;
    pointerInside_ = true;
    setState(Hover);
    emit MouseEnter();
}

// Pressed stays as it is: a release delivered later still clicks.
void C_Button::pointerLeft() {
    if (!pointerInside_)
        return;
    pointerInside_ = false;
    setState(Normal);
    emit MouseLeave();
}

void C_Button::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    resizeToPicture();
}

} // namespace qrm::controls
