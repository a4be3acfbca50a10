#pragma once

// The configuration file: one section "Main" of 212 keys holding every value the panel keeps for the unit
// except the music key and the master volumes.

#include "link/protocol.h"
#include "params/preset_store.h"
#include "transfer/ini_oper.h"

#include <QString>

#include <vector>

namespace qrm::transfer {

inline constexpr char kConfigSection[] = "Main";
inline constexpr char kConfigTypeKey[] = "Type";
inline constexpr char kConfigType[] = "QRM-460";
inline constexpr int kConfigKeys = 212;

// File dialogs of import and save.
// Texts in the context "ConfigFile", shown through QCoreApplication::translate.
inline constexpr char kOpenConfigTitle[] = QT_TRANSLATE_NOOP("ConfigFile", "浏览配置文件");
inline constexpr char kSaveConfigTitle[] = QT_TRANSLATE_NOOP("ConfigFile", "保存配置文件");
inline constexpr char kConfigFilterDescription[] =
    QT_TRANSLATE_NOOP("ConfigFile", "音响配置文件 (*.txt)       ");
inline constexpr char kConfigFilterPattern[] = "*.txt";
// Qt name filter: the description followed by the pattern in parentheses. Use it with
// QFileDialog::HideNameFilterDetails so that the list shows the description alone.
QString configDialogFilter();

// Messages of the import (error icon).
QString wrongModelMessage(); // "您导入的文件不是QRM-460的配置文件。"
inline constexpr char kBadConfigMessage[] = QT_TRANSLATE_NOOP("ConfigFile", "导入的数据有错误！");

// A saved name gets ".txt" unless it already ends so, in any letter case.
QString withConfigExtension(const QString& path);

// The 212 entries of a store, in file order: Type, Music p.s, Mic p.s, Ktv p.s, Eff p.s (EFF presets 0
// and 1), INPUTSELECT (3 when no input is selected), EX, MUTE, LOCK, VOL g.i (minimum, maximum, mode).
std::vector<ProfileEntry> configEntries(const params::PresetStore& store);

// Writes the entries into the file in one replacement, keeping whatever else the file holds. A target that
// cannot take the file fails before anything is read or written, with the cause in Result<>::fault.
Result<> saveConfig(const QString& path, const params::PresetStore& store);

// Whether saveConfig could write a configuration file under this path (as given: add the ".txt" first),
// with room for the largest configuration file. For work that ends in a save, such as reading the unit
// first: a target that cannot take the file is told before the work is spent.
Result<> checkConfigWritable(const QString& path);

// The two bytes the unit sends of its own on the line (the keep-alive echo 0xFC, the key reset 0xFE): a
// setting holding one could never be read back, since its answer would be taken for the line's own.
constexpr bool isLineByte(int value) {
    return value == protocol::KeepAlive || value == protocol::KeyReset;
}

// A key of a file that its setting cannot take: where it stands (its line, from 1), what it holds, and what
// the setting takes ("0…80"; numbers only, so that it reads alike in every language).
struct ConfigRefusal {
    QString key;
    int line = 0;
    QString value;
    QString takes;
    bool lineByte = false; // a preset value holding a byte the line keeps for itself
};

// A key the file does not hold, and the value the import gives it in its place.
struct ConfigMissing {
    QString key;
    QString becomes;
};

// Everything a file would change, told before anything is changed: the one rule of every import. `staged` is
// the store as the import would leave it, when the file is of this model and no key is refused.
struct ConfigCheck {
    bool wrongModel = false;
    std::vector<ConfigRefusal> refused; // in file order of the keys
    std::vector<ConfigMissing> missing;
    params::PresetStore staged;
    bool usable() const { return !wrongModel && refused.empty(); }
};
ConfigCheck checkConfig(const ProfileDocument& document, const params::PresetStore& store);

// All or nothing: every key is checked before anything is applied, and any failure leaves the store as it
// was: WrongModel ("Type" missing or not exactly "QRM-460"; the key as subject), BadData (a key holding a
// value its setting cannot take; the key as subject, and a line byte as number), or the file fault of a file
// that cannot be read. A missing key stands for 0 (the maximum volumes for 80). Applies the four banks, the
// input select, exciter, mute, lock and the power-on settings (a lower maximum also lowers the master
// volume); the selections, the music key and the addresses stay.
Result<> importConfig(const ProfileDocument& document, params::PresetStore& store);
Result<> importConfig(const QString& path, params::PresetStore& store);

// What the panel tells the user of a failed import: the design's message for a file of another model or
// with bad data, and for a file that cannot be read, why, in the user's language.
QString importFailureText(const Failure& failure);

} // namespace qrm::transfer
