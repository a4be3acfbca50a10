#pragma once

#include "sim/unique_fd.h"

#include <QObject>
#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace qrm::sim {

// Turns SIGINT, SIGTERM and SIGHUP into a call on the event loop, so the program can end the normal
// way and clean up after itself. A signal handler may do next to nothing; it only writes to a pipe.
// One instance at a time; the previous handlers come back when it goes.
class QuitOnSignal : public QObject {
    Q_OBJECT
public:
    explicit QuitOnSignal(std::function<void(int signal)> onSignal, QObject* parent = nullptr);
    ~QuitOnSignal() override;

    bool installed() const { return installed_; }

private:
    static void handle(int signal);

    std::function<void(int)> onSignal_;
    UniqueFd readEnd_;
    UniqueFd writeEnd_;
    std::unique_ptr<QSocketNotifier> notifier_;
    struct sigaction previous_[3] = {};
    bool installed_ = false;
};

} // namespace qrm::sim
