#pragma once

#include "link/comm_log.h"
#include "session/messages.h"

#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>

namespace qrm {

// The log view: a read-only text box that follows link::CommLog while the window is open.
class LogTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;
    // Where a failed save of the log is told; nothing is told without one.
    void setMessages(Messages* messages) { messages_ = messages; }

signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void saveAs();
    Messages* messages_ = nullptr;
};

// The communication log window. Logging runs exactly while it is open.
class CommIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr int MaxLogLength = 60000;

    CommIndicator(link::CommLog& log, Messages& messages, QWidget* parent = nullptr);
    ~CommIndicator() override;

    // The refresh of every tick of logRefresh_: only a change of length is shown.
    void refresh();
    LogTextBox* text() const { return Text1; }

signals:
    // Logging has just started: what the log should say from the first line on can be appended now.
    void opened();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    link::CommLog& log_;
    LogTextBox* Text1 = nullptr;
    QTimer logRefresh_; // design name: Timer1 of the log window, 200 ms
    int lastShownLength_ = 0;
};

} // namespace qrm
