/*
 * Checks how a preset store is written to a settings file of key=value lines under one [Main]
 * section, and how it is read back. A store built from parameter addresses and factory defaults is
 * the reference: configEntries turns it into ordered pairs, saveConfig writes them with CRLF
 * endings, and importConfig reads a path or a ProfileDocument back into a store. Import must be
 * all or nothing: a bad value, or a wrong or missing Type, leaves the target store as it was and
 * names the key, while other missing keys take defaults. User-facing texts are compared in
 * Chinese.
 */
#include "params/factory_defaults.h"
#include "transfer/config_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tuple>

using namespace qrm::params;
using namespace qrm::transfer;

namespace {

// Loads the addresses before the defaults. Each call builds a new store, so a test can edit its
// own and still compare it with an untouched one.
PresetStore factoryStore() {
    PresetStore store;
    LoadParamAddresses(store);
    LoadFactoryDefaults(store);
    return store;
}

// Builds the exact bytes saveConfig should produce for factory values: the header and Type line
// first, then every other entry in configEntries order, each ended by CRLF. Type is skipped in the
// loop because the header already holds it.
QByteArray savedFactoryFile() {
    QByteArray content = "[Main]\r\nType=QRM-460\r\n";
    for (const ProfileEntry& e : configEntries(factoryStore()))
        if (e.first != "Type")
            content += e.first.toLatin1() + '=' + e.second.toLatin1() + "\r\n";
    return content;
}

// path is declared after dir, so dir exists when path is built from it; each test gets its own
// empty folder.
class ConfigFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath("settings.txt");
};

} // namespace

TEST(ConfigFile, FactoryEntriesInFileOrder) {
    const std::vector<ProfileEntry> entries = configEntries(factoryStore());
    // Spot checks of order: Music0.0 through Music0.17 take indices 1 to 18, so Music1.0 starts at
    // 19. INPUTSELECT, EX, MUTE and LOCK sit at 199 to 202, before the VOL entries.
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(kConfigKeys));
    const std::vector<std::pair<std::size_t, ProfileEntry>> spots{
        {0, {"Type", "QRM-460"}},  {1, {"Music0.0", "10"}},  {8, {"Music0.7", "1"}},
        {14, {"Music0.13", "21"}}, {18, {"Music0.17", "0"}}, {19, {"Music1.0", "10"}},
        {109, {"Mic0.0", "7"}},    {126, {"Mic1.8", "3"}},   {163, {"Ktv0.0", "6"}},
        {179, {"Eff0.0", "8"}},    {198, {"Eff1.9", "80"}},  {199, {"INPUTSELECT", "1"}},
        {200, {"EX", "0"}},        {201, {"MUTE", "0"}},     {202, {"LOCK", "0"}},
        {203, {"VOL0.0", "20"}},   {204, {"VOL0.1", "80"}},  {206, {"VOL1.0", "30"}},
        {209, {"VOL2.0", "36"}},   {211, {"VOL2.2", "0"}}};
    for (const auto& [i, entry] : spots)
        EXPECT_EQ(entries[i], entry) << i;
}

// The second save must keep a key another writer put in the same section, so saveConfig updates
// the file rather than replacing it.
TEST_F(ConfigFileTest, SaveWritesOneSectionWithCrLfAndKeepsForeignContent) {
    ASSERT_TRUE(saveConfig(path, factoryStore()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), savedFactoryFile());
    f.close();

    Ini_Oper ini(path, "Main");
    ASSERT_TRUE(ini.WriteProfileValue("Note", "kept"));
    ASSERT_TRUE(saveConfig(path, factoryStore()));
    EXPECT_EQ(ini.ReadProfileValue("Note"), "kept");
}

TEST_F(ConfigFileTest, ImportGivesBackWhatWasSaved) {
    PresetStore saved = factoryStore();
    saved.setValue(Bank::Music, 4, 16, 1);
    saved.setValue(Bank::Mic, 5, 0, 255); // bank values are not limited to the fader's range
    saved.setValue(Bank::Eff, 1, 9, 0);
    saved.device.mute = saved.device.exciter = true;
    saved.device.inputSelect = kNoInput; // saved as 3, and must load again
    ASSERT_TRUE(setPowerOnRange(saved.device, 2, 40, 70));
    ASSERT_TRUE(setPowerOnMode(saved.device, 0, 5));
    ASSERT_TRUE(saveConfig(path, saved));

    // These two fields are set before import so the checks below can tell that import left them
    // alone.
    PresetStore loaded = factoryStore();
    loaded.CurrentMicPreset = 4;
    loaded.device.musicKey = 2;
    const qrm::Result<> imported = importConfig(path, loaded);
    // On failure, the message names the key import stopped at.
    ASSERT_TRUE(imported) << imported.failure().subject.toStdString();
    EXPECT_EQ(loaded.MusicPresets, saved.MusicPresets);
    EXPECT_EQ(loaded.MicPresets, saved.MicPresets);
    EXPECT_EQ(loaded.EffPresets, saved.EffPresets);
    EXPECT_EQ(loaded.device.powerOn, saved.device.powerOn);
    EXPECT_EQ(loaded.device.inputSelect, kNoInput);
    EXPECT_TRUE(loaded.device.mute);
    EXPECT_TRUE(loaded.device.exciter);
    EXPECT_FALSE(loaded.device.lock);
    EXPECT_EQ(loaded.CurrentMicPreset, 4); // not part of the file
    EXPECT_EQ(loaded.device.musicKey, 2);
}

// Each case builds a full factory document with one key changed, or left out when the value is
// empty. It imports that into a copy of an edited store and expects the fault, that key as
// subject, the matching user text, and the copy unchanged.
TEST(ConfigImport, AnyBadOrMissingKeyRejectsTheWholeFileAndChangesNothing) {
    struct Case {
        QString key;
        std::optional<QString> value; // nothing: the key is left out
        qrm::Fault fault;
    };
    const std::vector<Case> cases{
        {"Music0.0", "256", qrm::Fault::BadData},    {"Mic5.8", "-1", qrm::Fault::BadData},
        {"Eff1.9", "abc", qrm::Fault::BadData},      {"Ktv0.3", "", qrm::Fault::BadData},
        {"Music2.5", "1.5", qrm::Fault::BadData},    {"Music3.3", "+", qrm::Fault::BadData},
        {"INPUTSELECT", "4", qrm::Fault::BadData},   {"EX", "on", qrm::Fault::BadData},
        {"LOCK", "", qrm::Fault::BadData},           {"VOL0.0", "81", qrm::Fault::BadData},
        {"VOL1.1", "x", qrm::Fault::BadData},        {"VOL0.2", "6", qrm::Fault::BadData},
        {"VOL2.2", "8", qrm::Fault::BadData},        {"VOL2.2", "0x1", qrm::Fault::BadData},
        {"Type", "qrm-460", qrm::Fault::WrongModel}, {"Type", std::nullopt, qrm::Fault::WrongModel},
    };
    // The store differs from factory values, so an import that reset it, or applied earlier
    // entries before failing, would show in the comparison.
    PresetStore edited = factoryStore();
    edited.setValue(Bank::Music, 0, 0, 3);
    edited.device.lock = true;
    for (const Case& c : cases) {
        ProfileDocument doc;
        for (const ProfileEntry& e : configEntries(factoryStore())) {
            if (e.first != c.key) {
                ASSERT_TRUE(doc.setValue("Main", e.first, e.second));
            } else if (c.value) {
                ASSERT_TRUE(doc.setValue("Main", e.first, *c.value));
            }
        }
        PresetStore store = edited;
        const qrm::Result<> imported = importConfig(doc, store);
        EXPECT_EQ(imported.fault(), c.fault) << c.key.toStdString();
        EXPECT_EQ(imported.failure().subject, c.key) << "the key the failure names";
        EXPECT_EQ(importFailureText(imported.failure()), c.fault == qrm::Fault::WrongModel
                                                             ? wrongModelMessage()
                                                             : QString::fromUtf8(kBadConfigMessage));
        // Equality with edited shows that no entry read before the bad one was applied.
        EXPECT_EQ(store, edited) << c.key.toStdString();
    }
    EXPECT_EQ(wrongModelMessage(), QStringLiteral("您导入的文件不是QRM-460的配置文件。"));
}

// Only a valid Type line is given. Every bank value becomes 0, the device flags false, input 0,
// and each power-on setting {0, 80, 0}, while the store's parameter addresses stay.
TEST(ConfigImport, MissingKeysTakeTheirDefaults) {
    ProfileDocument doc;
    ASSERT_TRUE(doc.setValue("Main", "Type", "QRM-460"));
    PresetStore store = factoryStore();
    store.device.mute = store.device.lock = store.device.exciter = true;
    ASSERT_TRUE(importConfig(doc, store));
    for (Bank bank : kBanks)
        for (const ParamSlot& slot : store.bankData(bank))
            EXPECT_EQ(slot.value, 0);
    EXPECT_EQ(store.device.inputSelect, 0);
    EXPECT_FALSE(store.device.mute || store.device.lock || store.device.exciter);
    for (const PowerOnSetting& on : store.device.powerOn)
        EXPECT_EQ(on, (PowerOnSetting{0, 80, 0}));
    EXPECT_EQ(store.MusicPresets[0].address, factoryStore().MusicPresets[0].address); // addresses stay
}

// Worked through: VOL0.0=50 with VOL0.1=40 gives {50, 50, 0} for slot 0, and vol1.1=25 under the
// factory VOL1.0 of 30 gives {30, 30, 0}. The master volumes of 70 fall to 50 and 30 for those
// slots, and the third stays 70.
TEST(ConfigImport, ValuesApplyAsAPairAndLowerTheMasterVolume) {
    ProfileDocument doc(savedFactoryFile());
    ASSERT_TRUE(doc.setValue("Main", "VOL0.0", "50"));
    ASSERT_TRUE(doc.setValue("Main", "VOL0.1", "40")); // a maximum below the minimum is raised to it
    ASSERT_TRUE(doc.setValue("Main", "vol1.1", "25")); // keys match in any case
    ASSERT_TRUE(doc.setValue("Main", "EX", "-1"));     // any number but 0 is on
    PresetStore store = factoryStore();
    store.device.masterVolume = {70, 70, 70};
    ASSERT_TRUE(importConfig(doc, store));
    EXPECT_EQ(store.device.powerOn[0], (PowerOnSetting{50, 50, 0}));
    EXPECT_EQ(store.device.powerOn[1], (PowerOnSetting{30, 30, 0}));
    EXPECT_EQ(store.device.masterVolume, (std::array<std::uint8_t, 3>{50, 30, 70}));
    EXPECT_TRUE(store.device.exciter);
}

// 252 and 254 are the bytes the unit sends of its own on the line: once a setting held one, no read of the
// unit could finish. Every other byte a bank takes, 253 and 255 included.
TEST(ConfigImport, LineBytesAreRefusedNamingTheKey) {
    // Each tuple holds a bank key, a value, and whether import must refuse it. A refusal must
    // leave factory values and give a message that starts with the general bad-file text and
    // quotes key and value.
    for (const auto& [key, value, refused] :
         {std::tuple{"Music0.0", "252", true}, std::tuple{"Eff1.9", "254", true},
          std::tuple{"Mic3.2", "253", false}, std::tuple{"Ktv1.7", "255", false}}) {
        ProfileDocument doc;
        for (const ProfileEntry& e : configEntries(factoryStore()))
            ASSERT_TRUE(doc.setValue("Main", e.first,
                                     e.first == QLatin1String(key) ? QString::fromLatin1(value) : e.second));
        PresetStore store = factoryStore();
        const qrm::Result<> imported = importConfig(doc, store);
        // Accepted values only need a clean result; the checks after the continue apply to
        // refusals alone.
        EXPECT_EQ(imported.fault(), refused ? qrm::Fault::BadData : qrm::Fault::None) << key;
        if (!refused)
            continue;
        EXPECT_EQ(imported.failure().subject, QLatin1String(key));
        EXPECT_EQ(store, factoryStore()) << key;
        const QString text = importFailureText(imported.failure());
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(kBadConfigMessage))) << text.toStdString();
        // The expected fragment is built with key and value in place, for example Music0.0 and
        // 252.
        EXPECT_TRUE(text.contains(QStringLiteral("%1 的值 %2").arg(QLatin1String(key), QLatin1String(value))))
            << text.toStdString();
    }
}

TEST_F(ConfigFileTest, UnreadableFileIsReported) {
    PresetStore store = factoryStore();
    // Passing the temporary folder itself as the path gives NotAFile rather than a parse failure.
    const qrm::Result<> imported = importConfig(dir.path(), store); // a folder, not a file
    EXPECT_EQ(imported.fault(), qrm::Fault::NotAFile);
    EXPECT_EQ(importFailureText(imported.failure()), QStringLiteral("这不是一个普通文件"));
}

TEST(ConfigFile, DialogTextsAndExtension) {
    EXPECT_EQ(configDialogFilter(), QStringLiteral("音响配置文件 (*.txt)       (*.txt)"));
    // .txt is appended unless the name already ends in it, in any letter case; abc.txt.bak ends in
    // .bak, so it gains .txt.
    const std::vector<std::pair<QString, QString>> names{{"/tmp/abc", "/tmp/abc.txt"},
                                                         {"/tmp/abc.txt", "/tmp/abc.txt"},
                                                         {"/tmp/ABC.TXT", "/tmp/ABC.TXT"},
                                                         {"/tmp/abc.txt.bak", "/tmp/abc.txt.bak.txt"}};
    for (const auto& [given, saved] : names)
        EXPECT_EQ(withConfigExtension(given), saved);
}
