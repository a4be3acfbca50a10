// The configuration import on arbitrary file contents: it either applies a whole valid file or changes
// nothing, and never crashes. An applied file must hold the model designation, and every bank value,
// the input selection and the switches must be the file's own; a saved copy imports to the same store.

#include "params/factory_defaults.h"
#include "tests/fuzz/fuzz_input.h"
#include "transfer/config_file.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>
#include <optional>

using namespace qrm::params;
using namespace qrm::transfer;

namespace {

// Plain decimal text, blanks around it and leading zeros allowed: the one notation every version of the
// import accepts. The import sees no more of a value than a profile reader returns: its first
// kProfileValueMax characters. A missing key stands for its default.
std::optional<long long> decimal(const std::optional<QString>& text, int missing = 0) {
    const QString t = text.value_or(QString::number(missing)).trimmed().left(kProfileValueMax).trimmed();
    const qsizetype start = t.startsWith('-') ? 1 : 0;
    if (t.size() == start)
        return std::nullopt;
    long long v = 0;
    for (qsizetype i = start; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9')
            return std::nullopt;
        const int digit = t[i].unicode() - '0';
        if (v > (std::numeric_limits<long long>::max() - digit) / 10)
            return std::nullopt; // no setting takes a number this large
        v = v * 10 + digit;
    }
    return start ? -v : v;
}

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

void checkApplied(const ProfileDocument& file, const PresetStore& before, const PresetStore& store) {
    const QString main = QStringLiteral("Main");
    QRM_FUZZ_CHECK(file.value(main, QStringLiteral("Type")) == QStringLiteral("QRM-460"), {});
    for (Bank bank : kBanks) {
        for (int p = 0; p < bankShape(bank).presetCount; ++p) {
            for (int s = 0; s < bankShape(bank).slotCount; ++s) {
                const QString key = QStringLiteral("%1%2.%3").arg(bankPrefix(bank)).arg(p).arg(s);
                const auto v = decimal(file.value(main, key));
                QRM_FUZZ_CHECK(v && *v == store.value(bank, p, s), key);
                QRM_FUZZ_CHECK(store.address(bank, s) == before.address(bank, s), key);
            }
        }
    }
    const DeviceSettings& d = store.device;
    const auto input = decimal(file.value(main, QStringLiteral("INPUTSELECT")));
    QRM_FUZZ_CHECK(input && *input == d.inputSelect, {});
    for (const auto& [key, on] : {std::pair{"EX", d.exciter}, {"MUTE", d.mute}, {"LOCK", d.lock}}) {
        const auto v = decimal(file.value(main, QString::fromLatin1(key)));
        QRM_FUZZ_CHECK(v && (*v != 0) == on, QString::fromLatin1(key));
    }
    for (int g = 0; g < kVolumeGroups; ++g) {
        const PowerOnSetting& p = d.powerOn[static_cast<std::size_t>(g)];
        QRM_FUZZ_CHECK(p.minimum <= p.maximum && p.maximum <= kMaxVolume, {});
        QRM_FUZZ_CHECK(p.mode <= kMaxPowerOnMode[static_cast<std::size_t>(g)], {});
        const auto maximum = decimal(file.value(main, QStringLiteral("VOL%1.1").arg(g)), kMaxVolume);
        QRM_FUZZ_CHECK(maximum && p.maximum == std::max<long long>(*maximum, p.minimum), {});
        QRM_FUZZ_CHECK(d.masterVolume[static_cast<std::size_t>(g)] <= p.maximum, {});
    }
    // What is not in the file stays.
    QRM_FUZZ_CHECK(store.CurrentMusicPreset == before.CurrentMusicPreset &&
                       store.CurrentMicPreset == before.CurrentMicPreset &&
                       store.CurrentEffectProgram == before.CurrentEffectProgram &&
                       d.musicKey == before.device.musicKey,
                   {});

    // A save of the result imports again to the very same store.
    QByteArray saved = "[Main]\r\n";
    for (const auto& [key, value] : configEntries(store))
        saved += key.toUtf8() + '=' + value.toUtf8() + "\r\n";
    PresetStore again = before;
    QRM_FUZZ_CHECK(
        importConfig(ProfileDocument(saved), again).status == ImportStatus::Imported && again == store, {});
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ProfileDocument file(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const PresetStore& before = startingStore();
    PresetStore store = before;
    const ImportOutcome outcome = importConfig(file, store);
    if (outcome.status == ImportStatus::Imported) {
        QRM_FUZZ_CHECK(outcome.message.isEmpty(), outcome.message);
        checkApplied(file, before, store);
    } else {
        QRM_FUZZ_CHECK(!outcome.message.isEmpty(), outcome.detail);
        QRM_FUZZ_CHECK(store == before,
                       QStringLiteral("refused import changed the store at %1").arg(outcome.detail));
    }
    return 0;
}
