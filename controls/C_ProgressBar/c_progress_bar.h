#pragma once

#include "controls/common/design_record.h"

#include <QImage>
#include <QWidget>

namespace qrm::controls {

// The transfer progress bar: a red-to-blue gradient over the done part, silver over the rest and the
// percentage near the middle. It draws into a persistent image that is never cleared, so a column that a
// redraw does not reach keeps what it showed before.
class C_ProgressBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Value READ value WRITE setValue)

public:
    explicit C_ProgressBar(QWidget* parent = nullptr);

    // Stores the low 8 bits (300 shows 44) and redraws at once. Never raises anything.
    void setValue(int value);
    // The stored value; the owner never needs it, accessibility and tests do.
    int value() const { return value_; }

    // Nothing of the bar is persisted; present so every control is loaded and saved alike.
    void readProperties(const DesignRecord&) {}
    void writeProperties(DesignRecord&) const {}

    QSize sizeHint() const override { return {738, 25}; }

    static constexpr QRgb kSurfaceBackground = qRgb(224, 224, 224);
    static constexpr QRgb kRestColour = qRgb(192, 192, 192);
    static constexpr QRgb kTextColour = qRgb(255, 255, 192);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ensureSurface();
    void redraw();

    QImage surface_;
    int value_ = 0;
};

} // namespace qrm::controls
