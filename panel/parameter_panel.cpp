/*
 * Connects the panel's controls to the preset store and the link. User events pass through a
 * command gate to handlers that write the store first and send the matching edit to the unit only
 * while the link is up. Display methods run the other way, setting controls from the store; values
 * set from code raise no user events, so showing never writes back. Impl holds the controls,
 * store, engine and host by reference and owns the power-on editor and the gate. Preset pushes and
 * the post-connect sync run as request runs, awaited with the window disabled.
 */
#include "panel/parameter_panel.h"

#include "controls/common/twips.h"

#include "controls/C_ComboBox/c_combo_box.h"
#include "controls/C_FlagBar/c_flag_bar.h"
#include "controls/C_Option/c_option.h"
#include "controls/C_OptionEx/c_option_ex.h"
#include "controls/C_ProgressBar/c_progress_bar.h"
#include "controls/C_ScrollBar/c_scroll_bar.h"
#include "link/request_run.h"
#include "panel/command_gate.h"
#include "panel/heading_strip.h"
#include "panel/panel_headings.h"
#include "panel/power_on_editor.h"
#include "params/factory_defaults.h"
#include "params/live_edit.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <algorithm>
#include <span>

namespace qrm::panel {

using namespace params;

using controls::C_ScrollBar;

namespace {

// Only marked for translation here; each is translated under the ParameterPanel context where it
// is shown, so the source text stays the lookup key.
const char* const ResetDoneMessage = QT_TRANSLATE_NOOP("ParameterPanel", "已复位所有设置值！");
const char* const UnavailableMessage = QT_TRANSLATE_NOOP("ParameterPanel", "不可用！");

// How long a key the unit did not take stays lit before the selection returns to natural.
constexpr int kKeyReturnMs = 300;

// Every layout number in this file is in twips.
int px(int twips) {
    return controls::twipsToPixels(twips);
}
// Exactly one button of a group lit; an index outside the group lights none.
template <std::size_t N> void selectOnly(const std::array<controls::C_OptionEx*, N>& row, int index) {
    // E.g. index 5 in the 11-key row lights button 5 alone; index −1 or 11 leaves every button
    // unlit.
    for (std::size_t k = 0; k < N; ++k)
        row[k]->setValue(static_cast<int>(k) == index);
}

} // namespace

// Everything the panel's handlers share; ParameterPanel keeps it behind d, and its methods reach
// the controls and store only through it.
struct ParameterPanel::Impl {
    Impl(ParameterPanel& q, PanelControls& c, PresetStore& store, link::TransactionEngine& engine,
         PanelHost& host, bool large)
        : q(q), c(c), store(store), engine(engine), host(host), large(large),
          powerOn(c, [this](const PowerOnEdit& edit) { powerOnEdited(edit); }), gate(engine) {}

    ParameterPanel& q;
    PanelControls& c;
    PresetStore& store;
    link::TransactionEngine& engine;
    PanelHost& host;
    bool large = true;
    // Its applied or typed edits come back through powerOnEdited.
    PowerOnEditor powerOn;
    CommandGate gate;

    // Top of the fader rows, 70 twips in the large layout and 24 in the small, in pixels.
    int rowTop() const { return px(large ? 70 : 24); }

    std::span<C_ScrollBar* const> faders(Bank bank) const {
        switch (bank) {
        case Bank::Music:
            return c.musicFaders;
        case Bank::Mic:
            return c.micFaders;
        case Bank::Ktv:
            return c.ktvFaders;
        case Bank::Eff:
            return c.effFaders;
        }
        // A value outside the four banks gives an empty row, so loops over it do nothing.
        return {};
    }

    // Sets the device-setting controls from the settings and writes nothing back: the controls raise their
    // events only for the user, and the power-on editor reports nothing it is given to show.
    void showDevice(const DeviceSettings& d) {
        selectOnly(c.inputButtons, d.inputSelect);
        c.exciterSwitch->setValue(d.exciter);
        c.muteLockResetButtons[0]->setValue(d.mute);
        c.muteLockResetButtons[1]->setValue(d.lock);
        // A key outside the button row leaves the current selection as it is, unlike the input
        // row, which then goes dark.
        if (d.musicKey < kMusicKeys)
            selectOnly(c.keyButtons, d.musicKey);
        for (int g = 0; g < kVolumeGroups; ++g) {
            const auto gi = static_cast<std::size_t>(g);
            powerOn.show(g, d.powerOn[gi]);
            // Shows the stored volume capped at the group's power-on maximum, e.g. volume 30 with
            // maximum 20 shows 20; the store keeps 30.
            c.masterFaders[gi]->setValue(std::min(d.masterVolume[gi], d.powerOn[gi].maximum));
        }
    }

    void setStripColumns(HeadingStrip* strip, const QStringList& labels, std::span<C_ScrollBar* const> row) {
        QList<int> centres;
        // Each centre is the middle of the fader's part right of TrackLeft, made relative to the
        // strip by subtracting the strip's x.
        for (const C_ScrollBar* f : row)
            // Over the knob's track, which sits right of the scale captions.
            centres << f->x() + C_ScrollBar::TrackLeft + (f->width() - C_ScrollBar::TrackLeft) / 2 -
                           strip->x();
        strip->setColumns(labels, centres);
    }

    // Picture numbers are 1-based: Picture n is headingStrips[n − 1].
    HeadingStrip* picture(int n) const { return c.headingStrips[static_cast<std::size_t>(n - 1)]; }

    // The microphone row is placed by the window after the panel exists; its strip follows each layout pass.
    void showMicStrip() {
        // Re-run after every music or echo layout change so the mic labels follow wherever the
        // window has put those faders.
        setStripColumns(picture(3), headings::MicLabels, c.micFaders);
        picture(3)->show();
    }

    // --- live editing

    link::Outcome send(const EditRequest& r) { return engine.send(r); }

    void presetFaderScrolled(Bank bank, int slot) {
        int preset = 0;
        switch (bank) {
        case Bank::Music:
            preset = store.CurrentMusicPreset;
            break;
        case Bank::Mic:
            preset = store.CurrentMicPreset;
            break;
        case Bank::Ktv:
        case Bank::Eff: {
            // Only the row of the current program is visible; a hidden row has no program to edit.
            const PresetRef ref = store.currentEchoPreset();
            // A fader event from the row not on show, e.g. a KTV fader while an EFF program is
            // current, is dropped without a write.
            if (ref.bank != bank)
                return;
            preset = ref.preset;
            break;
        }
        }
        C_ScrollBar* fader = faders(bank)[static_cast<std::size_t>(slot)];
        // The fader takes no further input from here until the store writes and any send are done.
        fader->setEnabled(false);
        const auto value = static_cast<std::uint8_t>(fader->value());
        // A global fader writes its value into this slot of every preset of the bank, but only the
        // current preset's edit is sent.
        if (fader->valueGlobal()) {
            for (int p = 0; p < bankShape(bank).presetCount; ++p)
                store.setValue(bank, p, slot, value);
        } else {
            store.setValue(bank, preset, slot, value);
        }
        if (engine.linkUp())
            send(presetEdit(bank, preset, store.address(bank, slot),
                            static_cast<std::uint8_t>(fader->value())));
        fader->setEnabled(true);
    }

    void musicSwitchClicked(controls::C_FlagBar* flag, int slot) {
        // The switch's state is stored and sent as 1 or 0 in its music slot of the current preset.
        const int value = flag->value() ? 1 : 0;
        const int preset = store.CurrentMusicPreset;
        store.setValue(Bank::Music, preset, slot, static_cast<std::uint8_t>(value));
        if (engine.linkUp())
            send(presetEdit(Bank::Music, preset, store.address(Bank::Music, slot),
                            static_cast<std::uint8_t>(value)));
    }

    void masterVolumeScrolled(int g) {
        C_ScrollBar* fader = c.masterFaders[static_cast<std::size_t>(g)];
        // The fader is first pulled down to masterLimit, so a value above the maximum in force, or
        // above a smaller maximum typed but not applied, is never stored or sent.
        if (const int maximum = q.masterLimit(g); maximum < fader->value())
            fader->setValue(maximum);
        store.device.masterVolume[static_cast<std::size_t>(g)] = static_cast<std::uint8_t>(fader->value());
        // Without a link the store keeps the value and nothing is sent.
        if (!engine.linkUp())
            return;
        fader->setEnabled(false);
        send(masterVolumeEdit(g, static_cast<std::uint8_t>(fader->value())));
        fader->setEnabled(true);
    }

    void exciterClicked() {
        store.device.exciter = c.exciterSwitch->value();
        if (engine.linkUp())
            send(exciterEdit(c.exciterSwitch->value()));
    }

    void inputClicked(int k) {
        // The clicked button alone is lit before sending, whatever the unit answers.
        selectOnly(c.inputButtons, k);
        store.device.inputSelect = static_cast<std::uint8_t>(k);
        if (engine.linkUp())
            send(inputSelectEdit(k));
    }

    void keyClicked(int k) {
        // A return still pending from an earlier refused key must not undo this one.
        q.keyReturnTimer_.stop();
        selectOnly(c.keyButtons, k);
        store.device.musicKey = static_cast<std::uint8_t>(k);
        if (engine.linkUp()) {
            // An answer leaves the key as clicked, and so does silence from the unit (the link is
            // gone). A reply heard but not an answer, or no link at all, falls through and starts
            // the timer that returns the selection to natural after 300 ms.
            const link::Outcome o = send(musicKeyEdit(k));
            if (!o.heard())
                return; // the link is gone; the selection stays as clicked
            if (o.answered())
                return;
        }
        q.keyReturnTimer_.start();
    }

    // Runs from the key timer and from the engine's keyReset alike.
    void keyReturned() {
        q.keyReturnTimer_.stop();
        selectOnly(c.keyButtons, kNaturalKey);
        // Only the key: this also runs in the middle of a read of all settings, whose answers fill the
        // store before the controls show them.
        store.device.musicKey = kNaturalKey;
    }

    void muteLockResetClicked(int k) {
        controls::C_OptionEx* button = c.muteLockResetButtons[static_cast<std::size_t>(k)];
        // Mute and lock need the link and only warn without it; reset (k = 2) works offline.
        if (k < 2 && !engine.linkUp()) {
            host.messages().warning(QCoreApplication::translate("ParameterPanel", UnavailableMessage));
            return;
        }
        button->setValue(!button->value());
        if (k == 0)
            store.device.mute = button->value();
        else if (k == 1)
            store.device.lock = button->value();
        else {
            // Reset loads the factory defaults into the store and the controls, reports it, then
            // turns its own button back off, so it never stays lit.
            q.LoadFactoryDefaults();
            host.messages().warning(QCoreApplication::translate("ParameterPanel", ResetDoneMessage));
            button->setValue(false);
        }
        if (!engine.linkUp())
            return;
        // The window is disabled only around the send, and only when the link is up.
        const WindowDisabled disabled(host);
        // Lock reaches the unit only with an upload of all settings; reset is never sent.
        if (k == 0)
            send(muteEdit(button->value()));
    }

    // A power-on edit into the store, kept as the spins keep it (minimum at or below maximum), then shown.
    void powerOnEdited(const PowerOnEdit& edit) {
        // edit.index runs over the nine entries as 3g + k, k choosing minimum, maximum or mode.
        // E.g. a minimum of 40 applied under a maximum of 30 stores 30, and a maximum of 10
        // applied over a minimum of 20 stores 20.
        const int g = edit.index / 3;
        const auto gi = static_cast<std::size_t>(g);
        PowerOnSetting& on = store.device.powerOn[gi];
        // An edit not applied, or one with no number, leaves the store alone; the entry still gets
        // the value in force below.
        if (edit.applied && edit.number) {
            const int n = *edit.number;
            switch (edit.index % 3) {
            case 0:
                on.minimum = static_cast<std::uint8_t>(std::min<int>(n, on.maximum));
                break;
            case 1:
                on.maximum = static_cast<std::uint8_t>(std::max<int>(n, on.minimum));
                break;
            default:
                setPowerOnMode(store.device, g, n);
                break;
            }
        }
        const std::array<int, 3> inForce{on.minimum, on.maximum, on.mode};
        powerOn.showEntry(edit.index, inForce[static_cast<std::size_t>(edit.index % 3)]);
        // A maximum applied from its entry brings the master volume down to it, on screen only: a value
        // set from code raises no Scroll, so the unit is not told.
        std::uint8_t& master = store.device.masterVolume[gi];
        // Only an applied maximum that was typed lowers the master, e.g. maximum 20 with master 35
        // sets the store and the fader to 20.
        if (edit.applied && edit.typed && edit.index % 3 == 1 && on.maximum < master) {
            master = on.maximum;
            c.masterFaders[gi]->setValue(master);
        }
    }

    // --- choosers

    void pageClicked(int k) { q.ShowMusicPage(k); }

    void musicChosen(int k) {
        // Indexes outside the bank's presets, such as −1 for no item, are ignored; otherwise the
        // window stays disabled through the refresh and the push.
        if (k < 0 || k >= bankShape(Bank::Music).presetCount)
            return;
        const WindowDisabled disabled(host);
        store.CurrentMusicPreset = static_cast<std::uint8_t>(k);
        q.RefreshFaders();
        if (engine.linkUp())
            q.pushPreset(Bank::Music, k);
    }

    void micChosen(int k) {
        if (k < 0 || k >= bankShape(Bank::Mic).presetCount)
            return;
        const WindowDisabled disabled(host);
        store.CurrentMicPreset = static_cast<std::uint8_t>(k);
        q.RefreshFaders();
        if (engine.linkUp())
            q.pushPreset(Bank::Mic, k);
    }

    void echoChosen(int k) {
        if (k < 0 || k >= static_cast<int>(kEchoPrograms.size()))
            return;
        const WindowDisabled disabled(host);
        // The list item is turned into a program; the program decides whether the KTV or EFF row
        // is shown and which preset is pushed.
        store.CurrentEffectProgram = static_cast<std::uint8_t>(echoProgramOfItem(k));
        q.ShowEffectProgram(store.CurrentEffectProgram);
        q.RefreshFaders();
        if (engine.linkUp()) {
            const PresetRef ref = store.currentEchoPreset();
            q.pushPreset(ref.bank, ref.preset);
        }
    }

    // The frames of a preset, each to be acknowledged.
    std::vector<link::RequestRun::Step> pushSteps(Bank bank, int preset) const {
        std::vector<link::RequestRun::Step> steps;
        // The second member is left empty: a plain step carries no handler for its answer.
        for (const EditRequest& request : presetPushRequests(store, bank, preset))
            steps.push_back({request, {}});
        return steps;
    }

    // Runs the steps as one run that goes on by itself, and waits for its end with the window alive.
    Result<> run(std::vector<link::RequestRun::Step> steps, bool counted) {
        // done is handed to start, and await returns once the run calls it; the steps are moved
        // into the run.
        return link::RunEnd::await([&](link::RequestRun::Done done) {
            link::RequestRun::start(engine, std::move(steps), counted, std::move(done));
        });
    }

    // One device-setting read of the sync after connecting: its answer stored, then shown as soon as stored,
    // so that a run cut short leaves on screen what the store holds. One not answered ends the run.
    link::RequestRun::Step readSetting(std::uint8_t setting, int b4, std::function<void()> show) {
        // setting and b4 pick the value read, e.g. MasterVolume with b4 = g reads group g's master
        // volume.
        return {protocol::readValue(setting, 0, static_cast<std::uint8_t>(b4)),
                [this, setting, b4, show = std::move(show)](const link::Outcome& o) -> Result<> {
                    // A step that is not answered fails with LinkLost, so the reads after it never
                    // run.
                    if (!o.answered())
                        return Failure(Fault::LinkLost);
                    applyDeviceAnswer(store.device, setting, b4, o.value);
                    show();
                    return done();
                }};
    }

    // A handler that sends, through the gate: never inside another request's wait.
    std::function<void()> edit(const void* source, std::function<void()> f) {
        // source identifies the asker to the gate; wrappers capture f by value because they live
        // on as slots.
        return [this, source, f] { gate.run(CommandGate::Kind::Edit, source, f); };
    }
    std::function<void()> command(const void* source, std::function<void()> f) {
        return [this, source, f] { gate.run(CommandGate::Kind::Command, source, f); };
    }
    std::function<void(int)> choice(const void* source, std::function<void(int)> f) {
        // The chosen index is bound into the closure so the gate can run it later with the same k.
        return [this, source, f](int k) { gate.run(CommandGate::Kind::Command, source, [f, k] { f(k); }); };
    }

    void wire() {
        for (Bank bank : kBanks) {
            const auto row = faders(bank);
            for (std::size_t s = 0; s < row.size(); ++s)
                QObject::connect(row[s], &C_ScrollBar::Scroll, &q, edit(row[s], [this, bank, s] {
                                     presetFaderScrolled(bank, static_cast<int>(s));
                                 }));
        }
        QObject::connect(c.effInCSwitch, &controls::C_FlagBar::Click, &q,
                         edit(c.effInCSwitch, [this] { musicSwitchClicked(c.effInCSwitch, kEffInCSlot); }));
        QObject::connect(c.subInvertSwitch, &controls::C_FlagBar::Click, &q, edit(c.subInvertSwitch, [this] {
                             musicSwitchClicked(c.subInvertSwitch, kSubInvertSlot);
                         }));
        for (int g = 0; g < kVolumeGroups; ++g) {
            C_ScrollBar* master = c.masterFaders[static_cast<std::size_t>(g)];
            QObject::connect(master, &C_ScrollBar::Scroll, &q,
                             edit(master, [this, g] { masterVolumeScrolled(g); }));
        }
        QObject::connect(c.exciterSwitch, &controls::C_FlagBar::Click, &q,
                         edit(c.exciterSwitch, [this] { exciterClicked(); }));
        // The input and key rows are one source each: the last choice made while held is the one sent.
        for (int k = 0; k < kInputChoices; ++k)
            QObject::connect(c.inputButtons[static_cast<std::size_t>(k)], &controls::C_OptionEx::Click, &q,
                             edit(&c.inputButtons, [this, k] { inputClicked(k); }));
        for (int k = 0; k < kMusicKeys; ++k)
            QObject::connect(c.keyButtons[static_cast<std::size_t>(k)], &controls::C_OptionEx::Click, &q,
                             edit(&c.keyButtons, [this, k] { keyClicked(k); }));
        for (int k = 0; k < 3; ++k) {
            controls::C_OptionEx* button = c.muteLockResetButtons[static_cast<std::size_t>(k)];
            QObject::connect(button, &controls::C_OptionEx::Click, &q,
                             command(button, [this, k] { muteLockResetClicked(k); }));
        }
        // The page buttons only change what is shown and send nothing, so they bypass the gate.
        for (int k = 0; k < 2; ++k)
            QObject::connect(c.musicPageButtons[static_cast<std::size_t>(k)], &controls::C_Option::Click, &q,
                             [this, k] { pageClicked(k); });
        QObject::connect(c.musicPresetList, &controls::C_ComboBox::ItemClick, &q,
                         choice(c.musicPresetList, [this](int k) { musicChosen(k); }));
        QObject::connect(c.micPresetList, &controls::C_ComboBox::ItemClick, &q,
                         choice(c.micPresetList, [this](int k) { micChosen(k); }));
        QObject::connect(c.echoProgramList, &controls::C_ComboBox::ItemClick, &q,
                         choice(c.echoProgramList, [this](int k) { echoChosen(k); }));

        // Single-shot, so each refused key returns the selection once; keyClicked stops it before
        // any new start.
        q.keyReturnTimer_.setSingleShot(true);
        q.keyReturnTimer_.setTimerType(Qt::PreciseTimer); // a coarse timer may fire up to 5 % early
        q.keyReturnTimer_.setInterval(kKeyReturnMs);
        QObject::connect(&q.keyReturnTimer_, &QTimer::timeout, &q, [this] { keyReturned(); });
        QObject::connect(&engine, &link::TransactionEngine::keyReset, &q, [this] { keyReturned(); });
        // The progress bar is optional here; without one, progress reports go nowhere.
        if (c.progressBar)
            QObject::connect(&engine, &link::TransactionEngine::progress, c.progressBar,
                             &controls::C_ProgressBar::setValue);
    }
};

ParameterPanel::ParameterPanel(PanelControls& controls, PresetStore& store, link::TransactionEngine& engine,
                               PanelHost& host, bool largeLayout, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(*this, controls, store, engine, host, largeLayout)) {
    // Wiring comes first, before any control is set.
    d->wire();
    // The columns are named by the strips above them, not by the faders' own titles.
    for (Bank bank : kBanks)
        for (C_ScrollBar* f : d->faders(bank))
            f->setTitleVisible(false);
    controls.middleHeading->setText(headings::MicLine);
    d->showMicStrip();
    // Picture6 gets the EFF labels but no columns and stays hidden; ShowMusicPage hides it again
    // on every page change.
    d->picture(6)->setColumns(headings::EffLabels, {});
    d->picture(6)->hide();
    // Shows whatever device settings the store already holds, before any load or connection.
    d->showDevice(store.device);
}

ParameterPanel::~ParameterPanel() = default;

// Addresses are loaded first, then the music page and echo row are laid out and the lists filled;
// the factory defaults come last and redraw the controls through their hooks.
void ParameterPanel::load() {
    LoadParamAddresses(d->store);
    ShowMusicPage(0);
    ShowEffectProgram(d->store.CurrentEffectProgram);
    fillPresetLists();
    LoadFactoryDefaults();
}

void ParameterPanel::RefreshFaders() {
    const PresetStore& s = d->store;
    PanelControls& c = d->c;
    // Music slots up to kMusicFaderSlots are faders; the two switches below read slots 16 and 17,
    // any nonzero value showing as on.
    for (int i = 0; i < kMusicFaderSlots; ++i)
        c.musicFaders[static_cast<std::size_t>(i)]->setValue(s.value(Bank::Music, s.CurrentMusicPreset, i));
    c.effInCSwitch->setValue(s.value(Bank::Music, s.CurrentMusicPreset, kEffInCSlot) != 0);
    c.subInvertSwitch->setValue(s.value(Bank::Music, s.CurrentMusicPreset, kSubInvertSlot) != 0);
    for (int i = 0; i < bankShape(Bank::Mic).slotCount; ++i)
        c.micFaders[static_cast<std::size_t>(i)]->setValue(s.value(Bank::Mic, s.CurrentMicPreset, i));
    // The hidden echo row keeps what it showed.
    const PresetRef echo = s.currentEchoPreset();
    const auto row = d->faders(echo.bank);
    for (std::size_t i = 0; i < row.size(); ++i)
        row[i]->setValue(s.value(echo.bank, echo.preset, static_cast<int>(i)));
}

void ParameterPanel::ShowEffectProgram(int program) {
    PanelControls& c = d->c;
    for (C_ScrollBar* f : c.ktvFaders)
        f->hide();
    for (C_ScrollBar* f : c.effFaders)
        f->hide();
    // Programs from kFirstEffProgram on show the EFF row with columns 1000 twips apart, earlier
    // ones the KTV row at 1260, e.g. fader 3 sits at 3000 or 3780 twips.
    const bool eff = program >= kFirstEffProgram;
    const auto row = d->faders(eff ? Bank::Eff : Bank::Ktv);
    const int step = eff ? 1000 : 1260;
    for (std::size_t i = 0; i < row.size(); ++i) {
        row[i]->move(px(static_cast<int>(i) * step), d->rowTop());
        row[i]->show();
    }
    c.lowerHeading->setText(eff ? headings::EffLine : headings::KtvLine);
    HeadingStrip* shown = d->picture(eff ? 5 : 4);
    d->setStripColumns(shown, eff ? headings::EffLabels : headings::KtvLabels, row);
    // The mic strip is refreshed too, since the window may have moved the microphone faders since
    // the last pass.
    d->showMicStrip();
    d->picture(4)->setVisible(!eff);
    d->picture(5)->setVisible(eff);
    // Redraw the panel now: a slow push usually follows.
    QCoreApplication::processEvents();
}

void ParameterPanel::ShowMusicPage(int page) {
    PanelControls& c = d->c;
    for (C_ScrollBar* f : c.musicFaders)
        f->hide();
    for (QWidget* w :
         std::initializer_list<QWidget*>{c.effInCSwitch, c.subInvertSwitch, c.effInCLabel, c.subInvertLabel})
        w->hide();
    // Page 1 shows music faders 8..15 at 1000 + 1140·i twips with the two switches and their
    // labels to the left; any other page shows faders 0..7 at 1230·i twips, e.g. slot 10 on the
    // aux page sits at 3280.
    const bool aux = page == 1;
    c.musicPageButtons[0]->setValue(!aux);
    c.musicPageButtons[1]->setValue(aux);
    const std::span<C_ScrollBar* const> row =
        std::span<C_ScrollBar* const>(c.musicFaders).subspan(aux ? 8 : 0, 8);
    for (std::size_t i = 0; i < row.size(); ++i) {
        const int left = aux ? static_cast<int>(i) * 1140 + 1000 : static_cast<int>(i) * 1230;
        row[i]->move(px(left), d->rowTop());
        row[i]->show();
    }
    if (aux) {
        // Each label sits 200 twips above its switch and 100 twips further left.
        c.effInCSwitch->move(px(300), px(450));
        c.subInvertSwitch->move(px(300), px(1150));
        c.effInCLabel->move(px(200), px(250));
        c.subInvertLabel->move(px(200), px(950));
        for (QWidget* w : std::initializer_list<QWidget*>{c.effInCSwitch, c.subInvertSwitch, c.effInCLabel,
                                                          c.subInvertLabel})
            w->show();
    }
    c.upperHeading->setText(aux ? headings::MusicAuxLine : headings::MusicEqLine);
    d->setStripColumns(d->picture(aux ? 2 : 1), aux ? headings::MusicAuxLabels : headings::MusicEqLabels,
                       row);
    d->showMicStrip();
    d->picture(1)->setVisible(!aux);
    d->picture(2)->setVisible(aux);
    d->picture(6)->hide();
}

void ParameterPanel::fillPresetLists() {
    PanelControls& c = d->c;
    const auto fill = [](controls::C_ComboBox* list, Bank bank, const QList<int>& presets) {
        // Lists are filled only while empty, so later calls just set which item is on top.
        if (list->count() == 0)
            for (int p : presets)
                list->AddItem(presetName(bank, p));
    };
    fill(c.musicPresetList, Bank::Music, {0, 1, 2, 3, 4, 5});
    fill(c.micPresetList, Bank::Mic, {0, 1, 2, 3, 4, 5});
    if (c.echoProgramList->count() == 0) {
        for (int item = 0; item < static_cast<int>(kEchoPrograms.size()); ++item) {
            const PresetRef ref = echoProgramPreset(echoProgramOfItem(item));
            c.echoProgramList->AddItem(presetName(ref.bank, ref.preset));
        }
    }
    c.musicPresetList->setTopIndex(d->store.CurrentMusicPreset);
    c.micPresetList->setTopIndex(d->store.CurrentMicPreset);
    // The echo list is ordered by item, not by program, so the current program is mapped back to
    // its item.
    c.echoProgramList->setTopIndex(itemOfEchoProgram(d->store.CurrentEffectProgram));
}

void ParameterPanel::showAll() {
    RefreshFaders();
    d->showDevice(d->store.device);
}

void ParameterPanel::ApplyPowerOnEntry(int index) {
    d->powerOn.ApplyPowerOnEntry(index);
}

std::optional<int> ParameterPanel::shownMaximum(int volumeGroup) const {
    return d->powerOn.shownMaximum(volumeGroup);
}

// With no maximum shown in the entry, kMaxVolume is passed, leaving the stored maximum as the only
// limit.
int ParameterPanel::masterLimit(int volumeGroup) const {
    // The maximum in force always limits; one typed below it limits at once, applied or not. An entry
    // blanked or holding no number lifts nothing.
    return limitedMasterVolume(d->store.device, volumeGroup, shownMaximum(volumeGroup).value_or(kMaxVolume));
}

PowerOnEditor& ParameterPanel::powerOnEditor() {
    return d->powerOn;
}

CommandGate& ParameterPanel::commands() {
    return d->gate;
}

void ParameterPanel::LoadFactoryDefaults() {
    // The hooks let the defaults be loaded without params knowing the panel: the faders, the echo
    // row and the device settings are redrawn through them.
    FactoryResetHooks hooks;
    hooks.refreshFaders = [this] { RefreshFaders(); };
    hooks.showEffectProgram = [this](int program) { ShowEffectProgram(program); };
    hooks.showDeviceSettings = [this](const DeviceSettings& device) { d->showDevice(device); };
    params::LoadFactoryDefaults(d->store, hooks);
}

bool ParameterPanel::pushPreset(Bank bank, int preset) {
    // Without a link nothing runs and false is returned; the run is not counted.
    if (!d->engine.linkUp())
        return false;
    return d->run(d->pushSteps(bank, preset), false).ok();
}

bool ParameterPanel::PostConnectSync() {
    PresetStore& s = d->store;
    // Pointers, not references to locals: the run may outlive this wait when the event loops are told to end.
    PanelControls* c = &d->c;
    DeviceSettings* device = &s.device;
    const WindowDisabled disabled(d->host);
    // The three presets shown, then the master volumes, mute, lock, exciter and input read back.
    const PresetRef echo = s.currentEchoPreset();
    // The order of the run: the music, microphone and echo presets on show are pushed first, then
    // the master volumes, mute, lock, exciter and input are read.
    std::vector<link::RequestRun::Step> steps = d->pushSteps(Bank::Music, s.CurrentMusicPreset);
    for (const PresetRef ref : {PresetRef{Bank::Mic, s.CurrentMicPreset}, echo})
        for (link::RequestRun::Step& step : d->pushSteps(ref.bank, ref.preset))
            steps.push_back(std::move(step));
    for (int g = 0; g < kVolumeGroups; ++g) {
        steps.push_back(d->readSetting(group::MasterVolume, g, [this, device, c, g] {
            auto& volume = device->masterVolume[static_cast<std::size_t>(g)];
            // Lowered on screen only; the unit keeps its own value until the next edit.
            volume = static_cast<std::uint8_t>(std::min<int>(volume, masterLimit(g)));
            c->masterFaders[static_cast<std::size_t>(g)]->setValue(volume);
        }));
    }
    steps.push_back(
        d->readSetting(group::Mute, 0, [=] { c->muteLockResetButtons[0]->setValue(device->mute); }));
    steps.push_back(
        d->readSetting(group::Lock, 0, [=] { c->muteLockResetButtons[1]->setValue(device->lock); }));
    steps.push_back(d->readSetting(group::Exciter, 0, [=] { c->exciterSwitch->setValue(device->exciter); }));
    // An answer naming no button leaves all three unlit.
    steps.push_back(
        d->readSetting(group::InputSelect, 0, [=] { selectOnly(c->inputButtons, device->inputSelect); }));
    // An input answer outside the three choices makes the sync fail even when every step
    // succeeded.
    return d->run(std::move(steps), true).ok() && device->inputSelect < kInputChoices;
}

} // namespace qrm::panel
