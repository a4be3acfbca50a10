#pragma once

#include "i18n/link_text.h"
#include "link/comm_log.h"
#include "link/link_port.h"
#include "link/transaction_engine.h"
#include "params/factory_defaults.h"
#include "session/unit_session.h"
#include "sim/pty_unit.h"
#include "sim/state_file.h"
#include "tests/support/recording_messages.h"
#include "tests/support/why.h"

#include <QByteArray>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace qrm::test {

inline params::PresetStore factoryStore() {
    params::PresetStore store;
    params::LoadParamAddresses(store);
    params::LoadFactoryDefaults(store);
    return store;
}

inline QByteArray frame(int b1, int b2, int b3, int b4, int b5) {
    return QByteArray{"\xCD"} + char(b1) + char(b2) + char(b3) + char(b4) + char(b5);
}

// An engine linked to a simulated unit on a pseudo-terminal, with short time-outs.
class LinkedUnit {
public:
    explicit LinkedUnit(sim::UnitOptions options = {}, link::LinkTiming timing = shortTimings())
        : unit(options) {
        QString error;
        EXPECT_TRUE(unit.open(&error)) << error.toStdString();
        unit.setPacing(false);
        const Result<> opened = port.openPath(unit.devicePath());
        EXPECT_TRUE(opened) << test::why(opened);
        EXPECT_TRUE(port.ConfigurePort());
        engine = std::make_unique<link::TransactionEngine>(port, log, timing);
        session::tellLinkLosses(*engine, messages);
        engine->setLinkUp(true);
    }

    static link::LinkTiming shortTimings() {
        link::LinkTiming t;
        t.replyTimeoutMs = 300;
        t.zeroPauseMs = 300;
        t.keepAliveMs = 60'000; // no keep-alive bytes among the frames under test
        t.watchdogMs = 60'000;
        return t;
    }

    // Answers chosen requests with bytes the simulator would not send (it never answers above 251): the
    // unit stops answering by itself and its core's answers, or the scripted ones, go straight to the engine.
    void scriptAnswers(std::function<std::optional<QByteArray>(const QByteArray& request)> script) {
        unit.setAnswering(false);
        QObject::connect(&unit, &sim::PtyUnit::swallowed, engine.get(), [this, script](const QByteArray& in) {
            for (const sim::Exchange& e : unit.unit().process(in))
                engine->sortBytes(script(e.request).value_or(e.answer));
        });
    }

    const QList<QByteArray>& requests() const { return unit.unit().requests(); }

    sim::PtyUnit unit;
    link::LinkPort port;
    link::CommLog log{i18n::logWords()};
    RecordingMessages messages;
    std::unique_ptr<link::TransactionEngine> engine;
};

} // namespace qrm::test
