#pragma once

// The panel's own colours, set in one place: the grey of the frames the faders sit in, and the look of the
// power-on entries.

#include "controls/C_ScrollBar/c_scroll_bar.h"

#include <QColor>

class QLineEdit;
class QWidget;

namespace qrm::panel::look {

// The skinned controls paint their backgrounds in this grey: frames and panels use it too, so the controls
// sit on them without visible edges.
inline const QColor FrameBackground{controls::C_ScrollBar::Background};
inline const QColor EntryBackground{192, 221, 113};
inline const QColor EntryText{Qt::black};
inline const QColor UnappliedEntryText{Qt::red}; // typed, Enter not pressed yet

// Fills the frame's background with FrameBackground.
void setFramePalette(QWidget* frame);
// An entry's background, and its text in EntryText once applied, in UnappliedEntryText before.
void setEntryPalette(QLineEdit* entry, bool applied);

} // namespace qrm::panel::look
