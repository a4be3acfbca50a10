/*
 * Declares the main window, which holds its message boxes, log, port, transaction engine and
 * connection manager as members for its whole life and hands them out through plain accessors.
 */
#pragma once

#include "app/message_boxes.h"
#include "app/startup_check.h"
#include "link/comm_indicator.h"
#include "link/comm_log.h"
#include "link/connection_manager.h"
#include "link/rs232_port.h"
#include "link/transaction_engine.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace qrm {

// The main window of the chosen layout: owns the link for the whole run.
class PanelWindow : public QWidget {
    Q_OBJECT
public:
    explicit PanelWindow(LayoutKind layout, Messages* messages = nullptr, QWidget* parent = nullptr);
    ~PanelWindow() override;

    LayoutKind layout() const { return layout_; }
    link::TransactionEngine& engine() { return engine_; }
    link::ConnectionManager& connection() { return connection_; }
    link::CommLog& commLog() { return log_; }
    QLabel* statusLabel() const { return Label4; }
    link::CommIndicator* commIndicator() const { return indicator_; }
    void showCommIndicator();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    LayoutKind layout_;
    MessageBoxes boxes_{this};
    // Must follow boxes_: the constructor may bind it to boxes_, which therefore has to be built
    // already.
    Messages& messages_;
    link::CommLog log_;
    link::RS232Port port_;
    // Members are built in declaration order, and the engine takes port_, log_ and messages_ while
    // connection_ takes the engine, so this order must stay.
    link::TransactionEngine engine_;
    link::ConnectionManager connection_;
    QLabel* Label4 = nullptr;
    // QPointer turns null once the indicator is deleted, so a closed indicator is never reached
    // through it.
    QPointer<link::CommIndicator> indicator_;
};

std::unique_ptr<PanelWindow> createPanelWindow(LayoutKind layout);

} // namespace qrm
