#pragma once

#include "params/panel_controls.h"
#include "params/preset_store.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace qrm::params {

// The nine power-on entries Text1(0..8) with their spins VScroll1(0..8): element 3g is group g's minimum,
// 3g + 1 its maximum, 3g + 2 its mode. The spin value is the value of record; the entry shows it, in red
// while a typed text has not been applied. Nothing here sends anything.
class PowerOnEditor : public QObject {
    Q_OBJECT
public:
    static inline const QColor EntryBackground{192, 221, 113};
    static inline const QColor UnappliedText{Qt::red};
    static inline const QColor AppliedText{Qt::black};

    // `changed` runs after every change of a spin value or of a master volume fader made here.
    PowerOnEditor(PanelControls& controls, std::function<void()> changed, QObject* parent = nullptr);

    // Applies the typed text of a minimum or maximum entry. A text that is not a number from 0 to 80 is
    // refused: the entry shows its spin value again and nothing else changes. Returns whether it applied.
    bool ApplyPowerOnEntry(int index);

    // The number an entry shows, applied or not; nullopt when the text is not a plain decimal number.
    std::optional<int> shownNumber(int index) const;
    std::optional<int> shownMaximum(int volumeGroup) const { return shownNumber(3 * volumeGroup + 1); }

    // The settings as the spins hold them.
    PowerOnSetting setting(int volumeGroup) const;
    // Replaces a group's whole setting (minimum not clamped against the maximum it replaces) and brings
    // the master volume down to the new maximum.
    void show(int volumeGroup, PowerOnSetting setting);

    QColor textColour(int index) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void spinChanged(int index);
    void setTextColour(int index, const QColor& colour);
    void setSpin(int index, int value); // always runs the change handling, changed value or not
    void limitMasterVolume(int volumeGroup, int maximum);

    PanelControls& c_;
    std::function<void()> changed_;
};

} // namespace qrm::params
