#pragma once

#include "sim/unique_fd.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <cerrno>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace qrm::sim::test {

// The panel's side of a simulated line: opens the terminal by path, raw, and waits for bytes through
// the event loop, never by sleeping.
class PanelEnd {
public:
    explicit PanelEnd(const QString& path)
        : fd_(::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {
        if (!fd_.valid())
            return;
        termios tio{};
        tcgetattr(fd_.get(), &tio);
        cfmakeraw(&tio);
        tcsetattr(fd_.get(), TCSANOW, &tio);
        tcflush(fd_.get(), TCIOFLUSH);
    }

    bool isOpen() const { return fd_.valid(); }

    bool write(const QByteArray& bytes) {
        return ::write(fd_.get(), bytes.constData(), size_t(bytes.size())) == bytes.size();
    }

    // Collects bytes until `count` have arrived or `timeoutMs` ran out; returns what arrived.
    QByteArray read(int count, int timeoutMs = 1000) {
        QByteArray got = drain();
        if (got.size() >= count)
            return got;
        QEventLoop loop;
        QSocketNotifier notifier(fd_.get(), QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&] {
            got += drain();
            if (got.size() >= count)
                loop.quit();
        });
        QTimer::singleShot(timeoutMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
        return got;
    }

    // Milliseconds from the end of writing `request` to the arrival of the first answer byte, or -1.
    double roundTripMs(const QByteArray& request, QByteArray* answer = nullptr) {
        drain();
        if (!write(request))
            return -1;
        QElapsedTimer clock;
        clock.start();
        const QByteArray got = read(1);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (answer)
            *answer = got;
        return got.isEmpty() ? -1 : ms;
    }

private:
    QByteArray drain() {
        QByteArray out;
        char buf[256];
        ssize_t n = 0;
        while ((n = ::read(fd_.get(), buf, sizeof buf)) > 0)
            out.append(buf, n);
        return out;
    }

    UniqueFd fd_;
};

} // namespace qrm::sim::test
