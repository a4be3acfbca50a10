#pragma once

#include "controls/common/design_record.h"

#include <QWidget>

namespace qrm::controls {

// The two-state slide switch: a press on the right half turns it on, on the left half off, and every press is
// reported through Click. ValueInvert lets the on picture stand for a parameter whose value is false.
class C_FlagBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Value READ value WRITE setValue)
    Q_PROPERTY(bool ValueInvert READ valueInvert WRITE setValueInvert)
    Q_PROPERTY(int ButtonStyle READ buttonStyle WRITE setButtonStyle)

public:
    static constexpr int PictureWidth = 56;  // 840 twips
    static constexpr int PictureHeight = 23; // 345 twips

    explicit C_FlagBar(QWidget* parent = nullptr);

    bool value() const { return on_ != invert_; }
    void setValue(bool v);
    bool valueInvert() const { return invert_; }
    void setValueInvert(bool invert);
    int buttonStyle() const { return style_; }
    // Only style 0 has pictures; another style keeps working but shows the bare background.
    void setButtonStyle(int style);
    // Which picture is shown: true for the on picture.
    bool isOn() const { return on_; }

    void readProperties(const DesignRecord& record);
    void writeProperties(DesignRecord& record) const;

signals:
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    friend class FlagBarAccessible;

    void showState(bool on);

    bool on_ = false;
    bool invert_ = false;
    int style_ = 0;
};

} // namespace qrm::controls
