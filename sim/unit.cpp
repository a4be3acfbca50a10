/*
 * Implements the simulated unit's protocol core. process splits incoming bytes into keep-alive
 * bytes and six-byte frames, keeping an unfinished frame in pending_ for the next call. Each
 * complete request is logged in requests_ and answered by answerKeepAlive or answerFrame. The
 * fault options shape those answers through three counters. Values live in a map keyed by (group,
 * preset, address) and are stored masked to a byte.
 */
#include "sim/unit.h"

#include <algorithm>

namespace qrm::sim {

namespace {

// Only these five command bytes make a 0xCD the start of a frame.
bool knownCommand(quint8 b1) {
    switch (b1) {
    case UploadWrite:
    case Read:
    case Write:
    case Identify:
    case UploadEnd:
        return true;
    default:
        return false;
    }
}

// The panel takes 0xFC and 0xFE for the unit's own notices even inside an answer, so a read that
// answered them could never complete; no parameter gets that high, so the clamp costs nothing.
constexpr int kHighestReadable = 0xFB;

} // namespace

Unit::Unit(UnitOptions options) : options_(options) {}

bool Unit::silent() const {
    return options_.silentAfter >= 0 && framesAnswered_ >= options_.silentAfter;
}

QByteArray Unit::feed(QByteArrayView bytes) {
    QByteArray out;
    for (const Exchange& e : process(bytes))
        out += e.answer;
    return out;
}

std::vector<Exchange> Unit::process(QByteArrayView bytes) {
    std::vector<Exchange> out;
    // Earlier leftover bytes go first, so a frame split across two calls joins up: CD 01 then 00
    // 00 05 00 gives one read.
    QByteArray queue = pending_ + bytes.toByteArray();
    pending_.clear();
    qsizetype i = 0;
    while (i < queue.size()) {
        const auto b = quint8(queue.at(i));
        // A keep-alive is logged as a request even when the unit stays silent and answers nothing.
        if (b == kKeepAlive) {
            const QByteArray request(1, char(kKeepAlive));
            requests_.append(request);
            out.push_back({request, answerKeepAlive()});
            ++i;
            continue;
        }
        if (b != kFrameStart) {
            ++i; // garbage between frames
            continue;
        }
        // The command byte is checked as soon as it has arrived, so a lone 0xCD at the end waits
        // in pending_ and is judged on the next call.
        if (i + 1 < queue.size() && !knownCommand(quint8(queue.at(i + 1)))) {
            ++i; // not a frame after all: look for the next start byte
            continue;
        }
        // Once a frame has started, every byte up to its sixth is frame content, so a 0xFC or 0xCD
        // inside it is not read as a keep-alive or a new start.
        if (queue.size() - i < kFrameSize) {
            pending_ = queue.mid(i);
            break;
        }
        const QByteArray frame = queue.mid(i, kFrameSize);
        requests_.append(frame);
        out.push_back({frame, answerFrame(frame)});
        i += kFrameSize;
    }
    return out;
}

QByteArray Unit::answerKeepAlive() {
    if (silent())
        return {};
    if (options_.noEchoAfter >= 0 && echoesSent_ >= options_.noEchoAfter)
        return {};
    ++echoesSent_;
    return QByteArray(1, char(kKeepAlive));
}

QByteArray Unit::answerFrame(const QByteArray& frame) {
    // The check comes before the count, so silentAfter 0 answers no frame and silentAfter 2
    // answers exactly two.
    if (silent())
        return {};
    ++framesAnswered_;
    const auto command = quint8(frame.at(1));
    const int group = quint8(frame.at(2));
    const int preset = quint8(frame.at(3));
    const int address = quint8(frame.at(4));
    const int v = quint8(frame.at(5));
    switch (command) {
    case Identify:
        return QByteArray(1, char(options_.model));
    case Read:
        // A held value above 0xFB is answered as 0xFB.
        return QByteArray(1, char(std::min(readValue(group, preset, address), kHighestReadable)));
    case Write:
    case UploadWrite: {
        // The counter goes up for every write, even one refused as a key, so ignoreWrite 3 means
        // the third write request whatever happened to the first two; 0 never matches since the
        // first write counts 1.
        const bool ignored = ++writesReceived_ == options_.ignoreWrite;
        if (group == MusicKey && options_.refuseKey)
            return QByteArray(1, char(kKeyRefused));
        if (ignored)
            return QByteArray(1, char(kAck));
        setValue(group, preset, address, v);
        return QByteArray(1, char(kAck));
    }
    case UploadEnd:
    default:
        return QByteArray(1, char(kAck));
    }
}

std::optional<int> Unit::value(int group, int preset, int address) const {
    const auto it = values_.find({group, preset, address});
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

int Unit::readValue(int group, int preset, int address) const {
    return value(group, preset, address).value_or(0);
}

void Unit::setValue(int group, int preset, int address, int value) {
    // Only the low byte is kept, so a value of 0x105 is stored as 5.
    values_[{group, preset, address}] = value & 0xFF;
}

// Clearing first means any value not in entries reads as 0 afterwards.
void Unit::loadState(const std::vector<StateEntry>& entries) {
    values_.clear();
    for (const StateEntry& e : entries)
        setValue(e.group, e.preset, e.address, e.value);
}

// The map's key order gives entries sorted by group, then preset, then address.
std::vector<StateEntry> Unit::state() const {
    std::vector<StateEntry> out;
    out.reserve(values_.size());
    for (const auto& [key, v] : values_)
        out.push_back({std::get<0>(key), std::get<1>(key), std::get<2>(key), v});
    return out;
}

} // namespace qrm::sim
