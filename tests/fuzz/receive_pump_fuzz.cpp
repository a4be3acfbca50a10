// The receive pump's byte sorting against arbitrary byte streams, idle and inside (nested) transactions.
// A small model of the sorting rules runs beside the engine; after every chunk both must agree on the
// reply buffer, the reply count, the wait state, the signals raised and the log.

#include "link/comm_log.h"
#include "link/rs232_port.h"
#include "link/transaction_engine.h"
#include "tests/fuzz/fuzz_input.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <array>
#include <cstdint>
#include <memory>

using qrm::fuzz::FuzzInput;
using qrm::link::CommLog;
using qrm::link::TransactionEngine;

namespace {

class SilentMessages final : public qrm::Messages {
public:
    void warning(const QString& text) override { shown << text; }
    void error(const QString& text) override { shown << text; }
    bool question(const QString& text) override {
        shown << text;
        return true;
    }
    QStringList shown;
};

// The sorting rules, written from the protocol description rather than from the engine.
struct Model {
    static constexpr int BufferSize = TransactionEngine::ReplyBufferSize;

    void begin(bool counted, int length) {
        expectCounted = counted;
        replyLength = length;
        replyCount = 0;
        awaiting = true;
        ok = false;
    }
    void sort(std::uint8_t x) {
        log += QStringLiteral("\r\n接收: ") + CommLog::byteHex(x);
        if (x == 0xFE) {
            ++keyResets;
        } else if (x == 0xFC) {
            ++echoes;
        } else if (expectCounted) {
            if (replyCount >= 5000)
                replyCount = 1000;
            buffer[static_cast<std::size_t>(replyCount++)] = x;
            if (replyCount >= replyLength)
                finish();
        } else if (x == 0x33) {
            finish();
        }
    }
    void finish() {
        awaiting = false;
        ok = true;
    }

    std::array<std::uint8_t, BufferSize> buffer{};
    bool expectCounted = false;
    int replyLength = 0;
    int replyCount = 0;
    bool awaiting = false;
    bool ok = false;
    int keyResets = 0;
    int echoes = 0;
    QString log;
};

class Harness {
public:
    Harness() : engine_(port_, log_, messages_, timing()) {
        log_.enabled = true;
        QObject::connect(&engine_, &TransactionEngine::keyReset, [this] { ++keyResets_; });
        QObject::connect(&engine_, &TransactionEngine::keepAliveEcho, [this] { ++echoes_; });
    }

    void run(FuzzInput& in) {
        while (!in.empty()) {
            if (in.byte() % 2 == 0)
                feed(in.bytes(300)); // bytes arriving while no transaction waits
            else
                transaction(in, 0);
        }
        QRM_FUZZ_CHECK(messages_.shown.isEmpty(), messages_.shown.join('\n'));
    }

private:
    static qrm::link::LinkTiming timing() {
        qrm::link::LinkTiming t;
        t.pumpMs = 60'000;         // the port is closed; only this harness feeds bytes
        t.replyTimeoutMs = 60'000; // every transaction here is answered; a time-out is a finding
        return t;
    }

    void feed(const QByteArray& bytes) {
        engine_.sortBytes(bytes);
        for (char c : bytes)
            model_.sort(static_cast<std::uint8_t>(c));
        compare();
    }

    void compare() {
        QRM_FUZZ_CHECK(engine_.replyCount() == model_.replyCount,
                       QStringLiteral("%1 vs %2").arg(engine_.replyCount()).arg(model_.replyCount));
        QRM_FUZZ_CHECK(engine_.awaitingReply() == model_.awaiting, {});
        QRM_FUZZ_CHECK(keyResets_ == model_.keyResets && echoes_ == model_.echoes, {});
        // Only what was added since the last comparison, so long runs stay linear.
        QRM_FUZZ_CHECK(log_.text.size() == model_.log.size() && QStringView(log_.text).mid(logChecked_) ==
                                                                    QStringView(model_.log).mid(logChecked_),
                       {});
        logChecked_ = model_.log.size();
    }

    // One request whose answer arrives, in fuzzed bytes, while it waits; it may start another request
    // from inside its wait, as a user's action can.
    void transaction(FuzzInput& in, int depth) {
        const std::uint8_t flags = in.byte();
        const bool counted = flags & 1;
        const bool nested = (flags & 2) && depth < 3;
        const int length = in.byte();
        const int b2 = (flags & 4) ? 256 : in.byte(); // out of range: refused, nothing sent or changed
        const QByteArray answer = in.bytes(6000);     // long enough to wrap the reply buffer

        if (b2 > 255) {
            QRM_FUZZ_CHECK(!engine_.SendCommand(counted, length, 1, b2, 0, 0, 0), {});
            compare();
            return;
        }
        QMetaObject::invokeMethod(
            &engine_,
            [&, counted, nested, length, answer] {
                feed(answer);
                if (nested)
                    transaction(in, depth + 1); // when it ends, this wait ends too
                // Whatever the fuzzed bytes did, complete the request the way the unit would.
                while (engine_.awaitingReply()) {
                    const int missing = counted ? std::max(1, length - engine_.replyCount()) : 1;
                    feed(QByteArray(missing, counted ? '\0' : '\x33'));
                }
            },
            Qt::QueuedConnection);
        model_.begin(counted, length);
        model_.log += QStringLiteral("\r\n发送: CD,01,%1,00,00,00").arg(CommLog::byteHex(std::uint8_t(b2)));
        const bool ok = engine_.SendCommand(counted, length, 1, b2, 0, 0, 0);
        QRM_FUZZ_CHECK(ok && model_.ok, {});
        compare();
        for (int i = 0; i < Model::BufferSize; ++i)
            QRM_FUZZ_CHECK(engine_.replyByte(i) == model_.buffer[static_cast<std::size_t>(i)],
                           QStringLiteral("reply byte %1").arg(i));
    }

    qrm::link::RS232Port port_; // never opened
    CommLog log_;
    SilentMessages messages_;
    TransactionEngine engine_;
    Model model_;
    int keyResets_ = 0;
    int echoes_ = 0;
    qsizetype logChecked_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    // Refused frames are warned about on every run; the checks, not the log, judge them.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    Harness harness; // a fresh engine per input, so every finding reproduces from its input alone
    harness.run(in);
    return 0;
}
