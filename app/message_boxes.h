#pragma once

#include "session/messages.h"

#include <QMessageBox>
#include <memory>

class QWidget;

namespace qrm {

// Modal message boxes with the application's title, parented to the given window when there is one.
class MessageBoxes final : public Messages {
public:
    enum class Kind { Warning, Error, Question };

    explicit MessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}
    void warning(const QString& text) override;
    void error(const QString& text) override;
    bool question(const QString& text) override;

    // The box each kind of message is shown in, built but not shown.
    std::unique_ptr<QMessageBox> build(Kind kind, const QString& text) const;

private:
    QWidget* parent_ = nullptr;
};

} // namespace qrm
