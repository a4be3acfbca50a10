#include "params/power_on_editor.h"

#include "controls/C_ScrollBar/c_scroll_bar.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <algorithm>

namespace qrm::params {

namespace {
enum Kind { Minimum = 0, Maximum = 1, Mode = 2 };
}

PowerOnEditor::PowerOnEditor(PanelControls& controls, std::function<void()> changed, QObject* parent)
    : QObject(parent), c_(controls), changed_(std::move(changed)) {
    for (int i = 0; i < 9; ++i) {
        QLineEdit* entry = c_.Text1[static_cast<std::size_t>(i)];
        QPalette pal = entry->palette();
        pal.setColor(QPalette::Base, EntryBackground);
        entry->setPalette(pal);
        entry->setAlignment(Qt::AlignCenter);
        if (i % 3 != Mode)
            entry->setMaxLength(2);
        entry->installEventFilter(this);
        connect(entry, &QLineEdit::textChanged, this, [this, i] { setTextColour(i, UnappliedText); });
        connect(c_.VScroll1[static_cast<std::size_t>(i)], &QScrollBar::valueChanged, this,
                [this, i] { spinChanged(i); });
    }
}

std::optional<int> PowerOnEditor::shownNumber(int index) const {
    const QString text = c_.Text1[static_cast<std::size_t>(index)]->text().trimmed();
    // Only plain digits count: a pasted "1e" or "-5" is no volume.
    if (text.isEmpty() || text.size() > 3 ||
        !std::all_of(text.begin(), text.end(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; }))
        return std::nullopt;
    return text.toInt();
}

PowerOnSetting PowerOnEditor::setting(int volumeGroup) const {
    const auto spin = [&](int kind) {
        return static_cast<std::uint8_t>(
            c_.VScroll1[static_cast<std::size_t>(3 * volumeGroup + kind)]->value());
    };
    return {spin(Minimum), spin(Maximum), spin(Mode)};
}

QColor PowerOnEditor::textColour(int index) const {
    return c_.Text1[static_cast<std::size_t>(index)]->palette().color(QPalette::Text);
}

void PowerOnEditor::setTextColour(int index, const QColor& colour) {
    QLineEdit* entry = c_.Text1[static_cast<std::size_t>(index)];
    QPalette pal = entry->palette();
    if (pal.color(QPalette::Text) == colour)
        return;
    pal.setColor(QPalette::Text, colour);
    entry->setPalette(pal);
}

void PowerOnEditor::setSpin(int index, int value) {
    QScrollBar* spin = c_.VScroll1[static_cast<std::size_t>(index)];
    if (spin->value() == std::clamp(value, spin->minimum(), spin->maximum()))
        spinChanged(index); // an unchanged value raises nothing, but the entry must still show it
    else
        spin->setValue(value);
}

void PowerOnEditor::spinChanged(int index) {
    const int g = index / 3;
    QScrollBar* spin = c_.VScroll1[static_cast<std::size_t>(index)];
    const int value = spin->value();
    QString text;
    switch (index % 3) {
    case Minimum: {
        const int maximum = c_.VScroll1[static_cast<std::size_t>(index + 1)]->value();
        if (maximum < value) {
            spin->setValue(maximum); // runs this handling again with the pulled-back value
            return;
        }
        text = QString::number(value);
        break;
    }
    case Maximum: {
        const int minimum = c_.VScroll1[static_cast<std::size_t>(index - 1)]->value();
        if (value < minimum) {
            spin->setValue(minimum);
            return;
        }
        text = QString::number(value);
        break;
    }
    default:
        text = powerOnModeText(g, value);
        break;
    }
    c_.Text1[static_cast<std::size_t>(index)]->setText(text);
    setTextColour(index, AppliedText);
    if (changed_)
        changed_();
}

bool PowerOnEditor::ApplyPowerOnEntry(int index) {
    const int g = index / 3;
    const int kind = index % 3;
    if (kind == Mode)
        return false; // read-only: changes only through its spin
    QLineEdit* entry = c_.Text1[static_cast<std::size_t>(index)];
    std::optional<int> number = shownNumber(index);
    if (!number || *number > kMaxVolume) {
        // No volume to apply: show the value in force again rather than guess one.
        setSpin(index, c_.VScroll1[static_cast<std::size_t>(index)]->value());
        return false;
    }
    if (kind == Minimum) {
        const std::optional<int> maximum = shownNumber(index + 1);
        if (maximum && *number > *maximum) {
            entry->setText(c_.Text1[static_cast<std::size_t>(index + 1)]->text());
            number = maximum;
        }
        setSpin(index, *number);
        return true;
    }
    const std::optional<int> minimum = shownNumber(index - 1);
    if (minimum && *number < *minimum) {
        entry->setText(c_.Text1[static_cast<std::size_t>(index - 1)]->text());
        number = minimum;
    }
    setSpin(index, *number);
    limitMasterVolume(g, c_.VScroll1[static_cast<std::size_t>(index)]->value());
    return true;
}

void PowerOnEditor::limitMasterVolume(int volumeGroup, int maximum) {
    controls::C_ScrollBar* master = c_.C_ScrollBar4[static_cast<std::size_t>(volumeGroup)];
    // Shown only: a value set from code raises no Scroll, so the unit is not told.
    if (maximum < master->value())
        master->setValue(maximum);
    if (changed_)
        changed_();
}

void PowerOnEditor::show(int volumeGroup, PowerOnSetting setting) {
    const int minimum = std::min<int>(setting.minimum, kMaxVolume);
    const int maximum = std::clamp<int>(setting.maximum, minimum, kMaxVolume);
    const int first = 3 * volumeGroup;
    // The whole range is replaced: opening it fully first keeps the old maximum from clamping the new
    // minimum (and the old minimum from clamping the new maximum).
    setSpin(first + Minimum, 0);
    setSpin(first + Maximum, maximum);
    setSpin(first + Minimum, minimum);
    setSpin(first + Mode, setting.mode);
    limitMasterVolume(volumeGroup, maximum);
}

bool PowerOnEditor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto it = std::find(c_.Text1.begin(), c_.Text1.end(), watched);
    if (it == c_.Text1.end())
        return false;
    const int index = static_cast<int>(it - c_.Text1.begin());
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        ApplyPowerOnEntry(index);
        setTextColour(index, AppliedText);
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

} // namespace qrm::params
