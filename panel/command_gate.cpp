#include "panel/command_gate.h"

#include <QMetaObject>
#include <algorithm>

namespace qrm::panel {

CommandGate::CommandGate(link::TransactionEngine& engine, QObject* parent)
    : QObject(parent), engine_(engine) {
    // From the event loop: the request's handler finishes first.
    connect(&engine_, &link::TransactionEngine::settled, this, &CommandGate::scheduleRelease);
}

bool CommandGate::free() const {
    // Without a link nothing the user starts sends anything, so a scan's identification holds nothing up.
    const bool requestWaits = engine_.busy() && engine_.linkUp();
    return commands_ == 0 && edits_ == 0 && !requestWaits && !engine_.transferActive();
}

void CommandGate::run(Kind kind, const void* source, std::function<void()> work) {
    if (commands_ > 0 || engine_.transferActive())
        return;
    if (free() && held_.empty()) {
        execute(kind, work);
        return;
    }
    const auto same =
        std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.source == source; });
    if (same != held_.end())
        *same = {kind, source, std::move(work)};
    else
        held_.push_back({kind, source, std::move(work)});
    scheduleRelease();
}

void CommandGate::execute(Kind kind, const std::function<void()>& work) {
    int& depth = kind == Kind::Command ? commands_ : edits_;
    ++depth;
    work();
    --depth;
    scheduleRelease();
}

void CommandGate::scheduleRelease() {
    if (releaseScheduled_ || held_.empty())
        return;
    releaseScheduled_ = true;
    QMetaObject::invokeMethod(this, &CommandGate::release, Qt::QueuedConnection);
}

void CommandGate::release() {
    releaseScheduled_ = false;
    // One at a time: each may start requests of its own, which the next one waits for in turn.
    if (held_.empty() || !free())
        return;
    Held next = std::move(held_.front());
    held_.pop_front();
    execute(next.kind, next.work);
}

} // namespace qrm::panel
