#pragma once

#include "link/messages.h"

class QWidget;

namespace qrm {

// Modal message boxes with the application's title, parented to the given window when there is one.
class MessageBoxes final : public Messages {
public:
    explicit MessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}
    void warning(const QString& text) override;
    void error(const QString& text) override;
    bool question(const QString& text) override;

private:
    QWidget* parent_ = nullptr;
};

} // namespace qrm
