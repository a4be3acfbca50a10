/*
 * Runs a simulated unit behind a pseudo-terminal. open creates the master side, a terminal-side
 * descriptor that stays open, and a timerfd, and hooks the master and the timer into the event
 * loop. Bytes read from the master go to the unit, and each exchange's answer is either written at
 * once or queued with a due time on the elapsed clock. armTimer sets the timerfd for the queue's
 * head and flushDue writes every due answer and re-arms, so the two call each other until the
 * queue is empty or its head lies ahead. Answers leave in queue order, because flushDue only ever
 * looks at the head.
 */
#include "sim/pty_unit.h"
#include "sim/sim_text.h"

#include "i18n/system_reason.h"

#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/timerfd.h>
#include <termios.h>
#include <unistd.h>

namespace qrm::sim {

namespace {

// A real panel writes a frame in one go; a frame left unfinished this long was cut off and would
// swallow the start of the next one.
constexpr std::chrono::milliseconds kFrameGap{100};

// Must be called right after the failing call, before anything else can change errno.
QString systemError(const char* what) {
    // The call's name for whoever reports it; the cause in the user's language.
    return QStringLiteral("%1: %2").arg(QLatin1String(what), i18n::systemReason(errno));
}

} // namespace

// now() counts from this start, and lastByteAt_, lineFreeAt_ and every due time use the same
// scale.
PtyUnit::PtyUnit(UnitOptions options, QObject* parent) : QObject(parent), unit_(options) {
    clock_.start();
}

PtyUnit::~PtyUnit() = default;

bool PtyUnit::open(QString* error) {
    // Everything is reset so that isOpen() is false and a later open starts from nothing; the
    // notifiers go before the descriptors they watch.
    auto fail = [&](const QString& why) {
        if (error)
            *error = Sim::tr("cannot create a pseudo-terminal for the unit (%1); check that /dev/ptmx "
                             "is usable and that the limit of open files is not reached")
                         .arg(why);
        readNotifier_.reset();
        timerNotifier_.reset();
        master_.reset();
        slave_.reset();
        timer_.reset();
        devicePath_.clear();
        return false;
    };
    // A second open keeps the existing terminal and path.
    if (isOpen())
        return true;

    // Non-blocking, so readRequests and writeOut stop at EAGAIN instead of stalling the event
    // loop.
    master_.reset(posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!master_.valid())
        return fail(systemError("posix_openpt"));
    // grantpt and unlockpt must both succeed before the terminal side can be opened.
    if (grantpt(master_.get()) != 0)
        return fail(systemError("grantpt"));
    if (unlockpt(master_.get()) != 0)
        return fail(systemError("unlockpt"));
    char name[128] = {};
    if (ptsname_r(master_.get(), name, sizeof name) != 0)
        return fail(systemError("ptsname_r"));
    slave_.reset(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!slave_.valid())
        return fail(systemError("open of the terminal side"));

    termios tio{};
    if (tcgetattr(slave_.get(), &tio) != 0)
        return fail(systemError("tcgetattr"));
    // Raw mode: no echo, no line editing and no character translation, so frames pass byte for
    // byte. The timing of answers comes from kByteTime and the queue, not from the speed set here.
    cfmakeraw(&tio);
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    if (tcsetattr(slave_.get(), TCSANOW, &tio) != 0)
        return fail(systemError("tcsetattr"));

    // armTimer always sets relative times, so only the length of the wait matters.
    timer_.reset(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC));
    if (!timer_.valid())
        return fail(systemError("timerfd_create"));

    // The path is set only once every step has succeeded.
    devicePath_ = QString::fromLocal8Bit(name);
    readNotifier_ = std::make_unique<QSocketNotifier>(master_.get(), QSocketNotifier::Read);
    connect(readNotifier_.get(), &QSocketNotifier::activated, this, &PtyUnit::readRequests);
    timerNotifier_ = std::make_unique<QSocketNotifier>(timer_.get(), QSocketNotifier::Read);
    connect(timerNotifier_.get(), &QSocketNotifier::activated, this, [this] {
        // Reading the expiration count clears the timerfd's readiness; without it the notifier
        // would fire again at once.
        quint64 expirations = 0;
        [[maybe_unused]] const auto n = ::read(timer_.get(), &expirations, sizeof expirations);
        flushDue();
    });
    return true;
}

void PtyUnit::setPacing(bool on) {
    // Switching pacing off makes every queued answer due at once, since a zero due time is never
    // later than now().
    pacing_ = on;
    if (!on) {
        for (auto& p : queue_)
            p.due = std::chrono::nanoseconds::zero();
        flushDue();
    }
}

void PtyUnit::setAnswering(bool on) {
    // Clearing the queue and calling armTimer on it disarms the timer; switching answering back on
    // changes nothing else.
    answering_ = on;
    if (!on) {
        queue_.clear();
        unit_.discardPartialFrame();
        armTimer();
    }
}

void PtyUnit::readRequests() {
    QByteArray received;
    char buf[512];
    for (;;) {
        const ssize_t n = ::read(master_.get(), buf, sizeof buf);
        if (n > 0) {
            received.append(buf, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            break;
        // Cannot happen while our own terminal descriptor is open; stop rather than spin on it.
        readNotifier_->setEnabled(false);
        emit failed(n == 0 ? Sim::tr("the pseudo-terminal was closed")
                           : systemError("read from the pseudo-terminal"));
        return;
    }
    if (received.isEmpty())
        return;
    // While not answering, bytes are reported but never reach the unit, so no partial frame builds
    // up.
    if (!answering_) {
        emit swallowed(received);
        return;
    }

    const auto arrived = now();
    // Example: part of a frame at 0 ms and the next bytes at 150 ms; 150 exceeds the 100 ms gap,
    // so the stale part is dropped before the new bytes are processed.
    if (unit_.pendingBytes() > 0 && arrived - lastByteAt_ > kFrameGap)
        unit_.discardPartialFrame();
    lastByteAt_ = arrived;

    // One read can complete several requests; all their answers share the same arrival time.
    for (const Exchange& e : unit_.process(received)) {
        emit requestReceived(e.request);
        if (e.answer.isEmpty())
            continue;
        // An immediate write is allowed only with an empty queue, so it never overtakes a queued
        // answer.
        if (!pacing_ && extraDelay_.count() == 0 && queue_.empty()) {
            writeOut(e.answer);
            emit answered(e.answer);
            continue;
        }
        if (!pacing_) {
            queue_.push_back({arrived + extraDelay_, e.answer});
            continue;
        }
        // Example: two requests in one read at 0 ms, answers of 5 and 3 bytes, no extra delay. The
        // first is due at 7 byte-times (7.29 ms) and frees the line at 12 (12.5 ms); the second is
        // due at max(7.29, 12.5) = 12.5 ms and frees it at 15 byte-times.
        const auto due = std::max(arrived + kAnswerDelay + extraDelay_, lineFreeAt_);
        lineFreeAt_ = due + e.answer.size() * kByteTime;
        queue_.push_back({due, e.answer});
    }
    armTimer();
}

void PtyUnit::armTimer() {
    if (!timer_.valid())
        return;
    itimerspec deadline{};
    if (!queue_.empty()) {
        // A due time already passed must be written here: an all-zero itimerspec would disarm the
        // timer instead of firing it.
        const auto wait = queue_.front().due - now();
        if (wait <= std::chrono::nanoseconds::zero()) {
            flushDue();
            return;
        }
        // Example: a wait of 7,291,662 ns becomes 0 s and 7,291,662 ns.
        deadline.it_value.tv_sec = time_t(wait.count() / 1'000'000'000);
        deadline.it_value.tv_nsec = long(wait.count() % 1'000'000'000);
    }
    // it_interval stays zero, so each arming fires at most once.
    timerfd_settime(timer_.get(), 0, &deadline, nullptr); // all zero disarms
}

void PtyUnit::flushDue() {
    const auto t = now();
    // One time t is used for the whole loop, so answers falling due during the writes wait for the
    // next arming.
    while (!queue_.empty() && queue_.front().due <= t) {
        // Copied before pop_front, which destroys the element.
        const QByteArray answer = queue_.front().answer;
        queue_.pop_front();
        writeOut(answer);
        emit answered(answer);
    }
    armTimer();
}

void PtyUnit::sendUnsolicited(const QByteArray& bytes) {
    // Unsolicited bytes skip the queue and pacing, so they can go out ahead of answers still
    // waiting.
    if (!answering_ || bytes.isEmpty())
        return;
    writeOut(bytes);
    emit unsolicitedSent(bytes);
}

void PtyUnit::sendKeyReset() {
    if (!answering_)
        return;
    unit_.resetKey();
    // Goes through sendUnsolicited so the byte is reported by unsolicitedSent.
    sendUnsolicited(QByteArray(1, char(kKeyReset)));
}

void PtyUnit::writeOut(const QByteArray& bytes) {
    // Before open succeeds, or after it failed, there is no terminal and nothing is written.
    if (!master_.valid())
        return;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_.get(), bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break; // the terminal's input queue is full: like an overrun on a real line, the rest is lost
    }
}

} // namespace qrm::sim
