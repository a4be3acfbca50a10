#pragma once

#include "link/transaction_engine.h"

#include <QMetaObject>
#include <QString>

namespace qrm::ctl {

// Frames done and total as a bar on standard error, redrawn in place; only when standard error is a
// terminal, so logs and pipes get no control characters.
class ProgressBar {
public:
    ProgressBar(link::TransactionEngine& engine, QString label, int framesTotal);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    static bool wanted();

private:
    void draw(int framesDone);

    link::TransactionEngine& engine_;
    QString label_;
    int framesTotal_ = 1;
    int framesDone_ = 0;
    QMetaObject::Connection connection_;
};

} // namespace qrm::ctl
