/*
 * Shared fixture for the panel tests: it builds the controls on a plain window with a preset store
 * and a unit session, then loads a parameter panel over them. The panel uses the session's port,
 * log and engine. A recording host stands in for the main window and keeps every enable call and
 * message. Without a unit, frames the engine writes still land in written. connectUnit opens a
 * simulated unit that starts from factory state and brings the link up, after which requests()
 * shows what the unit received. Small helpers index the control arrays for tests.
 */
#pragma once

#include "controls/C_ComboBox/c_combo_box.h"
#include "controls/C_FlagBar/c_flag_bar.h"
#include "controls/C_Option/c_option.h"
#include "controls/C_OptionEx/c_option_ex.h"
#include "controls/C_ProgressBar/c_progress_bar.h"
#include "controls/C_ScrollBar/c_scroll_bar.h"
#include "link/comm_log.h"
#include "link/link_port.h"
#include "link/transaction_engine.h"
#include "panel/heading_strip.h"
#include "panel/panel_factory.h"
#include "panel/parameter_panel.h"
#include "panel/power_on_editor.h"
#include "params/factory_defaults.h"
#include "session/unit_session.h"
#include "sim/pty_unit.h"
#include "sim/state_file.h"
#include "tests/support/recording_messages.h"
#include "tests/support/why.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace qrm::params {

// Device settings by name in a failed expectation, not as bytes.
inline void PrintTo(const DeviceSettings& d, std::ostream* os) {
    // A std::uint8_t would stream as a character, so each byte is widened to int before printing.
    const auto n = [](std::uint8_t v) { return static_cast<int>(v); };
    *os << "master " << n(d.masterVolume[0]) << '/' << n(d.masterVolume[1]) << '/' << n(d.masterVolume[2])
        << (d.mute ? " muted" : "") << (d.lock ? " locked" : "") << (d.exciter ? " exciter" : "") << " key "
        << n(d.musicKey) << " input " << n(d.inputSelect) << " power-on";
    for (const PowerOnSetting& on : d.powerOn)
        *os << ' ' << n(on.minimum) << '-' << n(on.maximum) << ':' << n(on.mode);
}

} // namespace qrm::params

namespace qrm::test {

// Keeps each setWindowEnabled argument in order and also applies it to the window. Tests can then
// check both the call sequence and the window's final enabled state.
class RecordingHost final : public panel::PanelHost {
public:
    explicit RecordingHost(QWidget& window) : window_(window) {}
    void setWindowEnabled(bool enabled) override {
        enabledCalls.push_back(enabled);
        window_.setEnabled(enabled);
    }
    Messages& messages() override { return messages_; }
    RecordingMessages& recorded() { return messages_; }

    std::vector<bool> enabledCalls;

private:
    QWidget& window_;
    RecordingMessages messages_;
};

// A loaded panel on a plain window, optionally linked to a simulated unit that starts from the factory
// values.
class PanelTest : public ::testing::Test {
public: // case tables drive the fixture from outside
    // The large layout is the default; a derived fixture passes false to get the small one.
    explicit PanelTest(bool largeLayout = true) : large_(largeLayout) {}

    void SetUp() override {
        // Controls must exist before the panel takes them. The frameWritten hook is connected
        // before load so that no frame goes unrecorded.
        controls = panel::createPanelControls(&window, large_);
        QObject::connect(&engine, &link::TransactionEngine::frameWritten,
                         [this](const QByteArray& f) { written << f; });
        panel = std::make_unique<panel::ParameterPanel>(controls, store, engine, host, large_);
        panel->load();
        // Cleared after load so a test sees only the enable calls its own actions caused.
        host.enabledCalls.clear();
    }

    // A failed ASSERT here returns only from this helper, not from the calling test.
    void connectUnit(sim::UnitOptions options = {}) {
        unit = std::make_unique<sim::PtyUnit>(options);
        QString error;
        ASSERT_TRUE(unit->open(&error)) << error.toStdString();
        unit->setPacing(false);
        // The unit starts from the factory values, so it holds the same values as a fresh store.
        unit->unit().loadState(sim::factoryState());
        const Result<> opened = port.openPath(unit->devicePath());
        ASSERT_TRUE(opened) << test::why(opened);
        ASSERT_TRUE(port.ConfigurePort());
        // The engine is told the link is up only after the port is opened and configured.
        engine.setLinkUp(true);
    }

    QList<QByteArray> requests() const { return unit->unit().requests(); }
    void clearRequests() {
        unit->unit().clearRequests();
        written.clear();
    }
    RecordingMessages& messages() { return host.recorded(); }

    controls::C_ScrollBar* master(int g) const { return controls.masterFaders[static_cast<std::size_t>(g)]; }
    QLineEdit* entry(int i) const { return controls.powerOnEntries[static_cast<std::size_t>(i)]; }
    QScrollBar* spin(int i) const { return controls.powerOnSpins[static_cast<std::size_t>(i)]; }
    // Returns the index of the first selected key button among the 11, or -1 when none is
    // selected.
    int selectedKey() const {
        for (int k = 0; k < 11; ++k)
            if (controls.keyButtons[static_cast<std::size_t>(k)]->value())
                return k;
        return -1;
    }

    static link::LinkTiming timing() {
        link::LinkTiming t;
        // A 300 ms reply timeout keeps the tests with a silent unit short.
        t.replyTimeoutMs = 300;
        return t; // the 1500 ms pause after an unmute stays as it is
    }

    bool large_;
    QWidget window;
    panel::PanelControls controls;
    params::PresetStore store;
    // Declaration order matters here. The host needs window, the session needs host.messages(),
    // and port, log and engine are references bound from session, so each must follow what it
    // uses.
    RecordingHost host{window};
    session::UnitSession session{host.messages(), timing()};
    link::LinkPort& port{session.port()};
    link::CommLog& log{session.log()};
    link::TransactionEngine& engine{session.engine()};
    std::unique_ptr<sim::PtyUnit> unit;
    // Declared last, the panel is destroyed first, before the unit and the session it uses.
    std::unique_ptr<panel::ParameterPanel> panel;
    QList<QByteArray> written; // every frame the engine wrote, unit or not
};

// Turns hex text into raw bytes; for example, "cd02" gives 0xCD 0x02.
inline QByteArray frame(const char* hex) {
    return QByteArray::fromHex(hex);
}

} // namespace qrm::test
