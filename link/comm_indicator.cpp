/*
 * A tool window showing the raw-traffic CommLog in a read-only text box, polled every 200 ms while
 * open. Showing the window turns logging on and closing or destroying it turns it off, so the log
 * grows only while someone can read it; double-clicking clears the log, and the context menu can
 * save it.
 */
#include "link/comm_indicator.h"

#include "i18n/system_reason.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QSaveFile>

namespace qrm::link {

void LogTextBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // Replaces the default word selection: the event is accepted without calling the base handler.
    emit doubleClicked();
    event->accept();
}

void LogTextBox::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copy = menu.addAction(tr("复制(&C)"), this, &QPlainTextEdit::copy);
    copy->setEnabled(textCursor().hasSelection());
    menu.addAction(tr("全选(&A)"), this, &QPlainTextEdit::selectAll);
    menu.addSeparator();
    menu.addAction(tr("另存为(&S)…"), this, &LogTextBox::saveAs);
    menu.exec(event->globalPos());
}

void LogTextBox::saveAs() {
    const QString path = QFileDialog::getSaveFileName(this, tr("保存通信记录"), QString(),
                                                      tr("文本文件 (*.txt);;所有文件 (*)"));
    if (path.isEmpty())
        return;
    // QSaveFile replaces the target only on commit, so a failed open, write or commit leaves any
    // earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(toPlainText().toUtf8()) < 0 || !file.commit()) {
        QMessageBox::warning(
            this, windowTitle(),
            tr("无法保存通信记录到 %1：%2。请选择其他位置再试。")
                .arg(QDir::toNativeSeparators(path), i18n::systemReasonOf(file.errorString())));
    }
}

CommIndicator::CommIndicator(CommLog& log, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      log_(log), Text1(new LogTextBox(this)) {
    setWindowTitle(tr("通信指示器  双击清空显示  可拉长或宽"));
    // Closing only hides the window, so the widget and its reference to the log survive for the
    // next show.
    setAttribute(Qt::WA_DeleteOnClose, false);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setAccessibleName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // 175 by 662 pixels.
    resize(2625 / 15, 9930 / 15);
    // Only the log is cleared; the next refresh sees a different length and empties the box.
    connect(Text1, &LogTextBox::doubleClicked, this, [this] { log_.text.clear(); });
    Timer1.setInterval(200);
    connect(&Timer1, &QTimer::timeout, this, &CommIndicator::refresh);
}

CommIndicator::~CommIndicator() {
    log_.enabled = false;
}

void CommIndicator::showEvent(QShowEvent* event) {
    // Only the first show after a close sets up; a show while already logging changes nothing.
    if (!log_.enabled) {
        // A reopened window must show the log at once, even if its length has not changed.
        LastShownLength = 0;
        Text1->clear();
        log_.enabled = true;
        Timer1.start();
        refresh();
    }
    QWidget::showEvent(event);
}

void CommIndicator::closeEvent(QCloseEvent* event) {
    log_.enabled = false;
    Timer1.stop();
    QWidget::closeEvent(event);
}

void CommIndicator::refresh() {
    if (log_.text.size() == LastShownLength)
        return;
    // Past MaxLogLength the whole log is dropped, not trimmed, and the box is shown empty.
    if (log_.text.size() > MaxLogLength) {
        Text1->clear();
        log_.text.clear();
    }
    Text1->setPlainText(log_.text);
    Text1->moveCursor(QTextCursor::End);
    Text1->ensureCursorVisible();
    LastShownLength = static_cast<int>(log_.text.size());
}

void CommIndicator::resizeEvent(QResizeEvent* event) {
    // Margins count from the outer frame, as the window was laid out; a window made smaller than
    // them just leaves the text box empty-sized.
    const QRect outer = frameGeometry();
    // 100/15 and 350/15 round to 7 and 23: a 200 by 700 frame gives a 193 by 677 box.
    Text1->setGeometry(0, 0, std::max(0, outer.width() - qRound(100 / 15.0)),
                       std::max(0, outer.height() - qRound(350 / 15.0)));
    QWidget::resizeEvent(event);
}

} // namespace qrm::link
