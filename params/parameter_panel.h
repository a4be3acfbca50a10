#pragma once

#include "link/transaction_engine.h"
#include "params/panel_controls.h"
#include "params/panel_host.h"
#include "params/preset_store.h"

#include <QObject>
#include <QTimer>
#include <optional>

namespace qrm::params {

// The parameter side of the main window: shows the store on the controls, edits it from them and sends
// each edit to the unit. `store.device` always holds what the device-setting controls show (power-on
// settings: the spin values), so transfers and files work on the store alone.
class ParameterPanel : public QObject {
    Q_OBJECT
public:
    ParameterPanel(PanelControls& controls, PresetStore& store, link::TransactionEngine& engine,
                   PanelHost& host, bool largeLayout, QObject* parent = nullptr);
    ~ParameterPanel() override;

    // --- views
    void RefreshFaders();
    void ShowEffectProgram(int program);
    void ShowMusicPage(int page);
    void fillPresetLists(); // MUSIC1..6, MIC1..6, KTV1, KTV2, EFF1, EFF2; each list on its first item
    // Every control from the store: faders, switches, and the device settings from store.device
    // (power-on entries set and applied the way a reset does). Sends nothing.
    void showAll();

    // --- power-on settings
    void ApplyPowerOnEntry(int index);
    // The number shown in a group's maximum entry, applied or not; nullopt when it holds no number.
    std::optional<int> shownMaximum(int volumeGroup) const;

    // --- factory values (store and window) and the run after a connection
    void LoadFactoryDefaults();
    bool PostConnectSync();
    // Sends every slot of a preset as live writes; stops at the first failure.
    bool pushPreset(Bank bank, int preset);

    // Returns the key selector to its middle button (after 300 ms, or at once on the unit's notice).
    QTimer& keyTimer() { return Timer1; }

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    QTimer Timer1;
};

} // namespace qrm::params
