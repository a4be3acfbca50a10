#include "controls/C_ScrollBar/c_scroll_bar.h"

#include "controls/C_ScrollBar/value_tip.h"
#include "controls/common/accessible.h"
#include "controls/common/fit_text.h"
#include "controls/common/hand_cursor.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCursor>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStringList>
#include <QtMath>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace qrm::controls {

namespace {

// Knob zone, horizontally; vertically it is the knob centre +-6.
constexpr int ZoneLeft = 33;
constexpr int ZoneRight = 69;

// Caption boxes: right-aligned 32 x 12 at the left edge, level with the top, middle and bottom major tick.
constexpr int CaptionWidth = 32;
constexpr int CaptionHeight = 12;

QFont arial(int pixelSize) {
    // Pixel sizes (6.75 pt = 9 px, 7.5 pt = 10 px at 96 dpi) keep the layout independent of the paint device.
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixelSize);
    return f;
}

const QFont& titleFont() {
    static const QFont f = arial(9);
    return f;
}

const QFont& smallFont() {
    static const QFont f = arial(10);
    return f;
}

// A line from (x1, y) to (x2, y), the end point excluded, with a pen w pixels wide centred on y.
void hLine(QPainter& p, int x1, int x2, int y, int w, QRgb c) {
    p.fillRect(QRect(x1, y - w / 2, x2 - x1, w), QColor(c));
}

void vLine(QPainter& p, int x, int y1, int y2, int w, QRgb c) {
    p.fillRect(QRect(x - w / 2, y1, w, y2 - y1), QColor(c));
}

} // namespace

int roundHalfEven(double x) {
    if (!(x > double(INT_MIN)))
        return INT_MIN;
    if (!(x < double(INT_MAX)))
        return INT_MAX;
    const double f = std::floor(x);
    const double d = x - f;
    double r = f;
    if (d > 0.5 || (d == 0.5 && std::fmod(f, 2.0) != 0.0))
        r = f + 1.0;
    return static_cast<int>(r);
}

// What assistive technology sees: a slider with the read-out as its value text.
class ScrollBarAccessible : public ValueControlAccessible {
public:
    explicit ScrollBarAccessible(QWidget* w) : ValueControlAccessible(w, QAccessible::Slider) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return bar()->valueTip();
        return ValueControlAccessible::text(t);
    }

    QVariant currentValue() const override { return bar()->value(); }
    QVariant maximumValue() const override { return bar()->maxValue(); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

    QStringList actionNames() const override { return {increaseAction(), decreaseAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

protected:
    void setValueByUser(const QVariant& v) override { bar()->userSetValue(v.toInt()); }
    void act(const QString& name) override {
        if (name == increaseAction())
            bar()->stepBy(1);
        else if (name == decreaseAction())
            bar()->stepBy(-1);
    }

private:
    C_ScrollBar* bar() const { return static_cast<C_ScrollBar*>(widget()); }
};

C_ScrollBar::C_ScrollBar(QWidget* parent) : QWidget(parent) {
    installAccessibleFactory<C_ScrollBar, ScrollBarAccessible>();
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true); // the hot state follows the pointer without a button held
    setFocusPolicy(Qt::ClickFocus);
    setFixedHeight(ShortHeight);
    resize(73, ShortHeight);
}

float C_ScrollBar::pixelsPerStep() const {
    return (tall_ ? 69.0f : 58.0f) / static_cast<float>(max_);
}

// Single precision on purpose, here and in the drag: in double, 3.45 x 10 rounds to 35 where the design's
// single-precision product 34.5 rounds to 34, and the knob would sit a pixel off its tick.
int C_ScrollBar::knobCentre() const {
    const float offset = pixelsPerStep() * static_cast<float>(max_ - value_);
    return roundHalfEven(offset) + TrackTop + 8;
}

QRect C_ScrollBar::readOutBox() const {
    // Inside the sunken box's 2-pixel edges.
    return QRect(TrackLeft + 1, 15, 31, 12);
}

QFont C_ScrollBar::tipFont() const {
    return fittedFont(smallFont(), tip_, readOutBox().width());
}

QRect C_ScrollBar::tipRect() const {
    // From x0 + 3 as designed; a text too long for that is moved left so it still ends inside the box.
    const QFontMetricsF fm(tipFont());
    const int width = static_cast<int>(std::ceil(fm.horizontalAdvance(tip_)));
    const QRect box = readOutBox();
    const int left = std::max(box.left(), std::min(TrackLeft + 3, box.right() + 1 - width));
    return QRect(left, 15, width, static_cast<int>(std::ceil(fm.height())));
}

QRect C_ScrollBar::titleRect() const {
    const QFontMetrics fm(titleFont());
    const int w = fm.horizontalAdvance(title_);
    return QRect(51 - w / 2, 1, w, fm.height());
}

void C_ScrollBar::setValue(int v) {
    const int clamped = std::clamp(v, 0, max_);
    value_ = clamped;
    reformatTip();
    update();
    notifyValueChanged();
}

void C_ScrollBar::setMaxValue(int max) {
    // The scale divides by the maximum: anything below 1 is taken as 1.
    max_ = std::max(1, max);
    value_ = roundHalfEven(max_ / 2.0);
    reformatTip();
    update();
    notifyValueChanged();
}

void C_ScrollBar::setMaxValuePreview(int max) {
    max_ = std::max(1, max);
    value_ = std::min(value_, max_);
    reformatTip();
    update();
    notifyValueChanged();
}

void C_ScrollBar::setValueTip(const QString& text) {
    tip_ = text;
    describeReadOut(this, spokenCaption_, tip_);
    update();
}

void C_ScrollBar::setSpokenCaption(const QString& caption) {
    spokenCaption_ = caption;
    describeReadOut(this, spokenCaption_, tip_);
}

void C_ScrollBar::setValueTipType(int type) {
    tipType_ = type;
    reformatTip();
    update();
}

void C_ScrollBar::setTitle(const QString& text) {
    title_ = text;
    update();
}

void C_ScrollBar::setTitleVisible(bool visible) {
    titleVisible_ = visible;
    update();
}

void C_ScrollBar::setShowSize(bool tall) {
    tall_ = tall;
    setFixedHeight(tall ? TallHeight : ShortHeight);
    update();
}

void C_ScrollBar::setCaption(int index, const QString& text) {
    captions_[index] = text;
    update();
}

void C_ScrollBar::reformatTip() {
    if (auto text = formatValueTip(tipType_, value_))
        tip_ = *text;
    describeReadOut(this, spokenCaption_, tip_);
}

void C_ScrollBar::notifyValueChanged() {
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent ev(this, value_);
        QAccessible::updateAccessibility(&ev);
    }
}

void C_ScrollBar::readProperties(const DesignRecord& r) {
    const QString none = QStringLiteral("None");
    setMaxValue(recordInt(r, "MaxValue", 10));
    setTitle(recordString(r, "Title", none));
    setValueTip(recordString(r, "ValueTip", none));
    setText1(recordString(r, "Text1", none));
    setText2(recordString(r, "Text2", none));
    setText3(recordString(r, "Text3", none));
    setEnabled(recordBool(r, "Enabled", true));
    setShowSize(recordBool(r, "ShowSize", false));
    setTitleVisible(recordBool(r, "TitleVisible", true));
    setValueGlobal(recordBool(r, "ValueGlobal", false));
    setValueTipType(recordInt(r, "ValueTipType", 0));
    reformatTip();
    update();
}

void C_ScrollBar::writeProperties(DesignRecord& r) const {
    r.insert(QStringLiteral("MaxValue"), max_);
    r.insert(QStringLiteral("Title"), title_);
    r.insert(QStringLiteral("ValueTip"), tip_);
    r.insert(QStringLiteral("Text1"), captions_[0]);
    r.insert(QStringLiteral("Text2"), captions_[1]);
    r.insert(QStringLiteral("Text3"), captions_[2]);
    // The fader's own setting, not the one it inherits from a disabled window.
    r.insert(QStringLiteral("Enabled"), isEnabledTo(parentWidget()));
    r.insert(QStringLiteral("ShowSize"), tall_);
    r.insert(QStringLiteral("TitleVisible"), titleVisible_);
    r.insert(QStringLiteral("ValueGlobal"), global_);
    r.insert(QStringLiteral("ValueTipType"), tipType_);
}

void C_ScrollBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(Background));

    const int x0 = TrackLeft;
    const int y0 = TrackTop;
    const int s = tall_ ? 7 : 6;
    for (int k = 0; k <= 10; ++k) {
        const int y = y0 + (11 - k) * s;
        if (k % 5 == 0)
            hLine(p, x0, x0 + 33, y, 3, TickColour);
        else
            hLine(p, x0 + 1, x0 + 32, y, 1, TickColour);
    }
    vLine(p, x0 + 17, y0 + 5, y0 + (tall_ ? 79 : 68), 3, TickColour);

    const int c = knobCentre();
    for (int r = 0; r < 10; ++r) {
        const bool index = r == 4 || r == 5;
        hLine(p, x0, x0 + 33, c - 5 + r, 1, index && hot_ ? KnobIndexHot : KnobRows[std::size_t(r)]);
    }
    vLine(p, x0 - 1, c - 5, c + 5, 1, KnobEdge);
    vLine(p, x0 + 33, c - 5, c + 5, 1, KnobEdge);

    // Sunken read-out box: shadow on the top and left, light on the bottom and right.
    vLine(p, x0, 14, 27, 2, BoxShadow);
    hLine(p, x0 - 1, x0 + 33, 14, 2, BoxShadow);
    vLine(p, x0 + 33, 14, 27, 2, BoxLight);
    hLine(p, x0 - 1, x0 + 33, 27, 2, BoxLight);

    if (titleVisible_) {
        p.setFont(titleFont());
        p.setPen(QColor(TitleColour));
        p.drawText(titleRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, title_);
    }

    p.setFont(tipFont());
    p.setPen(QColor(TipColour));
    p.drawText(tipRect(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, tip_);

    p.setPen(QColor(CaptionColour));
    const int tops[3] = {28, tall_ ? 63 : 58, tall_ ? 97 : 87};
    for (int i = 0; i < 3; ++i)
        p.drawText(QRect(0, tops[i], CaptionWidth, CaptionHeight), Qt::AlignRight | Qt::AlignTop,
                   captions_[i]);
}

bool C_ScrollBar::inKnobZone(QPoint p) const {
    const int c = knobCentre();
    return p.x() >= ZoneLeft && p.x() <= ZoneRight && p.y() >= c - 6 && p.y() <= c + 6;
}

void C_ScrollBar::enterHot() {
    setCursor(handCursor());
    hot_ = true;
    emit MouseIn();
    update();
    // The arrow keys work while the pointer rests on the knob, without a click first.
    setFocus(Qt::MouseFocusReason);
}

void C_ScrollBar::leaveHot() {
    unsetCursor();
    hot_ = false;
    update();
}

void C_ScrollBar::mouseMoveEvent(QMouseEvent* event) {
    if (!isEnabled())
        return;
    // A release that arrived while the owner had the fader disabled must not leave the knob glued to the
    // pointer.
    if (dragging_ && event->buttons() == Qt::NoButton)
        dragging_ = false;

    const QPoint p(qFloor(event->position().x()), qFloor(event->position().y()));
    const bool inZone = inKnobZone(p);
    if (!inZone && hot_)
        leaveHot();
    else if (inZone && !hot_)
        enterHot();

    if (p.x() < ZoneLeft || p.x() > ZoneRight || p.y() < 0 || p.y() > height())
        dragging_ = false;
    if (!dragging_)
        return;

    const float steps = static_cast<float>(p.y() - (TrackTop + 8)) / pixelsPerStep();
    const float raw = static_cast<float>(max_) - steps;
    value_ = std::clamp(roundHalfEven(raw), 0, max_);
    reformatTip();
    update();
    if (value_ != lastReported_) {
        lastReported_ = value_;
        notifyValueChanged();
        emit Scroll();
        // The owner may have corrected the value (a limit): the rest of the drag compares against what is
        // shown, so the knob cannot creep back past the correction without another Scroll.
        lastReported_ = value_;
    }
}

void C_ScrollBar::mousePressEvent(QMouseEvent* event) {
    // Only a press on the knob grabs it; the track does not jump.
    if (isEnabled() && hot_) {
        dragging_ = true;
        lastReported_ = value_;
    }
    event->accept();
}

void C_ScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    event->accept();
}

void C_ScrollBar::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down) {
        event->ignore(); // the owner's own shortcuts still see it
        return;
    }
    event->accept();
    if (!isEnabled() || !hot_)
        return;
    if (!stepBy(key == Qt::Key_Up ? 1 : -1))
        return;
    // Keep the pointer on the knob so the fader stays hot for the next key.
    const QPoint target = mapToGlobal(QPoint(0, knobCentre()));
    QCursor::setPos(QCursor::pos().x(), target.y());
}

bool C_ScrollBar::stepBy(int delta) {
    if (!isEnabled())
        return false;
    const int next = value_ + delta;
    if (next < 0 || next > max_)
        return false;
    value_ = next;
    reformatTip();
    notifyValueChanged();
    emit Scroll();
    update();
    return true;
}

void C_ScrollBar::userSetValue(int v) {
    if (!isEnabled())
        return;
    const int next = std::clamp(v, 0, max_);
    if (next != value_)
        stepBy(next - value_);
}

void C_ScrollBar::focusOutEvent(QFocusEvent* event) {
    // The owner disables a fader while it sends the fader's edit, which takes the focus away; that must not
    // end the drag in progress.
    if (isEnabled()) {
        dragging_ = false;
        if (hot_)
            leaveHot();
    } else {
        focusParked_ = true;
    }
    QWidget::focusOutEvent(event);
}

bool C_ScrollBar::focusNextPrevChild(bool next) {
    // Qt hands the focus of a control being disabled to the next one in the tab order, here a power-on
    // entry that would select its text for the next digit typed. Left with no control instead, it returns
    // when the fader is enabled again.
    if (!isEnabled())
        return false;
    return QWidget::focusNextPrevChild(next);
}

void C_ScrollBar::leaveEvent(QEvent* event) {
    // Qt reports the pointer leaving the control, so no mouse capture is needed to see it go. Even a disabled
    // fader drops the highlight here, or it would stay lit after the pointer left during the owner's send.
    if (hot_)
        leaveHot();
    QWidget::leaveEvent(event);
}

void C_ScrollBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        if (isEnabled()) {
            // Not taken back from a control the user chose meanwhile.
            const QWidget* now = window()->focusWidget();
            if (hot_ || (focusParked_ && (now == nullptr || now == this)))
                setFocus(Qt::OtherFocusReason);
            focusParked_ = false;
        }
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace qrm::controls
