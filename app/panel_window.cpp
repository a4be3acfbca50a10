/*
 * Builds the main window around the link. The constructor sizes the window for its layout and puts
 * the status label at the bottom left. It ties that label to the engine's status signal, and only
 * then starts the connection manager. The "w" key opens the comm indicator. Closing asks for
 * confirmation before the port is closed.
 */
#include "app/panel_window.h"

#include "link/comm_indicator.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace qrm {

PanelWindow::PanelWindow(LayoutKind layout, Messages* messages, QWidget* parent)
    : QWidget(parent), layout_(layout), messages_(messages ? *messages : boxes_),
      engine_(port_, log_, messages_), connection_(engine_) {
    const bool big = layout == LayoutKind::Big;
    setWindowTitle(big ? QStringLiteral("Tonaro  ") : QStringLiteral("Vireo"));
    // Integer division gives Big 932 by 674 pixels and Small 927 by 563.
    setFixedSize(big ? QSize(13980 / 15, 10110 / 15) : QSize(13905 / 15, 8445 / 15));
    Label4 = new QLabel(link::StatusNotConnected, this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setAccessibleName(QStringLiteral("Label4"));
    Label4->setGeometry(16, height() - 28, 160, 20);
    connect(&engine_, &link::TransactionEngine::statusChanged, Label4, &QLabel::setText);
    connect(&engine_, &link::TransactionEngine::statusChanged, Label4,
            [this](const QString& t) { Label4->setAccessibleDescription(t); });
    log_.text = QStringLiteral("双击清空显示 , 可拉长或宽");
    connection_.start();
}

PanelWindow::~PanelWindow() {
    port_.ClosePort();
}

void PanelWindow::showCommIndicator() {
    if (!indicator_) {
        indicator_ = new link::CommIndicator(log_, this);
        // With WA_DeleteOnClose the indicator is deleted when closed and indicator_ goes null, so
        // the next call builds a new one.
        indicator_->setAttribute(Qt::WA_DeleteOnClose);
    }
    indicator_->show();
    indicator_->raise();
    indicator_->activateWindow();
}

void PanelWindow::keyPressEvent(QKeyEvent* event) {
    if (event->text() == QLatin1String("w")) {
        showCommIndicator();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PanelWindow::closeEvent(QCloseEvent* event) {
    if (!messages_.question(QStringLiteral("确定要退出应用程序吗？"))) {
        event->ignore();
        return;
    }
    port_.ClosePort();
    event->accept();
}

std::unique_ptr<PanelWindow> createPanelWindow(LayoutKind layout) {
    return std::make_unique<PanelWindow>(layout);
}

} // namespace qrm
