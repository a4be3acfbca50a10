#pragma once

#include "panel/panel_controls.h"
#include "params/preset_store.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace qrm::panel {

// One change the user made to a power-on setting, as the editor reports it to the owner of the store.
struct PowerOnEdit {
    int index = 0;             // 3g the group's minimum, 3g + 1 its maximum, 3g + 2 its mode
    std::optional<int> number; // the value asked for; nullopt when the entry held no number
    bool applied = false;      // false: an entry refused (no number, or above 80), which changes nothing
    bool typed = false;        // applied from the entry rather than by its spin: a maximum then also limits
                               // the master volume
};

// The nine power-on entries Text1(0..8) with their spins VScroll1(0..8): element 3g is group g's minimum,
// 3g + 1 its maximum, 3g + 2 its mode. It holds no settings: it shows what its owner gives it and reports
// each edit, after which the owner shows the entry again from its store. An entry shows its value in black,
// and in red while a typed text has not been applied. Nothing here sends anything.
class PowerOnEditor : public QObject {
    Q_OBJECT
public:
    using EditHandler = std::function<void(const PowerOnEdit&)>;

    explicit PowerOnEditor(PanelControls& controls, EditHandler edited, QObject* parent = nullptr);

    // Applies the typed text of a minimum or maximum entry: a minimum above the maximum shown beside it
    // takes that maximum, a maximum below the shown minimum that minimum. A text that is not a number
    // from 0 to 80 is refused. Either way the edit is reported; returns whether it applied.
    bool ApplyPowerOnEntry(int index);

    // The number an entry shows, applied or not; nullopt when the text is not a plain decimal number.
    std::optional<int> shownNumber(int index) const;
    std::optional<int> shownMaximum(int volumeGroup) const { return shownNumber(3 * volumeGroup + 1); }

    // Shows a value in an entry and its spin, in black. Reports nothing.
    void showEntry(int index, int value);
    // Shows a group's whole setting (a maximum below the minimum shown as the minimum). Reports nothing.
    void show(int volumeGroup, const params::PowerOnSetting& setting);

    QColor textColour(int index) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void report(int index, std::optional<int> number, bool applied, bool typed);

    PanelControls& c_;
    EditHandler edited_;
};

} // namespace qrm::panel
