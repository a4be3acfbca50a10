#include "panel/power_on_editor.h"

#include "panel/panel_look.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

namespace qrm::panel {

using namespace params;

namespace {
enum Kind { Minimum = 0, Maximum = 1, Mode = 2 };
} // namespace

PowerOnEditor::PowerOnEditor(PanelControls& controls, EditHandler edited, QObject* parent)
    : QObject(parent), c_(controls), edited_(std::move(edited)) {
    for (int i = 0; i < 9; ++i) {
        QLineEdit* entry = c_.powerOnEntries[static_cast<std::size_t>(i)];
        entry->setAlignment(Qt::AlignCenter);
        if (i % 3 != Mode)
            entry->setMaxLength(2);
        entry->installEventFilter(this);
        connect(entry, &QLineEdit::textChanged, this, [entry] { look::setEntryPalette(entry, false); });
        // Only the user moves a spin: showing a value blocks its signals.
        QScrollBar* spin = c_.powerOnSpins[static_cast<std::size_t>(i)];
        connect(spin, &QScrollBar::valueChanged, this,
                [this, i](int value) { report(i, value, true, false); });
    }
}

std::optional<int> PowerOnEditor::shownNumber(int index) const {
    const QString text = c_.powerOnEntries[static_cast<std::size_t>(index)]->text().trimmed();
    // Only plain digits count: a pasted "1e" or "-5" is no volume.
    if (text.isEmpty() || text.size() > 3 ||
        !std::all_of(text.begin(), text.end(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; }))
        return std::nullopt;
    return text.toInt();
}

QColor PowerOnEditor::textColour(int index) const {
    return c_.powerOnEntries[static_cast<std::size_t>(index)]->palette().color(QPalette::Text);
}

void PowerOnEditor::report(int index, std::optional<int> number, bool applied, bool typed) {
    if (edited_)
        edited_({index, number, applied, typed});
}

void PowerOnEditor::showEntry(int index, int value) {
    QScrollBar* spin = c_.powerOnSpins[static_cast<std::size_t>(index)];
    {
        const QSignalBlocker quiet(spin);
        spin->setValue(value);
    }
    const int shown = spin->value(); // within the spin's range
    QLineEdit* entry = c_.powerOnEntries[static_cast<std::size_t>(index)];
    // Rewritten even when unchanged: an applied "09" shows as "9".
    entry->setText(index % 3 == Mode ? powerOnModeText(index / 3, shown) : QString::number(shown));
    look::setEntryPalette(entry, true);
}

void PowerOnEditor::show(int volumeGroup, const PowerOnSetting& setting) {
    const int minimum = std::min<int>(setting.minimum, kMaxVolume);
    const int first = 3 * volumeGroup;
    showEntry(first + Minimum, minimum);
    showEntry(first + Maximum, std::clamp<int>(setting.maximum, minimum, kMaxVolume));
    showEntry(first + Mode, setting.mode);
}

bool PowerOnEditor::ApplyPowerOnEntry(int index) {
    const int kind = index % 3;
    if (kind == Mode)
        return false; // read-only: changes only through its spin
    std::optional<int> number = shownNumber(index);
    // Against the neighbour as shown, applied or not, before the range: a minimum typed above its maximum
    // takes the maximum's text, whatever the number typed.
    const std::optional<int> neighbour = shownNumber(kind == Minimum ? index + 1 : index - 1);
    if (number && neighbour && (kind == Minimum ? *number > *neighbour : *number < *neighbour))
        number = neighbour;
    if (!number || *number > kMaxVolume) {
        // No volume to apply: the owner shows the value in force again rather than guess one.
        report(index, number, false, true);
        return false;
    }
    report(index, number, true, true);
    return true;
}

bool PowerOnEditor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto it = std::find(c_.powerOnEntries.begin(), c_.powerOnEntries.end(), watched);
    if (it == c_.powerOnEntries.end())
        return false;
    const int index = static_cast<int>(it - c_.powerOnEntries.begin());
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        ApplyPowerOnEntry(index);
        look::setEntryPalette(*it, true);
        return true;
    }
    // Decided by the key, not by the text the platform attaches: X11 gives Delete the text "\x7f".
    switch (key->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false;
    case Qt::Key_Backspace:
        return true;
    default:
        break;
    }
    // Focus moves and shortcuts (copy, paste) keep working; so do keys that type nothing.
    const QString text = key->text();
    if (text.isEmpty() || (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    const bool digit = text.size() == 1 && text[0] >= u'0' && text[0] <= u'9';
    return !digit; // every other character is dropped here
}

} // namespace qrm::panel
