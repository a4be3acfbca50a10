/*
 * Polls link::CommLog every 200 ms while the log window is open and mirrors its text in a
 * read-only box. Showing the window switches logging on; closing or destroying it switches logging
 * off. The text box clears the log on double-click and offers copy, select all and save as UTF-8
 * from its context menu.
 */
#include "app/comm_indicator.h"

#include "controls/common/twips.h"
#include "i18n/system_reason.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QSaveFile>

namespace qrm {

void LogTextBox::mouseDoubleClickEvent(QMouseEvent* event) {
    emit doubleClicked();
    event->accept();
}

void LogTextBox::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copy = menu.addAction(tr("复制(&C)"), this, &QPlainTextEdit::copy);
    // Copy is offered only while text is selected.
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
    QSaveFile file(path);
    // QSaveFile replaces the chosen file only on commit, so a failed open, write or commit leaves
    // any existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(toPlainText().toUtf8()) < 0 || !file.commit()) {
        if (messages_)
            messages_->warning(
                tr("无法保存通信记录到 %1：%2。请选择其他位置再试。")
                    .arg(QDir::toNativeSeparators(path), i18n::systemReasonOf(file.errorString())));
    }
}

CommIndicator::CommIndicator(link::CommLog& log, Messages& messages, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      log_(log), Text1(new LogTextBox(this)) {
    setWindowTitle(tr("通信指示器  双击清空显示  可拉长或宽"));
    // Closing only hides the window; its owner keeps it for reopening.
    setAttribute(Qt::WA_DeleteOnClose, false);
    Text1->setMessages(&messages);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setAccessibleName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    resize(controls::twipsToPixels(2625), controls::twipsToPixels(9930));
    // Only the log is cleared; the next tick sees its length drop, say from 500 to 0, and empties
    // the view.
    connect(Text1, &LogTextBox::doubleClicked, this, [this] { log_.text.clear(); });
    logRefresh_.setInterval(200);
    connect(&logRefresh_, &QTimer::timeout, this, &CommIndicator::refresh);
}

CommIndicator::~CommIndicator() {
    log_.enabled = false;
}

void CommIndicator::showEvent(QShowEvent* event) {
    // Only a show after logging was off restarts it; showing an already open window again just
    // passes the event on.
    if (!log_.enabled) {
        // A reopened window must show the log at once, even if its length has not changed.
        lastShownLength_ = 0;
        Text1->clear();
        log_.enabled = true;
        emit opened();
        logRefresh_.start();
        refresh();
    }
    QWidget::showEvent(event);
}

void CommIndicator::closeEvent(QCloseEvent* event) {
    log_.enabled = false;
    logRefresh_.stop();
    QWidget::closeEvent(event);
}

void CommIndicator::refresh() {
    // A change that keeps the length, such as clearing and refilling to the same count, is not
    // shown until the length differs.
    if (log_.text.size() == lastShownLength_)
        return;
    // At 60001 characters both are emptied, so the view and lastShownLength_ restart from 0.
    if (log_.text.size() > MaxLogLength) {
        Text1->clear();
        log_.text.clear();
    }
    Text1->setPlainText(log_.text);
    Text1->moveCursor(QTextCursor::End);
    Text1->ensureCursorVisible();
    lastShownLength_ = static_cast<int>(log_.text.size());
}

void CommIndicator::resizeEvent(QResizeEvent* event) {
    // Margins count from the outer frame, as the window was laid out; a window made smaller than
    // them just leaves the text box empty-sized.
    const QRect outer = frameGeometry();
    Text1->setGeometry(0, 0, std::max(0, outer.width() - controls::twipsToPixels(100)),
                       std::max(0, outer.height() - controls::twipsToPixels(350)));
    QWidget::resizeEvent(event);
}

} // namespace qrm
