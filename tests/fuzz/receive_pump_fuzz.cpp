// The receive pump's byte sorting against arbitrary byte streams, idle and for any request, with the log on
// and off. The sorter runs on its own, without port or event loop, so that each input costs microseconds.
// A small model of the sorting rules runs beside it; every byte must sort alike, and after every step both
// must agree on the reply buffer, the reply count and the log.

#include "i18n/link_text.h"
#include "link/byte_sorter.h"
#include "link/comm_log.h"
#include "tests/fuzz/fuzz_input.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

using qrm::fuzz::FuzzInput;
using qrm::link::ByteSorter;
using qrm::link::CommLog;
using qrm::link::ReceivedByte;

namespace {

// The sorting rules, written from the protocol description rather than from the sorter.
struct Model {
    static constexpr int BufferSize = ByteSorter::BufferSize;

    void expect(bool isCounted, int replyLength) {
        counted = isCounted;
        length = replyLength;
        count = 0;
        awaiting = true;
    }
    QRM_FUZZ_MODEL ReceivedByte sort(std::uint8_t x) {
        static const std::array<QString, 256> entries = [] {
            std::array<QString, 256> out;
            for (int b = 0; b < 256; ++b)
                out[static_cast<std::size_t>(b)] = QString::asprintf("\r\n接收: %02X", b);
            return out;
        }();
        if (logging)
            log += entries[x];
        if (x == 0xFE)
            return ReceivedByte::KeyReset;
        if (x == 0xFC)
            return ReceivedByte::KeepAliveEcho;
        if (!counted) {
            if (x != 0x33)
                return ReceivedByte::Ignored;
            awaiting = false;
            return ReceivedByte::Ack;
        }
        if (count >= 5000) // stray data wraps inside the buffer
            count = 1000;
        buffer[static_cast<std::size_t>(count++)] = x;
        if (count < length)
            return ReceivedByte::Data;
        awaiting = false;
        return ReceivedByte::ReplyComplete;
    }

    std::array<std::uint8_t, BufferSize> buffer{};
    bool counted = false;
    int length = 0;
    int count = 0;
    bool awaiting = false; // a request still waits for its reply
    bool logging = false;
    QString& log;
};

// The texts of both logs live from input to input, emptied at each start: growing them afresh for every
// input would cost more than the sorting.
struct Logs {
    Logs() {
        sorter.text.reserve(64 * 1024);
        model.reserve(64 * 1024);
    }
    CommLog sorter{qrm::i18n::logWords()};
    QString model;
};

class Harness {
public:
    explicit Harness(Logs& logs) : log_(logs.sorter), model_{.log = logs.model} {
        log_.text.resize(0);
        model_.log.resize(0);
    }

    void run(FuzzInput& in) {
        while (!in.empty() && fed_ < kMaxBytesPerInput) {
            const std::uint8_t op = in.byte();
            model_.logging = log_.enabled = op & 0x80;
            switch (op % 4) {
            case 0: // bytes as they come, for whatever request (or none)
                feed(in.bytes(300));
                break;
            case 1: // a new request, also while another still waits (a user's action inside a wait)
                expect(op & 4, in.byte());
                break;
            case 2: { // a run of one byte: fills and wraps the reply buffer with a short input
                const int length = 1 + in.u16() % 6000;
                feed(QByteArray(length, static_cast<char>(in.byte())));
                break;
            }
            default: // what the unit sends to complete the waiting request
                if (model_.awaiting)
                    feed(model_.counted ? QByteArray(std::max(1, model_.length - model_.count), '\0')
                                        : QByteArray(1, '\x33'));
                break;
            }
            compare();
        }
        QRM_FUZZ_CHECK(std::memcmp(sorter_.buffer().data(), model_.buffer.data(), model_.buffer.size()) == 0,
                       QStringLiteral("reply buffer"));
    }

private:
    // Bounds an input's work, so that no input takes long enough to slow the search down.
    static constexpr qsizetype kMaxBytesPerInput = 8'000;

    void expect(bool counted, int length) {
        sorter_.expect(counted, length);
        model_.expect(counted, length);
    }

    void feed(const QByteArray& bytes) {
        fed_ += bytes.size();
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const auto x = static_cast<std::uint8_t>(bytes[i]);
            const ReceivedByte sorted = sorter_.sort(x, log_);
            const ReceivedByte expected = model_.sort(x);
            QRM_FUZZ_CHECK(sorted == expected, QStringLiteral("byte %1 of %2 (%3): sorted %4, expected %5")
                                                   .arg(i)
                                                   .arg(bytes.size())
                                                   .arg(x, 2, 16, QLatin1Char('0'))
                                                   .arg(static_cast<int>(sorted))
                                                   .arg(static_cast<int>(expected)));
        }
    }

    void compare() {
        QRM_FUZZ_CHECK(sorter_.count() == model_.count,
                       QStringLiteral("count %1 vs %2").arg(sorter_.count()).arg(model_.count));
        QRM_FUZZ_CHECK(sorter_.counted() == model_.counted && sorter_.length() == model_.length, {});
        QRM_FUZZ_CHECK(log_.text == model_.log, QStringLiteral("log"));
        // What was compared is dropped, so the texts stay short and the comparisons linear.
        log_.text.resize(0);
        model_.log.resize(0);
    }

    ByteSorter sorter_;
    CommLog& log_;
    Model model_;
    qsizetype fed_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    static Logs logs;
    Harness harness(logs); // a fresh sorter per input, so every finding reproduces from its input alone
    harness.run(in);
    return 0;
}
