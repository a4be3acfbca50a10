/*
 * Builds a Qt message box for each kind of message and shows it modally. Warning and error get an
 * icon and a single Ok button, and a question gets Yes and No with no icon. Every box is titled
 * ApplicationTitle and parented to the window given at construction. Each show method builds a
 * fresh box and blocks in exec() until it closes.
 */
#include "app/message_boxes.h"

#include "app/application.h"

namespace qrm {

std::unique_ptr<QMessageBox> MessageBoxes::build(Kind kind, const QString& text) const {
    switch (kind) {
    case Kind::Warning:
        return std::make_unique<QMessageBox>(QMessageBox::Warning, ApplicationTitle, text, QMessageBox::Ok,
                                             parent_);
    case Kind::Error:
        return std::make_unique<QMessageBox>(QMessageBox::Critical, ApplicationTitle, text, QMessageBox::Ok,
                                             parent_);
    case Kind::Question:
        // A plain question: Yes and No, no icon.
        return std::make_unique<QMessageBox>(QMessageBox::NoIcon, ApplicationTitle, text,
                                             QMessageBox::Yes | QMessageBox::No, parent_);
    }
    return nullptr;
}

void MessageBoxes::warning(const QString& text) {
    build(Kind::Warning, text)->exec();
}

void MessageBoxes::error(const QString& text) {
    build(Kind::Error, text)->exec();
}

bool MessageBoxes::question(const QString& text) {
    // Only the Yes button counts as agreement; any other result of exec(), such as No, reads as
    // false.
    return build(Kind::Question, text)->exec() == QMessageBox::Yes;
}

} // namespace qrm
