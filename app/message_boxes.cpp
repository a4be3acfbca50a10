#include "app/message_boxes.h"

#include <QApplication>
#include <QMessageBox>

namespace qrm {

void MessageBoxes::warning(const QString& text) {
    QMessageBox::warning(parent_, QApplication::applicationDisplayName(), text);
}

void MessageBoxes::error(const QString& text) {
    QMessageBox::critical(parent_, QApplication::applicationDisplayName(), text);
}

bool MessageBoxes::question(const QString& text) {
    // A plain question: Yes and No, no icon.
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text,
                    QMessageBox::Yes | QMessageBox::No, parent_);
    return box.exec() == QMessageBox::Yes;
}

} // namespace qrm
