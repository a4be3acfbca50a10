/*
 * Drives the panel's four transfer commands, read from the unit, upload, save a config file and
 * import one, against a simulated linked unit. A recording host and scripted file dialogs stand
 * between the commands and the user. Each test calls start() to build the unit, engine, host,
 * panel and TransferCommands in that order, runs one command, and then inspects the unit's request
 * list, the recorded messages, the window enable calls, the store and the controls. The file tests
 * write into a temporary directory and compare exact bytes, or the store before and after.
 */
#include "app/transfer_commands.h"
#include "i18n/link_text.h"

#include "controls/C_FlagBar/c_flag_bar.h"
#include "controls/C_OptionEx/c_option_ex.h"
#include "controls/C_ScrollBar/c_scroll_bar.h"
#include "panel/panel_factory.h"
#include "tests/transfer/transfer_fixture.h"
#include "transfer/config_file.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

using namespace qrm;
using namespace qrm::params;
using namespace qrm::panel;
using qrm::test::frame;
using qrm::test::LinkedUnit;
using qrm::transfer::TransferCommands;

namespace {

// Keeps every enable call in order and also passes it on to the real window, so a test can check
// both the sequence and the window's final state.
class RecordingHost final : public PanelHost {
public:
    RecordingHost(QWidget& window, test::RecordingMessages& messages)
        : window_(window), messages_(messages) {}
    void setWindowEnabled(bool enabled) override {
        enabledCalls.push_back(enabled);
        window_.setEnabled(enabled);
    }
    Messages& messages() override { return messages_; }
    std::vector<bool> enabledCalls;

private:
    QWidget& window_;
    test::RecordingMessages& messages_;
};

// The user's answers to the file dialogs, in order; the titles and filters they were shown.
class ScriptedDialogs final : public transfer::FileDialogs {
public:
    QString saveFileName(const QString& title, const QString& filter) override { return next(title, filter); }
    QString openFileName(const QString& title, const QString& filter) override { return next(title, filter); }
    QStringList answers, titles, filters;

private:
    // Logs each title and filter shown, then hands out the next scripted answer. Once the answers
    // run out it returns an empty string, the same answer the tests use for a cancelled dialog.
    QString next(const QString& title, const QString& filter) {
        titles << title;
        filters << filter;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
};

// A loaded panel with its transfer buttons, on a simulated unit that is linked or not.
class CommandsTest : public ::testing::Test {
protected:
    // The unit is loaded with the factory store before the panel loads, so the two start out
    // alike. enabledCalls is cleared last, so that only calls made by the command under test are
    // counted.
    void start(bool linked = true, sim::UnitOptions options = {}) {
        link = std::make_unique<LinkedUnit>(options);
        link->unit.unit().loadState(sim::stateOfStore(test::factoryStore()));
        link->engine->setLinkUp(linked);
        host = std::make_unique<RecordingHost>(window, link->messages);
        controls = createPanelControls(&window, true);
        panel = std::make_unique<ParameterPanel>(controls, store, *link->engine, *host, true);
        panel->load();
        commands = std::make_unique<TransferCommands>(*panel, store, *link->engine, *host, dialogs);
        host->enabledCalls.clear();
    }
    QString file(const QString& name) const { return dir.filePath(name); }
    QByteArray contentOf(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    test::RecordingMessages& messages() { return link->messages; }
    // True only when the command disabled the window once and then enabled it once, in that order.
    bool windowRanDisabled() const { return host->enabledCalls == std::vector<bool>{false, true}; }
    int musicFader(int slot) const { return controls.musicFaders[std::size_t(slot)]->value(); }

    QTemporaryDir dir;
    QWidget window;
    PresetStore store;
    std::unique_ptr<LinkedUnit> link;
    std::unique_ptr<RecordingHost> host;
    PanelControls controls;
    std::unique_ptr<ParameterPanel> panel;
    ScriptedDialogs dialogs;
    // Members are destroyed in reverse order of declaration, so commands goes first, before the
    // panel, store, link, host and dialogs it holds references to.
    std::unique_ptr<TransferCommands> commands;
};

// The unit's settings, different from the factory's on the controls checked here.
PresetStore unitStore() {
    // Four settings differ from the factory: music preset 0 slot 0 is 5, mute is on, input 2 is
    // selected and power-on setting 0 is 10/70/3.
    PresetStore s = test::factoryStore();
    s.setValue(Bank::Music, 0, 0, 5);
    s.device.mute = true;
    s.device.inputSelect = 2;
    s.device.powerOn[0] = {10, 70, 3};
    return s;
}

TEST_F(CommandsTest, TransfersWithoutAUnitAreRefused) {
    start(false);
    // Both transfers are tried in turn. Each must give exactly one warning, send no request and
    // leave the window's enabled state untouched.
    for (auto run : {&TransferCommands::ReadAllSettings, &TransferCommands::UploadAllSettings}) {
        (commands.get()->*run)();
        ASSERT_EQ(messages().entries.size(), 1u);
        EXPECT_EQ(messages().entries[0].kind, "warning");
        EXPECT_EQ(messages().entries[0].text, "还没有连接到目标机。");
        messages().entries.clear();
    }
    EXPECT_TRUE(link->requests().isEmpty());
    EXPECT_TRUE(host->enabledCalls.empty());
}

TEST_F(CommandsTest, ReadShowsTheUnitOnThePages) {
    start();
    link->unit.unit().loadState(sim::stateOfStore(unitStore()));
    commands->ReadAllSettings();
    // A full read sends 211 requests, one per value read.
    EXPECT_EQ(link->requests().size(), 211);
    EXPECT_TRUE(windowRanDisabled());
    EXPECT_TRUE(window.isEnabled());
    EXPECT_TRUE(messages().entries.empty());
    EXPECT_EQ(musicFader(0), 5);
    EXPECT_TRUE(controls.muteLockResetButtons[0]->value());
    EXPECT_TRUE(controls.inputButtons[2]->value());
    EXPECT_FALSE(controls.inputButtons[1]->value());
    EXPECT_EQ(controls.powerOnSpins[0]->value(), 10);
    EXPECT_EQ(controls.powerOnSpins[1]->value(), 70);
    EXPECT_EQ(controls.powerOnEntries[2]->text(), "MUS4");
}

TEST_F(CommandsTest, AReadThatStopsEarlyShowsWhatItStored) {
    sim::UnitOptions options;
    // The unit answers 49 requests and then goes silent. The 50th request is still sent and
    // counted, which gives the 50 expected below.
    options.silentAfter = 49;
    start(true, options);
    link->unit.unit().loadState(sim::stateOfStore(unitStore()));
    commands->ReadAllSettings();
    EXPECT_EQ(link->requests().size(), 50);
    EXPECT_EQ(store.value(Bank::Music, 0, 0), 5);
    EXPECT_EQ(musicFader(0), 5); // the pages show the store, not the values from before the read
    EXPECT_EQ(messages().texts(), QStringList{i18n::linkLostText()});
    EXPECT_TRUE(windowRanDisabled());
    // A lost link takes the engine's link state down and closes the port, so a later transfer is
    // refused until the link is up again.
    EXPECT_FALSE(link->engine->linkUp());
    EXPECT_FALSE(link->port.isOpen());
}

// Before: 20/50 on the panel; the unit holds 10/70; the read is lost at the music maximum. The pair shown
// (and uploaded later) is the panel's own, not 10/50 or 20/70.
TEST_F(CommandsTest, AReadLostBetweenAMinimumAndItsMaximumKeepsThePair) {
    sim::UnitOptions options;
    options.silentAfter = 203; // answers the music minimum, not its maximum
    start(true, options);
    // The panel's pair becomes 20/50 before the read: the factory minimum of 20 with the maximum
    // typed and applied here.
    controls.powerOnEntries[1]->setText("50");
    panel->ApplyPowerOnEntry(1);
    link->unit.unit().loadState(sim::stateOfStore(unitStore()));
    commands->ReadAllSettings();
    // 203 answered requests plus the one left unanswered gives 204.
    ASSERT_EQ(link->requests().size(), 204);
    EXPECT_EQ(messages().texts(), QStringList{i18n::linkLostText()});
    EXPECT_EQ(controls.powerOnSpins[0]->value(), 20);
    EXPECT_EQ(controls.powerOnSpins[1]->value(), 50);
    EXPECT_EQ(controls.powerOnEntries[0]->text(), "20");
    EXPECT_EQ(controls.powerOnEntries[1]->text(), "50");
    EXPECT_EQ(store.device.powerOn[0], (PowerOnSetting{20, 50, 0}));
    EXPECT_EQ(musicFader(0), 5); // what was read before stays read
}

TEST_F(CommandsTest, AnAnswerAPowerOnControlCannotHoldIsAReadError) {
    start();
    PresetStore unit = unitStore();
    link->unit.unit().loadState(sim::stateOfStore(unit));
    // Only the power-on maximum is corrupted. The music values read earlier stay on the pages, and
    // the spin keeps its 80.
    link->unit.unit().setValue(group::PowerOnMaximum, 0, 0, 81);
    commands->ReadAllSettings();
    ASSERT_EQ(messages().entries.size(), 1u);
    EXPECT_EQ(messages().entries[0].kind, "error");
    EXPECT_EQ(messages().entries[0].text, "从机器读数据时出错！");
    EXPECT_TRUE(windowRanDisabled());
    EXPECT_EQ(musicFader(0), 5);
    EXPECT_EQ(controls.powerOnSpins[1]->value(), 80);
}

TEST_F(CommandsTest, UploadCarriesTheSpinValuesNotAnUnappliedEntry) {
    start();
    controls.powerOnEntries[1]->setText("33"); // typed, Enter not pressed
    commands->UploadAllSettings();
    const QList<QByteArray>& r = link->requests();
    ASSERT_EQ(r.size(), 212);
    // The maximum frame carries the spin's 80, not the 33 left in the entry.
    EXPECT_TRUE(r.contains(frame(0, group::PowerOnMaximum, 0, 0, 80)));
    EXPECT_EQ(r.last(), frame(0xEF, 0, 0, 0, 0));
    EXPECT_TRUE(windowRanDisabled());
    EXPECT_TRUE(messages().entries.empty());
}

// The file a save writes right after start-up, before any edit or transfer, written out key by key.
QByteArray factoryFile() {
    // Builds the expected bytes: a [Main] section and a Type line, then each key=value line ended
    // by CRLF. The keys come in the order the save writes them: 6 music presets of 18 slots, 6 mic
    // presets of 9, the four echo groups, and then the device keys.
    QByteArray t = "[Main]\r\nType=QRM-460\r\n";
    auto add = [&t](const QString& key, int v) {
        t += key.toLatin1() + '=' + QByteArray::number(v) + "\r\n";
    };
    // All six music presets share these 18 factory values.
    const int music[18] = {10, 10, 10, 10, 10, 10, 10, 1, 80, 80, 10, 10, 10, 21, 30, 30, 0, 0};
    for (int p = 0; p < 6; ++p)
        for (int s = 0; s < 18; ++s)
            add(QStringLiteral("Music%1.%2").arg(p).arg(s), music[s]);
    // Slot 0 is 7 for presets 0 and 1 and 10 for the rest, slots 1 to 6 are 10, and slot 7 is 0.
    // Slot 8 is 3 for preset 1 and 6 for every other preset.
    for (int p = 0; p < 6; ++p)
        for (int s = 0; s < 9; ++s)
            add(QStringLiteral("Mic%1.%2").arg(p).arg(s), s == 0 && p < 2    ? 7
                                                          : s == 8 && p == 1 ? 3
                                                          : s < 7            ? 10
                                                          : s == 7           ? 0
                                                                             : 6);
    // The Ktv groups have 8 slots each and the Eff groups have 10.
    const std::vector<std::pair<const char*, std::vector<int>>> echo{
        {"Ktv0", {6, 14, 40, 68, 90, 63, 75, 63}},
        {"Ktv1", {8, 14, 40, 68, 80, 63, 80, 66}},
        {"Eff0", {8, 14, 40, 68, 50, 45, 45, 20, 88, 90}},
        {"Eff1", {8, 14, 50, 68, 50, 45, 55, 20, 80, 80}}};
    for (const auto& [name, values] : echo)
        for (std::size_t s = 0; s < values.size(); ++s)
            add(QStringLiteral("%1.%2").arg(QLatin1String(name)).arg(s), values[s]);
    // The panel starts on power-on pairs 20/80, 30/80 and 36/80, each with a zero third field.
    for (const auto& [key, v] : std::vector<std::pair<QString, int>>{{"INPUTSELECT", 1},
                                                                     {"EX", 0},
                                                                     {"MUTE", 0},
                                                                     {"LOCK", 0},
                                                                     {"VOL0.0", 20},
                                                                     {"VOL0.1", 80},
                                                                     {"VOL0.2", 0},
                                                                     {"VOL1.0", 30},
                                                                     {"VOL1.1", 80},
                                                                     {"VOL1.2", 0},
                                                                     {"VOL2.0", 36},
                                                                     {"VOL2.1", 80},
                                                                     {"VOL2.2", 0}})
        add(key, v);
    return t;
}

TEST_F(CommandsTest, SavingRightAfterStartWritesTheFactoryFile) {
    start(false);
    // A name typed without an extension is saved as abc.txt.
    dialogs.answers = {file("abc")};
    commands->SaveConfigFile();
    EXPECT_EQ(contentOf(file("abc.txt")), factoryFile());
    EXPECT_EQ(dialogs.titles, QStringList{"保存配置文件"});
    // The filter is compared character for character, including its run of spaces.
    EXPECT_EQ(dialogs.filters, QStringList{"音响配置文件 (*.txt)       (*.txt)"});
    EXPECT_TRUE(messages().entries.empty());
}

TEST_F(CommandsTest, SavedNamesEndInTxt) {
    start(false);
    const std::vector<std::pair<QString, QString>> names{
        {"abc", "abc.txt"}, {"ABC.TXT", "ABC.TXT"}, {"b.txt", "b.txt"}, {"c.conf", "c.conf.txt"}};
    for (const auto& [typed, written] : names) {
        // Each answer is padded with blanks that the save must trim. A name already ending in
        // .txt, in either case, is kept, while c.conf gets .txt appended.
        dialogs.answers = {"  " + file(typed) + " "};
        commands->SaveConfigFile();
        EXPECT_EQ(contentOf(file(written)), factoryFile()) << typed.toStdString();
    }
    dialogs.answers = {QString()}; // cancelled
    commands->SaveConfigFile();
    // The cancelled save writes nothing, so the directory holds exactly one file per name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), names.size());
    EXPECT_TRUE(messages().entries.empty());
}

TEST_F(CommandsTest, AFileThePanelSavedImportsAgainWhileConnectedWithoutSending) {
    start();
    PresetStore saved = unitStore();
    saved.setValue(Bank::Eff, 1, 9, 0);
    saved.device.inputSelect = kNoInput; // saved as INPUTSELECT=3
    saved.device.lock = saved.device.exciter = true;
    store = saved;
    panel->showAll();
    dialogs.answers = {file("mine.txt")};
    commands->SaveConfigFile();

    // The factory defaults make the store differ from what was saved, and the request list is
    // cleared, so the import is shown to restore the values without sending any frame.
    panel->LoadFactoryDefaults();
    ASSERT_NE(store, saved);
    link->unit.unit().clearRequests();
    dialogs.answers = {file("mine.txt")};
    commands->ImportConfigFile();
    EXPECT_EQ(dialogs.titles.last(), "浏览配置文件");
    EXPECT_TRUE(messages().entries.empty());
    EXPECT_TRUE(link->requests().isEmpty());
    EXPECT_EQ(store.MusicPresets, saved.MusicPresets);
    EXPECT_EQ(store.EffPresets, saved.EffPresets);
    EXPECT_EQ(store.device.powerOn, saved.device.powerOn);
    EXPECT_EQ(store.device.inputSelect, kNoInput);
    EXPECT_EQ(musicFader(0), 5);
    for (const auto* input : controls.inputButtons)
        EXPECT_FALSE(input->value());
    // Lock is the second of these buttons and mute the first, as the read test shows.
    EXPECT_TRUE(controls.muteLockResetButtons[1]->value());
    EXPECT_TRUE(controls.exciterSwitch->value());
    EXPECT_EQ(controls.powerOnSpins[1]->value(), 70);
}

TEST_F(CommandsTest, AFileWithABadValueChangesNothing) {
    start(false);
    const std::vector<std::pair<QString, QString>> cases{
        {"Type", "qrm-460"}, {"Music0.0", "256"}, {"Music0.0", "-1"}, {"Music0.0", "abc"}, {"VOL0.1", "81"}};
    // The store holds 3 instead of the factory 10 and is shown on the pages, so any import that
    // went through would be visible.
    store.setValue(Bank::Music, 0, 0, 3);
    panel->showAll();
    const PresetStore before = store;
    for (const auto& [key, value] : cases) {
        // Each case starts from a fresh factory file with just one key rewritten.
        ASSERT_TRUE(transfer::saveConfig(file("bad.txt"), test::factoryStore()));
        ASSERT_TRUE(transfer::Ini_Oper(file("bad.txt"), "Main").WriteProfileValue(key, value));
        dialogs.answers = {file("bad.txt")};
        commands->ImportConfigFile();
        ASSERT_EQ(messages().entries.size(), 1u) << key.toStdString();
        EXPECT_EQ(messages().entries[0].kind, "error");
        EXPECT_EQ(messages().entries[0].text,
                  key == "Type" ? "您导入的文件不是QRM-460的配置文件。" : "导入的数据有错误！");
        EXPECT_EQ(store, before) << key.toStdString() << "=" << value.toStdString();
        EXPECT_EQ(musicFader(0), 3);
        messages().entries.clear();
    }
}

// The import reads no more of a value than a profile reader does: its first 249 characters, then without
// the blanks the cut leaves. A long value can so read as a valid number or model designation.
TEST_F(CommandsTest, ALongValueImportsAsItsFirst249Characters) {
    start(false);
    struct Case {
        QString key;
        QString value;
        bool imported;
        int musicSlot0; // Music0.0 after the import
        bool exciter;
    };
    // Traced at 249 characters: 248 zeros plus 5 reads as 5, and 248 zeros plus 0 and 7 reads as
    // 0. A 1 followed by 300 zeros keeps a 1 and 248 zeros, which is too large, so the store keeps
    // its 3. For EX, a 1 and 248 blanks trims to 1. For Type, QRM-460 and 242 blanks trims to
    // QRM-460. An accepted import leaves the factory 10 in music slot 0.
    const QString zeros248(248, '0');
    const std::vector<Case> cases{
        {"Music0.0", zeros248 + "5" + QString(60, 'x'), true, 5, false},
        {"Music0.0", zeros248 + "0" + "7", true, 0, false}, // the 7 is cut off
        {"Music0.0", "1" + QString(300, '0'), false, 3, false},
        {"EX", "1" + QString(300, ' ') + "x", true, 10, true},
        {"Type", "QRM-460" + QString(250, ' ') + "QRM-461", true, 10, false},
    };
    for (const Case& c : cases) {
        // Every case resets slot 0 to 3 and the exciter to off, so a refused import can be told
        // from an accepted one.
        store.setValue(Bank::Music, 0, 0, 3);
        store.device.exciter = false;
        panel->showAll();
        ASSERT_TRUE(transfer::saveConfig(file("long.txt"), test::factoryStore()));
        ASSERT_TRUE(transfer::Ini_Oper(file("long.txt"), "Main").WriteProfileValue(c.key, c.value));
        dialogs.answers = {file("long.txt")};
        commands->ImportConfigFile();
        const std::string what =
            c.key.toStdString() + " of " + std::to_string(c.value.size()) + " characters";
        if (c.imported)
            EXPECT_TRUE(messages().entries.empty())
                << what << ": " << messages().texts().join(' ').toStdString();
        else
            EXPECT_EQ(messages().texts(), QStringList{"导入的数据有错误！"}) << what;
        EXPECT_EQ(store.value(Bank::Music, 0, 0), c.musicSlot0) << what;
        EXPECT_EQ(musicFader(0), c.musicSlot0) << what;
        EXPECT_EQ(store.device.exciter, c.exciter) << what;
        EXPECT_EQ(controls.exciterSwitch->value(), c.exciter) << what;
        messages().entries.clear();
    }
}

// The log after a refused import speaks the panel's language: the reader's English reason is not pasted in.
TEST_F(CommandsTest, AnUnreadableImportIsLoggedInThePanelsWords) {
    start(false);
    link->engine->log().enabled = true;
    // A directory named like a config file, and a 4 MiB file (4 << 20 bytes).
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.txt"));
    {
        QFile huge(file("huge.txt"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(qint64(4) << 20));
    }
    for (const auto& [name, reason] :
         {std::pair{"folder.txt", "这不是一个普通文件"}, std::pair{"huge.txt", "文件太大"}}) {
        link->engine->log().text.clear();
        dialogs.answers = {file(name)};
        commands->ImportConfigFile();
        const QString log = link->engine->log().text;
        EXPECT_TRUE(log.contains(QString::fromUtf8(reason))) << log.toStdString();
        EXPECT_TRUE(log.contains(file(name))) << log.toStdString();
        // Once the path is removed, no run of four Latin letters may remain, so the log carries no
        // English reason.
        EXPECT_FALSE(QString(log).remove(file(name)).contains(QRegularExpression("[A-Za-z]{4,}")))
            << log.toStdString();
        messages().entries.clear();
    }
}

TEST_F(CommandsTest, ImportOfNothingDoesNothing) {
    start(false);
    const PresetStore before = store;
    // The first answer cancels and the second names a file that does not exist. Neither changes
    // the store or shows a message.
    dialogs.answers = {QString(), file("absent.txt")};
    commands->ImportConfigFile();
    commands->ImportConfigFile();
    EXPECT_EQ(store, before);
    EXPECT_TRUE(messages().entries.empty());
}

TEST_F(CommandsTest, AFailedSaveIsToldAndKeepsTheOldFile) {
    start(false);
    const QByteArray old = "[Main]\r\nType=QRM-460\r\n";
    {
        QFile f(file("full.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    // A file-size limit stands in for a full disk or a read-only target (root may write anywhere).
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
    // process. The 512-byte limit is smaller than the factory file.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    dialogs.answers = {file("full.txt")};
    commands->SaveConfigFile();
    // The limit and the handler are restored before the checks, so an assertion that returns early
    // leaves neither in place.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    ASSERT_EQ(messages().entries.size(), 1u);
    EXPECT_EQ(messages().entries[0].kind, "error");
    EXPECT_TRUE(messages().entries[0].text.contains(file("full.txt")));
    EXPECT_TRUE(messages().entries[0].text.contains("没有保存"));
    // The old content is intact, so a failed save leaves the existing file as it was.
    EXPECT_EQ(contentOf(file("full.txt")), old);
}

// A failed save says why in the user's words, and what to do: not the writer's English text, and never
// the text it puts in place of the cause once cancelled.
TEST_F(CommandsTest, AFailedSaveNamesItsCause) {
    start(false);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.txt"));
    ASSERT_TRUE(contentOf(file("folder.txt")).isEmpty());
    struct Case {
        const char* name;
        QString typed;
        QString cause;
        QString remedy;
        rlim_t sizeLimit;
    };
    const std::vector<Case> cases{
        {"size limit", file("limited"), "原因：文件超出了系统允许的大小。", "请换一个位置保存。", 512},
        {"folder", file("folder.txt"), "原因：这个名字已被一个文件夹或特殊文件占用。", "请换一个文件名。",
         RLIM_INFINITY},
        {"no folder", file("missing/settings"), "原因：文件夹不存在。", "请选择一个已有的文件夹。",
         RLIM_INFINITY},
        // The folder is there; the system refuses any new file in it with "no such file".
        {"folder refusing files", "/proc/x.txt", "原因：这个文件夹不允许在其中新建文件。",
         "请换一个普通的文件夹保存。", RLIM_INFINITY},
    };
    for (const Case& c : cases) {
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limited = saved;
        // std::min never raises the current limit, and with RLIM_INFINITY it keeps the limit as it
        // was.
        limited.rlim_cur = std::min(c.sizeLimit, saved.rlim_cur);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        dialogs.answers = {c.typed};
        commands->SaveConfigFile();
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);

        ASSERT_EQ(messages().entries.size(), 1u) << c.name;
        const QString text = messages().entries[0].text;
        EXPECT_EQ(messages().entries[0].kind, "error");
        // The message names the file with the .txt extension already added, as the save would have
        // written it.
        EXPECT_TRUE(text.startsWith("配置文件 " + transfer::withConfigExtension(c.typed) + " 没有保存。\n"))
            << text.toStdString();
        EXPECT_TRUE(text.contains(c.cause)) << text.toStdString();
        EXPECT_TRUE(text.endsWith(c.remedy)) << text.toStdString();
        const QString words = QString(text).remove(transfer::withConfigExtension(c.typed));
        // Once the name is removed, no run of three Latin letters may remain, so no English text
        // from the writer gets through.
        EXPECT_FALSE(words.contains(QRegularExpression("[A-Za-z]{3}")))
            << "no English: " << text.toStdString();
        messages().entries.clear();
    }
    // Only the folder is left in the directory, so none of the failed saves leaves a file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"folder.txt"});
}

} // namespace
