#pragma once

#include "link/protocol.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QtGlobal>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace qrm::sim {

// The simulator writes the protocol's bytes down a second time on purpose: it is the oracle the panel's
// own definitions are tested against, so it must not share them (a test checks that the two agree). Only
// the plain type of a stored value is shared.

// Frame byte b2: which kind of value a request is about.
enum Group : int {
    MusicPreset = 0,
    MicPreset = 1,
    EchoProgram = 2,
    PowerOnMode = 3,
    PowerOnMinimum = 4,
    PowerOnMaximum = 5,
    MasterVolume = 6,
    Mute = 7,
    Lock = 8,
    Exciter = 10,
    MusicKey = 11,
    InputSelect = 12,
};

// Frame byte b1.
enum Command : quint8 {
    UploadWrite = 0x00,
    Read = 0x01,
    Write = 0x02,
    Identify = 0xE2,
    UploadEnd = 0xEF,
};

inline constexpr quint8 kFrameStart = 0xCD;
inline constexpr quint8 kAck = 0x33;
inline constexpr quint8 kKeepAlive = 0xFC;
inline constexpr quint8 kKeyReset = 0xFE;
inline constexpr quint8 kKeyRefused = 0x00;
inline constexpr int kFrameSize = 6;
inline constexpr int kNaturalKey = 5;

struct UnitOptions {
    quint8 model = 0x6E;  // the identification answer
    int silentAfter = -1; // answer this many frames, then nothing at all; -1 = never
    int noEchoAfter = -1; // echo this many keep-alive bytes, then none; -1 = never
    bool refuseKey = false;
    int ignoreWrite =
        0; // acknowledge this write request (1 the first, counting 00 and 02) without storing it; 0 = none
};

// A value of the unit's state: the panel's own type, so states pass between the two unchanged.
using StateEntry = protocol::UnitValue;

// One complete request and what the unit answers to it (empty when it stays silent).
struct Exchange {
    QByteArray request;
    QByteArray answer;
};

// The unit's protocol state machine: bytes in, answers out. No I/O and no timing, so the same core
// serves the pseudo-terminal simulator and in-process tests.
//
// Byte handling: outside a frame, 0xFC is the keep-alive and 0xCD starts a frame; anything else is
// dropped. A started frame whose command byte is unknown is abandoned and the bytes after its 0xCD
// are scanned again, so the unit falls back in step at the next 0xCD after garbage.
//
// Values are kept by (group, preset, address) exactly as the frames name them. Writes to any of them
// are acknowledged and stored, so an unknown address is remembered as well; a read of a value never
// written answers 0.
class Unit {
public:
    explicit Unit(UnitOptions options = {});

    QByteArray feed(QByteArrayView bytes);               // answers produced by these bytes, in order
    std::vector<Exchange> process(QByteArrayView bytes); // the same, one entry per complete request

    std::optional<int> value(int group, int preset, int address) const;
    void setValue(int group, int preset, int address, int value);
    void loadState(const std::vector<StateEntry>& entries); // replaces every value
    std::vector<StateEntry> state() const;                  // every known value, sorted

    const QList<QByteArray>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }

    // Bytes of a frame begun but not finished; the pty side drops them after a long pause on the line.
    int pendingBytes() const { return int(pending_.size()); }
    void discardPartialFrame() { pending_.clear(); }

    const UnitOptions& options() const { return options_; }
    // A unit that changes its mind (a key refused now, accepted next), for tests.
    void setOptions(const UnitOptions& options) { options_ = options; }
    int framesAnswered() const { return framesAnswered_; }
    int echoesSent() const { return echoesSent_; }
    int writesReceived() const { return writesReceived_; }
    bool silent() const;

    // The key-reset notice means the unit went back to the natural key.
    void resetKey() { setValue(MusicKey, 0, 0, kNaturalKey); }

    int musicKey() const { return readValue(MusicKey, 0, 0); }
    int masterVolume(int volumeGroup) const { return readValue(MasterVolume, 0, volumeGroup); }
    bool muted() const { return readValue(Mute, 0, 0) != 0; }
    bool locked() const { return readValue(Lock, 0, 0) != 0; }
    bool exciter() const { return readValue(Exciter, 0, 0) != 0; }
    int input() const { return readValue(InputSelect, 0, 0); }

private:
    using Key = std::tuple<int, int, int>;

    int readValue(int group, int preset, int address) const;
    QByteArray answerFrame(const QByteArray& frame);
    QByteArray answerKeepAlive();

    UnitOptions options_;
    std::map<Key, int> values_;
    QByteArray pending_;
    QList<QByteArray> requests_;
    int framesAnswered_ = 0;
    int echoesSent_ = 0;
    int writesReceived_ = 0;
};

} // namespace qrm::sim
