// A noisy line: stray bytes after every answer, the unit's own 0xFE and 0xFC inside counted answers and
// junk before acknowledgements. The data still lands where it belongs and the notices are acted upon.

#include "tests/faults/line_fixture.h"

#include "controls/C_Button/c_button.h"
#include "controls/C_OptionEx/c_option_ex.h"

#include <random>

namespace {

using qrm::params::Bank;
using qrm::params::PresetStore;
using qrm::sim::kKeepAlive;
using qrm::sim::kKeyReset;
using qrm::test::PanelOnTheLine;

// The unit's answers come from a protocol core of the test's own, each written in one piece together with
// the noise around it, so the noise never reaches the panel after it has sent its next request (where no
// panel could tell it from an answer).
class NoisyUnit {
public:
    explicit NoisyUnit(PanelOnTheLine& w) {
        qrm::sim::UnitOptions mute;
        mute.silentAfter = 0; // the pseudo-terminal side only passes requests on
        pty_ = w.plugIn(1, mute);
        core.loadState(qrm::sim::factoryState());
        QObject::connect(pty_.get(), &qrm::sim::PtyUnit::requestReceived, pty_.get(),
                         [this](const QByteArray& request) { respond(request); });
    }

    qrm::sim::Unit core;
    int keyResetsSent = 0;
    int echoesSent = 0;

private:
    QByteArray noise(bool mayAcknowledge) {
        QByteArray out;
        for (int n = int(rng_() % 4); n > 0; --n) {
            auto b = char(rng_() % 256);
            if (!mayAcknowledge && quint8(b) == qrm::sim::kAck)
                continue;
            out += b;
        }
        return out;
    }

    QByteArray notices() {
        static const QByteArray choices[] = {"", "\xFC", "\xFE", "\xFC\xFE", "\xFE\xFC"};
        return choices[rng_() % std::size(choices)];
    }

    void respond(const QByteArray& request) {
        QByteArray out;
        if (request.size() == qrm::sim::kFrameSize) {
            const auto command = quint8(request.at(1));
            const auto group = quint8(request.at(2));
            if (command == qrm::sim::Read)
                out += notices(); // inside the counted answer: before its data byte
            else if (command != qrm::sim::Identify && group != qrm::sim::MusicKey)
                out += noise(false); // before an acknowledgement: anything but 0x33
        }
        out += core.feed(request) + noise(true);
        keyResetsSent += int(out.count(char(kKeyReset)));
        echoesSent += int(out.count(char(kKeepAlive)));
        pty_->sendUnsolicited(out);
    }

    std::unique_ptr<qrm::sim::PtyUnit> pty_;
    std::mt19937 rng_{460};
};

// Distinct values everywhere, all of them values the settings can hold.
PresetStore patternStore(PresetStore store) {
    for (Bank bank : {Bank::Music, Bank::Mic, Bank::Ktv, Bank::Eff}) {
        const auto shape = qrm::params::bankShape(bank);
        for (int p = 0; p < shape.presetCount; ++p)
            for (int s = 0; s < shape.slotCount; ++s)
                store.setValue(bank, p, s, std::uint8_t((int(bank) * 53 + p * 17 + s * 5 + 1) % 200));
    }
    auto& d = store.device;
    d.mute = d.lock = d.exciter = true;
    d.inputSelect = 2;
    for (int g = 0; g < qrm::params::kVolumeGroups; ++g) {
        EXPECT_TRUE(qrm::params::setPowerOnRange(d, g, 11 + g, 66 + g));
        EXPECT_TRUE(qrm::params::setPowerOnMode(d, g, 3 + g));
    }
    return store;
}

int selectedKey(PanelOnTheLine& w) {
    for (int k = 0; k < 11; ++k)
        if (w.c().keyButtons[std::size_t(k)]->value())
            return k;
    return -1;
}

TEST(FaultStrayBytes, DataLandsWhereItBelongsAndTheNoticesAreActedUpon) {
    PanelOnTheLine w;
    NoisyUnit unit(w);
    int keyResets = 0;
    int echoes = 0;
    QObject::connect(&w.engine(), &qrm::link::TransactionEngine::keyReset, [&] { ++keyResets; });
    QObject::connect(&w.engine(), &qrm::link::TransactionEngine::keepAliveEcho, [&] { ++echoes; });
    ASSERT_TRUE(w.waitConnected());

    // A key away from natural, accepted by the unit, so that a later notice has something to undo.
    emit w.c().keyButtons[8]->Click();
    EXPECT_EQ(unit.core.musicKey(), 8);

    const PresetStore pattern = patternStore(w.form->store());
    unit.core.loadState(qrm::sim::stateOfStore(pattern));
    emit w.c().commandButtons[0]->Click(); // read all
    const PresetStore& read = w.form->store();
    EXPECT_EQ(read.MusicPresets, pattern.MusicPresets);
    EXPECT_EQ(read.MicPresets, pattern.MicPresets);
    EXPECT_EQ(read.KtvPresets, pattern.KtvPresets);
    EXPECT_EQ(read.EffPresets, pattern.EffPresets);
    EXPECT_EQ(read.device.mute, pattern.device.mute);
    EXPECT_EQ(read.device.lock, pattern.device.lock);
    EXPECT_EQ(read.device.exciter, pattern.device.exciter);
    EXPECT_EQ(read.device.inputSelect, pattern.device.inputSelect);
    EXPECT_EQ(read.device.powerOn, pattern.device.powerOn);

    unit.core.loadState({});
    w.frames.clear();
    emit w.c().commandButtons[1]->Click(); // upload all
    EXPECT_EQ(w.frames.size(), 212);
    for (const qrm::sim::StateEntry& e : qrm::sim::stateOfStore(w.form->store())) {
        if (e.group == qrm::sim::MasterVolume || e.group == qrm::sim::MusicKey)
            continue; // not part of an upload
        EXPECT_EQ(unit.core.value(e.group, e.preset, e.address), e.value)
            << e.group << "/" << e.preset << "/" << e.address;
    }

    ASSERT_TRUE(QTest::qWaitFor([&] { return echoes == unit.echoesSent && echoes > 0; }, 2000));
    EXPECT_GT(unit.keyResetsSent, 0);
    EXPECT_EQ(keyResets, unit.keyResetsSent);
    EXPECT_EQ(selectedKey(w), 5);
    EXPECT_EQ(w.form->store().device.musicKey, 5);
    EXPECT_TRUE(w.messages.entries.empty());
    EXPECT_TRUE(w.engine().linkUp());
}

// A key-reset notice (0xFE) during a read of all settings returns only the key to natural: the device
// settings already read stay, though the controls show them only at the end of the read.
TEST(FaultStrayBytes, AKeyResetNoticeDuringAReadKeepsTheDeviceSettingsRead) {
    PanelOnTheLine w;
    const auto unit = w.plugIn(1);
    ASSERT_TRUE(w.waitConnected());
    const PresetStore pattern = patternStore(w.form->store());
    unit->unit().loadState(qrm::sim::stateOfStore(pattern));
    // Just before the answer to the last read, the effect group's power-on mode.
    QObject::connect(unit.get(), &qrm::sim::PtyUnit::requestReceived, [&](const QByteArray& request) {
        if (request == QByteArray::fromHex("cd0103000200"))
            unit->sendKeyReset();
    });
    emit w.c().commandButtons[0]->Click();

    const auto& d = w.form->store().device;
    EXPECT_EQ(d.powerOn, pattern.device.powerOn);
    EXPECT_EQ((std::array{d.mute, d.lock, d.exciter}), (std::array{true, true, true}));
    EXPECT_EQ(d.inputSelect, 2);
    EXPECT_TRUE(w.c().muteLockResetButtons[0]->value()); // the mute button
    EXPECT_EQ(d.musicKey, 5);
    EXPECT_TRUE(w.messages.entries.empty());
}

} // namespace
