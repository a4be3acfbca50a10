#pragma once

// Every control of the main window that shows or edits a parameter or a device setting. The window
// creates them from its design; handlers and views act on them through this record and know nothing of
// where they sit.

#include <QPointer>
#include <array>

class QLabel;
class QLineEdit;
class QScrollBar;
class QWidget;
class QFrame;

namespace qrm::controls {
class C_ScrollBar;
class C_FlagBar;
class C_OptionEx;
class C_Option;
class C_ComboBox;
class C_ProgressBar;
class C_Button;
} // namespace qrm::controls

namespace qrm::panel {

class HeadingStrip;

struct PanelControls {
    template <std::size_t N, typename T> using Row = std::array<T*, N>;

    // Each member by its role; the design's name (the control's objectName) follows it.
    Row<16, controls::C_ScrollBar> musicFaders{}; // C_ScrollBar7: music slots 0..15
    Row<9, controls::C_ScrollBar> micFaders{};    // C_ScrollBar1: microphone slots
    Row<8, controls::C_ScrollBar> ktvFaders{};    // C_ScrollBar3: KTV slots
    Row<10, controls::C_ScrollBar> effFaders{};   // C_ScrollBar2: EFF slots
    Row<3, controls::C_ScrollBar> masterFaders{}; // C_ScrollBar4: master volumes of music, microphone, effect

    controls::C_FlagBar* exciterSwitch = nullptr;   // C_FlagBar1
    controls::C_FlagBar* effInCSwitch = nullptr;    // C_FlagBar2: music slot 16, "EFF In C"
    controls::C_FlagBar* subInvertSwitch = nullptr; // C_FlagBar3: music slot 17, "SUB Invert"
    QLabel* effInCLabel = nullptr;                  // Label3
    QLabel* subInvertLabel = nullptr;               // Label6

    Row<11, controls::C_OptionEx> keyButtons{};          // C_OptionEx1: music key, 5 = natural
    Row<3, controls::C_OptionEx> inputButtons{};         // C_OptionEx2: AUTO, BGM, AUX
    Row<3, controls::C_OptionEx> muteLockResetButtons{}; // C_OptionEx3: mute, lock, reset
    Row<3, controls::C_Option> musicPageButtons{};       // C_Option1: equaliser, aux; the third stays hidden

    controls::C_ComboBox* musicPresetList = nullptr; // C_ComboBox1
    controls::C_ComboBox* micPresetList = nullptr;   // C_ComboBox2
    controls::C_ComboBox* echoProgramList = nullptr; // C_ComboBox3

    Row<9, QLineEdit> powerOnEntries{}; // Text1: 3g minimum, 3g+1 maximum, 3g+2 mode
    Row<9, QScrollBar> powerOnSpins{};  // VScroll1: their spin controls

    // Text2, Text3, Text4: hidden heading lines of the upper panel, the middle row and the lower panel.
    QLineEdit* upperHeading = nullptr;
    QLineEdit* middleHeading = nullptr;
    QLineEdit* lowerHeading = nullptr;
    Row<6, HeadingStrip> headingStrips{}; // Picture1..Picture6 at indexes 0..5

    QFrame* upperPanel = nullptr; // Frame1: the music faders
    QFrame* lowerPanel = nullptr; // Frame2: the echo faders

    Row<4, controls::C_Button> commandButtons{};    // C_Button1: read, upload, import, save
    controls::C_ProgressBar* progressBar = nullptr; // C_ProgressBar1
    QLabel* statusLabel = nullptr;                  // Label4: link status
    QLabel* modelLabel = nullptr;                   // Label5: model
};

} // namespace qrm::panel
