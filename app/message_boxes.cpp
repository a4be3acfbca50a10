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
    return QMessageBox::question(parent_, QApplication::applicationDisplayName(), text,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

} // namespace qrm
