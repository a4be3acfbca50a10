/*
 * A press arms a click only for the left button on a clickable control, and the release reports it
 * only when the left button comes up inside the widget's rect. setValue repaints and sends a
 * checked-state change to assistive tools.
 */
#include "controls/common/option_control.h"

#include "controls/common/accessible.h"
#include "controls/common/hand_cursor.h"

#include <QMouseEvent>

namespace qrm::controls {

OptionControl::OptionControl(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(handCursor());
}

void OptionControl::setValue(bool selected) {
    // An unchanged value returns here, so no repaint and no accessibility event follow.
    if (selected == value_)
        return;
    value_ = selected;
    update();
    notifyCheckedChanged(this);
}

void OptionControl::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton && clickable();
    event->accept();
}

void OptionControl::mouseReleaseEvent(QMouseEvent* event) {
    const bool click =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click)
        reportClick();
}

} // namespace qrm::controls
