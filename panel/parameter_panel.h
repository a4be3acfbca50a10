#pragma once

#include "link/result.h"
#include "link/transaction_engine.h"
#include "panel/panel_controls.h"
#include "panel/panel_host.h"
#include "params/preset_store.h"

#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>

namespace qrm::panel {

class CommandGate;
class PowerOnEditor;

// The parameter side of the main window: shows the store on the controls, edits it from them and sends
// each edit to the unit. The store is the one record of the device settings too: each handler writes only
// the setting it changed, and showing the store on the controls writes nothing back, so answers a read has
// put into the store are never overwritten by controls that do not show them yet.
class ParameterPanel : public QObject {
    Q_OBJECT
public:
    // Wires every handler, sets the fixed headings and shows the store's device settings; the presets
    // and pages come with load() or the separate view calls.
    explicit ParameterPanel(PanelControls& controls, params::PresetStore& store,
                            link::TransactionEngine& engine, PanelHost& host, bool largeLayout,
                            QObject* parent = nullptr);
    ~ParameterPanel() override;

    // The parameter side of the window's loading: addresses from the parameter table, page 0, the echo
    // program view, the preset lists and the factory values.
    void load();

    // --- views
    void RefreshFaders();
    void ShowEffectProgram(int program);
    void ShowMusicPage(int page);
    // MUSIC1..6, MIC1..6, KTV1, KTV2, EFF1, EFF2; each list on the current selection (its first item at
    // start).
    void fillPresetLists();
    // Every control from the store: faders, switches, and the device settings from store.device (power-on
    // entries shown as applied, in black). Sends nothing and changes nothing in the store.
    void showAll();

    // --- power-on settings
    // What Enter does in power-on entry `index`: its typed text into the store, or the store's value shown
    // again when the text is no volume.
    void ApplyPowerOnEntry(int index);
    // The number shown in a group's maximum entry, applied or not; nullopt when it holds no number.
    std::optional<int> shownMaximum(int volumeGroup) const;
    // What a group's master volume may reach: the maximum the panel holds, or a lower one typed in its
    // entry and not yet applied.
    int masterLimit(int volumeGroup) const;
    PowerOnEditor& powerOnEditor();

    // Every handler that sends goes through it; the window's command buttons too.
    CommandGate& commands();

    // --- factory values (store and window) and the run after a connection
    void LoadFactoryDefaults();
    // True when every frame was answered and the unit named an input; false when it stopped early.
    bool PostConnectSync();
    // Sends every slot of a preset as live writes; stops at the first failure. False at once without a unit.
    bool pushPreset(params::Bank bank, int preset);

    // Returns the key selector to its middle button (after 300 ms, or at once on the unit's notice).
    QTimer& keyTimer() { return keyReturnTimer_; }

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    QTimer keyReturnTimer_; // design name: Timer1 of the main window, 300 ms
};

} // namespace qrm::panel
