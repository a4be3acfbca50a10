// The named settings of qrm460-ctl, in-process: names, read-outs, the frames of set, and what is refused.

#include "controls/C_ScrollBar/value_tip.h"
#include "ctl/console.h"
#include "ctl/fleet.h"
#include "ctl/setting_commands.h"
#include "ctl/settings.h"
#include "ctl/steps.h"
#include "ctl/task.h"
#include "i18n/link_text.h"
#include "params/factory_defaults.h"
#include "params/param_map.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace qrm::ctl;
using qrm::params::EditRequest;
using qrm::params::PresetStore;

PresetStore startingPoint() {
    PresetStore store;
    startingStore(store);
    return store;
}

// Every setting's name must be lower case: runs of letters and digits joined by single hyphens,
// with dots between the parts. Each name must appear only once. The sample names below must all be
// present, though the list is not the whole set.
TEST(CtlNames, FollowThePanelsHeadingsAndDropDowns) {
    QSet<QString> names;
    int inFile = 0;
    // The pattern allows no upper case, no leading, trailing or doubled hyphen, and no empty part
    // between dots.
    static const QRegularExpression form(
        QStringLiteral("^[a-z0-9]+(-[a-z0-9]+)*(\\.[a-z0-9]+(-[a-z0-9]+)*)*$"));
    for (const Setting& s : allSettings()) {
        EXPECT_TRUE(form.match(s.name).hasMatch()) << s.name.toStdString();
        // The duplicate check comes before the insert, so a repeated name is reported at its
        // second occurrence, not its first.
        EXPECT_FALSE(names.contains(s.name)) << "twice: " << s.name.toStdString();
        names.insert(s.name);
        inFile += s.inFile() ? 1 : 0;
    }
    EXPECT_EQ(inFile, 211); // every key of a configuration file but Type
    for (const char* name : {"music1.57hz",
                             "music3.out-limit",
                             "mic1.mic-lowcut",
                             "ktv2.echo-a-rep",
                             "eff2.echo-vol",
                             "master.music",
                             "master.mic",
                             "master.echo",
                             "poweron.music.min",
                             "poweron.music.max",
                             "poweron.music.mode",
                             "poweron.mic.mode",
                             "poweron.echo.max",
                             "mute",
                             "lock",
                             "exciter",
                             "input",
                             "key",
                             "music1.eff-in-c",
                             "music1.sub-invert",
                             "music6.2-5khz",
                             "ktv1.echo-b-l-r",
                             "mic6.mic-h-curve",
                             "eff1.rev-2-time"})
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name;
    // Leading blanks are dropped, inner blanks become hyphens and letters are lowered, so "  SUB
    // MinOn Vol" gives "sub-minon-vol". In "Echo-B L&R" the '&' becomes a hyphen just as a blank
    // does.
    EXPECT_EQ(nameOf(u"  SUB MinOn Vol"), QStringLiteral("sub-minon-vol"));
    EXPECT_EQ(nameOf(u"Echo-B L&R"), QStringLiteral("echo-b-l-r"));
    EXPECT_EQ(findSetting(u"MIC1.MIC-LowCut"), findSetting(u"mic1.mic-lowcut")); // letter case is free
    // Typed as the headings read, or with '_' for their blanks.
    for (const char16_t* typed : {u"music1.out_limit", u"Music1.Out Limit", u"music1.OUT__LIMIT"})
        EXPECT_EQ(findSetting(typed), findSetting(u"music1.out-limit"))
            << QString::fromUtf16(typed).toStdString();
    // The decimal point of the heading's "2.5KHz" may be typed as a dot after the preset's dot and
    // still finds the hyphenated name.
    EXPECT_EQ(findSetting(u"music6.2.5KHz"), findSetting(u"music6.2-5khz"));
    EXPECT_EQ(findSetting(u"poweron.music.max"), findSetting(u"POWERON.Music.Max"));
}

// What each control's edit sends: the design's examples and one of every kind of control.
TEST(CtlSet, SendsTheFrameOfThePanelsLiveEdit) {
    // The read-only starting store supplies whatever other bytes editRequest reads while building
    // a frame.
    const PresetStore store = startingPoint();
    // One typed NAME=VALUE and everything its edit request must carry.
    struct Case {
        const char* assignment;
        std::array<int, 5> bytes; // b1..b5 after CD
        bool counted = false;     // waits for one answer byte
        bool pause = false;       // waits before the acknowledgement
    };
    // Several spellings of one value are expected to give the same bytes. For example, raw:3 and
    // 1.2V for music3.out-limit both end in 0x03. For a dB control, a bare 3 means +3dB and gives
    // 0x0D (13, with 10 as 0dB), while raw:3 sends 3 itself.
    const Case cases[] = {
        {"eff2.echo-vol=57", {0x02, 0x02, 0x15, 0x62, 0x39}},
        {"music3.out-limit=raw:3", {0x02, 0x00, 0x02, 0x1D, 0x03}},
        {"music3.out-limit=1.2V", {0x02, 0x00, 0x02, 0x1D, 0x03}},
        {"music1.out-limit=2", {0x02, 0x00, 0x00, 0x1D, 0x06}}, // a bare number is the read-out's: 2V
        {"music1.out_limit=1", {0x02, 0x00, 0x00, 0x1D, 0x02}}, // '_' as the headings' blanks
        {"key=raw:7", {0x02, 0x0B, 0x00, 0x00, 0x07}, true},
        {"key=sharp2", {0x02, 0x0B, 0x00, 0x00, 0x07}, true},
        {"key=flat1", {0x02, 0x0B, 0x00, 0x00, 0x00}, true},
        {"key=flat 3", {0x02, 0x0B, 0x00, 0x00, 0x02}, true},
        {"key=Sharp 5", {0x02, 0x0B, 0x00, 0x00, 0x0A}, true},
        {"master.mic=45", {0x02, 0x06, 0x00, 0x01, 0x2D}},
        {"mic1.57hz=-3dB", {0x02, 0x01, 0x00, 0x00, 0x07}},
        {"mic1.57hz=-3", {0x02, 0x01, 0x00, 0x00, 0x07}},
        {"mic1.57hz=\u22123dB", {0x02, 0x01, 0x00, 0x00, 0x07}}, // the typeset minus
        {"music1.57hz=3", {0x02, 0x00, 0x00, 0x00, 0x0D}},       // 3dB, not raw 3 (-7dB)
        {"music1.57hz=raw:3", {0x02, 0x00, 0x00, 0x00, 0x03}},
        {"ktv1.echo-a-dly=12", {0x02, 0x02, 0x00, 0x50, 0x00}}, // 12ms
        {"ktv1.echo-b-dly=192", {0x02, 0x02, 0x00, 0x51, 0x40}},
        {"eff1.rev-1-time=3", {0x02, 0x02, 0x14, 0x82, 0x1E}}, // 3.0s
        {"eff1.rev-dly=7", {0x02, 0x02, 0x14, 0xB5, 0x07}},
        {"music1.sub-freq=120", {0x02, 0x00, 0x00, 0x1B, 0x0A}},
        {"mic2.mic-h-curve=2dB", {0x02, 0x01, 0x01, 0x08, 0x02}}, // crossed addresses 8 and 7
        {"mic2.mic-lowcut=150Hz", {0x02, 0x01, 0x01, 0x07, 0x0D}},
        {"music6.sub-freq=120Hz", {0x02, 0x00, 0x05, 0x1B, 0x0A}},
        {"music2.c-treble=+4dB", {0x02, 0x00, 0x01, 0x16, 0x0E}},
        // "EFF In C" is the inverted switch: shown on, it holds 0.
        {"music1.eff-in-c=off", {0x02, 0x00, 0x00, 0x15, 0x01}},
        {"music1.eff-in-c=on", {0x02, 0x00, 0x00, 0x15, 0x00}},
        {"music4.sub-invert=on", {0x02, 0x00, 0x03, 0x1C, 0x01}},
        {"ktv2.echo-a-rep=8", {0x02, 0x02, 0x01, 0x52, 0x08}},
        {"ktv1.echo-b-dly=189ms", {0x02, 0x02, 0x00, 0x51, 0x3F}},
        {"eff1.echo-dly=184ms", {0x02, 0x02, 0x14, 0x50, 0x0E}},
        {"eff1.rev-dly=20ms", {0x02, 0x02, 0x14, 0xB5, 0x14}},
        {"eff2.rev-3-time=5.5s", {0x02, 0x02, 0x15, 0x84, 0x37}},
        {"eff2.rev-vol=68", {0x02, 0x02, 0x15, 0xC7, 0x44}},
        {"master.echo=0", {0x02, 0x06, 0x00, 0x02, 0x00}},
        {"mute=on", {0x02, 0x07, 0x00, 0x00, 0x01}, false, true},
        {"mute=off", {0x02, 0x07, 0x00, 0x00, 0x00}, false, true},
        {"exciter=on", {0x02, 0x0A, 0x00, 0x00, 0x01}},
        {"input=AUX", {0x02, 0x0C, 0x00, 0x00, 0x02}},
        {"input=raw:0", {0x02, 0x0C, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignment);
        QString why;
        // On refusal parseAssignment returns no value and fills why. The ASSERT then ends the
        // whole test, not just this case, and SCOPED_TRACE names the assignment that failed.
        const std::optional<Assignment> a = parseAssignment(QString::fromUtf8(c.assignment), &why);
        ASSERT_TRUE(a.has_value()) << why.toStdString();
        // Only settings that report a live edit are expected here, and editRequest is called only
        // after that check holds.
        ASSERT_TRUE(a->setting->liveEdit());
        const EditRequest r = editRequest(*a->setting, store, a->value);
        const qrm::protocol::FrameBytes& f = r.frame;
        // The five bytes after the leading CD are packed into one array, so a mismatch shows the
        // whole frame at once.
        EXPECT_EQ((std::array<int, 5>{f.b1, f.b2, f.b3, f.b4, f.b5}), c.bytes);
        // A request counts as waiting for an answer byte exactly when its answer kind is anything
        // other than a plain Ack.
        EXPECT_EQ(r.answer != qrm::protocol::Answer::Ack, c.counted);
        // Among these cases only the two mute edits set pauseIfZero.
        EXPECT_EQ(r.pauseIfZero, c.pause);
    }
    QString why;
    // frameText writes the frame in hex with the CD lead byte. For example, the value 57 appears
    // as 39.
    EXPECT_EQ(frameText(editRequest(*findSetting(u"eff2.echo-vol"), store, 57)),
              QStringLiteral("CD 02 02 15 62 39"));
}

// Each refused word must yield no assignment, and its reason must contain the given fragment. A
// substring check is used, so fuller messages still pass.
TEST(CtlSet, RefusesUnknownNamesAndValuesOutsideTheRangeSayingTheRange) {
    const struct {
        const char* word;
        const char* says;
    } cases[] = {
        {"music3.out-limit=7", "OFF to 2V (raw:0 to raw:6)"},
        {"music3.out-limit=3V", "OFF to 2V (raw:0 to raw:6)"},
        {"music3.out-limit=raw:7", "OFF to 2V (raw:0 to raw:6)"},
        {"mic1.57hz=+11dB", "-10dB to +10dB (raw:0 to raw:20)"},
        {"mic1.57hz=11", "-10dB to +10dB (raw:0 to raw:20)"},
        {"mic1.57hz=raw:-1", "-10dB to +10dB (raw:0 to raw:20)"},
        {"mic1.57hz=", "-10dB to +10dB"},
        {"eff1.rev-1-time=6.1s", "0.0s to 6.0s (raw:0 to raw:60)"},
        {"master.music=81", "0 to 80"},
        {"master.music=-1", "0 to 80"},
        // Between two steps: the steps beside the value, not the range.
        {"eff1.echo-dly=100ms", "eff1.echo-dly has no step at 100ms; the nearest steps are 98ms or 110ms"},
        {"ktv1.echo-b-dly=190", "the nearest steps are 189ms or 192ms"},
        {"ktv1.echo-b-dly=190ms", "the nearest steps are 189ms or 192ms"},
        {"mic1.57hz=2.5dB", "the nearest steps are +2dB or +3dB"},
        {"music1.out-limit=0", "the nearest steps are OFF or 0.775V"},
        {"music1.out-limit=1.3", "the nearest steps are 1.2V or 1.5V"},
        {"music1.sub-freq=125Hz", "the nearest steps are 120Hz or 130Hz"},
        // Switches read on and off as the panel shows them; their bytes only as raw:N.
        {"music1.eff-in-c=2", "on or off (raw:0 or raw:1)"},
        {"music1.eff-in-c=1", "on or off (raw:0 or raw:1)"},
        {"music1.sub-invert=1", "off or on (raw:0 or raw:1)"},
        {"mute=yes", "off or on (raw:0 or raw:1)"},
        {"input=0", "AUTO, BGM or AUX (raw:0 to raw:2)"},
        {"input=3", "AUTO, BGM or AUX (raw:0 to raw:2)"},
        {"key=11", "flat1 to flat5, natural, sharp1 to sharp5 (raw:0 to raw:10)"},
        {"key=2", "\"2\" could be flat2 or sharp2 for key"},
        {"poweron.echo.mode=1", "\"1\" could be KTV1 or EFF1 for poweron.echo.mode"},
        {"poweron.echo.mode=EFF5", "KTV1 to KTV4, EFF1 to EFF4 (raw:0 to raw:7)"},
        {"poweron.music.mode=KTV1", "MUS1 to MUS6 (raw:0 to raw:5)"},
        {"music7.57hz=10", "no setting named \"music7.57hz\""},
        {"mic1.lowcut=6", "(did you mean mic1.mic-lowcut, mic2.mic-lowcut"},
        {"master.volume=6", "(did you mean master.music, master.mic, master.echo?)"},
        // The same preset's parameter spelt nearly alike comes first.
        {"eff1.echo-a-dly=12", "(did you mean eff1.echo-dly, ktv1.echo-a-dly, ktv2.echo-a-dly?)"},
        {"mic1.57hx=0", "(did you mean mic1.57hz"},
        {"mic1.57hz", "is not NAME=VALUE"},
    };
    // Out-of-range values name the range as read-outs and then as raw bytes. Values between steps
    // name the two neighbouring steps. Bare numbers that fit two steps are refused as ambiguous.
    // Unknown names get suggestions.
    for (const auto& c : cases) {
        QString why;
        EXPECT_FALSE(parseAssignment(QString::fromUtf8(c.word), &why).has_value()) << c.word;
        EXPECT_TRUE(why.contains(QLatin1String(c.says))) << c.word << ": " << why.toStdString();
    }
}

// The fader's rules, both ways, for every value each type shows on the panel.
TEST(CtlReadouts, ParsingRoundTripsEveryValueOfEveryTipType) {
    using qrm::controls::formatValueTip;
    using qrm::controls::parseValueTip;
    // Each pair is a tip type and the largest value checked for it. Type 7 is left out here and
    // tested on its own below.
    const std::pair<int, int> typeAndMax[] = {{0, 127}, {1, 15}, {2, 60}, {3, 40}, {4, 127},
                                              {5, 3},   {6, 20}, {8, 21}, {9, 6}};
    for (const auto& [type, max] : typeAndMax) {
        for (int v = 0; v <= max; ++v) {
            // An absent read-out becomes empty text rather than throwing, so the round-trip check
            // for that value simply fails.
            const QString shown = formatValueTip(type, v).value_or(QString());
            EXPECT_EQ(parseValueTip(type, shown, max), v) << type << " " << shown.toStdString();
            // Lower-cased read-outs must parse too, so "OFF" typed as "off" is accepted.
            EXPECT_EQ(parseValueTip(type, shown.toLower(), max), v) << type << " " << shown.toStdString();
        }
    }
    // Tip type 7 parses nothing, even with a maximum given.
    EXPECT_FALSE(parseValueTip(7, u"kept", 10).has_value());
    // The same number written otherwise.
    const struct {
        int type, max;
        const char16_t* text;
        std::optional<int> value;
    } loose[] = {{2, 60, u"3s", 30},    {2, 60, u"0.5 s", 5},  {6, 20, u"3dB", 13},   {6, 20, u"+0dB", 10},
                 {6, 20, u"-0dB", 10},  {9, 6, u"0.775v", 1},  {9, 6, u"off", 0},     {8, 13, u"150hz", 13},
                 {8, 13, u"160Hz", {}}, {1, 15, u"100ms", {}}, {6, 20, u"-3", {}},    {4, 127, u"190ms", {}},
                 {3, 40, u"20", {}},    {3, 40, u"20s", {}},   {9, 6, u"1.2.3V", {}}, {0, 80, u"", {}}};
    // Each loose text is parsed with its own type and max; an empty optional means refusal.
    for (const auto& c : loose)
        EXPECT_EQ(parseValueTip(c.type, c.text, c.max), c.value) << QString::fromUtf16(c.text).toStdString();

    // Every setting takes back its own read-out of every value in its range, the stored byte as raw:N, and
    // the read-out's number alone where that names one step.
    static const QRegularExpression number(QStringLiteral("[-+]?[0-9]+(\\.[0-9]+)?"));
    for (const Setting& s : allSettings()) {
        // The loop covers every byte from 0 through maxValue inclusive. Each must come back from
        // its read-out and from raw:N.
        for (int v = 0; v <= s.maxValue; ++v) {
            EXPECT_EQ(s.parse(s.readout(v)), v) << s.name.toStdString() << " " << s.readout(v).toStdString();
            EXPECT_EQ(s.parse(QStringLiteral("raw:%1").arg(v)), v) << s.name.toStdString();
            const QString bare = number.match(s.readout(v)).captured();
            // Power-on modes and the music key are skipped. Their bare numbers can name two steps:
            // "1" could be KTV1 or EFF1, and "2" could be flat2 or sharp2.
            if (!bare.isEmpty() && s.kind != SettingKind::PowerOnMode && s.kind != SettingKind::MusicKey) {
                EXPECT_EQ(s.parse(bare), v) << s.name.toStdString() << " " << bare.toStdString();
            }
        }
    }
    const Setting& musicMode = *findSetting(u"poweron.music.mode");
    // For the music mode alone a bare number is unambiguous, and it is the read-out's number, not
    // the byte. So "1" means MUS1, stored as 0.
    EXPECT_EQ(musicMode.parse(u"1"), 0); // MUS1
}

TEST(CtlReadouts, ShowStoredValuesAsThePanelDoes) {
    // storedValue takes each setting's byte from the starting store, and readout must render it
    // exactly as the panel does.
    const PresetStore store = startingPoint();
    const struct {
        const char* name;
        const char* readout;
    } cases[] = {{"music1.out-limit", "0.775V"},
                 {"music1.sub-freq", "230Hz"},
                 {"mic1.57hz", "-3dB"},
                 {"mic2.mic-lowcut", "50Hz"},
                 {"mic3.mic-lowcut", "80Hz"},
                 {"ktv1.echo-a-dly", "184ms"},
                 {"ktv2.echo-b-dly", "198ms"},
                 {"eff1.rev-1-time", "5.0s"},
                 {"eff1.rev-dly", "20ms"},
                 {"input", "BGM"},
                 {"mute", "off"},
                 {"poweron.echo.min", "36"},
                 {"poweron.echo.mode", "KTV1"},
                 {"key", "natural"},
                 {"music1.eff-in-c", "on"}, // the inverted switch: its 0 shows the on picture
                 {"music1.sub-invert", "off"}};
    for (const auto& c : cases) {
        const Setting* s = findSetting(QString::fromLatin1(c.name));
        ASSERT_NE(s, nullptr) << c.name;
        // The read-out is compared as whole text, including units, sign and decimal places, such
        // as "5.0s" and "-3dB".
        EXPECT_EQ(s->readout(storedValue(*s, store)), QLatin1String(c.readout)) << c.name;
    }
    // A byte beyond the range shows where the fader stops, with the stored number beside it.
    const Setting& limit = *findSetting(u"music1.out-limit");
    // A byte above the range shows the top read-out with the raw number beside it. For example,
    // 200 is far above out-limit's 6 and shows "2V (raw 200)". For the input drop-down, 3 shows
    // "none (raw 3)".
    EXPECT_EQ(limit.describe(200), QStringLiteral("2V (raw 200)"));
    EXPECT_EQ(findSetting(u"input")->describe(3), QStringLiteral("none (raw 3)"));
    // An in-range byte is described by its read-out alone, with no raw part. The inverted switch's
    // 1 reads "off".
    EXPECT_EQ(findSetting(u"music2.eff-in-c")->describe(1), QStringLiteral("off"));
}

TEST(CtlSet, KeepsAPowerOnMinimumAtOrBelowItsMaximum) {
    // This test needs its own changeable copy of the store, which startingPoint gives by value.
    PresetStore store = startingPoint();
    const Setting& min = *findSetting(u"poweron.mic.min");
    const Setting& max = *findSetting(u"poweron.mic.max");
    QString why;
    // The starting minimum is 30, as the later check shows, so raising the maximum to 40 is
    // accepted.
    EXPECT_TRUE(setStoredValue(max, store, 40, &why));
    // 41 would put the minimum above the maximum of 40. The call fails, says why naming the other
    // setting and its value, and leaves the stored minimum at 30.
    EXPECT_FALSE(setStoredValue(min, store, 41, &why));
    EXPECT_TRUE(why.contains(QLatin1String("above poweron.mic.max 40"))) << why.toStdString();
    EXPECT_EQ(storedValue(min, store), 30);
    // Lowering the maximum to 29 would go below the minimum of 30, so it is refused the same way,
    // and the maximum stays 40.
    EXPECT_FALSE(setStoredValue(max, store, 29, &why));
    EXPECT_TRUE(why.contains(QLatin1String("below poweron.mic.min 30"))) << why.toStdString();
    EXPECT_EQ(storedValue(max, store), 40);
}

// Reads use the frames of the read of all settings.
TEST(CtlGet, ReadsWithTheFramesOfTheReadOfAllSettings) {
    // Each read frame's bytes are given in decimal here. In every case the first byte is 1, where
    // the edit frames above use 2.
    const PresetStore store = startingPoint();
    const struct {
        const char* name;
        std::array<int, 5> bytes;
    } cases[] = {{"music1.57hz", {1, 0, 0, 0, 0}},
                 {"music1.eff-in-c", {1, 0, 0, 21, 0}},
                 {"mic2.mic-lowcut", {1, 1, 1, 7, 0}},
                 {"ktv2.echo-b-dly", {1, 2, 1, 81, 0}},
                 {"eff1.rev-h-cut2", {1, 2, 20, 111, 0}},
                 {"mute", {1, 7, 0, 0, 0}},
                 {"lock", {1, 8, 0, 0, 0}},
                 {"exciter", {1, 10, 0, 0, 0}},
                 {"input", {1, 12, 0, 0, 0}},
                 {"poweron.echo.min", {1, 4, 0, 2, 0}},
                 {"poweron.mic.max", {1, 5, 0, 1, 0}},
                 {"poweron.music.mode", {1, 3, 0, 0, 0}},
                 {"master.mic", {1, 6, 0, 1, 0}}};
    for (const auto& c : cases) {
        const auto f = readRequest(*findSetting(QString::fromLatin1(c.name)), store).frame;
        EXPECT_EQ((std::array<int, 5>{f.b1, f.b2, f.b3, f.b4, f.b5}), c.bytes) << c.name;
    }
    // The key setting offers no read, so readRequest is not called for it.
    EXPECT_FALSE(findSetting(u"key")->readable());
}

TEST(CtlConsole, ControlCharactersAreShownEscaped) {
    const struct {
        QString raw;
        QString shown;
    } cases[] = {
        {QStringLiteral("plain 12ms, 配置"), QStringLiteral("plain 12ms, 配置")},
        {QStringLiteral("\x1b]0;owned\x07"), QStringLiteral("\\x1B]0;owned\\x07")},
        {QStringLiteral("\x1b[2J\x1b[31mred"), QStringLiteral("\\x1B[2J\\x1B[31mred")},
        {QString(QChar(0)) + QStringLiteral("after"), QStringLiteral("\\x00after")},
        {QStringLiteral("a\r\nb\tc\x7f"), QStringLiteral("a\\x0D\\x0Ab\\x09c\\x7F")},
        {QString(QChar(0x9B)) + QStringLiteral("31m"), QStringLiteral("\\x9B31m")},
        {QString(QChar(0x202E)) + QStringLiteral("txt.exe"), QStringLiteral("\\u{202E}txt.exe")},
        {QString(QChar(0x2028)), QStringLiteral("\\u{2028}")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printable(c.raw), c.shown) << c.shown.toStdString();
}

// Chinese room names and headings take two columns a character on a terminal; the columns after them
// must still start where those of the ASCII rows do. Escaped control characters count as they are shown.
TEST(CtlConsole, TableColumnsLineUpOnTheTerminal) {
    // captureThisThread sends this thread's printed lines into captured. It is reset to nullptr
    // afterwards so later output prints normally.
    UnitCapture captured;
    captureThisThread(&captured);
    printTable({{QStringLiteral("设备"), QStringLiteral("端口"), QStringLiteral("结果")},
                {QStringLiteral("大厅"), QStringLiteral("tcp://127.0.0.1:4001"), QStringLiteral("成功")},
                {QStringLiteral("Bar 2"), QStringLiteral("3"), QStringLiteral("failed")},
                {QStringLiteral("a\x1b"), QStringLiteral("ｘ"), QStringLiteral("-")}});
    captureThisThread(nullptr);
    // One captured line is expected per row, the heading included.
    ASSERT_EQ(captured.out.size(), 4);
    // Columns are padded to the widest cell plus two blanks, counted in terminal columns. "Bar 2"
    // is 5 wide, so column two starts at 7, and "设备", 4 wide, gets three blanks. The escaped
    // "a\x1B" counts as its shown 5 characters, and the fullwidth "ｘ" counts as 2.
    const QStringList expected{
        QStringLiteral("设备   端口                  结果"),
        QStringLiteral("大厅   tcp://127.0.0.1:4001  成功"),
        QStringLiteral("Bar 2  3                     failed"),
        QStringLiteral("a\\x1B  ｘ                    -"),
    };
    EXPECT_EQ(captured.out, expected);
    // Two CJK characters at two columns each, one blank and "Bar" give 2+2+1+3 = 8.
    EXPECT_EQ(cellWidth(u"大厅 Bar"), 8);
}

TEST(CtlFiles, AdviceFitsWhyAFileCannotBeWritten) {
    // sysfs takes no new files, not even from root.
    if (!QDir(QStringLiteral("/sys")).exists())
        GTEST_SKIP() << "no /sys";
    // The sysfs path is expected to fail with a reason about permissions. The reason must not
    // suggest free space, which would send the reader the wrong way.
    QString why;
    EXPECT_FALSE(checkWritable(QStringLiteral("/sys/qrm460-ctl-test.txt"), &why));
    EXPECT_TRUE(why.contains(QLatin1String("permissions"))) << why.toStdString();
    EXPECT_FALSE(why.contains(QLatin1String("space"))) << why.toStdString();
    using qrm::Failure;
    using qrm::Fault;
    struct Case {
        Fault fault;
        const char* says;
    };
    // saveAdvice must name each fault's own cause. Only the full-disk case may mention space.
    for (const Case& c :
         {Case{Fault::NoPermission, "permissions"}, Case{Fault::DiskFull, "space"},
          Case{Fault::ReadOnlyFileSystem, "read-only"}, Case{Fault::FileSizeLimit, "ulimit"}}) {
        const QString advice = saveAdvice(Failure(c.fault));
        EXPECT_TRUE(advice.contains(QLatin1String(c.says))) << advice.toStdString();
        if (c.fault != Fault::DiskFull) {
            EXPECT_FALSE(advice.contains(QLatin1String("space"))) << advice.toStdString();
        }
    }

    // "/tmp" is an existing directory where a file path is wanted, so it is refused as not a
    // folder.
    EXPECT_FALSE(checkWritable(QStringLiteral("/tmp"), &why));
    EXPECT_TRUE(why.contains(QLatin1String("not a folder"))) << why.toStdString();
    // A path whose parent directory does not exist gets advice to choose an existing folder.
    EXPECT_FALSE(checkWritable(QStringLiteral("/no/such/folder/x.txt"), &why));
    EXPECT_TRUE(why.contains(QLatin1String("existing folder"))) << why.toStdString();
}

// A units list: '#' makes a comment only at the start of a line; a room may hold one.
// A units list of the given text in `dir`.
QString unitsFile(const QTemporaryDir& dir, const QByteArray& text) {
    // The file is always named units.txt inside dir. A failed open is recorded without stopping
    // the test.
    const QString path = dir.filePath(QStringLiteral("units.txt"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    // The QFile closes when it leaves scope on return, so the written text is in the file before
    // the caller reads it.
    return path;
}

// A unit's step that waits `ms` for a run to end, then tells `line`.
qrm::ctl::Task<int> tellAfter(qrm::link::TransactionEngine& engine, int ms, QString line) {
    // The request body given to EndOf completes by calling done with success after ms milliseconds
    // on a single-shot timer. Finishing therefore needs a running event loop.
    qrm::ctl::EndOf wait{engine, [ms](qrm::link::RequestRun::Done done) {
                             QTimer::singleShot(ms, [done] { done(qrm::done()); });
                         }};
    // The task suspends here until the engine's run ends. The tell after it must still reach the
    // capture that was in force when the task was created.
    const qrm::Result<> ended = co_await wait;
    qrm::ctl::tell(line);
    // The task returns 0 when the run ended well and 1 otherwise.
    co_return ended.ok() ? 0 : 1;
}

TEST(CtlFleet, EachUnitsStepsTellToThatUnitWhicheverGoesOnFirst) {
    // Two tasks are started under different capture scopes that close at once. The 80 ms task
    // starts first and ends last, while the 10 ms one ends first. Each tell must still land in its
    // own unit's capture.
    qrm::link::LinkPort port;
    qrm::link::CommLog log{qrm::i18n::logWords()};
    qrm::link::TransactionEngine engine(port, log);
    qrm::ctl::UnitCapture first;
    qrm::ctl::UnitCapture second;
    std::optional<qrm::ctl::Task<int>> slow;
    std::optional<qrm::ctl::Task<int>> fast;
    {
        const qrm::ctl::CaptureScope scope(&first);
        qrm::ctl::tell(QStringLiteral("first starts"));
        slow.emplace(tellAfter(engine, 80, QStringLiteral("first ends")));
    }
    {
        const qrm::ctl::CaptureScope scope(&second);
        fast.emplace(tellAfter(engine, 10, QStringLiteral("second ends")));
    }
    // Leaving each CaptureScope restores the thread to no capture.
    EXPECT_EQ(qrm::ctl::threadCapture(), nullptr);
    // Right after creation the slow task is still waiting on its timer, so the task did not run to
    // completion on the spot.
    EXPECT_FALSE(slow->done());
    // qWaitFor runs the event loop for up to 3000 ms until both tasks are done.
    ASSERT_TRUE(QTest::qWaitFor([&] { return slow->done() && fast->done(); }, 3000));
    EXPECT_EQ(first.told, (QStringList{"first starts", "first ends"}));
    EXPECT_EQ(second.told, QStringList{"second ends"});
    EXPECT_EQ(slow->result(), 0);
    EXPECT_EQ(qrm::ctl::threadCapture(), nullptr);
    // A single command waits for its step with the one event loop it has.
    qrm::ctl::UnitCapture alone;
    const qrm::ctl::CaptureScope scope(&alone);
    // waitFor drives the event loop until the task finishes and returns its result. The tell goes
    // to the scope open at that time.
    EXPECT_EQ(qrm::ctl::waitFor(tellAfter(engine, 10, QStringLiteral("alone"))), 0);
    EXPECT_EQ(alone.told, QStringList{"alone"});
}

TEST(CtlFleet, UnitsListKeepsRoomNamesWhole) {
    QTemporaryDir dir;
    // A '#' starts a comment only as a line's first non-blank character, so "Room #5" keeps its
    // '#'. The indented comment and the blank line are skipped. The tab separates address from
    // room, and the trailing blanks are trimmed off "Hall".
    const QString path =
        unitsFile(dir, "# rooms of the first floor\n3 Room #5\n  # an indented comment\n\n4\t Hall  \n");
    QList<FleetEntry> units;
    QString problem;
    ASSERT_TRUE(readFleetFile(path, units, &problem)) << problem.toStdString();
    ASSERT_EQ(units.size(), 2);
    EXPECT_EQ(units[0].address, QStringLiteral("3"));
    EXPECT_EQ(units[0].room, QStringLiteral("Room #5"));
    EXPECT_EQ(units[1].room, QStringLiteral("Hall"));
    // The blank and the '#' of "Room #5" each become '_', giving "Room__5".
    EXPECT_EQ(roomFileName(units[0].room), QStringLiteral("Room__5"));
}

// raw=PORT right after the address is the service's raw port for the room: read apart from the room's name,
// which it never becomes part of, and refused with its line when it is no port.
TEST(CtlFleet, RawPortAfterTheAddressIsReadApartFromTheRoom) {
    // raw=PORT is recognised only as the token right after the address. It must be a whole number
    // from 1 to 65535. A unit without it keeps rawPort 0, and a raw= after the room's first word
    // stays part of the name.
    const struct {
        const char* line;
        const char* room;
        int raw; // -1: the line is refused
    } cases[] = {
        {"tcp://10.0.4.21:4001 raw=4003 Room 3", "Room 3", 4003},
        {"tcp://10.0.4.21:4001\traw=1\t Bar", "Bar", 1},
        {"tcp://10.0.4.21:4001 raw=65535", "", 65535},
        {"tcp://10.0.4.21:4001 Room raw=4003", "Room raw=4003", 0}, // only right after the address
        {"tcp://10.0.4.21:4001 Room 3", "Room 3", 0},
        {"tcp://10.0.4.21:4001 raw=0 Room 3", nullptr, -1},
        {"tcp://10.0.4.21:4001 raw=65536 Room 3", nullptr, -1},
        {"tcp://10.0.4.21:4001 raw= Room 3", nullptr, -1},
        {"tcp://10.0.4.21:4001 raw=40x3 Room 3", nullptr, -1},
        {"tcp://10.0.4.21:4001 raw=-4003", nullptr, -1},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        // The leading comment makes the unit's line the second, which is why a refusal must cite
        // ":2:".
        const QString path = unitsFile(dir, QByteArray("# a room\n") + c.line + "\n");
        QList<FleetEntry> units;
        QString problem;
        const bool read = readFleetFile(path, units, &problem);
        if (c.raw < 0) {
            EXPECT_FALSE(read) << c.line;
            EXPECT_TRUE(problem.contains(QLatin1String(":2: raw= takes a TCP port")))
                << problem.toStdString();
            continue;
        }
        ASSERT_TRUE(read) << c.line << ": " << problem.toStdString();
        ASSERT_EQ(units.size(), 1) << c.line;
        EXPECT_EQ(units[0].address, QStringLiteral("tcp://10.0.4.21:4001")) << c.line;
        EXPECT_EQ(units[0].room, QString::fromUtf8(c.room)) << c.line;
        EXPECT_EQ(units[0].rawPort, c.raw) << c.line;
    }
}

// A list of comments alone gives a command nothing to do, so it is refused; the service may start on one.
TEST(CtlFleet, CommentsAloneAreRefusedUnlessAllowed) {
    // "#/dev/ttyUSB0 Room 1" is a comment too, so the file lists no unit at all.
    QTemporaryDir dir;
    const QString path = unitsFile(dir, "# no room yet\n#/dev/ttyUSB0 Room 1\n\n");
    QList<FleetEntry> units;
    QString problem;
    EXPECT_FALSE(readFleetFile(path, units, &problem));
    EXPECT_TRUE(problem.contains(QLatin1String("lists no unit"))) << problem.toStdString();
    // The message is cleared so the next check sees only what the second read reports.
    problem.clear();
    EXPECT_TRUE(readFleetFile(path, units, &problem, EmptyFleet::Allowed)) << problem.toStdString();
    EXPECT_TRUE(units.isEmpty());
    // Allowing an empty list excuses nothing else.
    {
        // The append happens in its own scope, so the file is closed and flushed before it is read
        // again.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("not-a-port Room 2\n");
    }
    EXPECT_FALSE(readFleetFile(path, units, &problem, EmptyFleet::Allowed));
    // The bad line is the fourth, after two comments and a blank line, and the problem must cite
    // ":4:".
    EXPECT_TRUE(problem.contains(QLatin1String(":4:"))) << problem.toStdString();
}

// A room's file name fits a file system's 255 bytes with ".txt", and two long rooms alike in their first
// words still get files of their own.
TEST(CtlFleet, LongRoomNamesGetShortDistinctFileNames) {
    // 120 characters of three UTF-8 bytes each make 360 bytes, already over the 255-byte limit
    // before the suffix. The two rooms differ only after those characters.
    const QString longRoom = QString(120, QChar(0x5385)) + QStringLiteral(" east"); // 厅: three bytes each
    const QString otherRoom = QString(120, QChar(0x5385)) + QStringLiteral(" west");
    const QString a = roomFileName(longRoom);
    const QString b = roomFileName(otherRoom);
    // The name must leave room for ".txt" within 255 bytes, yet still differ between the two rooms
    // and keep the first 20 characters.
    EXPECT_LE((a + QStringLiteral(".txt")).toUtf8().size(), 255);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(QString(20, QChar(0x5385))));
    EXPECT_EQ(roomFileName(QStringLiteral("Bar 2")), QStringLiteral("Bar_2"));
    QTemporaryDir dir;
    QFile f(dir.filePath(a + QStringLiteral(".txt")));
    // The file is actually created, so the length check is proven against a real file system.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << f.errorString().toStdString();
}

} // namespace
