#pragma once

#include "sim/unique_fd.h"
#include "sim/unit.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <chrono>
#include <deque>
#include <memory>

class QSocketNotifier;

namespace qrm::sim {

// One byte on a 9600-baud 8N1 line: start bit, 8 data bits, stop bit.
inline constexpr std::chrono::nanoseconds kByteTime{10'000'000'000LL / 9600};
// A real unit answers this long after the last byte of a request (7 byte-times, 7.29 ms).
inline constexpr std::chrono::nanoseconds kAnswerDelay = 7 * kByteTime;

// A Unit behind a pseudo-terminal, driven by the caller's event loop. The panel opens devicePath()
// as if it were the unit's serial port.
class PtyUnit : public QObject {
    Q_OBJECT
public:
    explicit PtyUnit(UnitOptions options = {}, QObject* parent = nullptr);
    ~PtyUnit() override;

    // Creates the pseudo-terminal in raw mode. Keeps a descriptor of its own on the terminal side so
    // that the panel closing its port causes no hang-up.
    bool open(QString* error = nullptr);
    bool isOpen() const { return master_.valid(); }
    QString devicePath() const { return devicePath_; }

    // On (default): each answer is written 7 byte-times after the last byte of its request arrived,
    // and never before the previous answer would have left a 9600-baud line.
    void setPacing(bool on);
    bool pacing() const { return pacing_; }

    // Every answer leaves this much later again, paced or not (a slow link or device server). A change
    // applies to requests received from then on; answers keep their order.
    void setAnswerDelay(std::chrono::milliseconds delay) { extraDelay_ = delay; }
    std::chrono::milliseconds answerDelay() const { return extraDelay_; }

    // Off: everything received is swallowed and nothing is sent (a switched-off unit). Answers not yet
    // written are dropped as well.
    void setAnswering(bool on);
    bool answering() const { return answering_; }

    void sendUnsolicited(const QByteArray& bytes); // written at once
    void sendKeyReset();                           // back to the natural key, then 0xFE

    Unit& unit() { return unit_; }
    const Unit& unit() const { return unit_; }

signals:
    void requestReceived(const QByteArray& request);
    void answered(const QByteArray& answer);
    void unsolicitedSent(const QByteArray& bytes);
    void swallowed(const QByteArray& bytes); // received while not answering

    // The pseudo-terminal stopped working; the unit is dead from then on.
    void failed(const QString& reason);

private:
    struct Pending {
        std::chrono::nanoseconds due;
        QByteArray answer;
    };

    void readRequests();
    void armTimer();
    void flushDue();
    void writeOut(const QByteArray& bytes);
    std::chrono::nanoseconds now() const { return std::chrono::nanoseconds(clock_.nsecsElapsed()); }

    Unit unit_;
    UniqueFd master_;
    UniqueFd slave_;
    UniqueFd timer_; // timerfd: QTimer counts whole milliseconds, a byte-time is 1.04 ms
    std::unique_ptr<QSocketNotifier> readNotifier_;
    std::unique_ptr<QSocketNotifier> timerNotifier_;
    QString devicePath_;
    QElapsedTimer clock_;
    std::chrono::nanoseconds lastByteAt_{0};
    std::chrono::nanoseconds lineFreeAt_{0};
    std::deque<Pending> queue_;
    std::chrono::milliseconds extraDelay_{0};
    bool pacing_ = true;
    bool answering_ = true;
};

} // namespace qrm::sim
