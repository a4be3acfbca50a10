#include "app/message_boxes.h"

#include "app/application.h"

#include <QMessageBox>

namespace qrm {

void MessageBoxes::warning(const QString& text) {
    QMessageBox::warning(parent_, ApplicationTitle, text);
}

void MessageBoxes::error(const QString& text) {
    QMessageBox::critical(parent_, ApplicationTitle, text);
}

bool MessageBoxes::question(const QString& text) {
    // A plain question: Yes and No, no icon.
    QMessageBox box(QMessageBox::NoIcon, ApplicationTitle, text, QMessageBox::Yes | QMessageBox::No, parent_);
    return box.exec() == QMessageBox::Yes;
}

} // namespace qrm
