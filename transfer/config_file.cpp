/*
 * Turns a PresetStore into the lines of a key=value configuration file and back. keySpecs fixes
 * every key and its order: the model designation, each bank's slots, four switches, and three
 * values per volume group. Saving checks the file's possible size and then writes each key's value
 * from the store. Importing reads every key from a parsed document and applies the texts to a copy
 * of the store, recording missing keys, which take defaults, and refused texts. It replaces the
 * caller's store only when the model matches and nothing was refused.
 */
#include "transfer/config_file.h"

#include "i18n/system_reason.h"

#include <QCoreApplication>
#include <optional>

namespace qrm::transfer {

using namespace qrm::params;

namespace {

enum class KeyKind { Type, Slot, Input, Exciter, Mute, Lock, PowerOn };

// One file key and where its value lives: bank, preset and slot serve Slot keys, while volumeGroup
// and item serve PowerOn keys.
struct KeySpec {
    QString key;
    KeyKind kind;
    Bank bank = Bank::Music;
    int preset = 0;
    int slot = 0;
    int volumeGroup = 0;
    int item = 0; // power-on: 0 minimum, 1 maximum, 2 mode
};

// The prefix of a slot key; an enum value outside the four banks gives an empty string.
QString bankKeyPrefix(Bank bank) {
    switch (bank) {
    case Bank::Music:
        return QStringLiteral("Music");
    case Bank::Mic:
        return QStringLiteral("Mic");
    case Bank::Ktv:
        return QStringLiteral("Ktv");
    case Bank::Eff:
        return QStringLiteral("Eff");
    }
    return {};
}

// The file's keys in file order; the one place that names them.
const std::vector<KeySpec>& keySpecs() {
    // Built once. Keys look like Music3.7 for music preset 3, slot 7, and VOL1.2 for group 1's
    // mode. checkConfig relies on the type key coming first and on each VOLg.0 coming before its
    // VOLg.1.
    static const std::vector<KeySpec> specs = [] {
        std::vector<KeySpec> out{{QString::fromLatin1(kConfigTypeKey), KeyKind::Type}};
        for (Bank bank : kBanks) {
            const BankShape shape = bankShape(bank);
            for (int p = 0; p < shape.presetCount; ++p) {
                for (int s = 0; s < shape.slotCount; ++s)
                    out.push_back({QStringLiteral("%1%2.%3").arg(bankKeyPrefix(bank)).arg(p).arg(s),
                                   KeyKind::Slot, bank, p, s});
            }
        }
        out.push_back({QStringLiteral("INPUTSELECT"), KeyKind::Input});
        out.push_back({QStringLiteral("EX"), KeyKind::Exciter});
        out.push_back({QStringLiteral("MUTE"), KeyKind::Mute});
        out.push_back({QStringLiteral("LOCK"), KeyKind::Lock});
        for (int g = 0; g < kVolumeGroups; ++g) {
            for (int i = 0; i < 3; ++i)
                out.push_back(
                    {QStringLiteral("VOL%1.%2").arg(g).arg(i), KeyKind::PowerOn, Bank::Music, 0, 0, g, i});
        }
        return out;
    }();
    return specs;
}

// Plain decimal whole numbers only, with an optional minus sign; no fractions, no other notations.
std::optional<long long> parseWhole(const QString& text) {
    // For example, " 42 " gives 42 and "-7" gives -7, while "+7", "4.5", "-" and "" give nothing.
    const QString t = text.trimmed();
    const qsizetype start = t.startsWith('-') ? 1 : 0;
    if (t.size() == start)
        return std::nullopt;
    for (qsizetype i = start; i < t.size(); ++i) {
        // isDigit also accepts digits from other scripts, so any character above '9' is refused to
        // keep to ASCII 0–9.
        if (!t[i].isDigit() || t[i].unicode() > '9')
            return std::nullopt;
    }
    bool ok = false;
    const long long v = t.toLongLong(&ok, 10);
    // toLongLong fails on numbers too large for long long, and such text then counts as
    // unparsable.
    return ok ? std::optional<long long>(v) : std::nullopt;
}

std::optional<int> parseInRange(const QString& text, int low, int high) {
    const auto v = parseWhole(text);
    // Both bounds are inclusive.
    if (!v || *v < low || *v > high)
        return std::nullopt;
    return static_cast<int>(*v);
}

QString entryValue(const KeySpec& k, const PresetStore& store) {
    const DeviceSettings& d = store.device;
    switch (k.kind) {
    case KeyKind::Type:
        return QString::fromLatin1(kConfigType);
    case KeyKind::Slot:
        return QString::number(store.value(k.bank, k.preset, k.slot));
    case KeyKind::Input:
        // An input select at or beyond kInputChoices is written as kNoInput.
        return QString::number(d.inputSelect < kInputChoices ? d.inputSelect : kNoInput);
    case KeyKind::Exciter:
        return QString::number(d.exciter ? 1 : 0);
    case KeyKind::Mute:
        return QString::number(d.mute ? 1 : 0);
    case KeyKind::Lock:
        return QString::number(d.lock ? 1 : 0);
    case KeyKind::PowerOn: {
        const PowerOnSetting& on = d.powerOn[static_cast<std::size_t>(k.volumeGroup)];
        return QString::number(k.item == 0 ? on.minimum : k.item == 1 ? on.maximum : on.mode);
    }
    }
    return {};
}

// What a key that is not in the file stands for.
QString missingKeyDefault(const KeySpec& k) {
    // A missing power-on maximum stands for kMaxVolume; every other missing key stands for 0.
    return QString::number(k.kind == KeyKind::PowerOn && k.item == 1 ? kMaxVolume : 0);
}

// What a key takes, in numbers alone.
QString keyTakes(const KeySpec& k) {
    switch (k.kind) {
    case KeyKind::Type:
        return QString::fromLatin1(kConfigType);
    case KeyKind::Slot: {
        // Every byte but the two the line keeps for itself, as runs: "0…251, 253, 255".
        QStringList runs;
        // Skips line bytes, then grows each run while the next byte is usable, up to 255; a run of
        // one byte prints as a single number.
        for (int first = 0; first <= 255;) {
            if (isLineByte(first)) {
                ++first;
                continue;
            }
            int last = first;
            while (last < 255 && !isLineByte(last + 1))
                ++last;
            runs << (first == last ? QString::number(first) : QStringLiteral("%1…%2").arg(first).arg(last));
            first = last + 1;
        }
        return runs.join(QStringLiteral(", "));
    }
    case KeyKind::Input:
        return QStringLiteral("0…%1").arg(kNoInput);
    case KeyKind::Exciter:
    case KeyKind::Mute:
    case KeyKind::Lock:
        return QStringLiteral("0, 1");
    case KeyKind::PowerOn:
        // The mode's upper bound depends on the volume group; the minimum and maximum go up to
        // kMaxVolume.
        return QStringLiteral("0…%1").arg(
            k.item == 2 ? int(kMaxPowerOnMode.at(static_cast<std::size_t>(k.volumeGroup))) : kMaxVolume);
    }
    return {};
}

// Puts one key's text into the staged store; false when the setting cannot take it.
bool applyEntry(const KeySpec& k, const QString& text, PresetStore& staged) {
    DeviceSettings& d = staged.device;
    switch (k.kind) {
    case KeyKind::Type:
        // The type has already been checked before any entry is applied.
        return true;
    case KeyKind::Slot: {
        const auto v = parseInRange(text, 0, 255);
        // A slot takes 0–255 except the line bytes; a refused text leaves the staged slot
        // unchanged.
        if (v && !isLineByte(*v))
            staged.setValue(k.bank, k.preset, k.slot, static_cast<std::uint8_t>(*v));
        return v && !isLineByte(*v);
    }
    case KeyKind::Input: {
        // 3 is what a save writes when no input is selected, so it must load again.
        const auto v = parseInRange(text, 0, kNoInput);
        if (v)
            d.inputSelect = static_cast<std::uint8_t>(*v);
        return v.has_value();
    }
    case KeyKind::Exciter:
    case KeyKind::Mute:
    case KeyKind::Lock: {
        const auto v = parseWhole(text);
        // Any whole number is accepted: 0 turns the switch off, and every other value, negative
        // ones included, turns it on.
        if (v)
            (k.kind == KeyKind::Exciter ? d.exciter : k.kind == KeyKind::Mute ? d.mute : d.lock) = *v != 0;
        return v.has_value();
    }
    case KeyKind::PowerOn: {
        const auto v = parseWhole(text);
        // Values outside 0–255 are refused before any item-specific rule applies.
        if (!v || *v < 0 || *v > 255)
            return false;
        PowerOnSetting& on = d.powerOn[static_cast<std::size_t>(k.volumeGroup)];
        const int value = static_cast<int>(*v);
        if (k.item == 0) { // the maximum that follows belongs with it, so no clamping against the old one
            if (value > kMaxVolume)
                return false;
            on.minimum = static_cast<std::uint8_t>(value);
            return true;
        }
        if (k.item == 1)
            return setPowerOnRange(d, k.volumeGroup, on.minimum, value);
        return setPowerOnMode(d, k.volumeGroup, value);
    }
    }
    return false;
}

} // namespace

QString configDialogFilter() {
    return QCoreApplication::translate("ConfigFile", kConfigFilterDescription) + '(' +
           QString::fromLatin1(kConfigFilterPattern) + ')';
}

QString wrongModelMessage() {
    return QCoreApplication::translate("ConfigFile", "您导入的文件不是%1的配置文件。")
        .arg(QString::fromLatin1(kConfigType));
}

QString withConfigExtension(const QString& path) {
    // Adds .txt unless the path already ends in it, in any letter case; "a.TXT" stays as it is.
    return path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".txt");
}

std::vector<ProfileEntry> configEntries(const PresetStore& store) {
    std::vector<ProfileEntry> entries;
    entries.reserve(keySpecs().size());
    for (const KeySpec& k : keySpecs())
        entries.emplace_back(k.key, entryValue(k, store));
    return entries;
}

Result<> saveConfig(const QString& path, const PresetStore& store) {
    // The size check comes first, so a path that fails it is never written.
    if (Result<> ready = checkConfigWritable(path); !ready)
        return ready;
    const Ini_Oper ini(path, QString::fromLatin1(kConfigSection));
    return ini.WriteProfileValues(configEntries(store));
}

Result<> checkConfigWritable(const QString& path) {
    // A new file's size at most: "[Main]" and every key with its longest value, in CRLF lines.
    static const qint64 largest = [] {
        // 4 bytes cover the brackets and CRLF around the section name. Each key adds '=', CRLF and
        // at most 3 value digits, or the type text for the type key.
        qint64 bytes = qstrlen(kConfigSection) + 4;
        for (const KeySpec& k : keySpecs())
            bytes += k.key.size() + 1 + (k.kind == KeyKind::Type ? qstrlen(kConfigType) : 3) + 2;
        return bytes;
    }();
    return checkWritable(path, largest);
}

ConfigCheck checkConfig(const ProfileDocument& document, const PresetStore& store) {
    // The key list is built once in keySpecs order, so texts[i] and lines[i] belong to
    // keySpecs()[i].
    static const ProfileKeys keys = [] {
        std::vector<QString> names;
        for (const KeySpec& k : keySpecs())
            names.push_back(k.key);
        return ProfileKeys(std::move(names));
    }();
    std::vector<int> lines;
    const std::vector<std::optional<QString>> texts =
        document.values(QString::fromLatin1(kConfigSection), keys, &lines);
    ConfigCheck check;
    // Staging starts from the current store, so only the file's keys change it.
    check.staged = store;
    // keySpecs() starts with the model designation.
    if (texts.front() != QString::fromLatin1(kConfigType)) {
        check.wrongModel = true;
        return check;
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const KeySpec& k = keySpecs()[i];
        if (!texts[i])
            check.missing.push_back({k.key, missingKeyDefault(k)});
        const QString text = texts[i].value_or(missingKeyDefault(k));
        if (!applyEntry(k, text, check.staged)) {
            // Each refusal keeps the line, the text, what the key takes, and whether the text is a
            // slot's line byte, which decides the message.
            const std::optional<long long> value = parseWhole(text);
            check.refused.push_back({k.key, lines[i], text, keyTakes(k),
                                     k.kind == KeyKind::Slot && value && isLineByte(int(*value))});
        }
    }
    return check;
}

Result<> importConfig(const ProfileDocument& document, PresetStore& store) {
    // All or nothing: the caller's store changes only after every key has been accepted.
    ConfigCheck check = checkConfig(document, store);
    if (check.wrongModel)
        return Failure(Fault::WrongModel, QString::fromLatin1(kConfigTypeKey));
    if (!check.refused.empty()) {
        const ConfigRefusal& first = check.refused.front();
        // The failure's number carries the byte itself, so the message can name it.
        if (first.lineByte)
            return Failure(Fault::BadData, first.key,
                           QStringLiteral("%1=%2: the unit answers that byte only as the line's own")
                               .arg(first.key, first.value),
                           0, int(*parseWhole(first.value)));
        return Failure(Fault::BadData, first.key);
    }
    store = std::move(check.staged);
    return {};
}

QString importFailureText(const Failure& failure) {
    switch (failure.fault) {
    case Fault::WrongModel:
        return wrongModelMessage();
    case Fault::BadData:
        // Only a failure whose number is a line byte gets the second line naming the key and the
        // byte.
        if (isLineByte(failure.number))
            return QCoreApplication::translate("ConfigFile", kBadConfigMessage) + QLatin1Char('\n') +
                   QCoreApplication::translate("ConfigFile",
                                               "%1 的值 %2 是通信线路专用的字节，上传后设备将无法被读取。")
                       .arg(failure.subject)
                       .arg(failure.number);
        return QCoreApplication::translate("ConfigFile", kBadConfigMessage);
    case Fault::NotAFile:
        return QCoreApplication::translate("ProfileFile", "这不是一个普通文件");
    case Fault::NotAProfileFile:
        return QCoreApplication::translate("ProfileFile", "文件太大，不是配置文件");
    default:
        // The remaining faults come from file access: the text uses the OS error code if there is
        // one, otherwise a reason taken from the message.
        return failure.osError != 0 ? i18n::systemReason(failure.osError)
                                    : i18n::systemReasonOf(failure.message);
    }
}

Result<> importConfig(const QString& path, PresetStore& store) {
    ProfileDocument document;
    // A file that cannot be read as a profile fails before anything is applied.
    if (Result<> read = readProfileFile(path, document); !read)
        return read;
    return importConfig(document, store);
}

} // namespace qrm::transfer
