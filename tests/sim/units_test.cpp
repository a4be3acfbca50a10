// Many units in one qrm460-sim process, each on its own TCP port of 127.0.0.1.

#include "tests/support/locale_env.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Turns hex text into bytes, so the requests and answers below read as fixed byte sequences.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}
const QByteArray kIdentify = hex("CDE20000006E");
const QByteArray kReadVolume = hex("CD0106000000");
// Drops the last byte of a fixed six-byte request and appends the value in its place:
// writeVolume(0x2A) gives the same first five bytes followed by 0x2A.
QByteArray writeVolume(int value) {
    return hex("CD0206000000").chopped(1) + char(value);
}

// Owns one simulator process per test and the sockets opened to it; ports[K-1] holds the port of
// unit K as read from the simulator's output, so startUnits must run before connectTo.
class SimUnits : public ::testing::Test {
protected:
    // Sockets go first, so no client connection is still open when the simulator is told to stop;
    // the bounded wait keeps a hung simulator from outliving the test.
    void TearDown() override {
        sockets.clear();
        if (process) {
            process->terminate();
            process->waitForFinished(5000);
        }
    }

    QProcess& start(const QStringList& args) {
        process = std::make_unique<QProcess>();
        // English output keeps the "unit K: PORT" and "Ctrl-C" lines matchable whatever the
        // machine's locale.
        process->setProcessEnvironment(qrm::test::inEnglish());
        process->start(QStringLiteral(QRM460_SIM), args);
        return *process;
    }

    // Starts a simulator of `count` units on free ports and takes the port of each from its "unit K: PORT"
    // lines.
    void startUnits(int count, QStringList more = {}) {
        // Port 0 leaves the choice of each unit's port to the system; the caller's extra options
        // follow the fixed ones.
        QProcess& p = start(QStringList{"--tcp", "0", "--units", QString::number(count), "--no-pace"} + more);
        const QRegularExpression unitLine(QStringLiteral("^unit (\\d+): (\\d+)$"));
        // Each line must name the next unit in order: with count 3 the lines must say unit 1, 2,
        // 3, and any other line fails the test showing that line.
        while (int(ports.size()) < count) {
            // A line may arrive in pieces; wait until a whole one is buffered, reporting the
            // simulator's stderr if none comes within five seconds.
            while (!p.canReadLine())
                ASSERT_TRUE(p.waitForReadyRead(5000)) << p.readAllStandardError().toStdString();
            const QString line = QString::fromLocal8Bit(p.readLine()).trimmed();
            const QRegularExpressionMatch m = unitLine.match(line);
            ASSERT_TRUE(m.hasMatch()) << line.toStdString();
            ASSERT_EQ(m.captured(1).toInt(), int(ports.size()) + 1);
            ports.push_back(quint16(m.captured(2).toUInt()));
        }
        // One more line follows the last unit's line, and it must carry the stop hint.
        while (!p.canReadLine())
            ASSERT_TRUE(p.waitForReadyRead(5000));
        EXPECT_TRUE(p.readLine().contains("Ctrl-C stops them"));
    }

    // Unit numbers are 1-based; a number beyond the started units makes ports.at throw. The socket
    // stays in the fixture until TearDown, so the returned reference stays valid across later
    // connects.
    QTcpSocket& connectTo(int unit) {
        sockets.push_back(std::make_unique<QTcpSocket>());
        QTcpSocket& s = *sockets.back();
        s.connectToHost(QHostAddress::LocalHost, ports.at(std::size_t(unit - 1)));
        EXPECT_TRUE(s.waitForConnected(5000)) << "unit " << unit;
        return s;
    }

    // One request and its one-byte answer.
    static QByteArray ask(QTcpSocket& s, const QByteArray& request) {
        s.write(request);
        s.flush();
        while (s.bytesAvailable() < 1)
            if (!s.waitForReadyRead(3000))
                return {};
        return s.read(1);
    }

    std::unique_ptr<QProcess> process;
    std::vector<quint16> ports;
    // unique_ptr keeps each socket at a fixed address while the vector grows.
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
};

TEST_F(SimUnits, EveryUnitAnswersIdentificationOnItsOwnPort) {
    startUnits(4);
    // Sorting puts equal ports side by side, so std::unique returns end only when all four ports
    // differ.
    std::vector<quint16> distinct = ports;
    std::sort(distinct.begin(), distinct.end());
    EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end());
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(ask(connectTo(k), kIdentify), hex("6E")) << "unit " << k;
}

TEST_F(SimUnits, AWriteToOneUnitIsNotSeenOnAnother) {
    startUnits(2);
    QTcpSocket& one = connectTo(1);
    QTcpSocket& two = connectTo(2);
    const QByteArray before = ask(two, kReadVolume);
    ASSERT_EQ(before.size(), 1);
    // Adding 7 modulo 0x60 always gives a value below 0x60 that differs from before; a reading of
    // 0x5D gives 100 % 96 = 4.
    const int changed = (quint8(before.at(0)) + 7) % 0x60;
    // The write goes to unit 1 only; unit 2 must still read the value it had before.
    EXPECT_EQ(ask(one, writeVolume(changed)), hex("33"));
    EXPECT_EQ(ask(one, kReadVolume), QByteArray(1, char(changed)));
    EXPECT_EQ(ask(two, kReadVolume), before);
}

TEST_F(SimUnits, ALostConnectionToOneLeavesTheOthersServed) {
    startUnits(3);
    QTcpSocket& one = connectTo(1);
    QTcpSocket& two = connectTo(2);
    ASSERT_EQ(ask(one, kIdentify), hex("6E"));
    ASSERT_EQ(ask(two, kIdentify), hex("6E"));
    // A half-sent request followed by a dropped socket must neither stop the simulator nor block
    // the other units.
    one.write(kIdentify.left(3)); // cut off halfway through a request
    one.flush();
    one.abort();
    EXPECT_EQ(ask(two, kIdentify), hex("6E"));
    EXPECT_EQ(ask(connectTo(3), kIdentify), hex("6E"));
    EXPECT_EQ(ask(connectTo(1), kIdentify), hex("6E")) << "the lost unit takes a new connection";
    EXPECT_EQ(process->state(), QProcess::Running);
}

// The fault applies to every unit, each counting its own writes.
TEST_F(SimUnits, IgnoredWriteIsLostOnEachUnitOnItsOwn) {
    startUnits(2, {"--ignore-write", "2"});
    QTcpSocket& one = connectTo(1);
    QTcpSocket& two = connectTo(2);
    // With --ignore-write 2, the second write on a unit still gets the usual answer but leaves the
    // value alone: unit 1 keeps 0x11 after writing 0x12, then takes 0x13.
    EXPECT_EQ(ask(one, writeVolume(0x11)), hex("33"));
    EXPECT_EQ(ask(one, writeVolume(0x12)), hex("33"));
    EXPECT_EQ(ask(one, kReadVolume), hex("11"));
    EXPECT_EQ(ask(one, writeVolume(0x13)), hex("33"));
    EXPECT_EQ(ask(one, kReadVolume), hex("13"));
    // Unit 2 keeps its own count from zero, so its first write holds and its second, 0x22, is the
    // one lost.
    EXPECT_EQ(ask(two, writeVolume(0x21)), hex("33"));
    EXPECT_EQ(ask(two, kReadVolume), hex("21"));
    EXPECT_EQ(ask(two, writeVolume(0x22)), hex("33"));
    EXPECT_EQ(ask(two, kReadVolume), hex("21"));
}

// One command line the simulator must refuse: its arguments, the expected exit code, and the text
// stderr must begin with.
struct Refusal {
    QStringList args;
    int exitCode;
    const char* says;
};

TEST_F(SimUnits, RefusalsSayWhyAndStartNothing) {
    // A port of the range held by someone else: the whole simulator stops, naming the unit.
    QTcpServer holder;
    quint16 taken = 0;
    // Looks, from 20000 in steps of 97, for a base where base+1 can be held here while base is
    // still free. The probe on base closes at the end of each pass, so unit 1 can bind base and
    // the last case expects unit 2 to fail.
    for (quint16 base = 20000; base < 60000 && taken == 0; base += 97) {
        QTcpServer free;
        if (holder.listen(QHostAddress::LocalHost, base + 1) && free.listen(QHostAddress::LocalHost, base))
            taken = base;
        else
            holder.close();
    }
    // If no such pair exists below 60000, the test stops here instead of running the listen case
    // with port 0.
    ASSERT_NE(taken, 0);
    QTemporaryDir dir;
    // Option conflicts are expected to exit with code 2, a failed listen with code 1.
    const Refusal cases[] = {
        {{"--port", "3", "--units", "2"}, 2, "qrm460-sim: --units needs --tcp or --rfc2217"},
        {{"--units", "2"}, 2, "qrm460-sim: --units needs --tcp or --rfc2217"},
        {{"--tcp", "0", "--units", "2", "--dump", dir.filePath("d.txt")},
         2,
         "qrm460-sim: --dump writes one unit's settings and cannot go with --units"},
        {{"--rfc2217", QString::number(taken), "--units", "3"},
         1,
         "qrm460-sim: unit 2: cannot listen on 127.0.0.1"},
    };
    for (const Refusal& c : cases) {
        // start replaces the previous process, so each case runs in a fresh simulator.
        QProcess& p = start(QStringList{"--no-pace"} + c.args);
        ASSERT_TRUE(p.waitForFinished(5000)) << c.args.join(' ').toStdString();
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(err.startsWith(QLatin1String(c.says))) << err.toStdString();
        // Without the "Ctrl-C" hint on stdout, the simulator never announced running units.
        EXPECT_FALSE(p.readAllStandardOutput().contains("Ctrl-C")) << c.args.join(' ').toStdString();
    }
}

} // namespace
