#pragma once

// Every setting of the unit under the name a technician types: "music1.57hz", "eff2.echo-vol", "master.mic",
// "poweron.echo.mode", "mute". Ranges, read-outs and frames all come from the parameter table, the fader's
// read-out rules and the live edits, so the tool shows and takes values exactly as the panel does.

#include "params/live_edit.h"
#include "params/preset_store.h"
#include "transfer/transfer_sequences.h"

#include <QString>
#include <QStringView>
#include <functional>
#include <optional>
#include <vector>

namespace qrm::ctl {

enum class SettingKind {
    PresetValue,    // a fader or switch of a preset
    InputSelect,    // 0 AUTO, 1 BGM, 2 AUX
    Exciter,        // off, on
    Mute,           // off, on
    Lock,           // off, on
    PowerOnMinimum, // of a volume group, 0..80
    PowerOnMaximum, // likewise, kept at or above the minimum
    PowerOnMode,    // MUS1.., MIC1.., KTV1.. EFF4
    MasterVolume,   // of a volume group; not in a configuration file
    MusicKey,       // flat1..flat5, natural, sharp1..sharp5; not in a file, and the unit cannot be asked
};

struct Setting {
    QString name;
    SettingKind kind = SettingKind::PresetValue;
    params::Bank bank = params::Bank::Music; // PresetValue
    int preset = 0;                          // PresetValue
    int slot = 0;                            // PresetValue
    int volumeGroup = 0;                     // master volume and power-on settings
    int maxValue = 0;                        // the range is 0..maxValue

    // As the panel's drop-down names the preset ("MUSIC1"), and the parameter's heading ("57Hz").
    QString bankLabel() const;
    QString presetLabel() const;
    QString parameterLabel() const;
    // The same for people, in the user's language where the panel has no word of its own ("device", "Min").
    QString bankText() const;
    QString parameterText() const;

    bool inFile() const { return kind != SettingKind::MasterVolume && kind != SettingKind::MusicKey; }
    bool readable() const { return kind != SettingKind::MusicKey; }
    // Whether the panel sends a change at once: lock and the power-on settings travel only with an upload.
    bool liveEdit() const;

    // The text the panel shows for a value; a value beyond the range shows as the control shows it.
    QString readout(int value) const;
    // The read-out, followed by the stored number when that lies outside the range.
    QString describe(int value) const;
    // What the setting takes, for messages and the list: "-10dB to +10dB (raw:0 to raw:20)". `translate`
    // words it in another language than the process's own (a service answers each request in its own).
    QString rangeText(const std::function<QString(const char*)>& translate = {}) const;
    // The stored value for what a user typed: a read-out ("-3dB", "on", "flat 3"), a bare number in the
    // read-out's unit ("-3" is -3dB, "12" is 12ms), or the stored byte itself as "raw:N". Nothing, with why
    // in `why`, for anything else: a number between two steps names the steps beside it.
    std::optional<int> parse(QStringView text, QString* why = nullptr) const;
};

// The settings of a configuration file in file order (banks preset by preset, input, exciter, mute, lock,
// power-on), then the master volumes and the music key.
const std::vector<Setting>& allSettings();
const Setting* findSetting(QStringView name);

// A name as the panel shows it, lower-case, each run of blanks and punctuation one '-': "Out Limit" ->
// "out-limit", "out_limit" -> "out-limit".
QString nameOf(QStringView text);

// The value a store holds for a file setting (booleans as 0 and 1, no input as 3).
int storedValue(const Setting& setting, const params::PresetStore& store);
// Puts a value the setting takes into the store. False, with why, when a power-on minimum would stand above
// its maximum or a maximum below its minimum.
bool setStoredValue(const Setting& setting, params::PresetStore& store, int value, QString* why);

// The read request for a readable setting: the frame of the read of all settings (the master volumes: the
// read after connecting).
protocol::Request readRequest(const Setting& setting, const params::PresetStore& store);
// The live edit of the setting, as the panel sends it.
params::EditRequest editRequest(const Setting& setting, const params::PresetStore& store, int value);

} // namespace qrm::ctl
