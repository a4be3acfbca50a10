#include "panel/panel_look.h"

#include <QLineEdit>
#include <QWidget>

namespace qrm::panel::look {

void setFramePalette(QWidget* frame) {
    frame->setAutoFillBackground(true);
    QPalette pal = frame->palette();
    pal.setColor(QPalette::Window, FrameBackground);
    frame->setPalette(pal);
}

void setEntryPalette(QLineEdit* entry, bool applied) {
    const QColor& text = applied ? EntryText : UnappliedEntryText;
    QPalette pal = entry->palette();
    // Every typed key asks for red: a palette that already is so is left alone.
    if (pal.color(QPalette::Base) == EntryBackground && pal.color(QPalette::Text) == text)
        return;
    pal.setColor(QPalette::Base, EntryBackground);
    pal.setColor(QPalette::Text, text);
    entry->setPalette(pal);
}

} // namespace qrm::panel::look
