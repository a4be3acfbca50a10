/*
 * Drives SettingsTransfer against a simulated unit on a pseudo-terminal and checks the bytes it
 * sends, what it leaves in the store and how it ends. A read sends 211 one-byte requests in a
 * fixed order: the bank slots, then the device switches and power-on groups. Each answer goes into
 * the store as it arrives. An upload sends the same 211 values and then a closing frame. The cases
 * cover a full read and a full upload, answers a device setting takes or refuses, a unit that
 * stops answering partway, the pause after a mute-off frame, and a link that is down before
 * anything starts.
 */
#include "i18n/link_text.h"
#include "transfer/settings_transfer.h"

#include "tests/transfer/transfer_fixture.h"

#include <QElapsedTimer>
#include <QSignalSpy>

using namespace qrm;
using namespace qrm::params;
using qrm::test::frame;
using qrm::test::LinkedUnit;
using qrm::transfer::SettingsTransfer;

namespace {

// A unit whose every setting differs from the factory's (and stays below 252, which it cannot send).
PresetStore sourceStore() {
    // Each value is 20 + 11·preset + 7·slot + the bank's enum value, so neighbouring slots and
    // presets never share a value; music preset 1, slot 2, for instance, gets 45 plus that enum
    // value.
    PresetStore store = test::factoryStore();
    for (Bank bank : kBanks) {
        const BankShape shape = bankShape(bank);
        for (int p = 0; p < shape.presetCount; ++p)
            for (int s = 0; s < shape.slotCount; ++s)
                store.setValue(bank, p, s, static_cast<std::uint8_t>(20 + 11 * p + 7 * s + int(bank)));
    }
    // Mute, exciter, input select and the three power-on groups are moved off their factory
    // values, so a read that fetches them shows a visible change.
    store.device.mute = store.device.exciter = true;
    store.device.inputSelect = 2;
    // Each triple is one volume group's minimum, maximum and mode, for groups 0, 1 and 2 in that
    // order.
    store.device.powerOn = {{{10, 70, 3}, {5, 60, 5}, {0, 79, 7}}};
    return store;
}

// What a read leaves in a factory store: everything of the source except what is not read.
PresetStore readResult(const PresetStore& source) {
    PresetStore expected = source;
    // No read frame names the master volume or the music key, so both keep whatever the factory
    // store held before the read.
    expected.device.masterVolume = test::factoryStore().device.masterVolume;
    expected.device.musicKey = test::factoryStore().device.musicKey;
    return expected;
}

int lastProgress(const QSignalSpy& spy) {
    // -1 stands for no progress signal at all, so a missing final emission fails the check against
    // 100.
    return spy.isEmpty() ? -1 : spy.last().at(0).toInt();
}

TEST(ReadAllSettings, ReadsEveryValueInOrderAndEndsAtFullProgress) {
    LinkedUnit link;
    const PresetStore source = sourceStore();
    // The simulated unit holds the source values, so every answer it gives comes from sourceStore.
    link.unit.unit().loadState(sim::stateOfStore(source));
    PresetStore store = test::factoryStore();
    QSignalSpy progress(link.engine.get(), &link::TransactionEngine::progress);

    SettingsTransfer transfer(*link.engine, store);
    EXPECT_EQ(transfer.ReadAllSettings().fault(), qrm::Fault::None);

    const QList<QByteArray>& r = link.requests();
    // 211 is 198 bank-slot frames (music 0–107, mic 108–161, KTV 162–177, EFF 178–197) plus 13
    // device frames: mute, lock, exciter, input select, and minimum, maximum and mode for each of
    // the three groups.
    ASSERT_EQ(r.size(), 211);
    // frame(command, group, preset, address, value): command 1 reads, and a read always sends 0 as
    // its value.
    EXPECT_EQ(r[0], frame(1, 0, 0, slotSpec(Bank::Music, 0).address, 0));
    // Slots 16 and 17 have addresses 21 and 28, which lie below earlier slots' addresses (slot 7
    // is at 29), yet they are still read at positions 16 and 17.
    ASSERT_EQ(controlName(slotSpec(Bank::Music, 16)), "C_FlagBar2");
    EXPECT_EQ(r[16], frame(1, 0, 0, slotSpec(Bank::Music, 16).address, 0));
    EXPECT_EQ(r[17], frame(1, 0, 0, slotSpec(Bank::Music, 17).address, 0));
    // Frame 18 starts music preset 1, because each music preset has 18 slots.
    EXPECT_EQ(r[18], frame(1, 0, 1, slotSpec(Bank::Music, 0).address, 0));
    EXPECT_EQ(r[108], frame(1, 1, 0, slotSpec(Bank::Mic, 0).address, 0));
    EXPECT_EQ(r[162], frame(1, 2, 0, slotSpec(Bank::Ktv, 0).address, 0));
    // EFF shares group 2 with KTV and is told apart by its preset bytes, 20 and 21.
    EXPECT_EQ(r[178], frame(1, 2, 20, slotSpec(Bank::Eff, 0).address, 0));
    EXPECT_EQ(r[197], frame(1, 2, 21, slotSpec(Bank::Eff, 9).address, 0));
    // After the slots come the switches (group 7 mute, 8 lock, 10 exciter, 12 input select), then
    // each volume group in b4 order as minimum (4), maximum (5) and mode (3).
    EXPECT_EQ(r.mid(198),
              (QList<QByteArray>{frame(1, 7, 0, 0, 0), frame(1, 8, 0, 0, 0), frame(1, 10, 0, 0, 0),
                                 frame(1, 12, 0, 0, 0), frame(1, 4, 0, 0, 0), frame(1, 5, 0, 0, 0),
                                 frame(1, 3, 0, 0, 0), frame(1, 4, 0, 1, 0), frame(1, 5, 0, 1, 0),
                                 frame(1, 3, 0, 1, 0), frame(1, 4, 0, 2, 0), frame(1, 5, 0, 2, 0),
                                 frame(1, 3, 0, 2, 0)}));

    EXPECT_EQ(store, readResult(source));
    // All 211 answers were stored, progress reached 100 and no link-loss message was raised.
    EXPECT_EQ(transfer.answersStored(), 211);
    EXPECT_EQ(lastProgress(progress), 100);
    EXPECT_FALSE(link.engine->transferActive());
    EXPECT_TRUE(link.messages.entries.empty());
}

TEST(ReadAllSettings, DeviceAnswersSetTheirSwitches) {
    struct Case {
        int group;
        std::uint8_t answer;
        std::function<bool(const DeviceSettings&)> holds;
    };
    // Mute is on for any non-zero answer (1, 2 and 255 alike), and an input-select answer of 5
    // becomes kNoInput.
    const std::vector<Case> cases{
        {group::Mute, 0, [](const DeviceSettings& d) { return !d.mute; }},
        {group::Mute, 1, [](const DeviceSettings& d) { return d.mute; }},
        {group::Mute, 2, [](const DeviceSettings& d) { return d.mute; }},
        {group::Mute, 255, [](const DeviceSettings& d) { return d.mute; }},
        {group::Lock, 0, [](const DeviceSettings& d) { return !d.lock; }},
        {group::Exciter, 7, [](const DeviceSettings& d) { return d.exciter; }},
        {group::InputSelect, 0, [](const DeviceSettings& d) { return d.inputSelect == 0; }},
        {group::InputSelect, 5, [](const DeviceSettings& d) { return d.inputSelect == kNoInput; }},
    };
    for (const Case& c : cases) {
        LinkedUnit link;
        link.unit.unit().loadState(sim::stateOfStore(test::factoryStore()));
        // request[2] is the group byte, after the 0xCD header and the command. Requests of the
        // chosen group get the scripted byte; every other request gets the simulator's own answer.
        // This is how 255, which the simulator never sends, reaches the engine.
        link.scriptAnswers([&](const QByteArray& request) -> std::optional<QByteArray> {
            if (request[2] == char(c.group))
                return QByteArray(1, char(c.answer));
            return std::nullopt;
        });
        PresetStore store = test::factoryStore();
        store.device.mute = c.answer == 0; // the opposite of what the answer means
        // Lock starts on, so the case answering 0 proves the read cleared it rather than leaving
        // it alone.
        store.device.lock = true;
        SettingsTransfer transfer(*link.engine, store);
        EXPECT_EQ(transfer.ReadAllSettings().fault(), qrm::Fault::None);
        EXPECT_TRUE(c.holds(store.device)) << c.group << " answered " << int(c.answer);
    }
}

TEST(ReadAllSettings, APowerOnAnswerTheSettingCannotHoldStopsTheRead) {
    // volumeGroup is both the refused request's b4 byte and the index into powerOn. framesSent
    // counts the requests up to and including the refused one.
    struct Case {
        int group, volumeGroup, answer, framesSent;
        PowerOnSetting left; // the refused value keeps the factory's
    };
    // A refused maximum leaves its whole range as it was: the minimum read before it is not applied alone.
    const Case cases[] = {{group::PowerOnMaximum, 1, 81, 207, {30, 80, 0}},
                          {group::PowerOnMode, 2, 8, 211, {0, 79, 0}}};
    // The group-1 maximum is request 207: index 206 is 198 plus mute, lock, exciter, input, the
    // three group-0 frames and the group-1 minimum. So 206 answers are stored, and group 1 keeps
    // the factory {30, 80, 0} even though its minimum 5 was read. The group-2 mode is the last
    // request, 211; group 2 takes the source's 0 and 79 but keeps the factory mode.
    for (const Case& c : cases) {
        LinkedUnit link;
        link.unit.unit().loadState(sim::stateOfStore(sourceStore()));
        // Overwrites just the unit value this case refuses: its group, preset 0, at the volume
        // group's address.
        link.unit.unit().setValue(c.group, 0, c.volumeGroup, c.answer);
        PresetStore store = test::factoryStore();
        SettingsTransfer transfer(*link.engine, store);
        const qrm::Result<> read = transfer.ReadAllSettings();
        EXPECT_EQ(read.fault(), qrm::Fault::BadData);
        // failure().number is 1-based: it is the refused request's position among those sent.
        EXPECT_EQ(read.failure().number, c.framesSent) << "the request that failed";
        EXPECT_EQ(link.requests().size(), c.framesSent);
        EXPECT_EQ(transfer.answersStored(), c.framesSent - 1);
        EXPECT_EQ(store.device.powerOn[std::size_t(c.volumeGroup)], c.left);
        // Refused data ends the read but not the link, which stays up with no transfer active.
        EXPECT_TRUE(link.engine->linkUp());
        EXPECT_FALSE(link.engine->transferActive());
    }
}

TEST(ReadAllSettings, AUnitSilentAtFrame50LeavesTheFirst49ValuesStored) {
    sim::UnitOptions options;
    // The simulator answers 49 requests and then stays silent, so the 50th goes unanswered.
    options.silentAfter = 49;
    LinkedUnit link(options);
    const PresetStore source = sourceStore();
    link.unit.unit().loadState(sim::stateOfStore(source));
    PresetStore store = test::factoryStore();

    SettingsTransfer transfer(*link.engine, store);
    const qrm::Result<> read = transfer.ReadAllSettings();
    EXPECT_EQ(read.fault(), qrm::Fault::LinkLost);
    EXPECT_EQ(read.failure().number, 50) << "the request that failed";
    EXPECT_EQ(link.requests().size(), 50);
    EXPECT_EQ(transfer.answersStored(), 49);
    // 49 values: music presets 0 and 1 whole, preset 2 up to slot 12.
    PresetStore expected = test::factoryStore();
    // Request i (0-based) reads music preset i / 18, slot i % 18. For example, i = 48 is preset 2,
    // slot 12, the last one answered.
    for (int i = 0; i < 49; ++i)
        expected.setValue(Bank::Music, i / 18, i % 18, source.value(Bank::Music, i / 18, i % 18));
    EXPECT_EQ(store, expected);
    // Unlike refused data, a lost link posts one link-loss text, takes the link down and closes
    // the port.
    EXPECT_EQ(link.messages.texts(), QStringList{i18n::linkLostText()});
    EXPECT_FALSE(link.engine->linkUp());
    EXPECT_FALSE(link.port.isOpen());
    EXPECT_FALSE(link.engine->transferActive());
}

TEST(UploadAllSettings, SendsEveryValueThenTheClosingFrame) {
    LinkedUnit link;
    // The unit starts empty, so every value it holds afterwards must have come from this upload.
    link.unit.unit().loadState({});
    PresetStore store = sourceStore();
    // kNoInput goes out as 3 in the input-select frame checked below.
    store.device.inputSelect = kNoInput;
    QSignalSpy progress(link.engine.get(), &link::TransactionEngine::progress);

    EXPECT_EQ(SettingsTransfer(*link.engine, store).UploadAllSettings().fault(), qrm::Fault::None);

    const QList<QByteArray>& r = link.requests();
    // 212 is the 211 value frames plus the closing 0xEF frame.
    ASSERT_EQ(r.size(), 212);
    // Upload frames carry command 0, the slot's address from the store in byte 4 and the store's
    // value in byte 5.
    EXPECT_EQ(r[0], frame(0, 0, 0, store.address(Bank::Music, 0), store.value(Bank::Music, 0, 0)));
    EXPECT_EQ(r[178], frame(0, 2, 20, store.address(Bank::Eff, 0), store.value(Bank::Eff, 0, 0)));
    // Frames 207 to 210 are mute 1, lock 0, exciter 1 and input select 3. An upload sends the
    // power-on groups before the switches, whereas a read sends them after.
    EXPECT_EQ(r.mid(207, 4), (QList<QByteArray>{frame(0, 7, 0, 0, 1), frame(0, 8, 0, 0, 0),
                                                frame(0, 10, 0, 0, 1), frame(0, 12, 0, 0, 3)}));
    EXPECT_EQ(r.last(), frame(0xEF, 0, 0, 0, 0));
    // Byte 1 of each of the 211 value frames is the upload command, 0.
    for (const QByteArray& f : r.first(211))
        EXPECT_EQ(f[1], 0) << f.toHex().toStdString();
    // The unit now holds every value the upload carries (not the master volumes nor the key).
    for (const UnitValue& v : unitState(store)) {
        // The upload carries no master volume or music key, so the unit's values for those are not
        // compared.
        if (v.group != group::MasterVolume && v.group != group::MusicKey) {
            EXPECT_EQ(link.unit.unit().value(v.group, v.preset, v.address), v.value)
                << v.group << "/" << v.preset << "/" << v.address;
        }
    }
    EXPECT_EQ(lastProgress(progress), 100);
    EXPECT_FALSE(link.engine->transferActive());
    EXPECT_TRUE(link.messages.entries.empty());
}

TEST(UploadAllSettings, MuteOffPausesTheMuteFrame) {
    link::LinkTiming timing = LinkedUnit::shortTimings();
    // Only the pause after a zero-valued frame gets its default length; every other timing stays
    // short.
    timing.zeroPauseMs = link::LinkTiming{}.zeroPauseMs;
    LinkedUnit link({}, timing);
    PresetStore store = sourceStore();
    // From the mute frame to the next one: a busy machine can only make it longer, so the pause is measured
    // on its own rather than as a difference of two whole uploads.
    auto afterTheMuteFrame = [&](bool mute) -> qint64 {
        // The mute flag decides whether the mute frame carries 0, and so whether the pause
        // applies.
        store.device.mute = mute;
        QElapsedTimer clock;
        clock.start();
        QList<std::pair<QByteArray, qint64>> written;
        // Records each written frame with the time since the upload started; the difference across
        // the mute frame is the pause.
        const auto seen = QObject::connect(link.engine.get(), &link::TransactionEngine::frameWritten,
                                           [&](const QByteArray& f) {
                                               written.append({f, clock.elapsed()});
                                           });
        EXPECT_EQ(SettingsTransfer(*link.engine, store).UploadAllSettings().fault(), qrm::Fault::None);
        // The lambda captures this call's locals by reference, so the connection has to be removed
        // before they go out of scope.
        QObject::disconnect(seen);
        // Byte 1 of a frame is the command and byte 2 the group; the returned gap runs from the
        // mute frame to the frame after it.
        for (qsizetype i = 0; i + 1 < written.size(); ++i)
            if (written[i].first.at(1) == char(protocol::command::Upload) &&
                written[i].first.at(2) == char(protocol::group::Mute))
                return written[i + 1].second - written[i].second;
        ADD_FAILURE() << "no mute frame among " << written.size() << " frames";
        return 0;
    };
    // With mute off, the gap after the mute frame must reach at least 1500 ms less the 50 ms
    // margin; with mute on, it must stay below that.
    EXPECT_GE(afterTheMuteFrame(false), 1500 - 50); // the timer's granularity gives the margin
    EXPECT_LT(afterTheMuteFrame(true), 1500 - 50);
}

TEST(UploadAllSettings, AnUnansweredFrameEndsTheUpload) {
    struct Case {
        int silentAfter;
        qsizetype framesSent;
    };
    // silentAfter 99 loses the link on request 100, a value frame. silentAfter 211 answers every
    // value and loses the link on the closing frame, request 212.
    for (const Case c : {Case{99, 100}, Case{211, 212}}) {
        sim::UnitOptions options;
        options.silentAfter = c.silentAfter;
        LinkedUnit link(options);
        PresetStore store = sourceStore();
        EXPECT_EQ(SettingsTransfer(*link.engine, store).UploadAllSettings().fault(), qrm::Fault::LinkLost);
        const QList<QByteArray>& r = link.requests();
        ASSERT_EQ(r.size(), c.framesSent);
        // The closing frame goes out only after 211 acknowledgements.
        EXPECT_EQ(r.last() == frame(0xEF, 0, 0, 0, 0), c.framesSent == 212);
        EXPECT_EQ(link.messages.texts(), QStringList{i18n::linkLostText()});
        EXPECT_FALSE(link.engine->linkUp());
        EXPECT_FALSE(link.engine->transferActive());
    }
}

TEST(SettingsTransfer, NothingIsSentWithoutAUnit) {
    LinkedUnit link;
    // With the link marked down, both directions fail at once with NotConnected: nothing reaches
    // the port and the store is unchanged.
    link.engine->setLinkUp(false);
    PresetStore store = test::factoryStore();
    const PresetStore before = store;
    SettingsTransfer transfer(*link.engine, store);
    EXPECT_EQ(transfer.ReadAllSettings().fault(), qrm::Fault::NotConnected);
    EXPECT_EQ(transfer.UploadAllSettings().fault(), qrm::Fault::NotConnected);
    EXPECT_TRUE(link.requests().isEmpty());
    EXPECT_EQ(store, before);
}

} // namespace
