/*
 * End-to-end tests that run the control tool and simulator binaries as child processes, then check
 * their exit codes, standard streams and saved files when units are reached over the network. A
 * fixture writes a known state file in SetUp and starts simulators that stay alive until TearDown.
 * It runs the tool with a blocking wait, or inside an event loop when the peer is a FakeServer in
 * this process that must keep answering. The cases cover a ser2net bridge in raw and RFC 2217
 * modes, a fleet of eight TCP simulators with one that goes silent, option checks, a hostile port
 * list, and peers that are no unit.
 */
#include "params/factory_defaults.h"
#include "tests/link/link_fixture.h"
#include "tests/net/ser2net_fixture.h"
#include "tests/support/locale_env.h"
#include "transfer/config_file.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {

using qrm::params::Bank;
using qrm::params::PresetStore;

// Returns an empty array when the file cannot be opened, so callers assert the tool's exit code
// before comparing contents.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A device server written for the test: greets each client with `greeting` (then closes if told), answers
// the identification as a QRM-460 when told, and closes at the first other request when told.
class FakeServer : public QObject {
public:
    // Listens on a port the OS picks on the loopback address. Each accepted client is deleted when
    // it disconnects, gets the greeting at once, and is dropped right after it when
    // closeAfterGreeting is set. The settings are read only when a client connects, so a test may
    // set them after construction as long as it does so before the tool connects.
    FakeServer() {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = server_.nextPendingConnection()) {
                connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
                connect(client, &QTcpSocket::readyRead, this, [this, client] { answer(client); });
                client->write(greeting);
                if (closeAfterGreeting)
                    client->disconnectFromHost();
            }
        });
    }
    QString address(const char* scheme) const {
        return QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(scheme)).arg(server_.serverPort());
    }

    QByteArray greeting;
    bool closeAfterGreeting = false;
    bool identifies = false;

private:
    // Always drains the socket. With identifies off, nothing is ever answered. Otherwise, a
    // request holding the two-byte sequence gets a one-byte reply, and any other request holding
    // the first of those bytes closes the connection, which the tests use as a link cut during an
    // operation. Requests holding neither byte are ignored.
    void answer(QTcpSocket* client) {
        const QByteArray in = client->readAll();
        if (!identifies)
            return;
        if (in.contains("\xCD\xE2"))
            client->write(QByteArray(1, '\x6E'));
        else if (in.contains('\xCD'))
            client->disconnectFromHost(); // stopped mid-read
    }

    QTcpServer server_;
};

// qrm460-ctl against simulators on the network: through a real ser2net, and a fleet of simulators that
// listen on TCP themselves.
class CtlNetwork : public ::testing::Test {
protected:
    // What one run of the tool left: its exit code and both output streams, decoded with the local
    // 8-bit codec.
    struct Result {
        int exitCode = -1;
        QString out;
        QString err;
    };

    // The state file differs from factory defaults in two preset values and the device lock, so a
    // verify of it against a unit that holds only defaults must fail.
    void SetUp() override {
        ASSERT_TRUE(files.isValid());
        PresetStore store;
        qrm::params::LoadParamAddresses(store);
        qrm::params::LoadFactoryDefaults(store);
        store.setValue(Bank::Music, 2, 5, 77);
        store.setValue(Bank::Ktv, 1, 7, 3);
        store.device.lock = true;
        state = file(QStringLiteral("state.txt"));
        ASSERT_TRUE(qrm::transfer::saveConfig(state, store));
    }

    // Each simulator is sent a terminate request and awaited for up to 5 seconds, so none outlives
    // its test; the unique_ptrs then free the QProcess objects.
    void TearDown() override {
        for (auto& p : sims) {
            p->terminate();
            p->waitForFinished(5000);
        }
    }

    QString file(const QString& name) const { return files.filePath(name); }

    // Starts a simulator without pacing; returns the first line it prints (where it is).
    QString startSim(QStringList args) {
        // Held by unique_ptr so the process object outlives this call and is owned by sims until
        // TearDown.
        auto p = std::make_unique<QProcess>();
        args << QStringLiteral("--no-pace");
        p->setProcessEnvironment(qrm::test::inEnglish());
        p->start(QStringLiteral(QRM460_SIM), args);
        // Waits until a whole line is buffered or 5 seconds pass with no output; an empty line
        // then fails the expectation below instead of hanging.
        while (!p->canReadLine() && p->waitForReadyRead(5000)) {
        }
        const QString line = QString::fromLocal8Bit(p->readLine());
        EXPECT_TRUE(line.contains(QLatin1String("Ctrl-C stops it"))) << line.toStdString();
        // Kept even when the banner is wrong, so TearDown still stops the process.
        sims.push_back(std::move(p));
        return line;
    }

    // For a peer that lives in this process: its events run while the tool does.
    static Result ctlServed(const QStringList& args) {
        // A blocking wait would stall this thread's events, so a FakeServer here could neither
        // accept nor answer. The nested loop runs those events until the tool finishes or 30
        // seconds pass, and the state check below reports the timeout.
        QProcess p;
        p.setProcessEnvironment(qrm::test::inEnglish());
        QEventLoop loop;
        QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        p.start(QStringLiteral(QRM460_CTL), args);
        loop.exec();
        EXPECT_EQ(p.state(), QProcess::NotRunning) << args.join(' ').toStdString();
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
                QString::fromLocal8Bit(p.readAllStandardError())};
    }

    // Blocks without running events, so it is only for peers that live in other processes.
    static Result ctl(const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(qrm::test::inEnglish());
        p.start(QStringLiteral(QRM460_CTL), args);
        EXPECT_TRUE(p.waitForFinished(30000)) << args.join(' ').toStdString();
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
                QString::fromLocal8Bit(p.readAllStandardError())};
    }

    qrm::test::PortDirectory ports;
    qrm::test::ConfigHome config;
    QTemporaryDir files;
    QString state;
    std::vector<std::unique_ptr<QProcess>> sims;
};

// Reads the unit once through its local port and then through ser2net in raw TCP and RFC 2217
// mode, expecting byte-identical files each time.
TEST_F(CtlNetwork, ReadThroughSer2netWritesTheFileOfTheLocalPort) {
    const QString where =
        startSim({QStringLiteral("--port"), QStringLiteral("1"), QStringLiteral("--state"), state});
    // The simulator's first line names the pseudo-terminal it opened; ser2net is pointed at that
    // device.
    const QString device = QRegularExpression(QStringLiteral("(/dev/pts/\\d+)")).match(where).captured(1);
    ASSERT_FALSE(device.isEmpty()) << where.toStdString();
    qrm::test::Ser2net server;
    server.start(device);

    const Result local =
        ctl({QStringLiteral("read"), QStringLiteral("--port"), QStringLiteral("1"), file("local.txt")});
    ASSERT_EQ(local.exitCode, 0) << local.err.toStdString();
    for (const QString& address : {server.raw(), server.telnet()}) {
        const QString saved = file(QStringLiteral("room.txt"));
        // Every run of the tool through ser2net waits first until the previous client has released
        // the device.
        ASSERT_TRUE(server.waitUntilDeviceFree());
        const Result r = ctl({QStringLiteral("read"), QStringLiteral("--port"), address, saved});
        ASSERT_EQ(r.exitCode, 0) << address.toStdString() << r.err.toStdString();
        // The tool must report the address it reached on stderr.
        EXPECT_TRUE(r.err.contains(QStringLiteral("QRM-460 at ") + address)) << r.err.toStdString();
        EXPECT_EQ(contents(saved), contents(file("local.txt"))) << address.toStdString();
        QFile::remove(saved);
    }
    // And the other way: an upload over RFC 2217, checked by a verify over raw TCP.
    const QString factory = file(QStringLiteral("factory.txt"));
    PresetStore store;
    qrm::params::LoadParamAddresses(store);
    qrm::params::LoadFactoryDefaults(store);
    ASSERT_TRUE(qrm::transfer::saveConfig(factory, store));
    ASSERT_TRUE(server.waitUntilDeviceFree());
    EXPECT_EQ(ctl({QStringLiteral("upload"), QStringLiteral("--port"), server.telnet(), factory}).exitCode,
              0);
    ASSERT_TRUE(server.waitUntilDeviceFree());
    EXPECT_EQ(ctl({QStringLiteral("verify"), QStringLiteral("--port"), server.raw(), factory}).exitCode, 0);
    ASSERT_TRUE(server.waitUntilDeviceFree());
    // Exit code 1 here shows that the upload over RFC 2217 took effect: the unit now holds
    // defaults, and the state file differs from them.
    EXPECT_EQ(ctl({QStringLiteral("verify"), QStringLiteral("--port"), server.raw(), state}).exitCode, 1);
}

// Eight simulators on OS-chosen TCP ports; only the fifth is told to go silent after 80 requests.
TEST_F(CtlNetwork, FleetOfEightCompletesAroundTheUnitThatFailsAndSaysWhich) {
    QString list = QStringLiteral("# the second floor\n");
    QStringList addresses;
    for (int i = 1; i <= 8; ++i) {
        // Port 0 lets each simulator bind a free port, which its banner then reports.
        QStringList args{QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--state"), state};
        if (i == 5)
            args << QStringLiteral("--silent-after") << QStringLiteral("80");
        const QString where = startSim(args);
        // Odd rooms get an extra raw= field; the tool must still name them "room N".
        const QString address =
            QRegularExpression(QStringLiteral("(tcp://[0-9.]+:\\d+)")).match(where).captured(1);
        ASSERT_FALSE(address.isEmpty()) << where.toStdString();
        addresses << address;
        // The service's raw= is no business of the tool's: the rooms are named as without it.
        list += i % 2 == 1 ? QStringLiteral("%1 raw=%2  room %3\n").arg(address).arg(4000 + i).arg(i)
                           : QStringLiteral("%1   room %2\n").arg(address).arg(i);
    }
    const QString listFile = file(QStringLiteral("rooms.list"));
    QFile f(listFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(list.toUtf8());
    f.close();

    // Exit code 4 is expected when part of a fleet fails while the rest completes.
    const Result upload = ctl({QStringLiteral("upload"), state, QStringLiteral("--ports"), listFile});
    EXPECT_EQ(upload.exitCode, 4) << upload.out.toStdString() << upload.err.toStdString();
    int ok = 0;
    for (const QString& line : upload.out.split('\n')) {
        // The silent unit's line must say the link was lost and at which request, counted out of
        // the whole upload.
        if (line.startsWith(QStringLiteral("room 5 "))) {
            EXPECT_TRUE(line.contains(QStringLiteral("link lost"))) << line.toStdString();
            EXPECT_TRUE(line.contains(QStringLiteral("stopped answering at request 80 of 212")))
                << line.toStdString();
        } else if (line.startsWith(QStringLiteral("room ")) && line.contains(QStringLiteral(" ok "))) {
            ++ok;
        }
    }
    // Each of the other seven rooms must report ok, so the failure of room 5 did not stop them.
    EXPECT_EQ(ok, 7) << upload.out.toStdString();
    EXPECT_TRUE(upload.err.contains(QStringLiteral("1 of 8 units failed"))) << upload.err.toStdString();

    // A read of the seven that answer: one file per room, each the same as a read of that unit alone.
    addresses.removeAt(4);
    // A new folder is named as one, with its trailing '/'.
    QStringList args{QStringLiteral("read"), file(QStringLiteral("floor2/"))};
    // One --port per unit; the destination path ends in '/', so the tool must create a folder and
    // write one file per unit there.
    for (const QString& a : addresses)
        args << QStringLiteral("--port") << a;
    const Result read = ctl(args);
    ASSERT_EQ(read.exitCode, 0) << read.out.toStdString() << read.err.toStdString();
    // Every simulator loaded the same state, so any single unit's read serves as the reference.
    const Result single =
        ctl({QStringLiteral("read"), QStringLiteral("--port"), addresses.first(), file("one.txt")});
    ASSERT_EQ(single.exitCode, 0);
    for (const QString& a : addresses) {
        const QString name =
            QString(a).remove(QStringLiteral("tcp://")).replace(QLatin1Char(':'), QLatin1Char('-'));
        EXPECT_EQ(contents(file(QStringLiteral("floor2/%1.txt").arg(name))), contents(file("one.txt")))
            << name.toStdString();
    }
}

// No simulator runs here, so each case must be refused from its options alone, with its own exit
// code and message.
TEST_F(CtlNetwork, FleetOptionsAreCheckedBeforeAnythingIsSent) {
    const struct {
        QStringList args;
        int code;
        const char* says;
    } cases[] = {
        {{"get", "mute", "--port", "1", "--port", "2"}, 2, "works on one unit"},
        {{"read", "x", "--port", "1", "--ports", "list"}, 2, "not both"},
        {{"read", "x", "--port", "udp://127.0.0.1:1"}, 2, "rfc2217://"},
        {{"read", "x", "--ports", "/nonexistent/list"}, 5, "cannot read the list of units"},
    };
    for (const auto& c : cases) {
        const Result r = ctl(c.args);
        EXPECT_EQ(r.exitCode, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << r.err.toStdString();
    }
}

// The port list is the user's own file: each bad line is told once with its number, and no kind of file
// holds the tool.
TEST_F(CtlNetwork, PortsTellsEachBadLineOfThePortListAndNoFileHoldsTheTool) {
    config.writePorts(QStringLiteral("# rooms\n"
                                     "2 = tcp://\n"
                                     "3 = tcp://127.0.0.1:18446744073709603717\n"
                                     "5 = %1/com5\n"
                                     "5 = %1/com6\n")
                          .arg(ports.path()));
    const Result listed = ctl({QStringLiteral("ports")});
    const QString conf = config.path() + QStringLiteral("/qrm460/ports.conf");
    for (int line : {2, 3, 5})
        EXPECT_EQ(listed.err.count(QStringLiteral("%1:%2: ").arg(conf).arg(line)), 1)
            << line << listed.err.toStdString();
    EXPECT_EQ(listed.err.count(conf), 3) << listed.err.toStdString();
    // For a repeated name, the first entry is kept and the later one is the line reported.
    EXPECT_TRUE(listed.out.contains(ports.path() + QStringLiteral("/com5"))) << "the first entry of 5 stands";

    const QString fifo = file(QStringLiteral("fifo"));
    // Opening a FIFO that has no writer blocks a plain read. Linking ports.conf to it and passing
    // it as --ports checks that the tool gives up on it with a message instead of waiting.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QFile::remove(conf);
    ASSERT_TRUE(QFile::link(fifo, conf));
    QElapsedTimer clock;
    clock.start();
    const Result scanned = ctl({QStringLiteral("ports")});
    // Ten seconds is the bound for the scan alone.
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(scanned.err.contains(conf)) << scanned.err.toStdString();
    const Result fleet =
        ctl({QStringLiteral("read"), file(QStringLiteral("out")), QStringLiteral("--ports"), fifo});
    EXPECT_NE(fleet.exitCode, 0);
    EXPECT_TRUE(fleet.err.contains(fifo)) << fleet.err.toStdString();
    // The clock keeps running across both runs, so 20 seconds bounds the scan and the fleet read
    // together.
    EXPECT_LT(clock.elapsed(), 20000);
}

// A peer that is plainly no unit is told as what it showed: not as a unit of another model, nor as a unit
// that is switched off.
TEST_F(CtlNetwork, PeerThatIsNoUnitIsToldAsWhatItShowed) {
    // misleading lists phrases that must not appear, such as blaming a model byte or the unit's
    // power.
    struct Case {
        const char* what;
        QByteArray greeting;
        bool close;
        bool identifies;
        const char* scheme;
        QStringList args; // before --port
        QString said;     // %1: the peer's TCP port
        QStringList misleading;
    };
    const QString out = file(QStringLiteral("out.txt"));
    const QByteArray telnet("\xFF\xFD\x2C", 3); // IAC DO COM-PORT-OPTION
    // Each case pairs what the peer does with the stderr text expected and the wrong explanations
    // it must avoid.
    const Case cases[] = {
        {"ser2net's second client",
         "Port already in use\r\n",
         true,
         false,
         "tcp",
         {QStringLiteral("get"), QStringLiteral("mute")},
         QStringLiteral(
             "the device server answered with text: \"Port already in use\\x0D\\x0A\"; another client "
             "most likely holds this port"),
         {QStringLiteral("model byte")}},
        {"an RFC 2217 port as tcp://",
         telnet,
         false,
         false,
         "tcp",
         {QStringLiteral("get"), QStringLiteral("mute")},
         QStringLiteral("write rfc2217://127.0.0.1:%1"),
         {QStringLiteral("model byte")}},
        {"a silent rfc2217:// server",
         {},
         false,
         false,
         "rfc2217",
         {QStringLiteral("get"), QStringLiteral("mute")},
         QStringLiteral("not a single byte"),
         {QStringLiteral("not as an RFC 2217")}},
        {"a server that accepts and closes",
         {},
         true,
         false,
         "tcp",
         {QStringLiteral("get"), QStringLiteral("mute")},
         QStringLiteral("closed the connection"),
         {QStringLiteral("switched on")}},
        {"ser2net stopped mid-read",
         {},
         false,
         true,
         "tcp",
         {QStringLiteral("read"), out},
         QStringLiteral("is lost: the device server closed the connection"),
         {QStringLiteral("in time"), QStringLiteral("power")}},
        {"ser2net stopped mid-get",
         {},
         false,
         true,
         "tcp",
         {QStringLiteral("get"), QStringLiteral("mute")},
         QStringLiteral("the connection ended before the read of mute was answered"),
         {QStringLiteral("power")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh server for each case, so the settings and the port of one case never reach the
        // next.
        FakeServer server;
        server.greeting = c.greeting;
        server.closeAfterGreeting = c.close;
        server.identifies = c.identifies;
        const QString address = server.address(c.scheme);
        // ctlServed keeps this process's events running, so the FakeServer answers while the tool
        // runs.
        const Result r = ctlServed(QStringList(c.args) << QStringLiteral("--port") << address);
        EXPECT_NE(r.exitCode, 0);
        const QString said =
            c.said.contains(QLatin1String("%1")) ? c.said.arg(address.section(QLatin1Char(':'), -1)) : c.said;
        EXPECT_TRUE(r.err.contains(said)) << r.err.toStdString();
        for (const QString& wrong : c.misleading)
            EXPECT_FALSE(r.err.contains(wrong)) << r.err.toStdString();
    }

    // The table of ports says the same of it.
    FakeServer busy;
    busy.greeting = "Port already in use\r\n";
    busy.closeAfterGreeting = true;
    // Maps port name 1 in the ports table to the busy server, so the listing and a scan meet it.
    config.writePorts(QStringLiteral("1 = %1\n").arg(busy.address("tcp")));
    const Result listed = ctlServed({QStringLiteral("ports")});
    EXPECT_TRUE(listed.out.contains(QLatin1String(
        "opens; no unit: the device server answered with text: \"Port already in use\\x0D\\x0A\"")))
        << listed.out.toStdString();
    EXPECT_FALSE(listed.out.contains(QLatin1String("model byte"))) << listed.out.toStdString();
    // And a scan that finds only it says what it showed, not to check the unit's power.
    const Result scanned = ctlServed({QStringLiteral("get"), QStringLiteral("mute")});
    // Without --port the tool scans the table; when its only entry is this peer, exit code 3 is
    // expected, with the peer's own text in the message.
    EXPECT_EQ(scanned.exitCode, 3);
    EXPECT_TRUE(scanned.err.contains(
        QLatin1String("port 1: the device server answered with text: \"Port already in use\\x0D\\x0A\"")))
        << scanned.err.toStdString();
    EXPECT_FALSE(scanned.err.contains(QLatin1String("switched on"))) << scanned.err.toStdString();
}

} // namespace
