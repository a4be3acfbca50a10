#include "controls/C_ComboBox/c_combo_box.h"
#include "controls/common/twips.h"

#include "controls/common/accessible.h"
#include "controls/common/fit_text.h"
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace qrm::controls {

namespace {

constexpr int kFaceWidth = 70;
constexpr int kStandardHeight = 19;
constexpr int kCompactHeight = 16;
constexpr qreal kListRowPixels = 12.5;
const QColor kBackground(127, 127, 127);
const QColor kFaceText(192, 255, 255);

// The artwork: a dark grey field with a white down-arrow button at the right end; pressed, lighter grey.
void drawFace(QPainter& p, const QRectF& r, bool pressed) {
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = r.adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = 2.5;

    QLinearGradient field(outer.topLeft(), outer.bottomLeft());
    field.setColorAt(0.0, pressed ? QColor(104, 108, 112) : QColor(46, 48, 51));
    field.setColorAt(1.0, pressed ? QColor(82, 86, 90) : QColor(28, 29, 31));
    p.setPen(QPen(QColor(12, 12, 13), 1.0));
    p.setBrush(field);
    p.drawRoundedRect(outer, radius, radius);

    // Inner shadow along the top edge of the field: it reads as recessed.
    p.setPen(QPen(QColor(0, 0, 0, pressed ? 50 : 90), 1.0));
    p.drawLine(QPointF(outer.left() + 2, outer.top() + 1.0), QPointF(outer.right() - 2, outer.top() + 1.0));

    const qreal bw = std::round(r.height() * 0.8);
    const QRectF button(outer.right() - bw, outer.top(), bw, outer.height());
    QLinearGradient face(button.topLeft(), button.bottomLeft());
    face.setColorAt(0.0, pressed ? QColor(150, 154, 160) : QColor(110, 114, 120));
    face.setColorAt(1.0, pressed ? QColor(112, 116, 122) : QColor(62, 65, 70));
    QPainterPath shape;
    shape.addRoundedRect(button, radius, radius);
    QPainterPath square;
    square.addRect(button.adjusted(0, 0, -button.width() / 2, 0));
    p.setPen(QPen(QColor(12, 12, 13), 1.0));
    p.setBrush(face);
    p.drawPath(shape.united(square));
    p.setPen(QPen(QColor(255, 255, 255, 60), 1.0));
    p.drawLine(QPointF(button.left() + 1, button.top() + 1), QPointF(button.right() - 1.5, button.top() + 1));

    const QPointF c = button.center();
    const qreal a = bw * 0.26;
    QPainterPath arrow;
    arrow.moveTo(c.x() - a, c.y() - a * 0.5);
    arrow.lineTo(c.x() + a, c.y() - a * 0.5);
    arrow.lineTo(c.x(), c.y() + a * 0.6);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(arrow);
}

} // namespace

// The floating list box: grey, one row per item, the current row highlighted. It never takes the focus,
// so opening it does not make the face lose its own.
class C_ComboBox::List : public QWidget {
public:
    explicit List(C_ComboBox* owner)
        : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::WindowDoesNotAcceptFocus),
          owner_(owner) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
        setMouseTracking(true);
        setFont(owner->listFont());
        setCursor(Qt::ArrowCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), kBackground);
        const qreal rowHeight = owner_->listItemHeightTwips() / owner_->twipsPerPixelY();
        const QPalette pal = QApplication::palette();
        for (int i = 0; i < owner_->count(); ++i) {
            const QRectF row(0, i * rowHeight, width(), rowHeight);
            const bool current = i == owner_->current_;
            if (current)
                p.fillRect(row, pal.color(QPalette::Active, QPalette::Highlight));
            p.setPen(current ? pal.color(QPalette::Active, QPalette::HighlightedText) : QColor(Qt::black));
            p.drawText(row.adjusted(3, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       owner_->items_.at(i));
        }
        p.setPen(QColor(64, 64, 64));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    void mouseMoveEvent(QMouseEvent* event) override { owner_->hoverList(event->position().y()); }
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        owner_->pressList(event->position().y());
    }

private:
    C_ComboBox* owner_;
};

namespace {

class ComboBoxAccessible : public ControlAccessible {
public:
    explicit ComboBoxAccessible(C_ComboBox* combo) : ControlAccessible(combo, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return combo()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = combo()->isOpen();
        s.collapsed = !combo()->isOpen();
        return s;
    }
    QStringList actionNames() const override {
        return QStringList{pressAction(), showMenuAction()} + QAccessibleWidget::actionNames();
    }

protected:
    void act(const QString& name) override {
        if (name == pressAction() || name == showMenuAction())
            combo()->toggleList();
        else
            ControlAccessible::act(name);
    }

private:
    C_ComboBox* combo() const { return static_cast<C_ComboBox*>(widget()); }
};

} // namespace

C_ComboBox::C_ComboBox(QWidget* parent) : QWidget(parent) {
    installAccessibleFactory<C_ComboBox, ComboBoxAccessible>();
    setFocusPolicy(Qt::ClickFocus); // losing the focus is what closes an open list
    list_ = new List(this);
    list_->hide();
    setFixedSize(sizeHint());
}

C_ComboBox::~C_ComboBox() = default;

void C_ComboBox::AddItem(const QString& text) {
    items_.append(text);
    if (current_ < 0)
        current_ = 0;
    if (open_)
        placeList();
}

void C_ComboBox::setTopIndex(int index) {
    // Below -1 there is no item to show; the list treats it as "none" rather than failing.
    current_ = std::clamp(index, -1, count() - 1);
    faceText_ = itemText(current_);
    describeReadOut(this, spokenCaption_, faceText_);
    list_->update();
    update();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent ev(this, faceText_);
        QAccessible::updateAccessibility(&ev);
    }
}

void C_ComboBox::setSpokenCaption(const QString& caption) {
    spokenCaption_ = caption;
    describeReadOut(this, spokenCaption_, faceText_);
}

void C_ComboBox::setShowSize(bool compact) {
    showSize_ = compact;
    // Size and text position follow at once, so the face never shows one artwork in the other's frame.
    setFixedSize(sizeHint());
    faceUpdate();
}

QWidget* C_ComboBox::listWindow() const {
    return list_;
}

void C_ComboBox::readProperties(const DesignRecord& record) {
    setShowSize(recordBool(record, "ShowSize", false));
}

void C_ComboBox::writeProperties(DesignRecord& record) const {
    record.insert(QStringLiteral("ShowSize"), showSize_);
}

QSize C_ComboBox::sizeHint() const {
    return {kFaceWidth, showSize_ ? kCompactHeight : kStandardHeight};
}

QFont C_ComboBox::faceFont() const {
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    f.setPointSizeF(showSize_ ? 9.0 : 10.5);
    return f;
}

qreal C_ComboBox::faceTextRight() const {
    // A pixel clear of the arrow button.
    const QSize face = sizeHint();
    return face.width() - std::round(face.height() * 0.8) - 2;
}

QFont C_ComboBox::faceTextFont() const {
    return fittedFont(faceFont(), faceText_, faceTextRight() - faceTextOrigin().x());
}

QPointF C_ComboBox::faceTextOrigin() const {
    return {40.0 / TwipsPerPixel, (showSize_ ? 10 : 50) / double(TwipsPerPixel)};
}

// The platform's default face at the size a list box row is measured by.
QFont C_ComboBox::listFont() const {
    QFont f = QApplication::font();
    f.setPointSize(9);
    return f;
}

qreal C_ComboBox::twipsPerPixelY() const {
    const QScreen* s = screen();
    const qreal dpi = s ? s->logicalDotsPerInchY() : 96.0;
    return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

// A list box row is 20 twips per point of its font.
int C_ComboBox::listItemHeightTwips() const {
    return 20 * static_cast<int>(std::lround(list_->font().pointSizeF()));
}

void C_ComboBox::toggleList() {
    open_ = !open_;
    faceUpdate();
}

void C_ComboBox::faceUpdate() {
    update();
    if (!open_) {
        list_->hide();
        return;
    }
    placeList();
}

void C_ComboBox::placeList() {
    const QScreen* s = screen();
    const qreal tppY = twipsPerPixelY();
    const qreal dpiX = s ? s->logicalDotsPerInchX() : 96.0;
    const qreal tppX = 1440.0 / (dpiX > 0 ? dpiX : 96.0);
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    const qreal listHeight = count() * kListRowPixels * tppY;
    const qreal faceHeight = sizeHint().height() * tppY;

    // Hang below the face; where the screen ends first, stand on top of it instead.
    qreal top = origin.y() * tppY + faceHeight + 1;
    const qreal screenBottom = s ? (s->geometry().y() + s->geometry().height()) * tppY : 1e12;
    if (top + listHeight >= screenBottom)
        top = origin.y() * tppY - listHeight - 1;
    const qreal left = origin.x() * tppX;

    const int height = static_cast<int>(std::lround(listHeight / tppY));
    list_->setGeometry(static_cast<int>(std::lround(left / tppX)), static_cast<int>(std::lround(top / tppY)),
                       kFaceWidth, height);
    if (height <= 0) {
        list_->hide(); // nothing to show in a list without items
        return;
    }
    list_->show();
    list_->raise();
}

void C_ComboBox::hoverList(qreal y) {
    const int firstVisible = 0; // every row fits: the list is as tall as its items
    const int index =
        static_cast<int>(std::lround(y * twipsPerPixelY())) / listItemHeightTwips() + firstVisible;
    if (index >= 0 && index < count() && index != current_) {
        current_ = index;
        list_->update();
    }
}

// A press also selects the row under the pointer, as a list box does; then the list closes and reports.
void C_ComboBox::pressList(qreal y) {
    hoverList(y);
    open_ = false;
    faceText_ = itemText(current_);
    describeReadOut(this, spokenCaption_, faceText_);
    faceUpdate();
    if (current_ >= 0)
        emit ItemClick(current_);
}

void C_ComboBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kBackground);
    const QRectF face(QPointF(0, 0), QSizeF(sizeHint()));
    drawFace(p, face, pressed_);
    p.setFont(faceTextFont());
    p.setPen(kFaceText);
    const QPointF origin = faceTextOrigin();
    p.setClipRect(QRectF(0, 0, faceTextRight(), face.height()));
    p.drawText(QRectF(origin, QSizeF(face.width(), face.height())),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, faceText_);
}

void C_ComboBox::mousePressEvent(QMouseEvent* event) {
    event->accept();
    pressed_ = true;
    toggleList();
}

void C_ComboBox::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (!pressed_)
        return;
    pressed_ = false;
    faceUpdate();
}

void C_ComboBox::keyPressEvent(QKeyEvent* event) {
    if (open_ && event->key() == Qt::Key_Escape) {
        open_ = false;
        faceUpdate();
        return;
    }
    QWidget::keyPressEvent(event);
}

void C_ComboBox::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // The list's own window never takes the focus, but a window manager may still activate it.
    if (open_ && QApplication::activeWindow() != list_) {
        open_ = false;
        faceUpdate();
    }
}

// A hidden face must not leave its list floating on the screen.
void C_ComboBox::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (open_) {
        open_ = false;
        list_->hide();
    }
}

void C_ComboBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    faceUpdate();
}

} // namespace qrm::controls
