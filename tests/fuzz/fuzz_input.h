#pragma once

// Splits one fuzz input into the small decisions and byte strings a target needs. Every read is defined
// for any input (past the end it yields zeros and empty strings), so a target never branches on length.

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace qrm::fuzz {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }
    std::size_t remaining() const { return size_ - pos_; }

    std::uint8_t byte() { return empty() ? 0 : data_[pos_++]; }
    int u16() {
        const int low = byte(); // in two statements: the operands of | may be read in either order
        return low | (byte() << 8);
    }

    // Up to maxLength bytes, the length taken from the input first.
    QByteArray bytes(std::size_t maxLength) {
        const std::size_t want = static_cast<std::size_t>(u16()) % (maxLength + 1);
        return take(want);
    }
    QByteArray take(std::size_t n) {
        n = std::min(n, remaining());
        QByteArray out(reinterpret_cast<const char*>(data_ + pos_), static_cast<qsizetype>(n));
        pos_ += n;
        return out;
    }
    QByteArray rest() { return take(remaining()); }

    // A short name or value: arbitrary UTF-8, usually printable, so the interesting paths are reached.
    QString text(std::size_t maxLength) { return QString::fromUtf8(bytes(maxLength)); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// Marks a harness's own model of the rules. Its comparisons repeat those of the code under test, so
// tracing them for the fuzzer would cost as much again per input and tell it nothing new. Not inlined, as
// the code it were inlined into would be traced.
#if defined(__clang__)
#define QRM_FUZZ_MODEL __attribute__((no_sanitize("coverage"), noinline))
#else
#define QRM_FUZZ_MODEL
#endif

// Stops the run with a message libFuzzer (or the replay driver) reports as a crash with this input.
[[noreturn]] void fail(const char* what, const QString& detail = {});

#define QRM_FUZZ_CHECK(cond, detail)                                                                         \
    do {                                                                                                     \
        if (!(cond))                                                                                         \
            ::qrm::fuzz::fail(#cond, detail);                                                                \
    } while (false)

} // namespace qrm::fuzz
