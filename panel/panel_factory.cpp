/*
 * Builds every parameter control of the main window and gives each its name, record, placement and
 * spoken description. createPanelControls sends each new widget through make, which names it,
 * merges the table record from tableRecord with whatever the optional design lookup returns, lets
 * the control read that record when it can, copies a string Tag and then applies any geometry.
 * Frame1 and Frame2 are built first because the music faders and switches, the echo faders and
 * four of the heading strips are their children. describe runs last, once every PanelControls
 * member exists, because it reaches each one without a null check.
 */
#include "panel/panel_factory.h"
#include "controls/common/twips.h"

#include "controls/C_Button/c_button.h"
#include "controls/C_ComboBox/c_combo_box.h"
#include "controls/C_FlagBar/c_flag_bar.h"
#include "controls/C_Option/c_option.h"
#include "controls/C_OptionEx/c_option_ex.h"
#include "controls/C_ProgressBar/c_progress_bar.h"
#include "controls/C_ScrollBar/c_scroll_bar.h"
#include "controls/common/accessible.h"
#include "panel/heading_strip.h"
#include "panel/panel_look.h"
#include "params/param_map.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

namespace qrm::panel {

using namespace params;

using controls::DesignRecord;

namespace {

// Builds the indexed design name, e.g. indexed("C_ScrollBar7", 3) gives "C_ScrollBar7(3)";
// tableRecord and createPanelControls must both build names this way, or a lookup finds nothing.
QString indexed(const char* array, int i) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(array)).arg(i);
}

// Picture pairs of the option buttons: key signs 0..10, then AUTO, AUX, BGM, Mute, Lock, Reset.
constexpr std::array<int, 3> kInputPictures{11, 13, 12};
// Mute, Lock and Reset take pictures 14, 15 and 16 in button order; the input row above swaps its
// last two because its buttons run AUTO, BGM, AUX while the pictures run AUTO, AUX, BGM, so BGM
// gets 13 and AUX gets 12.
constexpr std::array<int, 3> kMuteLockResetPictures{14, 15, 16};

// Object name and accessible name are both the design name, so a test or screen reader finds a
// control by the name the design uses; the pointer is returned so make can pass it straight on.
template <typename T> T* named(T* w, const QString& name) {
    w->setObjectName(name);
    w->setAccessibleName(name);
    return w;
}

// Written for what may look for the design's Tag; the panel itself takes addresses from the table.
void carryTag(QWidget* w, const DesignRecord& r) {
    // Only a string Tag is copied; a missing Tag or one of another JSON type leaves the property
    // unset.
    const QJsonValue tag = r.value(QLatin1String("Tag"));
    if (tag.isString())
        w->setProperty("Tag", tag.toString());
}

// What each control sets, in words, for screen readers and for tests that find controls by name.
// The accessible descriptions' words; the unit's own names in them stay as they are.
struct Words {
    // Gives the descriptions their own translation context, "Words", apart from the "Design"
    // context that the captions share with the design records.
    Q_DECLARE_TR_FUNCTIONS(Words)
};

// The four command buttons' captions.
QStringList commandCaptions() {
    // Both the buttons' Caption records in tableRecord and their accessible descriptions in
    // describe come from this one list, in the order read, upload, import, save.
    return {QCoreApplication::translate("Design", "读取"), QCoreApplication::translate("Design", "上传"),
            QCoreApplication::translate("Design", "导入"), QCoreApplication::translate("Design", "保存")};
}

// Fader captions are built from the parameter table: the bank word, a space and the row's heading,
// e.g. a Mic row headed "1KHz" becomes "MIC 1KHz".
void describe(PanelControls& c) {
    const auto bankWord = [](Bank bank) {
        switch (bank) {
        case Bank::Music:
            return QStringLiteral("MUSIC");
        case Bank::Mic:
            return QStringLiteral("MIC");
        case Bank::Ktv:
            return QStringLiteral("KTV");
        case Bank::Eff:
            return QStringLiteral("EFF");
        }
        // Reached only for a value outside the four enumerators; the caption then begins with a
        // bare space.
        return QString();
    };
    // Rows are routed by kind, then by bank: a switch row with slot 16 goes to EFF In C and any
    // other switch row to SUB Invert; every other row goes to the fader of its slot in its bank's
    // row.
    for (const SlotSpec& row : kParamTable) {
        const QString text =
            bankWord(row.bank) + QLatin1Char(' ') +
            QString::fromUtf8(row.heading.data(), static_cast<qsizetype>(row.heading.size()));
        // A fader's description follows its read-out; a switch tells its state through the checked state.
        if (row.kind == ControlKind::Switch)
            (row.slot == 16 ? c.effInCSwitch : c.subInvertSwitch)->setAccessibleDescription(text);
        else if (row.bank == Bank::Music)
            c.musicFaders[static_cast<std::size_t>(row.slot)]->setSpokenCaption(text);
        else if (row.bank == Bank::Mic)
            c.micFaders[static_cast<std::size_t>(row.slot)]->setSpokenCaption(text);
        else if (row.bank == Bank::Ktv)
            c.ktvFaders[static_cast<std::size_t>(row.slot)]->setSpokenCaption(text);
        else
            c.effFaders[static_cast<std::size_t>(row.slot)]->setSpokenCaption(text);
    }
    // The groups as the panel's captions name them: the third row is ECHO.
    const QStringList groups{QStringLiteral("MUSIC"), QStringLiteral("MIC"), QStringLiteral("ECHO")};
    const QStringList settings{Words::tr("power-on minimum"), Words::tr("power-on maximum"),
                               Words::tr("power-on mode")};
    // For group g (0 MUSIC, 1 MIC, 2 ECHO), entries 3g, 3g+1 and 3g+2 are its minimum, maximum and
    // mode, e.g. g = 1 and k = 2 describe entry 5 as "MIC power-on mode".
    for (int g = 0; g < 3; ++g) {
        c.masterFaders[static_cast<std::size_t>(g)]->setSpokenCaption(
            Words::tr("%1 master volume").arg(groups[g]));
        for (int k = 0; k < 3; ++k) {
            const QString caption = groups[g] + QLatin1Char(' ') + settings[k];
            QLineEdit* entry = c.powerOnEntries[static_cast<std::size_t>(3 * g + k)];
            QScrollBar* spin = c.powerOnSpins[static_cast<std::size_t>(3 * g + k)];
            // Entry and spin both read what the entry shows, typed or applied.
            const auto describeBoth = [entry, spin, caption](const QString& shown) {
                controls::describeReadOut(entry, caption, shown);
                controls::describeReadOut(spin, caption, shown);
            };
            // One call now gives the description the current text; after that, textChanged keeps
            // it current, and the entry as context object ends the connection when the entry goes.
            describeBoth(entry->text());
            QObject::connect(entry, &QLineEdit::textChanged, entry, describeBoth);
        }
    }
    // With natural at index 5, as the controls record notes, buttons 0..4 read flat 1 to 5, button
    // 5 reads natural, and button 7 reads sharp 2 (7 − 5).
    for (int k = 0; k < kMusicKeys; ++k) {
        // As the buttons' pictures read: flat 1 to 5 from the left.
        const QString key = k < kNaturalKey    ? Words::tr("flat %1").arg(k + 1)
                            : k == kNaturalKey ? Words::tr("natural")
                                               : Words::tr("sharp %1").arg(k - kNaturalKey);
        c.keyButtons[static_cast<std::size_t>(k)]->setAccessibleDescription(
            Words::tr("music key %1").arg(key));
    }
    // Same order as the input buttons and as tableRecord's input records: AUTO, BGM, AUX.
    const QStringList inputs{QStringLiteral("AUTO"), QStringLiteral("BGM"), QStringLiteral("AUX")};
    const QStringList switches{QStringLiteral("Mute"), QStringLiteral("Lock"), QStringLiteral("Reset")};
    for (int k = 0; k < 3; ++k) {
        c.inputButtons[static_cast<std::size_t>(k)]->setAccessibleDescription(
            Words::tr("input %1").arg(inputs[k]));
        c.muteLockResetButtons[static_cast<std::size_t>(k)]->setAccessibleDescription(switches[k]);
    }
    c.exciterSwitch->setAccessibleDescription(QStringLiteral("Exciter"));
    // The page buttons reuse the Design translations of their captions in tableRecord; the third
    // button stays hidden and gets no description.
    c.musicPageButtons[0]->setAccessibleDescription(QCoreApplication::translate("Design", "均衡"));
    c.musicPageButtons[1]->setAccessibleDescription(QCoreApplication::translate("Design", "辅助"));
    c.musicPresetList->setSpokenCaption(Words::tr("music preset"));
    c.micPresetList->setSpokenCaption(Words::tr("microphone preset"));
    c.echoProgramList->setSpokenCaption(Words::tr("echo program"));
    const QStringList commands = commandCaptions();
    for (int i = 0; i < 4; ++i)
        c.commandButtons[static_cast<std::size_t>(i)]->setAccessibleDescription(commands[i]);
    c.progressBar->setAccessibleDescription(Words::tr("transfer progress"));
}

} // namespace

// Tries the name in order: parameter-table rows, master volumes, key buttons, input and
// mute/lock/reset buttons, the exciter, the page options, combo boxes, then command buttons. The
// first match wins, and an unknown name gives an empty record.
DesignRecord tableRecord(const QString& name, bool largeLayout) {
    for (const SlotSpec& slotRow : kParamTable)
        if (controlName(slotRow) == name)
            return designRecord(slotRow, largeLayout);
    // All three master faders share one record; the group index does not change it.
    for (int g = 0; g < kVolumeGroups; ++g)
        if (name == indexed("C_ScrollBar4", g))
            return masterVolumeDesignRecord(largeLayout);
    // Key button k shows picture k, and only the natural key starts lit.
    for (int k = 0; k < kMusicKeys; ++k)
        if (name == indexed("C_OptionEx1", k))
            return {{"ButtonIndex", k}, {"Value", k == kNaturalKey}};
    // Of the input buttons only BGM, index 1, starts lit; none of mute, lock and reset does.
    for (int k = 0; k < 3; ++k) {
        if (name == indexed("C_OptionEx2", k))
            return {{"ButtonIndex", kInputPictures[static_cast<std::size_t>(k)]}, {"Value", k == 1}};
        if (name == indexed("C_OptionEx3", k))
            return {{"ButtonIndex", kMuteLockResetPictures[static_cast<std::size_t>(k)]}, {"Value", false}};
    }
    if (name == QLatin1String("C_FlagBar1"))
        return {{"ValueInvert", false}, {"ButtonStyle", 0}};
    if (name == indexed("C_Option1", 0))
        return {{"Caption", QCoreApplication::translate("Design", "均衡")}, {"Value", true}};
    if (name == indexed("C_Option1", 1))
        return {{"Caption", QCoreApplication::translate("Design", "辅助")}, {"Value", false}};
    // Only the third page button's caption depends on the layout; createPanelControls hides that
    // button in either layout.
    if (name == indexed("C_Option1", 2))
        return {{"Caption", largeLayout ? QCoreApplication::translate("Design", "无用")
                                        : QCoreApplication::translate("Design", "辅助")},
                {"Value", false}};
    // Any name beginning C_ComboBox matches, so all three lists get ShowSize true in the small
    // layout and false in the large.
    if (name.startsWith(QLatin1String("C_ComboBox")))
        return {{"ShowSize", !largeLayout}};
    const QStringList buttons = commandCaptions();
    for (int i = 0; i < 4; ++i)
        if (name == indexed("C_Button1", i))
            return {{"Caption", buttons[i]}, {"ButtonIndex", 0}};
    // No record for frames, labels, entries, spins, heading strips, the progress bar or the other
    // flag bars; only a design can give them geometry.
    return {};
}

// A pair is applied only when both of its keys are present: a record with Left but no Top does not
// move the control, and the same holds for Width and Height. Values are twips, e.g. 1500 twips is
// 100 pixels at 15 to a pixel.
void applyGeometry(QWidget* control, const DesignRecord& r) {
    const auto px = [&](const char* key) {
        return controls::twipsToPixels(r.value(QLatin1String(key)).toDouble());
    };
    if (r.contains(QLatin1String("Left")) && r.contains(QLatin1String("Top")))
        control->move(px("Left"), px("Top"));
    if (r.contains(QLatin1String("Width")) && r.contains(QLatin1String("Height")))
        control->resize(px("Width"), px("Height"));
}

PanelControls createPanelControls(QWidget* window, bool largeLayout, const DesignLookup& design) {
    // Design entries are inserted over the table's, so a design key replaces a table key of the
    // same name; without a design lookup the table record is used alone.
    const auto record = [&](const QString& name) {
        DesignRecord r = tableRecord(name, largeLayout);
        if (design) {
            const DesignRecord extra = design(name);
            for (auto it = extra.begin(); it != extra.end(); ++it)
                r.insert(it.key(), it.value());
        }
        return r;
    };
    // Generic lambda: each call keeps the concrete widget type, so a C_ScrollBar* comes back as
    // C_ScrollBar* and goes straight into the typed rows.
    const auto make = [&](auto* w, const QString& name) {
        named(w, name);
        const DesignRecord r = record(name);
        // Only types that have a readProperties taking the record read it; QFrame, QLabel,
        // QLineEdit, QScrollBar and HeadingStrip get only the name, Tag and geometry.
        if constexpr (requires { w->readProperties(r); })
            w->readProperties(r);
        carryTag(w, r);
        applyGeometry(w, r);
        return w;
    };

    PanelControls c;
    // The frames come first: later controls are created as their children.
    c.upperPanel = make(new QFrame(window), QStringLiteral("Frame1"));
    c.lowerPanel = make(new QFrame(window), QStringLiteral("Frame2"));
    for (QFrame* f : {c.upperPanel, c.lowerPanel}) {
        f->setFrameShape(QFrame::NoFrame);
        look::setFramePalette(f);
    }

    using controls::C_ScrollBar;
    // Music faders sit in the upper panel, microphone and master faders on the window, and both
    // the KTV and EFF rows in the lower panel, where ShowEffectProgram shows one row at a time.
    for (int i = 0; i < 16; ++i)
        c.musicFaders[i] = make(new C_ScrollBar(c.upperPanel), indexed("C_ScrollBar7", i));
    for (int i = 0; i < 9; ++i)
        c.micFaders[i] = make(new C_ScrollBar(window), indexed("C_ScrollBar1", i));
    for (int i = 0; i < 8; ++i)
        c.ktvFaders[i] = make(new C_ScrollBar(c.lowerPanel), indexed("C_ScrollBar3", i));
    for (int i = 0; i < 10; ++i)
        c.effFaders[i] = make(new C_ScrollBar(c.lowerPanel), indexed("C_ScrollBar2", i));
    for (int i = 0; i < 3; ++i)
        c.masterFaders[i] = make(new C_ScrollBar(window), indexed("C_ScrollBar4", i));

    using controls::C_FlagBar;
    c.exciterSwitch = make(new C_FlagBar(window), QStringLiteral("C_FlagBar1"));
    c.effInCSwitch = make(new C_FlagBar(c.upperPanel), QStringLiteral("C_FlagBar2"));
    c.subInvertSwitch = make(new C_FlagBar(c.upperPanel), QStringLiteral("C_FlagBar3"));
    c.effInCLabel = make(new QLabel(QStringLiteral("EFF In C"), c.upperPanel), QStringLiteral("Label3"));
    c.subInvertLabel = make(new QLabel(QStringLiteral("SUB Invert"), c.upperPanel), QStringLiteral("Label6"));

    using controls::C_OptionEx;
    for (int i = 0; i < kMusicKeys; ++i)
        c.keyButtons[i] = make(new C_OptionEx(window), indexed("C_OptionEx1", i));
    for (int i = 0; i < 3; ++i) {
        c.inputButtons[i] = make(new C_OptionEx(window), indexed("C_OptionEx2", i));
        c.muteLockResetButtons[i] = make(new C_OptionEx(window), indexed("C_OptionEx3", i));
    }
    for (int i = 0; i < 3; ++i)
        c.musicPageButtons[i] = make(new controls::C_Option(c.upperPanel), indexed("C_Option1", i));
    // The third page button is built and placed like the others but never shown.
    c.musicPageButtons[2]->hide();

    using controls::C_ComboBox;
    c.musicPresetList = make(new C_ComboBox(window), QStringLiteral("C_ComboBox1"));
    c.micPresetList = make(new C_ComboBox(window), QStringLiteral("C_ComboBox2"));
    c.echoProgramList = make(new C_ComboBox(window), QStringLiteral("C_ComboBox3"));

    // Entry i belongs to group i / 3; entries with i % 3 == 2 hold a mode, are read-only and
    // change only through their spin, while minimum and maximum accept up to two characters. A
    // mode spin's range ends at kMaxPowerOnMode of its group, e.g. i = 5 uses the MIC group's
    // limit; the others end at kMaxVolume.
    for (int i = 0; i < 9; ++i) {
        auto* entry = make(new QLineEdit(window), indexed("Text1", i));
        entry->setAlignment(Qt::AlignCenter);
        entry->setFrame(false);
        // Entries start in the applied colours, black text.
        look::setEntryPalette(entry, true);
        const bool mode = i % 3 == 2;
        entry->setReadOnly(mode);
        if (!mode)
            entry->setMaxLength(2);
        c.powerOnEntries[i] = entry;
        auto* spin = make(new QScrollBar(Qt::Vertical, window), indexed("VScroll1", i));
        // A vertical scroll bar's lower arrow raises its value: exactly the spin behaviour wanted.
        spin->setRange(0, mode ? kMaxPowerOnMode[static_cast<std::size_t>(i / 3)] : kMaxVolume);
        // A page step of 1 makes a click on the track move one step, like an arrow.
        spin->setPageStep(1);
        c.powerOnSpins[i] = spin;
    }

    c.upperHeading = make(new QLineEdit(window), QStringLiteral("Text2"));
    c.middleHeading = make(new QLineEdit(window), QStringLiteral("Text3"));
    c.lowerHeading = make(new QLineEdit(window), QStringLiteral("Text4"));
    for (QLineEdit* t : {c.upperHeading, c.middleHeading, c.lowerHeading}) {
        t->setReadOnly(true);
        t->hide();
    }
    // Picture3 (i = 2) sits on the window with the microphone faders, Picture1, Picture2 and
    // Picture6 in the upper panel, and Picture4 and Picture5 in the lower panel.
    for (int i = 0; i < 6; ++i) {
        QWidget* parent = (i == 2)                       ? window
                          : (i == 0 || i == 1 || i == 5) ? static_cast<QWidget*>(c.upperPanel)
                                                         : static_cast<QWidget*>(c.lowerPanel);
        c.headingStrips[static_cast<std::size_t>(i)] =
            make(new HeadingStrip(parent), QStringLiteral("Picture%1").arg(i + 1));
    }

    for (int i = 0; i < 4; ++i)
        c.commandButtons[i] = make(new controls::C_Button(window), indexed("C_Button1", i));
    c.progressBar = make(new controls::C_ProgressBar(window), QStringLiteral("C_ProgressBar1"));
    describe(c);
    return c;
}

} // namespace qrm::panel
