/*
 * Builds one table of every named setting, converts between stored values and the panel's
 * read-outs, and links each setting to the store and to the wire. The table is built once on first
 * use, and findSetting returns pointers into it, so those pointers stay valid for the whole run.
 * readout, rangeText and parse all work from readout: parse tries every value from 0 to maxValue
 * and compares read-outs, so whatever is shown can be typed back. storedValue and setStoredValue
 * read and write a PresetStore, and readRequest and editRequest build the frames for the unit.
 */
#include "ctl/settings.h"

#include "controls/C_ScrollBar/value_tip.h"
#include "ctl/ctl_text.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace qrm::ctl {

using namespace qrm::params;

namespace {

// Indexed by volume group (0 music, 1 mic, 2 echo); groupName does no range check, so the group
// must lie in 0..kVolumeGroups-1.
const QString kGroupNames[kVolumeGroups] = {QStringLiteral("music"), QStringLiteral("mic"),
                                            QStringLiteral("echo")};

QString text(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

const QString& groupName(int g) {
    return kGroupNames[static_cast<std::size_t>(g)];
}

// "flat1".."flat5", "natural", "sharp1".."sharp5": the key buttons from left to right.
QString keyName(int key) {
    if (key < kNaturalKey)
        return QStringLiteral("flat%1").arg(key + 1);
    if (key == kNaturalKey)
        return QStringLiteral("natural");
    return QStringLiteral("sharp%1").arg(key - kNaturalKey);
}

const QString kInputNames[kInputChoices] = {QStringLiteral("AUTO"), QStringLiteral("BGM"),
                                            QStringLiteral("AUX")};

// Only unsigned ASCII digits are accepted, so "raw:-1" and "raw:+2" fail. At most 9 digits keeps
// toInt inside int, because 999999999 < 2^31.
std::optional<int> wholeNumber(QStringView text) {
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return text.toInt();
}

// Text as people type it, brought to one form: letter case and blanks do not count ("flat 3", "0.5 s"), and
// the minus signs of other keyboards and typesetting (U+2212, the full-width one) are the ASCII one.
QString typedForm(QStringView text) {
    QString out;
    for (QChar c : text) {
        if (c.isSpace())
            continue;
        if (c == QChar(0x2212) || c == QChar(0xFF0D) || c == QChar(0x2013))
            c = QLatin1Char('-');
        else if (c == QChar(0xFF0B))
            c = QLatin1Char('+');
        out += c.toLower();
    }
    return out;
}

// A read-out in its parts: "-3db" is -3 and "db", "mus1" is "mus" and 1, "off" has no number.
struct Reading {
    QString prefix;
    std::optional<double> number;
    QString unit;
};

// The regex expects text that typedForm has already lowered. "2.5khz" gives "", 2.5 and "khz".
// Text the regex does not fully match, such as "off" or "mus1-2", is kept whole as the prefix and
// has no number.
Reading splitReading(const QString& t) {
    static const QRegularExpression form(
        QStringLiteral("^([a-z]*)([-+]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+))([a-z]*)$"));
    Reading r;
    const QRegularExpressionMatch m = form.match(t);
    if (!m.hasMatch()) {
        r.prefix = t;
        return r;
    }
    bool ok = false;
    const double n = m.captured(2).toDouble(&ok);
    if (!ok) {
        r.prefix = t;
        return r;
    }
    r.prefix = m.captured(1);
    r.number = n;
    r.unit = m.captured(3);
    return r;
}

// One candidate value for parse: the stored value, its read-out as shown, and that read-out split
// into its parts.
struct Step {
    int value = 0;
    QString shown;
    Reading reading;
};

// Only a preset slot whose control kind is Switch counts; device on/off settings are handled by
// isOnOff.
bool isSwitch(const Setting& s) {
    return s.kind == SettingKind::PresetValue && slotSpec(s.bank, s.slot).kind == ControlKind::Switch;
}

bool isOnOff(const Setting& s) {
    return s.kind == SettingKind::Mute || s.kind == SettingKind::Lock || s.kind == SettingKind::Exciter;
}

// The fader read-out type of a setting shown on a fader; nothing for the others.
std::optional<int> tipType(const Setting& s) {
    switch (s.kind) {
    case SettingKind::PresetValue:
        if (isSwitch(s))
            return std::nullopt;
        return slotSpec(s.bank, s.slot).valueTipType;
    case SettingKind::MasterVolume:
        return MasterVolumeDesign::valueTipType;
    default:
        return std::nullopt;
    }
}

// The order of pushes is the file order that allSettings promises. Preset names join the
// lower-cased preset name and the heading through nameOf: "MUSIC1" and "57Hz" give "music1.57hz".
std::vector<Setting> buildSettings() {
    std::vector<Setting> out;
    for (Bank bank : kBanks) {
        const BankShape shape = bankShape(bank);
        for (int p = 0; p < shape.presetCount; ++p) {
            for (const SlotSpec& row : bankSlots(bank)) {
                Setting s;
                s.name = presetName(bank, p).toLower() + QLatin1Char('.') + nameOf(text(row.heading));
                s.bank = bank;
                s.preset = p;
                s.slot = row.slot;
                s.maxValue = row.maxValue;
                out.push_back(s);
            }
        }
    }
    // Device-wide settings keep volume group 0 unless a group is given.
    const auto device = [&out](QString name, SettingKind kind, int maxValue, int volumeGroup = 0) {
        Setting s;
        s.name = std::move(name);
        s.kind = kind;
        s.maxValue = maxValue;
        s.volumeGroup = volumeGroup;
        out.push_back(s);
    };
    // kInputChoices - 1 is the top stored input value, matching the three entries of kInputNames.
    device(QStringLiteral("input"), SettingKind::InputSelect, kInputChoices - 1);
    device(QStringLiteral("exciter"), SettingKind::Exciter, 1);
    device(QStringLiteral("mute"), SettingKind::Mute, 1);
    device(QStringLiteral("lock"), SettingKind::Lock, 1);
    // Every group gets its min, max and mode together ("poweron.music.min"), and the master
    // volumes follow only after all groups.
    for (int g = 0; g < kVolumeGroups; ++g) {
        const QString prefix = QStringLiteral("poweron.") + groupName(g);
        device(prefix + QStringLiteral(".min"), SettingKind::PowerOnMinimum, kMaxVolume, g);
        device(prefix + QStringLiteral(".max"), SettingKind::PowerOnMaximum, kMaxVolume, g);
        device(prefix + QStringLiteral(".mode"), SettingKind::PowerOnMode,
               kMaxPowerOnMode[static_cast<std::size_t>(g)], g);
    }
    for (int g = 0; g < kVolumeGroups; ++g)
        device(QStringLiteral("master.") + groupName(g), SettingKind::MasterVolume,
               MasterVolumeDesign::maxValue, g);
    device(QStringLiteral("key"), SettingKind::MusicKey, kMusicKeys - 1);
    return out;
}

} // namespace

// Letters and digits are kept in lower case. Any run of other characters becomes one '-', but only
// between kept characters, so leading and trailing ones vanish: "  Out__Limit!" gives "out-limit".
// Dots also become '-' ("2.5KHz" gives "2-5khz"), which is why findSetting splits on dots first.
QString nameOf(QStringView text) {
    QString out;
    bool gap = false;
    for (QChar c : text) {
        if (c.isLetterOrNumber()) {
            if (gap && !out.isEmpty())
                out += QLatin1Char('-');
            out += c.toLower();
            gap = false;
        } else {
            gap = true;
        }
    }
    return out;
}

// Built on the first call (a function-local static) and never changed afterwards, so returned
// references and element pointers stay valid.
const std::vector<Setting>& allSettings() {
    static const std::vector<Setting> settings = buildSettings();
    return settings;
}

const Setting* findSetting(QStringView name) {
    // Each part as the headings become names ("out_limit", "Out Limit"); a heading with a dot of its own
    // ("2.5KHz") may also be typed whole after the preset.
    const QString typed = name.trimmed().toString();
    // Two candidates are built. byParts turns "MUSIC1.Out Limit" into "music1.out-limit". whole
    // treats everything after the first dot as one heading, so "music1.2.5KHz" gives
    // "music1.2-5khz", where byParts would give "music1.2.5khz" and miss. This is a linear scan:
    // the first entry matching either form wins, and nullptr means neither matched.
    const QString preset = nameOf(typed.section(QLatin1Char('.'), 0, 0));
    QStringList parts;
    for (const QString& part : typed.split(QLatin1Char('.')))
        parts << nameOf(part);
    const QString byParts = parts.join(QLatin1Char('.'));
    const QString whole = preset + QLatin1Char('.') + nameOf(typed.section(QLatin1Char('.'), 1));
    for (const Setting& s : allSettings())
        if (s.name == byParts || s.name == whole)
            return &s;
    return nullptr;
}

QString Setting::bankLabel() const {
    switch (kind) {
    case SettingKind::PresetValue:
        // Preset 0's name with its last character dropped, so "MUSIC1" becomes "MUSIC".
        return presetName(bank, 0).chopped(1);
    case SettingKind::MasterVolume:
        return QStringLiteral("master");
    case SettingKind::PowerOnMinimum:
    case SettingKind::PowerOnMaximum:
    case SettingKind::PowerOnMode:
        return QStringLiteral("power-on");
    default:
        return QStringLiteral("device");
    }
}

QString Setting::presetLabel() const {
    if (kind == SettingKind::PresetValue)
        return presetName(bank, preset);
    // The volume group names the column in upper case ("MIC"); device settings have no preset and
    // show "-".
    if (kind == SettingKind::MasterVolume || kind == SettingKind::PowerOnMinimum ||
        kind == SettingKind::PowerOnMaximum || kind == SettingKind::PowerOnMode)
        return groupName(volumeGroup).toUpper();
    return QStringLiteral("-");
}

// Untranslated words in the same shape as the panel's columns; parameterText below gives the
// translated counterparts, except preset headings, which stay as the panel prints them.
QString Setting::parameterLabel() const {
    switch (kind) {
    case SettingKind::PresetValue:
        return text(slotSpec(bank, slot).heading);
    case SettingKind::InputSelect:
        return QStringLiteral("Input");
    case SettingKind::Exciter:
        return QStringLiteral("Exciter");
    case SettingKind::Mute:
        return QStringLiteral("Mute");
    case SettingKind::Lock:
        return QStringLiteral("Lock");
    case SettingKind::PowerOnMinimum:
        return QStringLiteral("Min");
    case SettingKind::PowerOnMaximum:
        return QStringLiteral("Max");
    case SettingKind::PowerOnMode:
        return QStringLiteral("Mode");
    case SettingKind::MasterVolume:
        return QStringLiteral("Volume");
    case SettingKind::MusicKey:
        return QStringLiteral("Key");
    }
    return {};
}

QString Setting::bankText() const {
    switch (kind) {
    case SettingKind::PresetValue:
        return bankLabel();
    case SettingKind::MasterVolume:
        return Ctl::tr("master");
    case SettingKind::PowerOnMinimum:
    case SettingKind::PowerOnMaximum:
    case SettingKind::PowerOnMode:
        return Ctl::tr("power-on");
    default:
        return Ctl::tr("device");
    }
}

QString Setting::parameterText() const {
    switch (kind) {
    case SettingKind::PresetValue:
        return parameterLabel();
    case SettingKind::InputSelect:
        return Ctl::tr("Input");
    case SettingKind::Exciter:
        return Ctl::tr("Exciter");
    case SettingKind::Mute:
        return Ctl::tr("Mute");
    case SettingKind::Lock:
        return Ctl::tr("Lock");
    case SettingKind::PowerOnMinimum:
        return Ctl::tr("Min");
    case SettingKind::PowerOnMaximum:
        return Ctl::tr("Max");
    case SettingKind::PowerOnMode:
        return Ctl::tr("Mode");
    case SettingKind::MasterVolume:
        return Ctl::tr("Volume");
    case SettingKind::MusicKey:
        return Ctl::tr("Key");
    }
    return {};
}

// True for preset values, input, exciter, mute, master volume and music key, which are exactly the
// kinds editRequest builds a frame for.
bool Setting::liveEdit() const {
    return kind != SettingKind::Lock && kind != SettingKind::PowerOnMinimum &&
           kind != SettingKind::PowerOnMaximum && kind != SettingKind::PowerOnMode;
}

// Order matters: a switch is a preset value too, but tipType gives it nothing, so it reaches the
// on/off branch. If formatValueTip returns nothing, the unclamped number is shown instead.
QString Setting::readout(int value) const {
    if (const std::optional<int> type = tipType(*this))
        // A fader never stands outside its range: it shows its end.
        return controls::formatValueTip(*type, std::clamp(value, 0, maxValue))
            .value_or(QString::number(value));
    if (isSwitch(*this)) {
        // The store keeps the switch's Value; the picture the user sees is that after the switch's inversion.
        const bool shownOn = (value != 0) != slotSpec(bank, slot).valueInvert;
        return shownOn ? QStringLiteral("on") : QStringLiteral("off");
    }
    switch (kind) {
    case SettingKind::InputSelect:
        // A stored input outside the choices, such as the no-input value, reads "none".
        return value >= 0 && value < kInputChoices ? kInputNames[value] : QStringLiteral("none");
    case SettingKind::Exciter:
    case SettingKind::Mute:
    case SettingKind::Lock:
        return value ? QStringLiteral("on") : QStringLiteral("off");
    case SettingKind::PowerOnMode:
        return value >= 0 && value <= maxValue ? powerOnModeText(volumeGroup, value) : QString::number(value);
    case SettingKind::MusicKey:
        return value >= 0 && value <= maxValue ? keyName(value) : QString::number(value);
    default:
        return QString::number(value); // the power-on volumes show their numbers
    }
}

// A fader clamps an out-of-range value to its end, so for a -10dB..+10dB fader with maxValue 20,
// stored 25 reads "+10dB (raw 25)". Plain-number read-outs show the number alone, since "25 (raw
// 25)" would repeat it.
QString Setting::describe(int value) const {
    const QString shown = readout(value);
    if (value >= 0 && value <= maxValue)
        return shown;
    return shown == QString::number(value) ? shown : Ctl::tr("%1 (raw %2)").arg(shown).arg(value);
}

// translate lets a caller word the range in another language. Without it Ctl::tr is used.
// QT_TRANSLATE_NOOP only marks the source text for extraction.
QString Setting::rangeText(const std::function<QString(const char*)>& translate) const {
    const auto words = [&translate](const char* source) {
        return translate ? translate(source) : Ctl::tr(source);
    };
    const QString raw = maxValue == 1 ? words(QT_TRANSLATE_NOOP("Ctl", "raw:0 or raw:1"))
                                      : words(QT_TRANSLATE_NOOP("Ctl", "raw:0 to raw:%1")).arg(maxValue);
    if (isOnOff(*this) || isSwitch(*this))
        return words(QT_TRANSLATE_NOOP("Ctl", "%1 or %2 (%3)")).arg(readout(0), readout(1), raw);
    if (kind == SettingKind::InputSelect)
        return words(QT_TRANSLATE_NOOP("Ctl", "AUTO, BGM or AUX (%1)")).arg(raw);
    if (kind == SettingKind::MusicKey)
        return words(QT_TRANSLATE_NOOP("Ctl", "flat1 to flat5, natural, sharp1 to sharp5 (%1)")).arg(raw);
    // Power-on modes above 5 are shown as two runs, readout(0)..readout(3) and
    // readout(4)..readout(maxValue), instead of one span.
    if (kind == SettingKind::PowerOnMode && maxValue > 5)
        return words(QT_TRANSLATE_NOOP("Ctl", "%1 to %2, %3 to %4 (%5)"))
            .arg(readout(0), readout(3), readout(4), readout(maxValue), raw);
    const QString first = readout(0);
    const QString last = readout(maxValue);
    // When the read-outs are the stored numbers themselves (power-on volumes, "0 to 80"), the raw
    // form would repeat them and is left out.
    if (first == QLatin1String("0") && last == QString::number(maxValue))
        return words(QT_TRANSLATE_NOOP("Ctl", "%1 to %2")).arg(first, last);
    return words(QT_TRANSLATE_NOOP("Ctl", "%1 to %2 (%3)")).arg(first, last, raw);
}

// The checks run in order: "raw:N", then an exact read-out, then a number matched by prefix and
// unit, then the nearest fader steps. Any other input gets the range message. The reason goes to
// `why` only if it is non-null; otherwise it goes to a local that is thrown away.
std::optional<int> Setting::parse(QStringView input, QString* why) const {
    QString ignored;
    QString& reason = why ? *why : ignored;
    const QString typed = input.trimmed().toString();
    const QString t = typedForm(typed);
    const auto outside = [&] {
        reason = Ctl::tr("%1 takes %2, not \"%3\"").arg(name, rangeText(), typed);
        return std::nullopt;
    };
    if (t.startsWith(QLatin1String("raw:"))) {
        const std::optional<int> value = wholeNumber(QStringView(t).mid(4));
        // wholeNumber cannot yield a negative, so only the top of the range needs checking.
        if (!value || *value > maxValue)
            return outside();
        return value;
    }
    if (t.isEmpty())
        return outside();
    std::vector<Step> steps;
    for (int v = 0; v <= maxValue; ++v) {
        const QString shown = readout(v);
        // Values are tried from 0 upward, so when two values share a read-out (for example a
        // fader's clamped end), the lowest one is returned.
        if (typedForm(shown) == t)
            return v; // the read-out itself, in any letter case and spacing
        steps.push_back(Step{v, shown, splitReading(typedForm(shown))});
    }
    const Reading wanted = splitReading(t);
    if (!wanted.number)
        return outside();
    // A bare number is the read-out's number in the setting's own unit: "3" is 3dB, "12" is 12ms.
    const auto sameKind = [&wanted](const Reading& r) {
        // A bare number matches steps of any prefix and unit. "12ms" matches only steps whose unit
        // is "ms". "mus1" needs the prefix "mus".
        const bool bare = wanted.prefix.isEmpty() && wanted.unit.isEmpty();
        return bare || (r.prefix == wanted.prefix && r.unit == wanted.unit);
    };
    QStringList matches;
    int match = -1;
    for (const Step& step : steps) {
        if (step.reading.number && sameKind(step.reading) &&
            std::abs(*step.reading.number - *wanted.number) < 1e-9) {
            matches << step.shown;
            match = step.value;
        }
    }
    if (matches.size() == 1)
        return match;
    // Several steps can share a number with different prefixes (a bare "1" against "mus1" and
    // "mic1"); the user is asked to write one of them in full.
    if (matches.size() > 1) {
        reason = Ctl::tr("\"%1\" could be %2 for %3; write one of them")
                     .arg(typed, matches.join(Ctl::tr(" or ")), name);
        return std::nullopt;
    }
    // Between two steps of a fader: the nearest steps on either side, so that the user can pick one.
    if (tipType(*this)) {
        const Step* below = nullptr;
        const Step* above = nullptr;
        for (const Step& step : steps) {
            if (!sameKind(step.reading) && step.reading.number)
                continue;
            if (!step.reading.number) {
                // A step without a number ("OFF") stands below every number, at the fader's bottom.
                if (step.value == 0 && *wanted.number >= 0)
                    below = &step;
                continue;
            }
            if (*step.reading.number < *wanted.number)
                below = &step;
            else if (!above)
                above = &step;
        }
        if (below && above) {
            reason = Ctl::tr("%1 has no step at %2; the nearest steps are %3 or %4")
                         .arg(name, typed, below->shown, above->shown);
            return std::nullopt;
        }
    }
    return outside();
}

// Booleans are read as 0 or 1, and an input select past the choices as kNoInput. The volume group
// indexes the arrays unchecked. Master volume and music key are read from the device block too,
// though they are not in a file.
int storedValue(const Setting& s, const PresetStore& store) {
    const DeviceSettings& d = store.device;
    const auto g = static_cast<std::size_t>(s.volumeGroup);
    switch (s.kind) {
    case SettingKind::PresetValue:
        return store.value(s.bank, s.preset, s.slot);
    case SettingKind::InputSelect:
        return d.inputSelect < kInputChoices ? d.inputSelect : kNoInput;
    case SettingKind::Exciter:
        return d.exciter ? 1 : 0;
    case SettingKind::Mute:
        return d.mute ? 1 : 0;
    case SettingKind::Lock:
        return d.lock ? 1 : 0;
    case SettingKind::PowerOnMinimum:
        return d.powerOn[g].minimum;
    case SettingKind::PowerOnMaximum:
        return d.powerOn[g].maximum;
    case SettingKind::PowerOnMode:
        return d.powerOn[g].mode;
    case SettingKind::MasterVolume:
        return d.masterVolume[g];
    case SettingKind::MusicKey:
        return d.musicKey;
    }
    return 0;
}

// value is truncated to one byte, so it must already be in the setting's range. `why` is written
// on the two power-on refusals, so it must be non-null whenever a power-on minimum or maximum is
// set. To move a minimum above the current maximum, the maximum has to be raised first.
bool setStoredValue(const Setting& s, PresetStore& store, int value, QString* why) {
    DeviceSettings& d = store.device;
    const auto g = static_cast<std::size_t>(s.volumeGroup);
    const auto v = static_cast<std::uint8_t>(value);
    const QString group = QStringLiteral("poweron.") + groupName(s.volumeGroup);
    switch (s.kind) {
    case SettingKind::PresetValue:
        store.setValue(s.bank, s.preset, s.slot, v);
        return true;
    case SettingKind::InputSelect:
        d.inputSelect = v;
        return true;
    case SettingKind::Exciter:
        d.exciter = value != 0;
        return true;
    case SettingKind::Mute:
        d.mute = value != 0;
        return true;
    case SettingKind::Lock:
        d.lock = value != 0;
        return true;
    case SettingKind::PowerOnMinimum:
        // The panel keeps a minimum at or below the maximum; a file must load the same way.
        if (value > d.powerOn[g].maximum) {
            *why = Ctl::tr("%1.min %2 would stand above %1.max %3; set the maximum first")
                       .arg(group)
                       .arg(value)
                       .arg(d.powerOn[g].maximum);
            return false;
        }
        d.powerOn[g].minimum = v;
        return true;
    case SettingKind::PowerOnMaximum:
        if (value < d.powerOn[g].minimum) {
            *why = Ctl::tr("%1.max %2 would stand below %1.min %3; set the minimum first")
                       .arg(group)
                       .arg(value)
                       .arg(d.powerOn[g].minimum);
            return false;
        }
        // The result of setPowerOnRange is passed back, so it too can refuse the change.
        return setPowerOnRange(d, s.volumeGroup, d.powerOn[g].minimum, value);
    case SettingKind::PowerOnMode:
        return setPowerOnMode(d, s.volumeGroup, value);
    case SettingKind::MasterVolume:
        // What limitedMasterVolume returns is stored, which need not be the value passed in.
        d.masterVolume[g] = limitedMasterVolume(d, s.volumeGroup, value);
        return true;
    case SettingKind::MusicKey:
        d.musicKey = v;
        return true;
    }
    return false;
}

protocol::Request readRequest(const Setting& s, const PresetStore& store) {
    // The master volume is read with its own readValue frame. All other kinds are found among the
    // full read's steps, so the frame matches the one the full read sends.
    if (s.kind == SettingKind::MasterVolume)
        return protocol::readValue(group::MasterVolume, 0, static_cast<std::uint8_t>(s.volumeGroup));
    using transfer::ReadTarget;
    ReadTarget target = ReadTarget::PresetValue;
    switch (s.kind) {
    case SettingKind::InputSelect:
        target = ReadTarget::InputSelect;
        break;
    case SettingKind::Exciter:
        target = ReadTarget::Exciter;
        break;
    case SettingKind::Mute:
        target = ReadTarget::Mute;
        break;
    case SettingKind::Lock:
        target = ReadTarget::Lock;
        break;
    case SettingKind::PowerOnMinimum:
        target = ReadTarget::PowerOnMinimum;
        break;
    case SettingKind::PowerOnMaximum:
        target = ReadTarget::PowerOnMaximum;
        break;
    case SettingKind::PowerOnMode:
        target = ReadTarget::PowerOnMode;
        break;
    default:
        break;
    }
    for (const transfer::ReadStep& step : transfer::readAllSteps(store)) {
        if (step.target != target)
            continue;
        // Preset values match on bank, preset and slot; the other targets match on volume group
        // alone.
        if (target == ReadTarget::PresetValue
                ? step.bank == s.bank && step.preset == s.preset && step.slot == s.slot
                : step.volumeGroup == s.volumeGroup)
            return step.request;
    }
    return {}; // the music key: never asked for (an empty frame, which no caller sends)
}

EditRequest editRequest(const Setting& s, const PresetStore& store, int value) {
    // Byte-sized edits take the value truncated to one byte; music key and input select take the
    // int.
    const auto v = static_cast<std::uint8_t>(value);
    switch (s.kind) {
    case SettingKind::PresetValue:
        // The slot's address is taken from the store, not from the setting.
        return presetEdit(s.bank, s.preset, store.address(s.bank, s.slot), v);
    case SettingKind::MasterVolume:
        return masterVolumeEdit(s.volumeGroup, v);
    case SettingKind::Mute:
        return muteEdit(value != 0);
    case SettingKind::Exciter:
        return exciterEdit(value != 0);
    case SettingKind::MusicKey:
        return musicKeyEdit(value);
    case SettingKind::InputSelect:
        return inputSelectEdit(value);
    default:
        return {}; // no live edit: callers check liveEdit() first
    }
}

} // namespace qrm::ctl
