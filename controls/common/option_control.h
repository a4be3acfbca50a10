#pragma once

#include <QWidget>

namespace qrm::controls {

// Base of the option controls: an element of a group that shows whether it is selected and only reports
// clicks; the owner selects the clicked element and clears the others through setValue. A click is the left
// button going down on the control and coming up over it.
class OptionControl : public QWidget {
    Q_OBJECT

public:
    bool value() const { return value_; }
    void setValue(bool selected);

protected:
    explicit OptionControl(QWidget* parent);

    // Raises the control's Click, which each control declares itself as part of its own interface.
    virtual void reportClick() = 0;
    // Whether a press may start a click; a control showing nothing to click says no.
    virtual bool clickable() const { return true; }

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool value_ = false;
    bool pressed_ = false;
};

} // namespace qrm::controls
