#pragma once

#include "app/main_form.h"
#include "params/factory_defaults.h"
#include "sim/pty_unit.h"
#include "sim/state_file.h"
#include "tests/link/link_fixture.h"
#include "tests/support/recording_messages.h"

#include <QByteArray>
#include <QList>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>

namespace qrm::test {

// The link's intervals in the ratios of the real unit (5 s keep-alive, 4 s watchdog and reply time-out,
// 2 s between scans), twenty times faster. Keeping the ratios matters: a watchdog shorter than the reply
// time-out would report a silent unit before the transaction does. Identification gets more than its
// scaled 35 ms so that a loaded machine does not miss a healthy unit.
inline link::LinkTiming scaledTiming() {
    link::LinkTiming t;
    t.connectTimeoutMs = 70;
    t.replyTimeoutMs = 200;
    t.zeroPauseMs = 75;
    t.firstScanMs = 5;
    t.scanIntervalMs = 100;
    t.wrongModelPauseMs = 50;
    t.keepAliveMs = 250;
    t.watchdogMs = 200;
    return t;
}

inline bool isIdentify(const QByteArray& frame) {
    return frame.size() == 6 && quint8(frame.at(1)) == sim::Identify;
}

inline double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& tv) { return double(tv.tv_sec) + double(tv.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The real main window scanning a private port directory, with every frame it writes recorded and its
// messages captured. `framesAtMessage` holds how many frames had been written when each message came.
class PanelOnTheLine {
public:
    explicit PanelOnTheLine(link::LinkTiming timing = scaledTiming())
        : form(createMainWindow(LayoutKind::Big, &messages, timing)) {
        QObject::connect(&form->engine(), &link::TransactionEngine::frameWritten,
                         [this](const QByteArray& f) {
                             if (recordFrames)
                                 frames << f;
                         });
        // A message box runs the event loop while the user reads it; shorter than a keep-alive and its
        // watchdog together (see the disabled slow-reader test for longer).
        messages.onMessage = [this, readingMs = timing.watchdogMs / 2](const RecordingMessages::Entry&) {
            framesAtMessage << frames.size();
            QTest::qWait(readingMs);
        };
    }

    // A unit the test owns, so that it can make it vanish; linked as port n.
    std::unique_ptr<sim::PtyUnit> plugIn(int n, sim::UnitOptions options = {}) {
        auto unit = std::make_unique<sim::PtyUnit>(options);
        QString error;
        EXPECT_TRUE(unit->open(&error)) << error.toStdString();
        unit->setPacing(false);
        unit->unit().loadState(sim::factoryState());
        ports.link(n, unit->devicePath());
        return unit;
    }

    // Identified, synchronised and back in the user's hands.
    bool connected() const {
        return form->engine().linkUp() && form->isEnabled() && !form->engine().transferActive();
    }
    bool waitConnected(int ms = 5000) {
        return QTest::qWaitFor([this] { return connected(); }, ms);
    }
    // Dropped and reported: what a lost link must leave behind.
    bool dropped() const {
        return !form->engine().linkUp() && !form->port().isOpen() && form->isEnabled() &&
               form->engine().status() == link::LinkStatus::NotConnected;
    }

    link::TransactionEngine& engine() { return form->engine(); }
    panel::PanelControls& c() { return form->controls(); }

    PortDirectory ports; // before the window: its scans see only this directory
    RecordingMessages messages;
    std::unique_ptr<MainForm> form;
    bool recordFrames = true;
    QList<QByteArray> frames;
    QList<qsizetype> framesAtMessage;
};

} // namespace qrm::test
