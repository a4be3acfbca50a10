#include "controls/C_ProgressBar/c_progress_bar.h"

#include "controls/common/accessible.h"
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace qrm::controls {

namespace {

// Column i of a bar with `columns` columns blends from pure red at the left end to pure blue at the
// right end of the full bar. Single precision and round-half-even, so the colours match the unit's
// original panel column for column.
QColor columnColour(int i, int columns) {
    const float step = 255.0f / static_cast<float>(columns);
    const float blue = step * static_cast<float>(i);
    const auto channel = [](float v) { return std::clamp(static_cast<int>(std::nearbyint(v)), 0, 255); };
    return QColor(channel(255.0f - blue), 0, channel(blue));
}

QFont textFont() {
    QFont f;
    // "宋体" is a Windows face; WenQuanYi Micro Hei stands in for it on Linux.
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPointSizeF(14.25);
    f.setBold(true);
    return f;
}

class ProgressBarAccessible : public ValueControlAccessible {
public:
    explicit ProgressBarAccessible(C_ProgressBar* bar)
        : ValueControlAccessible(bar, QAccessible::ProgressBar) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return QString::number(bar()->value()) + QLatin1Char('%');
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return bar()->value(); }
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

protected:
    void setValueByUser(const QVariant&) override {} // the user cannot set a progress

private:
    C_ProgressBar* bar() const { return static_cast<C_ProgressBar*>(widget()); }
};

} // namespace

C_ProgressBar::C_ProgressBar(QWidget* parent) : QWidget(parent) {
    installAccessibleFactory<C_ProgressBar, ProgressBarAccessible>();
    setAttribute(Qt::WA_OpaquePaintEvent); // the surface covers every pixel
    resize(sizeHint());
}

void C_ProgressBar::setValue(int value) {
    value_ = value & 0xFF;
    redraw();
    update();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent ev(this, value_);
        QAccessible::updateAccessibility(&ev);
    }
}

void C_ProgressBar::ensureSurface() {
    const qreal dpr = devicePixelRatioF();
    const QSize device = (QSizeF(size()) * dpr).toSize();
    if (surface_.size() == device && surface_.devicePixelRatio() == dpr)
        return;
    // A resize keeps what was drawn where the old and new surfaces overlap, like any persistent image.
    QImage next(device, QImage::Format_RGB32);
    next.setDevicePixelRatio(dpr);
    next.fill(kSurfaceBackground);
    if (!surface_.isNull()) {
        QPainter p(&next);
        p.drawImage(QPointF(0, 0), surface_);
    }
    surface_ = std::move(next);
}

void C_ProgressBar::redraw() {
    ensureSurface();
    const int w = width();
    const int h = height();
    if (w <= 0 || h <= 0)
        return;
    QPainter p(&surface_);

    // Black 1-pixel border on all four edges.
    p.fillRect(QRect(0, 0, w, 1), Qt::black);
    p.fillRect(QRect(0, h - 1, w, 1), Qt::black);
    p.fillRect(QRect(0, 0, 1, h - 1), Qt::black);
    p.fillRect(QRect(w - 1, 0, 1, h - 1), Qt::black);

    // Values above 100 would run the gradient past the right border with colours beyond pure blue; the
    // fill stops at the full bar, the text still tells the stored value.
    const int shown = std::min(value_, 100);
    const int done = static_cast<int>(std::nearbyint(static_cast<double>(w) * shown / 100.0));
    const int columns = w - 3;
    for (int i = 0; i <= done - 3; ++i)
        p.fillRect(QRect(1 + i, 1, 1, h - 2), columnColour(i, columns));
    // The rest repaints the edge column of the done part, and never column 0.
    const int restFrom = std::max(done - 3, 1);
    if (restFrom <= columns - 1)
        p.fillRect(QRect(1 + restFrom, 1, columns - restFrom, h - 2), QColor::fromRgb(kRestColour));

    p.setFont(textFont());
    p.setPen(QColor::fromRgb(kTextColour));
    p.drawText(QRectF(w / 2.0 - 10, 3, w, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               QString::number(value_) + QLatin1Char('%'));
}

void C_ProgressBar::paintEvent(QPaintEvent*) {
    redraw();
    QPainter p(this);
    p.drawImage(QPointF(0, 0), surface_);
}

void C_ProgressBar::resizeEvent(QResizeEvent* event) {
    ensureSurface();
    QWidget::resizeEvent(event);
}

void C_ProgressBar::showEvent(QShowEvent* event) {
    redraw();
    QWidget::showEvent(event);
}

} // namespace qrm::controls
