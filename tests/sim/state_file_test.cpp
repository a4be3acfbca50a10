/*
 * Checks state files end to end. A file saved by the panel's config writer loads into simulator
 * state entries and dumps back byte for byte. A unit filled by a real upload over the link dumps
 * exactly what the panel saves. A file that cannot be loaded is refused with a reason, and the
 * state it was given is left as it was.
 */
#include "sim/state_file.h"

#include "tests/transfer/transfer_fixture.h"
#include "transfer/config_file.h"
#include "transfer/settings_transfer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qrm;
using namespace qrm::params;

namespace {

// Reads a whole file. A failed open is reported but still returns empty bytes, so the comparison
// that follows runs.
QByteArray contentOf(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// Settings that differ from the factory's wherever the file can tell.
PresetStore editedStore() {
    PresetStore store = test::factoryStore();
    store.setValue(Bank::Music, 5, 17, 1);
    store.setValue(Bank::Mic, 2, 4, 255);
    store.setValue(Bank::Ktv, 1, 0, 0);
    store.setValue(Bank::Eff, 0, 9, 33);
    store.device.inputSelect = kNoInput;
    store.device.mute = store.device.exciter = true;
    store.device.powerOn = {{{0, 0, 5}, {80, 80, 1}, {12, 64, 7}}};
    return store;
}

class StateFileTest : public ::testing::Test {
protected:
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

TEST_F(StateFileTest, StateThenDumpGivesBackTheSavedFile) {
    ASSERT_TRUE(transfer::saveConfig(file("saved.txt"), editedStore()));
    std::vector<sim::StateEntry> state;
    QString error;
    ASSERT_TRUE(sim::loadStateFile(file("saved.txt"), state, &error)) << error.toStdString();
    sim::Unit unit;
    unit.loadState(state);
    ASSERT_TRUE(sim::dumpStateFile(file("dump.txt"), unit.state(), &error)) << error.toStdString();
    EXPECT_EQ(contentOf(file("dump.txt")), contentOf(file("saved.txt")));
}

TEST_F(StateFileTest, AnUploadedUnitDumpsWhatThePanelSaves) {
    // LinkedUnit joins a panel engine to a simulated unit. The unit starts from factory state and
    // receives the edited store through UploadAllSettings.
    test::LinkedUnit link;
    link.unit.unit().loadState(sim::stateOfStore(test::factoryStore()));
    PresetStore store = editedStore();
    ASSERT_EQ(transfer::SettingsTransfer(*link.engine, store).UploadAllSettings().fault(), qrm::Fault::None);
    ASSERT_TRUE(transfer::saveConfig(file("saved.txt"), store));
    QString error;
    ASSERT_TRUE(sim::dumpStateFile(file("dump.txt"), link.unit.unit().state(), &error))
        << error.toStdString();
    EXPECT_EQ(contentOf(file("dump.txt")), contentOf(file("saved.txt")));
}

TEST_F(StateFileTest, AFileTheUnitCannotStartFromIsRefusedWithItsReason) {
    transfer::Ini_Oper ini(file("bad.txt"), "Main");
    ASSERT_TRUE(ini.WriteProfileValues({{"Type", "QRM-460"}, {"Ktv1.2", "300"}}));
    // A directory counts as no file. For bad.txt, the error must name the key Ktv1.2, whose value
    // 300 the loader refuses.
    const std::pair<QString, const char*> cases[] = {{file("none.txt"), "there is no file"},
                                                     {dir.path(), "there is no file"},
                                                     {file("bad.txt"), "under \"Ktv1.2\""}};
    for (const auto& [path, says] : cases) {
        // Starts with one entry, so the check below shows that a failed load leaves the vector as
        // it was.
        std::vector<sim::StateEntry> state{{1, 2, 3, 4}};
        QString error;
        EXPECT_FALSE(sim::loadStateFile(path, state, &error));
        EXPECT_TRUE(error.contains(QLatin1String(says))) << error.toStdString();
        EXPECT_EQ(state, (std::vector<sim::StateEntry>{{1, 2, 3, 4}}));
    }
}

} // namespace
