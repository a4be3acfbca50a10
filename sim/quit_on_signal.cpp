/*
 * Carries SIGINT, SIGTERM and SIGHUP to the event loop through a socket pair. The static handler
 * writes the signal number as one byte to the write end, found through a file-scope global. A
 * QSocketNotifier on the read end then passes each byte to the callback. The constructor keeps the
 * previous handlers and the destructor puts them back; while the global is set, a new instance
 * installs nothing and reports installed() false.
 */
#include "sim/quit_on_signal.h"

#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qrm::sim {

namespace {

constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};
volatile std::sig_atomic_t g_writeFd = -1;

} // namespace

QuitOnSignal::QuitOnSignal(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
    int fds[2] = {-1, -1};
    // Both ends are non-blocking, so a full pipe cannot stall the handler's write.
    if (g_writeFd >= 0 || socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0)
        return;
    readEnd_.reset(fds[0]);
    writeEnd_.reset(fds[1]);
    g_writeFd = writeEnd_.get();

    notifier_ = std::make_unique<QSocketNotifier>(readEnd_.get(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        unsigned char sig = 0;
        // Drains every queued byte in one activation; the loop ends when read finds the pipe empty
        // and fails.
        while (::read(readEnd_.get(), &sig, 1) == 1)
            onSignal_(sig);
    });

    struct sigaction action {};
    action.sa_handler = &QuitOnSignal::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i)
        sigaction(kSignals[i], &action, &previous_[i]);
    installed_ = true;
}

QuitOnSignal::~QuitOnSignal() {
    if (!installed_)
        return;
    for (int i = 0; i < 3; ++i)
        sigaction(kSignals[i], &previous_[i], nullptr);
    g_writeFd = -1;
}

void QuitOnSignal::handle(int signal) {
    // write may change errno, which the interrupted code could be about to read.
    const int savedErrno = errno;
    const auto sig = static_cast<unsigned char>(signal);
    if (g_writeFd >= 0) [[maybe_unused]]
        const auto n = ::write(g_writeFd, &sig, 1);
    errno = savedErrno;
}

} // namespace qrm::sim
