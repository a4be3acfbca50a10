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

namespace qrm::params {

class HeadingStrip;

struct PanelControls {
    template <std::size_t N, typename T> using Row = std::array<T*, N>;

    Row<16, controls::C_ScrollBar> C_ScrollBar7{}; // music slots 0..15
    Row<9, controls::C_ScrollBar> C_ScrollBar1{};  // microphone slots
    Row<8, controls::C_ScrollBar> C_ScrollBar3{};  // KTV slots
    Row<10, controls::C_ScrollBar> C_ScrollBar2{}; // EFF slots
    Row<3, controls::C_ScrollBar> C_ScrollBar4{};  // master volumes: music, microphone, effect

    controls::C_FlagBar* C_FlagBar1 = nullptr; // exciter
    controls::C_FlagBar* C_FlagBar2 = nullptr; // music slot 16, "EFF In C"
    controls::C_FlagBar* C_FlagBar3 = nullptr; // music slot 17, "SUB Invert"
    QLabel* Label3 = nullptr;                  // "EFF In C"
    QLabel* Label6 = nullptr;                  // "SUB Invert"

    Row<11, controls::C_OptionEx> C_OptionEx1{}; // music key, 5 = natural
    Row<3, controls::C_OptionEx> C_OptionEx2{};  // input: AUTO, BGM, AUX
    Row<3, controls::C_OptionEx> C_OptionEx3{};  // mute, lock, reset
    Row<3, controls::C_Option> C_Option1{};      // music page: equaliser, aux; the third stays hidden

    controls::C_ComboBox* C_ComboBox1 = nullptr; // music presets
    controls::C_ComboBox* C_ComboBox2 = nullptr; // microphone presets
    controls::C_ComboBox* C_ComboBox3 = nullptr; // echo programs

    Row<9, QLineEdit> Text1{};     // power-on entries: 3g minimum, 3g+1 maximum, 3g+2 mode
    Row<9, QScrollBar> VScroll1{}; // their spin controls

    QLineEdit* Text2 = nullptr; // hidden heading lines: upper panel, middle row, lower panel
    QLineEdit* Text3 = nullptr;
    QLineEdit* Text4 = nullptr;
    Row<6, HeadingStrip> Picture{}; // Picture1..Picture6 at indexes 0..5

    QFrame* Frame1 = nullptr; // upper panel: music faders
    QFrame* Frame2 = nullptr; // lower panel: echo faders

    Row<4, controls::C_Button> C_Button1{}; // read, upload, import, save
    controls::C_ProgressBar* C_ProgressBar1 = nullptr;
    QLabel* Label4 = nullptr; // link status
    QLabel* Label5 = nullptr; // model
};

} // namespace qrm::params
