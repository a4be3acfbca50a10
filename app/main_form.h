#pragma once

#include "app/comm_indicator.h"
#include "app/command_dispatch.h"
#include "app/message_boxes.h"
#include "app/startup_check.h"
#include "app/window_design.h"
#include "link/comm_log.h"
#include "link/connection_manager.h"
#include "link/link_port.h"
#include "link/timing.h"
#include "link/transaction_engine.h"
#include "panel/panel_controls.h"
#include "panel/panel_host.h"
#include "params/preset_store.h"
#include "session/unit_session.h"

#include <QPoint>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;

namespace qrm::panel {
class ParameterPanel;
}
namespace qrm::transfer {
class FileDialogs;
class TransferCommands;
} // namespace qrm::transfer

namespace qrm {

// The main window: the application for the whole run. It owns the link, the preset store and every
// control; the two layouts differ only in their design (design names: MainFrm_Big, MainFrm_Small, kept as
// the window's objectName).
class MainForm : public QWidget, public panel::PanelHost {
    Q_OBJECT
public:
    explicit MainForm(LayoutKind layout, Messages* messages = nullptr, link::LinkTiming timing = {},
                      QWidget* parent = nullptr);
    ~MainForm() override;

    LayoutKind layout() const { return layout_; }
    const WindowDesign& design() const { return design_; }
    panel::PanelControls& controls() { return c_; }
    params::PresetStore& store() { return store_; }
    panel::ParameterPanel& panel() { return *panel_; }
    link::TransactionEngine& engine() { return engine_; }
    link::ConnectionManager& connection() { return connection_; }
    link::LinkPort& port() { return port_; }
    link::CommLog& commLog() { return log_; }
    CommIndicator* commIndicator() const { return indicator_.get(); }

    // The log window, opened modeless or brought to the front.
    void showCommIndicator();
    // What the command buttons run; until a command is set its button refuses with "不可用！".
    void setCommandHandlers(CommandHandlers handlers) { commands_ = std::move(handlers); }
    void commandClicked(int index); // design name: C_Button1_Click

    bool isDragging() const { return Dragging; }
    bool isUnloaded() const { return unloaded_; }

    // panel::PanelHost
    void setWindowEnabled(bool enabled) override { setEnabled(enabled); }
    Messages& messages() override { return guard_; }

signals:
    // The user confirmed the exit: the port is closed and the process is to end now.
    void unloaded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Messages stop once the window has unloaded: a transaction cut short by the exit must not report.
    class UnloadGuard final : public Messages {
    public:
        UnloadGuard(Messages& target, const bool& unloaded) : target_(target), unloaded_(unloaded) {}
        void warning(const QString& text) override;
        void error(const QString& text) override;
        bool question(const QString& text) override;
        // A message is on screen (its box runs the event loop).
        bool open() const { return open_ > 0; }

    private:
        struct Open {
            explicit Open(int& n) : n_(n) { ++n_; }
            ~Open() { --n_; }
            Open(const Open&) = delete;
            Open& operator=(const Open&) = delete;
            int& n_;
        };
        Messages& target_;
        const bool& unloaded_;
        int open_ = 0;
    };

    bool boxOpen() const;

    void createControls();
    void loadWindow(); // design name: Form_Load
    void place(QWidget* control);
    void stackOverlaps();
    std::vector<struct ArtworkPanel> artworkPanels() const;
    void unload();

    LayoutKind layout_;
    const WindowDesign& design_;
    bool unloaded_ = false;
    MessageBoxes boxes_{this};
    UnloadGuard guard_;
    session::UnitSession session_;
    link::CommLog& log_{session_.log()};
    link::LinkPort& port_{session_.port()};
    link::TransactionEngine& engine_{session_.engine()};
    link::ConnectionManager connection_;
    params::PresetStore store_;
    panel::PanelControls c_;
    std::unique_ptr<panel::ParameterPanel> panel_;
    std::unique_ptr<transfer::FileDialogs> dialogs_;
    std::unique_ptr<transfer::TransferCommands> transfers_;
    CommandHandlers commands_;
    std::function<void(QWidget*, std::function<void()>)> previousActionRunner_;
    // A window of its own, not a child: disabling the main window during a transfer must leave the
    // technician's log usable. Closing it only hides it.
    std::unique_ptr<CommIndicator> indicator_;
    bool Dragging = false;
    QPoint DragOrigin;
};

// The window of the layout chosen at start-up.
std::unique_ptr<MainForm> createMainWindow(LayoutKind layout, Messages* messages = nullptr,
                                           link::LinkTiming timing = {});

} // namespace qrm
