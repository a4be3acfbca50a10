// The configuration import on arbitrary file contents: it either applies a whole valid file or changes
// nothing, and never crashes. An applied file must hold the model designation, and every bank value,
// the input selection and the switches must be the file's own; a saved copy imports to the same store.

#include "params/factory_defaults.h"
#include "tests/fuzz/fuzz_input.h"
#include "transfer/config_file.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace qrm::params;
using namespace qrm::transfer;

namespace {

bool isAscii(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Plain decimal text, blanks around it and leading zeros allowed: the one notation every version of the
// import accepts, in a value as a reader returns it (a QStringView, or a QLatin1StringView of ASCII bytes).
template <typename Text> QRM_FUZZ_MODEL std::optional<long long> decimal(Text text) {
    const Text t = text.trimmed();
    const qsizetype start = t.startsWith(u'-') ? 1 : 0;
    if (t.size() == start)
        return std::nullopt;
    long long v = 0;
    for (qsizetype i = start; i < t.size(); ++i) {
        const int c = t[i].unicode();
        if (c < '0' || c > '9')
            return std::nullopt;
        if (v > (std::numeric_limits<long long>::max() - (c - '0')) / 10)
            return std::nullopt; // no setting takes a number this large
        v = v * 10 + (c - '0');
    }
    return start ? -v : v;
}

// The keys of the file in the section "Main" as a reader of profile files sees it, restated from the format's
// rules: the first header of that name in any case, then each key's first line up to the next header.
// Read once per input, so that checking 212 keys costs no more than the import itself. ASCII names and
// values, nearly all there are, are looked at as bytes: blanks and letter case mean the same there, and
// making a QString of each would cost more than the import.
class MainSection {
public:
    QRM_FUZZ_MODEL explicit MainSection(QByteArrayView content) : values_(places().size()) {
        if (content.startsWith("\xEF\xBB\xBF"))
            content = content.sliced(3);
        bool seen = false;
        bool inside = false;
        while (!content.isEmpty()) {
            const qsizetype end = content.indexOf('\n');
            const QByteArrayView line = content.first(end < 0 ? content.size() : end).trimmed(); // and a CR
            content = end < 0 ? QByteArrayView() : content.sliced(end + 1);
            const qsizetype close = line.indexOf(']');
            if (line.startsWith('[') && close >= 0) {
                inside = !seen && QString::fromUtf8(line.sliced(1, close - 1))
                                          .trimmed()
                                          .compare(QStringLiteral("Main"), Qt::CaseInsensitive) == 0;
                seen = seen || inside;
                continue;
            }
            const qsizetype eq = line.indexOf('=');
            if (!inside || eq < 0 || line.startsWith(';') || line.startsWith('#') || line.startsWith('['))
                continue;
            const auto place = placeOf(line.first(eq));
            if (place && !values_[*place])
                values_[*place] = line.sliced(eq + 1);
        }
    }

    // Where a key of the format is kept, for the lookups of every input to skip the search by name.
    static std::size_t placeOfKey(const QString& key) {
        const auto it = places().find(key);
        if (it == places().end())
            std::abort(); // not a key of the format: a fault of this harness
        return it->second;
    }

    std::optional<QString> value(const QString& key) const {
        const auto& raw = values_[placeOfKey(key)];
        if (!raw)
            return std::nullopt;
        return readable(QString::fromUtf8(*raw));
    }

    // The value at a place read as a decimal number; a missing key stands for `missing`.
    QRM_FUZZ_MODEL std::optional<long long> decimalValue(std::size_t place, long long missing = 0) const {
        const auto& raw = values_[place];
        if (!raw)
            return missing;
        if (!isAscii(*raw))
            return decimal(QStringView(readable(QString::fromUtf8(*raw))));
        const QByteArrayView trimmed = raw->trimmed();
        return decimal(
            QLatin1StringView(trimmed.first(std::min<qsizetype>(trimmed.size(), kProfileValueMax))));
    }
    std::optional<long long> decimalValue(const QString& key, long long missing = 0) const {
        return decimalValue(placeOfKey(key), missing);
    }

private:
    QRM_FUZZ_MODEL std::optional<std::size_t> placeOf(QByteArrayView name) const {
        const QByteArrayView ascii = name.trimmed();
        if (!isAscii(ascii)) {
            const auto it = places().find(QString::fromUtf8(name).trimmed());
            return it == places().end() ? std::nullopt : std::optional(it->second);
        }
        char lower[kLongestName];
        if (ascii.size() > kLongestName)
            return std::nullopt;
        std::transform(ascii.begin(), ascii.end(), lower,
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
        const auto it = asciiPlaces().find(std::string_view(lower, static_cast<std::size_t>(ascii.size())));
        return it == asciiPlaces().end() ? std::nullopt : std::optional(it->second);
    }
    // At most kProfileValueMax characters, never half of one, without blanks around.
    static QString readable(const QString& text) {
        QString v = text.trimmed();
        if (v.size() > kProfileValueMax)
            v = v.left(v[kProfileValueMax - 1].isHighSurrogate() ? kProfileValueMax - 1 : kProfileValueMax)
                    .trimmed();
        return v;
    }
    struct NameLess {
        bool operator()(const QString& a, const QString& b) const {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        }
    };
    // Each key of the file format and its place in values_.
    static const std::map<QString, std::size_t, NameLess>& places() {
        static const std::map<QString, std::size_t, NameLess> map = [] {
            std::map<QString, std::size_t, NameLess> out;
            for (const auto& [key, value] : configEntries(PresetStore()))
                out.try_emplace(key, out.size());
            return out;
        }();
        return map;
    }
    // The same by lower-case ASCII name.
    static constexpr qsizetype kLongestName = 16;
    static const std::map<std::string, std::size_t, std::less<>>& asciiPlaces() {
        static const std::map<std::string, std::size_t, std::less<>> map = [] {
            std::map<std::string, std::size_t, std::less<>> out;
            for (const auto& [key, place] : places()) {
                if (key.size() > kLongestName)
                    std::abort(); // a name this model would never find
                out.try_emplace(key.toLower().toStdString(), place);
            }
            return out;
        }();
        return map;
    }
    std::vector<std::optional<QByteArrayView>> values_; // views into the input, read when looked up
};

QString bankPrefix(Bank bank) {
    static const char* const names[] = {"Music", "Mic", "Ktv", "Eff"};
    return QString::fromLatin1(names[static_cast<int>(bank)]);
}

const PresetStore& startingStore() {
    static const PresetStore store = [] {
        PresetStore s;
        LoadParamAddresses(s);
        LoadFactoryDefaults(s);
        s.CurrentMusicPreset = 3;
        s.CurrentEffectProgram = 21;
        s.device.musicKey = 2;
        return s;
    }();
    return store;
}

struct SlotKey {
    Bank bank;
    int preset;
    int slot;
    QString key;
    std::size_t place; // in MainSection
};

const std::vector<SlotKey>& slotKeys() {
    static const std::vector<SlotKey> keys = [] {
        std::vector<SlotKey> out;
        for (Bank bank : kBanks)
            for (int p = 0; p < bankShape(bank).presetCount; ++p)
                for (int s = 0; s < bankShape(bank).slotCount; ++s) {
                    const QString key = QStringLiteral("%1%2.%3").arg(bankPrefix(bank)).arg(p).arg(s);
                    out.push_back({bank, p, s, key, MainSection::placeOfKey(key)});
                }
        return out;
    }();
    return keys;
}

// Every setting of a store an import can change, as bytes.
QByteArray storeBytes(const PresetStore& s) {
    QByteArray out;
    out.reserve(256);
    for (Bank bank : kBanks)
        for (const ParamSlot& slot : s.bankData(bank))
            out += static_cast<char>(slot.value);
    const DeviceSettings& d = s.device;
    std::vector<std::uint8_t> device(d.masterVolume.begin(), d.masterVolume.end());
    for (const PowerOnSetting& p : d.powerOn)
        device.insert(device.end(), {p.minimum, p.maximum, p.mode});
    device.insert(device.end(), {d.inputSelect, d.exciter, d.mute, d.lock});
    for (const std::uint8_t v : device)
        out += static_cast<char>(v);
    return out;
}

// True the first time these bytes are seen (almost surely: by their hash). The table is made once, as
// libFuzzer takes memory kept from one input to the next for a leak and runs the input again to find it.
bool firstTry(const QByteArray& bytes) {
    constexpr std::size_t size = 1 << 20;
    static std::vector<std::size_t> table(size); // 0 marks a free place
    static std::size_t used = 0;
    if (used > size / 2) { // forget rather than fill up
        std::fill(table.begin(), table.end(), 0);
        used = 0;
    }
    const std::size_t hash = qHash(bytes) | 1;
    for (std::size_t i = hash % size;; i = (i + 1) % size) {
        if (table[i] == hash)
            return false;
        if (table[i] == 0) {
            table[i] = hash;
            ++used;
            return true;
        }
    }
}

void checkApplied(const MainSection& file, const PresetStore& before, const PresetStore& store) {
    QRM_FUZZ_CHECK(file.value(QStringLiteral("Type")) == QStringLiteral("QRM-460"), {});
    for (const SlotKey& k : slotKeys()) {
        const auto v = file.decimalValue(k.place);
        QRM_FUZZ_CHECK(v && *v == store.value(k.bank, k.preset, k.slot), k.key);
        QRM_FUZZ_CHECK(!isLineByte(*v), k.key); // the unit could never answer a read of it
        QRM_FUZZ_CHECK(store.address(k.bank, k.slot) == before.address(k.bank, k.slot), k.key);
    }
    const DeviceSettings& d = store.device;
    const auto input = file.decimalValue(QStringLiteral("INPUTSELECT"));
    QRM_FUZZ_CHECK(input && *input == d.inputSelect, {});
    for (const auto& [key, on] : {std::pair{"EX", d.exciter}, {"MUTE", d.mute}, {"LOCK", d.lock}}) {
        const auto v = file.decimalValue(QString::fromLatin1(key));
        QRM_FUZZ_CHECK(v && (*v != 0) == on, QString::fromLatin1(key));
    }
    for (int g = 0; g < kVolumeGroups; ++g) {
        const PowerOnSetting& p = d.powerOn[static_cast<std::size_t>(g)];
        QRM_FUZZ_CHECK(p.minimum <= p.maximum && p.maximum <= kMaxVolume, {});
        QRM_FUZZ_CHECK(p.mode <= kMaxPowerOnMode[static_cast<std::size_t>(g)], {});
        const auto maximum = file.decimalValue(QStringLiteral("VOL%1.1").arg(g), kMaxVolume);
        QRM_FUZZ_CHECK(maximum && p.maximum == std::max<long long>(*maximum, p.minimum), {});
        QRM_FUZZ_CHECK(d.masterVolume[static_cast<std::size_t>(g)] <= p.maximum, {});
    }
    // What is not in the file stays.
    QRM_FUZZ_CHECK(store.CurrentMusicPreset == before.CurrentMusicPreset &&
                       store.CurrentMicPreset == before.CurrentMicPreset &&
                       store.CurrentEffectProgram == before.CurrentEffectProgram &&
                       d.musicKey == before.device.musicKey,
                   {});

    // A save of the result imports again to the very same store. That depends on the store alone, so each
    // store is tried once: most inputs differ from another only in what the import ignores or overrides.
    if (!firstTry(storeBytes(store)))
        return;
    QByteArray saved = "[Main]\r\n";
    saved.reserve(4096);
    for (const auto& [key, value] : configEntries(store)) { // names and numbers: plain ASCII
        for (QChar c : key)
            saved += static_cast<char>(c.unicode());
        saved += '=';
        for (QChar c : value)
            saved += static_cast<char>(c.unicode());
        saved += "\r\n";
    }
    PresetStore again = before;
    QRM_FUZZ_CHECK(importConfig(ProfileDocument(saved), again).ok() && again == store, {});
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ProfileDocument file(content);
    const PresetStore& before = startingStore();
    PresetStore store = before;
    const qrm::Result<> imported = importConfig(file, store);
    if (imported) {
        checkApplied(MainSection(content), before, store);
    } else {
        const QString& key = imported.failure().subject;
        QRM_FUZZ_CHECK(!importFailureText(imported.failure()).isEmpty(), key);
        QRM_FUZZ_CHECK(store == before, QStringLiteral("refused import changed the store at %1").arg(key));
    }
    return 0;
}
