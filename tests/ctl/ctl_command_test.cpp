/*
 * Runs the command-line tool and the simulator as child processes, the programs QRM460_CTL and
 * QRM460_SIM name, and checks their exit codes, printed text and the files they leave. The Ctl
 * fixture makes a temporary folder and a port directory, and writes changedStore() to state.txt in
 * SetUp before any test body runs. startSim launches a simulator on a numbered port and keeps it
 * in sims until TearDown stops it. ctl runs one command to the end and returns its exit code and
 * both streams, and requests reads the frames a simulator started with --log has logged. Files are
 * compared byte for byte through contents, so a file that must be left alone has to match exactly.
 */
#include "params/factory_defaults.h"
#include "tests/link/link_fixture.h"
#include "tests/support/locale_env.h"
#include "tests/support/missing_tool.h"
#include "transfer/config_file.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using qrm::params::Bank;
using qrm::params::PresetStore;

// Returns the whole file, or an empty array when it cannot be opened, so a file that does not
// exist compares equal to an empty one; tests that need a file to be absent check
// QFileInfo::exists instead.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A unit state away from the factory values in every kind of entry.
PresetStore changedStore() {
    // The same two loads open factoryFile, so the state file and the factory file differ only by
    // the changes made below.
    PresetStore store;
    qrm::params::LoadParamAddresses(store);
    qrm::params::LoadFactoryDefaults(store);
    store.setValue(Bank::Music, 2, 5, 77);
    // Stored as the line "Mic5.8=1", the line SetOnAFileRewritesOnlyItsLines expects to become
    // "Mic5.8=13" when mic6.mic-lowcut is set to 150Hz.
    store.setValue(Bank::Mic, 5, 8, 1);
    // Read back by SetSendsThePanelsFramesAndGetReadsThemBack as ktv2.echo-b-dly: raw 3, shown as
    // 9ms.
    store.setValue(Bank::Ktv, 1, 7, 3);
    // VerifyListsExactlyTheValuesThatDiffer turns this entry, Eff1.9 in the file, to 8 and expects
    // the line "eff2.rev-h-cut2: 8 → 7", with the file's value first and the unit's value second.
    store.setValue(Bank::Eff, 1, 9, 7);
    store.device.lock = true;
    store.device.mute = true;
    store.device.exciter = true;
    // Reads as AUX: DiffListsExactlyTheChangedParameters expects "input: AUX → AUTO", and
    // SetOnAFileRewritesOnlyItsLines expects the line INPUTSELECT=2.
    store.device.inputSelect = 2;
    // The other tests rely on this state having poweron.mic.min 10 and poweron.mic.max 60; the
    // clamp of master.mic=70 and the min/max refusals quote those numbers.
    qrm::params::setPowerOnRange(store.device, 1, 10, 60);
    // In DiffListsExactlyTheChangedParameters this state's poweron.echo.mode reads EFF3.
    qrm::params::setPowerOnMode(store.device, 2, 6);
    return store;
}

// Every port of a private port directory is dangling unless a simulator takes it, so no test reaches a
// device of the machine; the children inherit XDG_RUNTIME_DIR from this process.
class Ctl : public ::testing::Test {
protected:
    // One finished run of the tool. Across these tests, exit code 0 means success, 1 that
    // differences were found, 2 refused input, 3 no unit reached, 4 a unit that stopped answering,
    // 5 a file that cannot be used and 6 a key the unit refused.
    struct Result {
        int exitCode = -1;
        QString out;
        QString err;
    };

    // An ASSERT here ends the test before its body runs when the temporary folder could not be
    // made; every test starts with the same changed state on disk.
    void SetUp() override {
        ASSERT_TRUE(files.isValid());
        state = file(QStringLiteral("state.txt"));
        ASSERT_TRUE(qrm::transfer::saveConfig(state, changedStore()));
    }

    // Simulators a test already stopped are passed over by the NotRunning check in stop.
    void TearDown() override {
        for (auto& p : sims)
            stop(*p);
    }

    // A path inside the temporary folder, which is removed together with the fixture.
    QString file(const QString& name) const { return files.filePath(name); }

    // Starts a simulator without pacing and waits until its port is linked.
    QProcess& startSim(int port, QStringList args = {}) {
        // Each process is owned through a unique_ptr, so the reference handed back stays valid
        // when sims grows.
        auto p = std::make_unique<QProcess>();
        // args is taken by value, so appending the port options leaves the caller's list
        // untouched.
        args << QStringLiteral("--port") << QString::number(port) << QStringLiteral("--no-pace");
        // English output, so the first line's wording can be matched below.
        p->setProcessEnvironment(qrm::test::inEnglish());
        p->start(QStringLiteral(QRM460_SIM), args);
        // Waits up to five seconds for each chunk until a whole line is buffered; when a wait
        // times out, the loop ends and the check below fails instead of hanging.
        while (!p->canReadLine() && p->waitForReadyRead(5000)) {
        }
        const QString line = QString::fromLocal8Bit(p->readLine());
        // EXPECT rather than ASSERT: gtest's ASSERT cannot return from a function that returns a
        // reference, and a failing process still lands in sims so that TearDown stops it.
        EXPECT_TRUE(line.contains(QLatin1String("Ctrl-C stops it"))) << line.toStdString();
        sims.push_back(std::move(p));
        return *sims.back();
    }

    // Waits up to five seconds after asking the simulator to end, so a file it writes, such as its
    // --dump, is compared only after it has exited.
    static void stop(QProcess& p) {
        if (p.state() == QProcess::NotRunning)
            return;
        p.terminate();
        p.waitForFinished(5000);
    }

    // Twenty seconds per run; a run that does not finish is reported together with its arguments.
    static void run(QProcess& p, const QStringList& args) {
        p.start(QStringLiteral(QRM460_CTL), args);
        EXPECT_TRUE(p.waitForFinished(20000)) << args.join(' ').toStdString();
    }

    // English by default, so the messages can be matched. Both streams are read only after the
    // process has ended; QProcess keeps them buffered until then.
    static Result ctl(const QStringList& args, const QProcessEnvironment& env = qrm::test::inEnglish()) {
        QProcess p;
        p.setProcessEnvironment(env);
        run(p, args);
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
                QString::fromLocal8Bit(p.readAllStandardError())};
    }

    // The requests a simulator started with --log has received so far, oldest first, as "CD,02,...". Waits
    // until at least `atLeast` are in.
    static QStringList requests(QProcess& unit, int atLeast) {
        // Collects the text after "<- " on each logged line; lines without it are skipped.
        QStringList out;
        // Drains only complete lines. Lines read here are consumed, so a later call sees only the
        // requests logged since the previous one.
        auto take = [&] {
            while (unit.canReadLine())
                if (const QString line = QString::fromLocal8Bit(unit.readLine()).trimmed();
                    line.contains(QLatin1String("<- ")))
                    out << line.section(QLatin1String("<- "), 1);
        };
        take();
        // Stops waiting after five seconds without new output and returns fewer requests, so the
        // comparison fails instead of hanging.
        while (out.size() < atLeast && unit.waitForReadyRead(5000))
            take();
        return out;
    }

    // A configuration file of the factory values.
    QString factoryFile() {
        PresetStore store;
        qrm::params::LoadParamAddresses(store);
        qrm::params::LoadFactoryDefaults(store);
        // Each call writes factory.txt again at the same path, so calling it twice in one test is
        // harmless.
        const QString path = file(QStringLiteral("factory.txt"));
        EXPECT_TRUE(qrm::transfer::saveConfig(path, store));
        return path;
    }

    // Declared before sims, so it is destroyed after the simulator processes that use its ports.
    qrm::test::PortDirectory ports;
    QTemporaryDir files;
    QString state; // configuration file of changedStore()
    // Owned here so that TearDown can stop every simulator a test started.
    std::vector<std::unique_ptr<QProcess>> sims;
};

TEST_F(Ctl, ReadThenUploadCarriesEveryValueThroughAFile) {
    // read is given no --port, so the tool has to find the only unit, the one on port 3, by
    // itself.
    QProcess& source = startSim(3, {QStringLiteral("--state"), state});
    const QString saved = file(QStringLiteral("saved.txt"));
    const Result read = ctl({QStringLiteral("read"), saved});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    stop(source);
    // The saved file must be byte for byte the configuration the simulator was started with.
    EXPECT_EQ(contents(saved), contents(state));
    // On a pipe no progress bar is drawn; on a terminal the bar is redrawn with carriage returns,
    // as ProgressBarCountsFramesOnATerminal shows.
    EXPECT_FALSE(read.err.contains(QLatin1Char('\r'))) << "a progress bar on a pipe";

    const QString dump = file(QStringLiteral("dump.txt"));
    // A second simulator on port 5 records in dump.txt what it received.
    QProcess& target = startSim(5, {QStringLiteral("--dump"), dump});
    const Result upload =
        ctl({QStringLiteral("upload"), saved, QStringLiteral("--port"), QStringLiteral("5")});
    ASSERT_EQ(upload.exitCode, 0) << upload.err.toStdString();
    stop(target);
    EXPECT_EQ(contents(dump), contents(saved));
}

TEST_F(Ctl, VerifyListsExactlyTheValuesThatDiffer) {
    startSim(4, {QStringLiteral("--state"), state});
    const QString changed = file(QStringLiteral("changed.txt"));
    // QFile::copy does not overwrite an existing file, and each test gets a new temporary folder,
    // so the copy starts fresh.
    ASSERT_TRUE(QFile::copy(state, changed));
    ASSERT_TRUE(qrm::transfer::Ini_Oper(changed, "Main").WriteProfileValue("Eff1.9", 8));

    const struct {
        QString file;
        int exitCode;
        QStringList lines;
    } cases[] = {
        {state, 0, {}},
        {changed, 1, {QStringLiteral("eff2.rev-h-cut2: 8 → 7")}},
    };
    // The unchanged file gives exit 0 and no output; the file with one changed value gives exit 1
    // and exactly one line.
    for (const auto& c : cases) {
        // The option written as --port=4 in one word, where other tests pass it as two words.
        const Result r = ctl({QStringLiteral("verify"), c.file, QStringLiteral("--port=4")});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_EQ(r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), c.lines) << r.out.toStdString();
    }
}

TEST_F(Ctl, SetSendsThePanelsFramesAndGetReadsThemBack) {
    // The state's microphone maximum is 60, which limits the microphone master volume.
    QProcess& unit = startSim(3, {QStringLiteral("--log"), QStringLiteral("--state"), state});
    // master.mic appears twice; both values are sent in the order given, and the second is
    // clamped.
    const Result set = ctl({QStringLiteral("set"), QStringLiteral("mic1.57hz=-3dB"),
                            QStringLiteral("eff2.echo-vol=57"), QStringLiteral("music3.out-limit=1.2V"),
                            QStringLiteral("key=sharp 2"), QStringLiteral("master.mic=45"),
                            QStringLiteral("master.mic=70"), QStringLiteral("--port"), QStringLiteral("3")});
    // The clamp is only a warning on stderr, so the run still exits 0.
    EXPECT_EQ(set.exitCode, 0) << set.err.toStdString();
    EXPECT_TRUE(set.err.contains(QLatin1String("master.mic 70 is above poweron.mic.max 60; sending 60")))
        << set.err.toStdString();
    const QStringList expected{"CD,E2,00,00,00,6E", // identification
                               "CD,02,01,00,00,07", "CD,02,02,15,62,39",
                               "CD,02,00,02,1D,03", "CD,02,0B,00,00,07",
                               "CD,01,05,00,01,00", "CD,02,06,00,01,2D",  // the maximum first, then 45
                               "CD,01,05,00,01,00", "CD,02,06,00,01,3C"}; // 70 goes out as 60
    // requests waits only until that many frames are in; the first is the identification the tool
    // sends on opening the port.
    EXPECT_EQ(requests(unit, int(expected.size())), expected);

    const QStringList names{QStringLiteral("get"),           QStringLiteral("mic1.57hz"),
                            QStringLiteral("eff2.echo-vol"), QStringLiteral("music3.out-limit"),
                            QStringLiteral("master.mic"),    QStringLiteral("ktv2.echo-b-dly"),
                            QStringLiteral("--port=3")};
    // get prints read-outs one per line; ktv2.echo-b-dly holds changedStore's raw 3, shown as 9ms.
    const Result get = ctl(names);
    EXPECT_EQ(get.exitCode, 0) << get.err.toStdString();
    // master.mic reads 60, not 70: the clamped value is what reached the unit.
    EXPECT_EQ(get.out, QStringLiteral("-3dB\n57\n1.2V\n60\n9ms\n"));
    // --raw prints the stored bytes instead: -3dB is raw 7, as the show table also lists, and 1.2V
    // is raw 3.
    const Result raw = ctl(names + QStringList{QStringLiteral("--raw")});
    EXPECT_EQ(raw.out, QStringLiteral("7\n57\n3\n60\n3\n"));
    // The lines from the set run were consumed by the first requests call, so this sees only the
    // two get runs; the first three are the first get's identification and its first two reads.
    EXPECT_EQ(requests(unit, 3).mid(0, 3),
              (QStringList{"CD,E2,00,00,00,6E", "CD,01,01,00,00,00", "CD,01,02,15,62,00"}));
}

TEST_F(Ctl, KeyRefusedByTheUnitExits6) {
    startSim(4, {QStringLiteral("--refuse-key")});
    // The key is written without a space here, where the set test above writes "sharp 2"; both
    // forms are taken.
    const Result r = ctl({QStringLiteral("set"), QStringLiteral("key=sharp1"), QStringLiteral("--port=4")});
    // Exit code 6 is kept for a key the unit refuses.
    EXPECT_EQ(r.exitCode, 6);
    EXPECT_TRUE(r.err.contains(QLatin1String("refused key sharp1 (it answered 00 instead of 33)")))
        << r.err.toStdString();
}

// With no unit on any port, reaching for one would end in exit code 3.
TEST_F(Ctl, NamesAndValuesAreRefusedBeforeThePortIsOpened) {
    // The --file cases edit this copy; none of them may change it.
    const QString copy = file(QStringLiteral("copy.txt"));
    ASSERT_TRUE(QFile::copy(state, copy));
    const struct {
        QStringList args;
        const char* says;
    } cases[] = {
        {{"set", "music3.out-limit=9"}, "music3.out-limit takes OFF to 2V (raw:0 to raw:6), not \"9\""},
        {{"set", "ktv1.echo-b-dly=190"}, "the nearest steps are 189ms or 192ms"},
        {{"set", "mic1.57hz=-3dB", "mic1.lowcut=80Hz"}, "no setting named \"mic1.lowcut\""},
        {{"set", "lock=on"}, "only with an upload of all settings"},
        {{"set", "poweron.mic.max=60"}, "only with an upload of all settings"},
        {{"get", "mic1.57hz", "music0.57hz"}, "no setting named \"music0.57hz\""},
        {{"get", "key"}, "cannot be asked for key"},
        {{"set", "--file", copy, "master.mic=3"}, "not kept in a configuration file"},
        {{"set", "--file", copy, "poweron.mic.min=61"}, "above poweron.mic.max 60"},
        {{"set", "--file", copy, "input=none"}, "AUTO, BGM or AUX (raw:0 to raw:2)"},
        {{"set", "--file", copy, "poweron.mic.max=5"}, "below poweron.mic.min 10"},
    };
    for (const auto& c : cases) {
        const Result r = ctl(c.args);
        // Exit code 2 rather than 3 shows that the refusal came before any port was tried.
        EXPECT_EQ(r.exitCode, 2) << c.says;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
        // A refusal prints nothing on stdout.
        EXPECT_TRUE(r.out.isEmpty());
    }
    // Every --file case was refused, so the copy still matches the state byte for byte.
    EXPECT_EQ(contents(copy), contents(state));
}

TEST_F(Ctl, ShowPrintsTheReadOutsOfTheFaders) {
    const Result r = ctl({QStringLiteral("show"), factoryFile()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The header plus one row per setting, 211 settings in all.
    EXPECT_EQ(lines.size(), 1 + 211);
    EXPECT_EQ(lines.value(0).simplified(), QStringLiteral("NAME BANK PRESET PARAMETER READ-OUT RAW"));
    QStringList rows;
    for (const QString& line : lines)
        rows << line.simplified();
    // Rows are compared after simplified(), so column widths and padding do not matter.
    for (const char* row :
         {"music1.57hz MUSIC MUSIC1 57Hz 0dB 10", "music3.out-limit MUSIC MUSIC3 Out Limit 0.775V 1",
          "music6.sub-freq MUSIC MUSIC6 SUB Freq 230Hz 21", "music1.eff-in-c MUSIC MUSIC1 EFF In C on 0",
          "music1.sub-invert MUSIC MUSIC1 SUB Invert off 0", "mic1.57hz MIC MIC1 57Hz -3dB 7",
          "mic2.mic-lowcut MIC MIC2 MIC LowCut 50Hz 3", "ktv1.echo-a-dly KTV KTV1 Echo-A Dly 184ms 14",
          "ktv2.echo-b-dly KTV KTV2 Echo-B Dly 198ms 66", "eff1.rev-1-time EFF EFF1 REV 1 Time 5.0s 50",
          "eff2.echo-vol EFF EFF2 Echo Vol 50 50", "input device - Input BGM 1",
          "poweron.echo.min power-on ECHO Min 36 36", "poweron.echo.mode power-on ECHO Mode KTV1 0"})
        EXPECT_TRUE(rows.contains(QString::fromUtf8(row))) << row;

    const Result json = ctl({QStringLiteral("show"), factoryFile(), QStringLiteral("--json")});
    const QJsonArray settings = QJsonDocument::fromJson(json.out.toUtf8()).array();
    // The JSON array holds the same 211 settings, without a header.
    ASSERT_EQ(settings.size(), 211) << json.out.left(200).toStdString();
    // Positions are fixed: index 7 is music1.out-limit and index 16 is music1.eff-in-c.
    EXPECT_EQ(settings[7].toObject()["name"].toString(), QStringLiteral("music1.out-limit"));
    EXPECT_EQ(settings[7].toObject()["readout"].toString(), QStringLiteral("0.775V"));
    EXPECT_EQ(settings[7].toObject()["raw"].toInt(), 1);
    EXPECT_EQ(settings[16].toObject()["name"].toString(), QStringLiteral("music1.eff-in-c"));
    // The inverted switch: a stored 0 reads "on".
    EXPECT_EQ(settings[16].toObject()["readout"].toString(), QStringLiteral("on"));
    EXPECT_EQ(settings[16].toObject()["raw"].toInt(), 0);
}

// A bare number is the read-out's number in the setting's unit; the stored byte is written raw:N. Switches
// read as the panel's picture shows them, the inverted "EFF In C" too.
TEST_F(Ctl, ValuesAreTakenAndShownAsThePanelShowsThem) {
    // Starts from the factory values, so every frame below follows from the values given here
    // alone.
    QProcess& unit = startSim(3, {QStringLiteral("--log"), QStringLiteral("--state"), factoryFile()});
    // A bare number is taken in the setting's unit, raw:3 sets the byte itself, the minus sign may
    // be U+2212, and "Music3.Out_Limit" shows that a name may be given in another case and with an
    // underscore for the hyphen.
    const Result set =
        ctl({QStringLiteral("set"), QStringLiteral("music1.57hz=3"), QStringLiteral("music1.out-limit=2"),
             QStringLiteral("ktv1.echo-a-dly=12"), QStringLiteral("eff1.rev-1-time=3"),
             QStringLiteral("music1.57hz=\u22123dB"), QStringLiteral("music2.57hz=raw:3"),
             QStringLiteral("music2.eff-in-c=off"), QStringLiteral("key=flat 3"),
             QStringLiteral("Music3.Out_Limit=1V"), QStringLiteral("--port=3")});
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    const QStringList expected{"CD,E2,00,00,00,6E", "CD,02,00,00,00,0D", "CD,02,00,00,1D,06",
                               "CD,02,02,00,50,00", "CD,02,02,14,82,1E", "CD,02,00,00,00,07",
                               "CD,02,00,01,00,03", "CD,02,00,01,15,01", "CD,02,0B,00,00,02",
                               "CD,02,00,02,1D,02"};
    EXPECT_EQ(requests(unit, int(expected.size())), expected);
    // A switch that is set is echoed on stderr with its read-out.
    EXPECT_TRUE(set.err.contains(QLatin1String("music2.eff-in-c = off"))) << set.err.toStdString();

    const QStringList names{QStringLiteral("get"), QStringLiteral("music1.eff-in-c"),
                            QStringLiteral("music2.eff-in-c"), QStringLiteral("music1.sub-invert"),
                            QStringLiteral("--port=3")};
    // eff-in-c reads on while its byte is 0 and off while it is 1; sub-invert reads the other way
    // round, as the raw line below shows.
    EXPECT_EQ(ctl(names).out, QStringLiteral("on\noff\noff\n"));
    EXPECT_EQ(ctl(names + QStringList{QStringLiteral("--raw")}).out, QStringLiteral("0\n1\n0\n"));
    const Result misspelt =
        ctl({QStringLiteral("get"), QStringLiteral("eff1.echo-a-dly"), QStringLiteral("--port=3")});
    // An unknown name exits 2 and offers the nearest known names.
    EXPECT_EQ(misspelt.exitCode, 2);
    EXPECT_TRUE(misspelt.err.contains(QLatin1String("did you mean eff1.echo-dly,")))
        << misspelt.err.toStdString();

    const QString switched = file(QStringLiteral("switched.txt"));
    ASSERT_TRUE(QFile::copy(factoryFile(), switched));
    // File keys count presets from 0 while setting names count from 1: Music0.16 and Music0.17 are
    // music1.eff-in-c and music1.sub-invert. A byte of 1 turns the first off and the second on.
    ASSERT_TRUE(qrm::transfer::Ini_Oper(switched, "Main")
                    .WriteProfileValues({{"Music0.16", "1"}, {"Music0.17", "1"}}));
    const Result diff = ctl({QStringLiteral("diff"), factoryFile(), switched});
    EXPECT_EQ(diff.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{"music1.eff-in-c: on → off", "music1.sub-invert: off → on"}));
}

// One set --file is one change: the end state must hold, whatever order its values come in.
TEST_F(Ctl, SetOnAFileChecksTheValuesTogether) {
    const QString high = file(QStringLiteral("high.txt"));
    ASSERT_TRUE(QFile::copy(state, high));
    // VOL0.0 and VOL0.1 hold poweron.music.min and poweron.music.max; both start at 80.
    ASSERT_TRUE(
        qrm::transfer::Ini_Oper(high, "Main").WriteProfileValues({{"VOL0.0", "80"}, {"VOL0.1", "80"}}));
    const QByteArray before = contents(high);
    // Checked value by value, the second order would fail: max=50 coming first would stand below
    // the file's min of 80. Only the end state, min 40 and max 50, is checked.
    for (const QStringList& order : {QStringList{"poweron.music.max=50", "poweron.music.min=40"},
                                     QStringList{"poweron.music.min=40", "poweron.music.max=50"}}) {
        const QString edited = file(QStringLiteral("edited.txt"));
        // QFile::copy refuses to overwrite, so the copy from the previous order is removed first.
        QFile::remove(edited);
        ASSERT_TRUE(QFile::copy(high, edited));
        const Result r = ctl(QStringList{QStringLiteral("set"), QStringLiteral("--file"), edited} + order);
        EXPECT_EQ(r.exitCode, 0) << order.join(' ').toStdString() << ": " << r.err.toStdString();
        QByteArray expected = before;
        // The saved file ends each line with CR LF; only the two lines change.
        expected.replace("VOL0.0=80\r\n", "VOL0.0=40\r\n").replace("VOL0.1=80\r\n", "VOL0.1=50\r\n");
        EXPECT_EQ(contents(edited), expected) << order.join(' ').toStdString();
    }
    // An end state the panel would not hold is refused, and the file left alone.
    const Result r = ctl({QStringLiteral("set"), QStringLiteral("--file"), high,
                          QStringLiteral("poweron.music.min=40"), QStringLiteral("poweron.music.max=30")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QLatin1String("poweron.music.min 40 would stand above poweron.music.max 30")))
        << r.err.toStdString();
    // The refused run leaves the file byte for byte as it was.
    EXPECT_EQ(contents(high), before);
}

// read FILE adds its section to what the file holds: only into a configuration file, never into a program
// or a document. With several units the target is a folder that exists or is named as one.
TEST_F(Ctl, ReadWritesOnlyIntoConfigurationFilesAndFolders) {
    const QString program = file(QStringLiteral("program"));
    // A copy of the simulator program serves as a file that is not a configuration.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QRM460_SIM), program));
    const QString json = file(QStringLiteral("settings.json"));
    {
        QFile f(json);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"volume\": 3}\n");
    }
    for (const QString& target : {program, json}) {
        const QByteArray before = contents(target);
        const Result r = ctl({QStringLiteral("read"), target});
        // Exit code 5, with the target untouched.
        EXPECT_EQ(r.exitCode, 5) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String("is not a QRM-460 configuration file")))
            << r.err.toStdString();
        EXPECT_EQ(contents(target), before);
    }

    const QString single = file(QStringLiteral("single.txt"));
    const Result r =
        ctl({QStringLiteral("read"), single, QStringLiteral("--port=3"), QStringLiteral("--port=4")});
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String("there is no folder"))) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(single));
    // Named as a folder, it is made; the units are then looked for (there are none).
    const QString folder = file(QStringLiteral("rooms")) + QLatin1Char('/');
    EXPECT_EQ(ctl({QStringLiteral("read"), folder, QStringLiteral("--port=3"), QStringLiteral("--port=4")})
                  .exitCode,
              3);
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// The units of a list are checked before any is reached: each unit once, each room with a file of its own.
TEST_F(Ctl, UnitsListsAreCheckedBeforeAnyUnit) {
    const struct {
        QByteArray list;
        const char* says;
    } cases[] = {
        {"3 Hall\n3 Bar\n", "3 and 3 name the same unit"},
        {"tcp://127.0.0.1:4001 Hall\ntcp://127.0.0.1:4001 Bar\n",
         "tcp://127.0.0.1:4001 and tcp://127.0.0.1:4001 name the same unit"},
        {"tcp://Example.net:4001 Hall\nrfc2217://example.net:4001 Bar\n",
         "tcp://Example.net:4001 and rfc2217://example.net:4001 name the same unit"},
        {"3 Bar 2\n4 Bar_2\n", "the rooms \"Bar 2\" and \"Bar_2\" would share the file Bar_2.txt"},
        {"3 Hall\n4 Hall\n", "two units are called \"Hall\""},
    };
    for (const auto& c : cases) {
        const QString list = file(QStringLiteral("units.txt"));
        QFile f(list);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.list);
        f.close();
        const Result r = ctl({QStringLiteral("verify"), state, QStringLiteral("--ports"), list});
        EXPECT_EQ(r.exitCode, 2) << c.says << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
        // The search for units reports "none of ports ...", as NoUnitExits3WithoutWaitingOnAnyPort
        // shows, so its absence shows that no port was tried.
        EXPECT_FALSE(r.err.contains(QLatin1String("none of"))) << "a unit was looked for";
    }
    // Port 3 and port 03 are the same unit.
    const Result twice = ctl({QStringLiteral("verify"), state, QStringLiteral("--port=3"),
                              QStringLiteral("--port"), QStringLiteral("03")});
    EXPECT_EQ(twice.exitCode, 2) << twice.err.toStdString();
    EXPECT_TRUE(twice.err.contains(QLatin1String("name the same unit"))) << twice.err.toStdString();
}

TEST_F(Ctl, DiffListsExactlyTheChangedParameters) {
    const QString changed = file(QStringLiteral("changed.txt"));
    ASSERT_TRUE(QFile::copy(state, changed));
    // Each changed key maps to one expected line below: Music2.7 to music3.out-limit, Mic0.8 to
    // mic1.mic-lowcut, Ktv1.1 to ktv2.echo-a-dly, INPUTSELECT to input and VOL2.2 to
    // poweron.echo.mode.
    ASSERT_TRUE(qrm::transfer::Ini_Oper(changed, "Main")
                    .WriteProfileValues({{"Music2.7", "6"},
                                         {"Mic0.8", "13"},
                                         {"Ktv1.1", "0"},
                                         {"INPUTSELECT", "0"},
                                         {"VOL2.2", "4"}}));
    // A file compared with itself exits 0 and prints nothing.
    const Result same = ctl({QStringLiteral("diff"), state, state});
    EXPECT_EQ(same.exitCode, 0) << same.err.toStdString();
    EXPECT_TRUE(same.out.isEmpty()) << same.out.toStdString();

    const QStringList lines{"music3.out-limit: 0.775V → 2V", "mic1.mic-lowcut: 80Hz → 150Hz",
                            "ktv2.echo-a-dly: 184ms → 12ms", "input: AUX → AUTO",
                            "poweron.echo.mode: EFF3 → EFF1"};
    const Result files = ctl({QStringLiteral("diff"), state, changed});
    EXPECT_EQ(files.exitCode, 1) << files.err.toStdString();
    EXPECT_EQ(files.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), lines);

    startSim(5, {QStringLiteral("--state"), state});
    // "unit" stands for the unit's contents as the left side; the unit holds the state, so the
    // lines are the same as for the two files.
    const Result unit =
        ctl({QStringLiteral("diff"), QStringLiteral("unit"), changed, QStringLiteral("--port=5")});
    EXPECT_EQ(unit.exitCode, 1) << unit.err.toStdString();
    EXPECT_EQ(unit.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), lines);
}

TEST_F(Ctl, SetOnAFileRewritesOnlyItsLines) {
    const QString edited = file(QStringLiteral("edited.txt"));
    // A comment and a second section that also holds Music0.0; neither may change, so only the
    // Main section's lines are rewritten.
    const QByteArray original = contents(state) + "; kept comment\r\n[Other]\r\nMusic0.0=99\r\n";
    {
        QFile f(edited);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(original);
    }
    const Result r =
        ctl({QStringLiteral("set"), QStringLiteral("--file"), edited, QStringLiteral("mic6.mic-lowcut=150Hz"),
             QStringLiteral("input=AUTO"), QStringLiteral("eff2.rev-1-time=2.5s")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QByteArray expected = original;
    // 2.5s is written as 25, in line with the factory's 5.0s being raw 50 in the show table.
    expected.replace("Mic5.8=1\r\n", "Mic5.8=13\r\n")
        .replace("INPUTSELECT=2\r\n", "INPUTSELECT=0\r\n")
        .replace("Eff1.4=50\r\n", "Eff1.4=25\r\n");
    EXPECT_EQ(contents(edited), expected);
}

// Text from files, devices and the command line never reaches the terminal raw.
TEST_F(Ctl, QuotedTextIsShownWithControlCharactersEscaped) {
    const QString hostile = file(QStringLiteral("hostile.txt"));
    QByteArray text = contents(state);
    // The state's Music0.0 line, the factory's 10, gets a value containing a NUL and terminal
    // control sequences.
    text.replace("Music0.0=10\r\n", QByteArray("Music0.0=1") + '\0' + "\x1b]0;owned\x07\x1b[2J\r\n");
    {
        QFile f(hostile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    const QString input = file(QStringLiteral("input.txt"));
    ASSERT_TRUE(QFile::copy(state, input));
    ASSERT_TRUE(qrm::transfer::Ini_Oper(input, "Main").WriteProfileValue("INPUTSELECT", "4"));
    const struct {
        QStringList args;
        const char* says;
    } cases[] = {
        {{"upload", hostile}, "\"1\\x00\\x1B]0;owned\\x07\\x1B[2J\" of Music0.0"},
        {{"upload", hostile}, "correct that line and try again"}, // what followed the NUL
        {{"upload", file(QStringLiteral("a\x1b[2Jb.txt"))}, "a\\x1B[2Jb.txt does not exist"},
        {{"set", QStringLiteral("mic1.57hz=\x1b[31m")}, "not \"\\x1B[31m\""},
        {{"bogus\u202e"}, "unknown command \"bogus\\u{202E}\""},
        {{"upload", input}, "INPUTSELECT 0 to 3, 3 meaning no input selected"},
    };
    for (const auto& c : cases) {
        const Result r = ctl(c.args);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
        // None of ESC, NUL, BEL or U+202E may appear unescaped on stderr.
        for (QChar raw : {QChar(0x1b), QChar(0), QChar(7), QChar(0x202e)})
            EXPECT_FALSE(r.err.contains(raw)) << r.err.toStdString();
    }
}

TEST_F(Ctl, ReadFindsAnUnwritableTargetBeforeAnyRequest) {
    if (!QFileInfo(QStringLiteral("/sys")).isDir())
        GTEST_SKIP() << "no /sys";
    // sysfs takes no new file, even from root; no unit is on any port, so trying one would exit 3.
    const Result r = ctl({QStringLiteral("read"), QStringLiteral("/sys/qrm460-ctl-test.txt")});
    // Exit code 5 means the target was refused as a file, before any port was tried.
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_TRUE(r.err.contains(QLatin1String("check the permissions"))) << r.err.toStdString();
    // The reason is worded as a permission problem and must not mention disk space.
    EXPECT_FALSE(r.err.contains(QLatin1String("space"))) << r.err.toStdString();
}

TEST_F(Ctl, UnansweredClosingFrameIsReportedAsSuch) {
    // The identification and the 211 values are answered, the closing frame is not.
    startSim(7, {QStringLiteral("--silent-after"), QStringLiteral("212")});
    const Result r = ctl({QStringLiteral("upload"), state, QStringLiteral("--port=7")});
    // Exit code 4 marks a unit that stopped answering.
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_TRUE(r.err.contains(QLatin1String("acknowledged all 211 values"))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QLatin1String("some old"))) << r.err.toStdString();
}

TEST_F(Ctl, UnitFallingSilentMidReadLeavesTheFileAlone) {
    // With no --port the tool finds this unit itself; after 50 answers it stops.
    startSim(6, {QStringLiteral("--silent-after"), QStringLiteral("50")});
    const QString existing = file(QStringLiteral("existing.txt"));
    ASSERT_TRUE(QFile::copy(state, existing));
    const Result r = ctl({QStringLiteral("read"), existing});
    EXPECT_EQ(r.exitCode, 4);
    // The identification was the first of the 50 answered requests.
    EXPECT_TRUE(r.err.contains(QLatin1String("stopped answering at request 50 of 211")))
        << r.err.toStdString();
    // The read did not complete, so the existing file keeps its content.
    EXPECT_EQ(contents(existing), contents(state));
}

TEST_F(Ctl, BadFilesAreRefusedBeforeAnyFrame) {
    QProcess& unit = startSim(2, {QStringLiteral("--log")});
    const QString otherModel = file(QStringLiteral("other.txt"));
    // The file is made from nothing and holds only a Type line naming another model.
    ASSERT_TRUE(qrm::transfer::Ini_Oper(otherModel, "Main").WriteProfileValue("Type", "QRM-450"));
    const QString byteTooLarge = file(QStringLiteral("large.txt"));
    const QString modeTooLarge = file(QStringLiteral("mode.txt"));
    // 252 and 254 are the bytes the unit sends of its own: a setting holding one could never be read back.
    const QString keepAlive = file(QStringLiteral("keepalive.txt"));
    const QString keyReset = file(QStringLiteral("keyreset.txt"));
    // Each file is the state with one entry changed to a value the unit cannot hold.
    for (const auto& [path, key, value] :
         {std::tuple{byteTooLarge, "Music3.4", "256"}, std::tuple{modeTooLarge, "VOL2.2", "8"},
          std::tuple{keepAlive, "Music0.0", "252"}, std::tuple{keyReset, "Eff1.9", "254"}}) {
        ASSERT_TRUE(QFile::copy(state, path));
        ASSERT_TRUE(qrm::transfer::Ini_Oper(path, "Main").WriteProfileValue(key, value));
    }
    const struct {
        QString command;
        QString file;
        const char* says;
    } cases[] = {
        {QStringLiteral("upload"), file(QStringLiteral("missing.txt")), "does not exist"},
        {QStringLiteral("upload"), otherModel, "is not a QRM-460 configuration file"},
        {QStringLiteral("upload"), byteTooLarge, "\"256\" of Music3.4"},
        {QStringLiteral("verify"), modeTooLarge, "\"8\" of VOL2.2"},
        {QStringLiteral("upload"), keepAlive, "Music0.0=252 can never be read back from the unit"},
        {QStringLiteral("verify"), keyReset, "Eff1.9=254 can never be read back from the unit"},
        {QStringLiteral("read"), file(QStringLiteral("no/such/folder.txt")), "existing folder"},
    };
    for (const auto& c : cases) {
        const Result r = ctl({c.command, c.file});
        EXPECT_EQ(r.exitCode, 5) << c.says;
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << r.err.toStdString();
        // A refused file must not lead to advice to upload it.
        EXPECT_FALSE(r.err.contains(QLatin1String("qrm460-ctl upload"))) << "no upload makes the unit match";
    }

    // One identification now; the log must show it as the first request.
    EXPECT_EQ(ctl({QStringLiteral("ports")}).exitCode, 0);
    QStringList requests;
    // Reads until at least one request line is in, waiting up to five seconds for each chunk.
    while (requests.isEmpty() && (unit.canReadLine() || unit.waitForReadyRead(5000)))
        while (unit.canReadLine())
            if (const QString line = QString::fromLocal8Bit(unit.readLine()).trimmed();
                line.contains(QLatin1String("<-")))
                requests << line;
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests[0].endsWith(QLatin1String("<- CD,E2,00,00,00,6E"))) << requests[0].toStdString();
}

TEST_F(Ctl, UsageErrorsExit2AndPointToHelp) {
    // No command, an unknown command, a missing or extra file, port 13 outside 1 to 12, a port
    // that is not a number, --port with no value, a file given to ports, and an unknown option.
    const QStringList cases[] = {
        {},
        {QStringLiteral("frobnicate")},
        {QStringLiteral("read")},
        {QStringLiteral("read"), QStringLiteral("a.txt"), QStringLiteral("b.txt")},
        {QStringLiteral("read"), QStringLiteral("a.txt"), QStringLiteral("--port"), QStringLiteral("13")},
        {QStringLiteral("upload"), QStringLiteral("a.txt"), QStringLiteral("--port=x")},
        {QStringLiteral("verify"), QStringLiteral("a.txt"), QStringLiteral("--port")},
        {QStringLiteral("ports"), QStringLiteral("a.txt")},
        {QStringLiteral("upload"), QStringLiteral("a.txt"), QStringLiteral("--fast")},
    };
    for (const QStringList& args : cases) {
        const Result r = ctl(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String("--help"))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    // --help after a command prints the usage on stdout and exits 0.
    const Result help = ctl({QStringLiteral("read"), QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith(QLatin1String("Usage: qrm460-ctl"))) << help.out.toStdString();
}

// The locale, or --lang, gives the language of everything the tool and the simulator print: their own
// words and those passed on from the link and the files. Chinese locales and the plain C locale read
// Chinese with no English sentence in it, every other locale English with no Chinese character.
TEST_F(Ctl, SpeaksTheLanguageOfTheLocale) {
    using qrm::test::withLocale;
    // CJK symbols and punctuation, the ideographs up to U+9FFF, and the full-width forms.
    const QRegularExpression chinese(QStringLiteral("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    // Words of every English sentence here, none of the names, options and paths they quote.
    const QRegularExpression english(QStringLiteral("\\b(the|is|not|of|to|or|does|cannot|needs)\\b"));
    const QString plainFile = file(QStringLiteral("plain.txt"));
    ASSERT_TRUE(QFile::copy(state, plainFile));
    const struct {
        const char* program;
        QStringList args;
        int exitCode;
        const char* inEnglish;
        const char* inChinese;
    } cases[] = {
        {QRM460_CTL, {QStringLiteral("--help")}, 0, "Usage: qrm460-ctl", "用法：qrm460-ctl"},
        {QRM460_CTL,
         {QStringLiteral("read"), file(QStringLiteral("never.txt")), QStringLiteral("--port"), plainFile},
         3,
         "cannot be opened, it is not a serial device",
         "无法打开，这不是串口设备"},
        {QRM460_CTL,
         {QStringLiteral("upload"), file(QStringLiteral("missing.txt"))},
         5,
         "does not exist; give the path",
         "missing.txt 不存在；请给出"},
        {QRM460_CTL, {QStringLiteral("get"), QStringLiteral("mic1.57hx")}, 2, "did you mean", "是不是"},
        // The system's reason, worded: never its own English inside a Chinese sentence.
        {QRM460_CTL,
         {QStringLiteral("read"), file(QStringLiteral("gone/x.txt"))},
         5,
         "cannot save to",
         "文件或文件夹不存在"},
        {QRM460_SIM,
         {QStringLiteral("--state"), file(QStringLiteral("gone.txt"))},
         1,
         "--state: there is no file",
         "--state：没有文件"},
        {QRM460_SIM, {QStringLiteral("--port"), QStringLiteral("13")}, 2, "from 1 to 12", "1 到 12 的数字"},
    };
    const struct {
        const char* how;
        QProcessEnvironment env;
        QStringList extra; // the tool's own choice; the simulator follows the locale alone
        bool chineseRun;
    } runs[] = {
        {"LANG=en_US.UTF-8", withLocale(QStringLiteral("en_US.UTF-8")), {}, false},
        {"LANG=de_DE.UTF-8", withLocale(QStringLiteral("de_DE.UTF-8")), {}, false},
        {"LANG=zh_CN.UTF-8", withLocale(QStringLiteral("zh_CN.UTF-8")), {}, true},
        {"LANG=C.UTF-8", withLocale(QStringLiteral("C.UTF-8")), {}, true},
        {"LANG=C.UTF-8 --lang en",
         withLocale(QStringLiteral("C.UTF-8")),
         {QStringLiteral("--lang"), QStringLiteral("en")},
         false},
        {"LANG=en_US.UTF-8 --lang zh",
         withLocale(QStringLiteral("en_US.UTF-8")),
         {QStringLiteral("--lang"), QStringLiteral("zh")},
         true},
    };
    for (const auto& c : cases)
        for (const auto& r : runs) {
            // --lang is an option of the tool only; runs that rely on it are skipped for the
            // simulator.
            const bool isCtl = QLatin1String(c.program) == QLatin1String(QRM460_CTL);
            if (!isCtl && !r.extra.isEmpty())
                continue;
            SCOPED_TRACE(testing::Message()
                         << r.how << ": "
                         << QFileInfo(QString::fromLocal8Bit(c.program)).fileName().toStdString() << " "
                         << c.args.join(' ').toStdString());
            QProcess p;
            p.setProcessEnvironment(r.env);
            // The run's --lang words go after the case's own arguments.
            p.start(QString::fromLocal8Bit(c.program), c.args + r.extra);
            ASSERT_TRUE(p.waitForFinished(20000));
            // Both streams are joined, since help goes to stdout and errors to stderr.
            const QString said = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
            EXPECT_EQ(p.exitCode(), c.exitCode) << said.toStdString();
            EXPECT_TRUE(said.contains(QString::fromUtf8(r.chineseRun ? c.inChinese : c.inEnglish)))
                << said.toStdString();
            // A Chinese run may contain no English sentence word, an English run no Chinese
            // character.
            if (r.chineseRun)
                EXPECT_FALSE(said.contains(english)) << said.toStdString();
            else
                EXPECT_FALSE(said.contains(chinese)) << said.toStdString();
        }
}

// A Chinese run says the tool's own words in Chinese: the tables' words and the reasons a file is refused,
// never the reader's English labelled as the system's, and the file named once.
TEST_F(Ctl, ChineseRunsWordTablesAndReasonsInChinese) {
    const QProcessEnvironment zh = qrm::test::withLocale(QStringLiteral("zh_CN.UTF-8"));
    // The lookbehind passes over words that follow a hyphen or a word character, such as "file" in
    // "--file".
    const QRegularExpression english(
        // "--file" is a word of the command line, typed as it is.
        QStringLiteral(
            "(?<![-\\w])(ok|file|device|power-on|Min|Max|Mode|Input|Exciter|Mute|Lock|Volume|or|to|is|"
            "not)\\b"));
    const Result params = ctl({QStringLiteral("params")}, zh);
    ASSERT_EQ(params.exitCode, 0);
    // On failure, prints the first English word found.
    EXPECT_FALSE(params.out.contains(english)) << english.match(params.out).captured().toStdString();
    const Result show = ctl({QStringLiteral("show"), factoryFile()}, zh);
    ASSERT_EQ(show.exitCode, 0);
    EXPECT_FALSE(show.out.contains(english)) << english.match(show.out).captured().toStdString();

    // A folder whose name looks like a configuration file.
    const QString folder = file(QStringLiteral("folder.txt"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString huge = file(QStringLiteral("huge.txt"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 4 << 20 is 4,194,304 bytes, which the tool refuses as too large.
        ASSERT_TRUE(f.resize(qint64(4) << 20));
    }
    for (const auto& [path, reason] :
         {std::pair{folder, "这不是一个普通文件"}, std::pair{huge, "文件太大"}}) {
        const Result r = ctl({QStringLiteral("upload"), path}, zh);
        EXPECT_EQ(r.exitCode, 5);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(reason))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("系统错误"))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(english)) << r.err.toStdString();
        // The path is named exactly once in the message.
        EXPECT_EQ(r.err.count(path), 1) << r.err.toStdString();
    }

    startSim(3, {QStringLiteral("--state"), state});
    startSim(4, {QStringLiteral("--state"), state});
    const Result fleet =
        ctl({QStringLiteral("verify"), state, QStringLiteral("--port=3"), QStringLiteral("--port=4")}, zh);
    EXPECT_EQ(fleet.exitCode, 0) << fleet.err.toStdString();
    // One success word for each of the two units.
    EXPECT_EQ(fleet.out.count(QStringLiteral("成功")), 2) << fleet.out.toStdString();
    EXPECT_FALSE(fleet.out.contains(english)) << fleet.out.toStdString();
}

TEST_F(Ctl, NoUnitExits3WithoutWaitingOnAnyPort) {
    const QString target = file(QStringLiteral("never.txt"));
    const struct {
        QStringList args;
        // Each case exits 3 without waiting for an identification.
        const char* says; // none of the ports opened, so no identification was waited for
    } cases[] = {
        {{QStringLiteral("read"), target}, "none of ports 1 to 12 opens"},
        {{QStringLiteral("verify"), state}, "none of ports 1 to 12 opens"},
        {{QStringLiteral("upload"), state, QStringLiteral("--port"), QStringLiteral("7")},
         "port 7 (" /* its entry */},
        {{QStringLiteral("ports")}, "no QRM-460 answered"},
    };
    for (const auto& c : cases) {
        const Result r = ctl(c.args);
        EXPECT_EQ(r.exitCode, 3) << c.says;
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << r.err.toStdString();
    }
    // The read found no unit, so its target was never created.
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(Ctl, PortsTellsWhatEachPortHolds) {
    startSim(3);
    // --model 70 makes the simulator answer with another model byte.
    startSim(5, {QStringLiteral("--model"), QStringLiteral("70")});
    // --silent-after 0 answers nothing, not even the identification.
    startSim(6, {QStringLiteral("--silent-after"), QStringLiteral("0")});
    const Result r = ctl({QStringLiteral("ports")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A header line plus one line per port 1 to 12, so lines[port] is that port's line.
    ASSERT_EQ(lines.size(), 13) << r.out.toStdString();
    // Port 1 leads to nothing, since the port directory leaves every port dangling unless a
    // simulator takes it.
    const std::pair<int, const char*> expected[] = {{1, "does not open: it leads to"},
                                                    {3, "answers QRM-460"},
                                                    {5, "answers model byte 70 (not a QRM-460)"},
                                                    {6, "no answer"},
                                                    {12, "does not open"}};
    for (const auto& [port, says] : expected) {
        const QString& line = lines[port];
        // Each line names the port's path in the private port directory.
        EXPECT_TRUE(line.contains(ports.path() + QStringLiteral("/com%1 ").arg(port))) << line.toStdString();
        EXPECT_TRUE(line.contains(QLatin1String(says))) << line.toStdString();
    }
}

TEST_F(Ctl, ProgressBarCountsFramesOnATerminal) {
    startSim(8, {QStringLiteral("--state"), state});
    // A pseudo-terminal: the child's stderr goes to its terminal end, and this test reads the
    // master end.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);

    // The child writes more than a terminal buffers, so read while it runs.
    QByteArray screen;
    // Reads whenever the master has output; a read of zero or an error disables the notifier, so
    // an ended terminal does not fire again.
    QSocketNotifier readable(master, QSocketNotifier::Read);
    QObject::connect(&readable, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0)
            screen.append(buffer, n);
        else
            readable.setEnabled(false);
    });
    QProcess p;
    // Runs in the child between fork and exec, so only the child's stderr becomes the terminal.
    p.setChildProcessModifier([terminal] { ::dup2(terminal, STDERR_FILENO); });
    p.setProcessEnvironment(qrm::test::inEnglish());
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    p.start(QStringLiteral(QRM460_CTL), {QStringLiteral("read"), file(QStringLiteral("tty.txt"))});
    ASSERT_TRUE(p.waitForStarted(5000));
    ::close(terminal);
    // Runs events until the process finishes, so the notifier keeps draining the master meanwhile.
    loop.exec();
    // Every end of the terminal is closed now: the rest reads out, then the master reports an error.
    for (char buffer[4096];;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        screen.append(buffer, n);
    }
    ::close(master);

    EXPECT_EQ(p.exitCode(), 0);
    // The bar starts empty at 0/211 with 30 dots, and the carriage return before it shows that it
    // is redrawn in place.
    EXPECT_TRUE(screen.contains("\rreading   [..............................] 0/211")) << screen.constData();
    // It ends full at 211/211 with 30 hashes.
    EXPECT_TRUE(screen.contains("[##############################] 211/211\r\n")) << screen.constData();
}

TEST_F(Ctl, BashCompletionOffersCommandsNamesAndPorts) {
    const struct {
        QStringList words; // the last one is being completed
        QStringList offered;
    } cases[] = {
        {{"ge"}, {"get"}},
        {{"--port", "2", "d"}, {"diff"}},
        {{"get", "eff2.echo-v"}, {"eff2.echo-vol"}},
        {{"get", "ke"}, {}}, // the key cannot be read
        {{"set", "ke"}, {"key="}},
        {{"set", "lo"}, {}}, // sent only with an upload
        {{"set", "poweron.echo.m"}, {}},
        {{"set", "--file", "x.txt", "lo"}, {"lock="}},
        {{"set", "--file", "x.txt", "ke"}, {}}, // not kept in a file
        {{"set", "--file=x.txt", "master."}, {}},
        {{"set", "master.e"}, {"master.echo="}},
        {{"set", "mic1.mic-l"}, {"mic1.mic-lowcut="}},
        {{"set", "--file", "x.txt", "poweron.echo.m"},
         {"poweron.echo.max=", "poweron.echo.min=", "poweron.echo.mode="}},
        {{"get", "--port", "1"}, {"1", "10", "11", "12"}},
        {{"diff", "un"}, {"unit"}},
        {{"show", "--j"}, {"--json"}},
        {{"--lang", ""}, {"en", "zh"}},
        {{"--lang", "en", "ge"}, {"get"}},
        {{"read", "x.txt", "--lang", "e"}, {"en"}},
        {{"upload", "--port"}, {"--port", "--ports"}},
        {{"verify", "--ports", file("sta")}, {file("state.txt")}},
        {{"--ports", "rooms.txt", "ve"}, {"verify"}},
    };
    for (const auto& c : cases) {
        // $1 is the completion script and $2 the tool's path, which becomes word 0 of COMP_WORDS.
        QString script = QStringLiteral("source \"$1\"; COMP_WORDS=(\"$2\"");
        for (qsizetype i = 0; i < c.words.size(); ++i)
            script += QStringLiteral(" '%1'").arg(c.words[i]);
        // COMP_CWORD is words.size(), the index of the last word, because word 0 is the tool: for
        // {"ge"} the array is (tool 'ge') and COMP_CWORD is 1.
        script += QStringLiteral("); COMP_CWORD=%1; _qrm460_ctl; printf '%s\\n' \"${COMPREPLY[@]}\"")
                      .arg(c.words.size());
        QProcess bash;
        bash.start(QStringLiteral("bash"),
                   {QStringLiteral("--norc"), QStringLiteral("-c"), script, QStringLiteral("bash"),
                    QStringLiteral(QRM460_CTL_COMPLETION), QStringLiteral(QRM460_CTL)});
        ASSERT_TRUE(bash.waitForFinished(10000));
        QStringList offered =
            QString::fromLocal8Bit(bash.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // Sorted, so the order in which completions are offered does not matter.
        offered.sort();
        EXPECT_EQ(offered, c.offered)
            << c.words.join(' ').toStdString() << ": " << bash.readAllStandardError().toStdString();
    }
}

TEST_F(Ctl, LinksNoWindowLibrary) {
    QProcess ldd;
    // ldd lists the shared libraries the tool loads.
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(QRM460_CTL)});
    if (!ldd.waitForFinished(10000) || ldd.exitCode() != 0) {
        QRM_MISSING_TOOL("ldd did not run (Debian package libc-bin)");
    }
    const QByteArray libraries = ldd.readAllStandardOutput();
    // The tool needs Qt's core library but neither its GUI nor its widget library.
    EXPECT_TRUE(libraries.contains("libQt6Core"));
    EXPECT_FALSE(libraries.contains("libQt6Gui")) << libraries.constData();
    EXPECT_FALSE(libraries.contains("libQt6Widgets")) << libraries.constData();
}

} // namespace
