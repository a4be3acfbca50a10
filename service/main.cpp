// qrm460d: holds every QRM-460 of a venue and answers over HTTP and WebSocket.

#include "i18n/language.h"
#include "link/timing.h"
#include "service/http/http_server.h"
#include "service/venue.h"
#include "sim/quit_on_signal.h"
#include "web/web_files.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPair>
#include <QStandardPaths>
#include <cstdio>

using namespace qrm::service;

namespace {

// Exit codes: 2 for a bad command line, 3 for a tokens or rooms file that cannot be used, 4 when
// the HTTP address cannot be served.
enum Exit { ExitSuccess = 0, ExitUsage = 2, ExitBadFile = 3, ExitCannotListen = 4 };

// A journal line is one line of text whatever a rooms file or a client put in it: control characters
// (a room named with an escape sequence, a carriage return) are written as \xNN.
QString printable(const QString& line) {
    QString out;
    out.reserve(line.size());
    for (const QChar c : line) {
        const char16_t u = c.unicode();
        // C0 controls (below 0x20) and C1 controls (0x7F to 0x9F) become \xNN. A carriage return,
        // U+000D, is written as \x0d.
        if (u < 0x20 || (u >= 0x7F && u < 0xA0))
            out += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'));
        else if (u == 0xFFFD) // where the file held bytes that are not UTF-8
            out += QStringLiteral("\\ufffd");
        else
            out += c;
    }
    return out;
}

void say(const QString& line) {
    // Flushed at once, so each journal line reaches a pipe or a log collector as it is written
    // rather than when a buffer fills.
    std::fprintf(stderr, "%s\n", printable(line).toLocal8Bit().constData());
    std::fflush(stderr);
}

QString configPath(const QString& file) {
    // GenericConfigLocation is the user's configuration directory, so the default is that
    // directory followed by /qrm460/FILE.
    const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return home + QStringLiteral("/qrm460/") + file;
}

// ADDR:PORT, [ADDR]:PORT for IPv6, or a bare PORT on the loopback address.
bool parseListen(const QString& text, QHostAddress& address, quint16& port) {
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    QString host = colon < 0 ? QStringLiteral("127.0.0.1") : text.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const uint n = text.mid(colon + 1).toUInt(&ok);
    // toUInt fails on an empty or non-numeric port. A port of 0 passes; the server then picks one,
    // and port() reports it. setAddress accepts only numeric addresses.
    if (!ok || n > 65535 || !address.setAddress(host))
        return false;
    port = static_cast<quint16>(n);
    return true;
}

// The networks of --passthrough-allow: CIDR[,CIDR…]; a bare address is that address alone.
bool parseNetworks(const QString& text, QList<QPair<QHostAddress, int>>& networks) {
    for (QString part : text.split(QLatin1Char(','))) {
        part = part.trimmed();
        const QHostAddress alone(part);
        if (!alone.isNull())
            part += alone.protocol() == QAbstractSocket::IPv6Protocol ? QStringLiteral("/128")
                                                                      : QStringLiteral("/32");
        const QPair<QHostAddress, int> network = QHostAddress::parseSubnet(part);
        // One bad entry refuses the whole list, and an empty part, such as the one a trailing
        // comma leaves, is such an entry.
        if (network.first.isNull() || network.second < 0)
            return false;
        networks << network;
    }
    return !networks.isEmpty();
}

// Rooms that ask for a raw port the service will not open: the file says what the options do not.
QString unservedRawPorts(const QString& path, const std::vector<RoomEntry>& rooms) {
    // Only the first room that asks for a raw port is reported. Whether that matters is up to the
    // caller: it is fatal only without --passthrough.
    for (const RoomEntry& room : rooms)
        if (room.raw != 0)
            return QCoreApplication::translate("Service",
                                               "%1: the room \"%2\" asks for the raw port %3, but "
                                               "the service opens raw ports only with --passthrough "
                                               "PORT0; add that option, or remove raw= from the file")
                .arg(path, room.room)
                .arg(room.raw);
    return {};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qrm460d"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QRM_VERSION));
    // Set up before the parser is built, so every translated text below, the help included, comes
    // in the chosen language. A non-empty result is an error message.
    if (const QString error = qrm::i18n::setUpLanguage(app.arguments()); !error.isEmpty()) {
        say(error);
        return ExitUsage;
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "Service", "Holds every QRM-460 of a venue and answers over HTTP and WebSocket."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption rooms(QStringLiteral("rooms"),
                                   QCoreApplication::translate("Service", "The rooms file (default %1).")
                                       .arg(configPath(QStringLiteral("rooms.conf"))),
                                   QStringLiteral("FILE"));
    const QCommandLineOption listen(
        QStringLiteral("listen"),
        QCoreApplication::translate("Service", "Address and port to serve (default 127.0.0.1:8460)."),
        QStringLiteral("ADDR:PORT"), QStringLiteral("127.0.0.1:8460"));
    const QCommandLineOption tokens(QStringLiteral("tokens"),
                                    QCoreApplication::translate("Service", "The tokens file (default %1).")
                                        .arg(configPath(QStringLiteral("tokens.conf"))),
                                    QStringLiteral("FILE"));
    const QCommandLineOption addToken(
        QStringLiteral("add-token"),
        QCoreApplication::translate("Service", "Add a new token of ROLE (staff or technician) and print it."),
        QStringLiteral("ROLE"));
    const QCommandLineOption passthrough(
        QStringLiteral("passthrough"),
        QCoreApplication::translate("Service", "Give each room a raw TCP port for a panel: its raw=PORT in "
                                               "the rooms file, or the next free one from PORT0."),
        QStringLiteral("PORT0"));
    const QCommandLineOption passthroughListen(
        QStringLiteral("passthrough-listen"),
        QCoreApplication::translate("Service",
                                    "Address of the raw ports (default 127.0.0.1, whatever --listen "
                                    "says)."),
        QStringLiteral("ADDR"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption passthroughAllow(
        QStringLiteral("passthrough-allow"),
        QCoreApplication::translate("Service", "Client networks the raw ports serve besides this machine; "
                                               "needed for an ADDR that is not loopback."),
        QStringLiteral("CIDR[,CIDR…]"));
    const QCommandLineOption passthroughIdle(
        QStringLiteral("passthrough-idle"),
        QCoreApplication::translate("Service", "Close a raw port's client after SECONDS without traffic "
                                               "(default 300)."),
        QStringLiteral("SECONDS"), QStringLiteral("300"));
    const QCommandLineOption cert(QStringLiteral("cert"),
                                  QCoreApplication::translate("Service", "TLS certificate (PEM)."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption key(QStringLiteral("key"),
                                 QCoreApplication::translate("Service", "TLS private key (PEM)."),
                                 QStringLiteral("FILE"));
    // The default of 256 matches Options::maxPerAddress.
    const QCommandLineOption maxPerAddress(
        QStringLiteral("max-per-address"),
        QCoreApplication::translate("Service",
                                    "Connections one client address may hold at once (default 256)."),
        QStringLiteral("N"), QStringLiteral("256"));
    const QCommandLineOption lang(QStringLiteral("lang"),
                                  QCoreApplication::translate("Service", "Language of the journal (en, zh)."),
                                  QStringLiteral("LANG"));
    parser.addOptions({rooms, listen, tokens, addToken, passthrough, passthroughListen, passthroughAllow,
                       passthroughIdle, cert, key, lang});
    parser.addOption(maxPerAddress);
    // parse() rather than process(): process() would print and exit by itself. Here errors go
    // through say() and end with ExitUsage, and --help and --version are handled just below.
    if (!parser.parse(app.arguments())) {
        say(parser.errorText() +
            QCoreApplication::translate("Service", "; run qrm460d --help to see the options."));
        return ExitUsage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(parser.helpText().toLocal8Bit().constData(), stdout);
        return ExitSuccess;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("qrm460d %s\n", QRM_VERSION);
        return ExitSuccess;
    }
    if (!parser.positionalArguments().isEmpty()) {
        say(QCoreApplication::translate("Service", "qrm460d takes no arguments but options, not \"%1\"; run "
                                                   "qrm460d --help to see them.")
                .arg(parser.positionalArguments().first()));
        return ExitUsage;
    }
    // Resolved before --add-token, so adding a token and serving use the same file.
    const QString tokensPath =
        parser.isSet(tokens) ? parser.value(tokens) : configPath(QStringLiteral("tokens.conf"));

    // --add-token is a one-off command: it writes the file and exits without reading the rooms or
    // listening.
    if (parser.isSet(addToken)) {
        const std::optional<Role> role = roleFromName(parser.value(addToken));
        if (!role) {
            say(QCoreApplication::translate("Service", "no role \"%1\"; the roles are staff and technician")
                    .arg(parser.value(addToken)));
            return ExitUsage;
        }
        const qrm::Result<QByteArray> token = Access::addToken(tokensPath, *role);
        if (!token) {
            say(QCoreApplication::translate("Service", "cannot add a token to %1: %2")
                    .arg(tokensPath, token.failure().message));
            return ExitBadFile;
        }
        say(QCoreApplication::translate("Service",
                                        "A %1 token was added to %2. It is shown once, here; give it "
                                        "to whoever signs in with it:")
                .arg(roleName(*role), tokensPath));
        // The token alone goes to stdout, while the message above goes to stderr, so a script can
        // capture the token with a plain redirection.
        std::printf("%s\n", token.value().constData());
        return ExitSuccess;
    }

    QHostAddress address;
    quint16 port = 0;
    if (!parseListen(parser.value(listen), address, port)) {
        say(QCoreApplication::translate("Service", "--listen takes ADDR:PORT, such as 127.0.0.1:8460 or "
                                                   "0.0.0.0:8460, not \"%1\"")
                .arg(parser.value(listen)));
        return ExitUsage;
    }
    // 0 means passthrough is off. The check below refuses 0, so a given --passthrough always
    // yields a real port.
    quint16 passthroughFirst = 0;
    if (parser.isSet(passthrough)) {
        bool ok = false;
        const uint n = parser.value(passthrough).toUInt(&ok);
        if (!ok || n == 0 || n > 65535) {
            say(QCoreApplication::translate("Service",
                                            "--passthrough takes a TCP port from 1 to 65535, not \"%1\"")
                    .arg(parser.value(passthrough)));
            return ExitUsage;
        }
        passthroughFirst = static_cast<quint16>(n);
    }
    PassthroughOptions raw;
    raw.first = passthroughFirst;
    // isSet rather than value: these options have defaults, so only an explicit use without
    // --passthrough is refused.
    if ((parser.isSet(passthroughListen) || parser.isSet(passthroughAllow) ||
         parser.isSet(passthroughIdle)) &&
        passthroughFirst == 0) {
        say(QCoreApplication::translate("Service", "--passthrough-listen, --passthrough-allow and "
                                                   "--passthrough-idle go with --passthrough PORT0"));
        return ExitUsage;
    }
    {
        QString host = parser.value(passthroughListen);
        if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
            host = host.mid(1, host.size() - 2);
        if (host == QLatin1String("localhost"))
            host = QStringLiteral("127.0.0.1");
        if (!raw.address.setAddress(host)) {
            say(QCoreApplication::translate("Service",
                                            "--passthrough-listen takes an address of this machine, "
                                            "such as 127.0.0.1, not \"%1\"")
                    .arg(parser.value(passthroughListen)));
            return ExitUsage;
        }
    }
    if (parser.isSet(passthroughAllow) && !parseNetworks(parser.value(passthroughAllow), raw.allowed)) {
        say(QCoreApplication::translate("Service", "--passthrough-allow takes networks as CIDR, such as "
                                                   "10.0.4.0/24,192.168.1.7, not \"%1\"")
                .arg(parser.value(passthroughAllow)));
        return ExitUsage;
    }
    // The raw ports ask for no token: beyond this machine, only networks named for them may reach them.
    if (!raw.address.isLoopback() && raw.allowed.isEmpty()) {
        say(QCoreApplication::translate(
                "Service", "the raw ports ask for no token, and on %1 anyone who reaches that address could "
                           "drive every unit; name the client networks allowed with --passthrough-allow "
                           "CIDR[,CIDR…], or keep them on 127.0.0.1 and reach them through an SSH tunnel")
                .arg(raw.address.toString()));
        return ExitUsage;
    }
    {
        bool ok = false;
        const uint seconds = parser.value(passthroughIdle).toUInt(&ok);
        // Bounded from 1 second to one day (86400 seconds).
        if (!ok || seconds == 0 || seconds > 86400) {
            say(QCoreApplication::translate("Service",
                                            "--passthrough-idle takes seconds from 1 to 86400, not "
                                            "\"%1\"")
                    .arg(parser.value(passthroughIdle)));
            return ExitUsage;
        }
        raw.idleSeconds = static_cast<int>(seconds);
    }
    // Setting exactly one of the two is refused. Neither means plain HTTP; both mean TLS.
    if (parser.isSet(cert) != parser.isSet(key)) {
        say(QCoreApplication::translate("Service", "--cert and --key go together"));
        return ExitUsage;
    }
    bool perAddressOk = false;
    // toInt rejects text such as "abc" and values that overflow. No upper bound is set here.
    const int perAddress = parser.value(maxPerAddress).toInt(&perAddressOk);
    if (!perAddressOk || perAddress < 1) {
        say(QCoreApplication::translate(
                "Service", "--max-per-address takes a number of connections from 1 up, not \"%1\"")
                .arg(parser.value(maxPerAddress)));
        return ExitUsage;
    }

    // Only the machine itself may go without tokens; the venue's network never does.
    Access access;
    // With a tokens file, it is loaded and tokens are required whatever the address. Without one
    // on loopback, no token is needed and every client is a technician. Without one on any other
    // address, start-up stops with ExitBadFile.
    const bool tokensExist = QFileInfo::exists(tokensPath);
    if (tokensExist || !address.isLoopback()) {
        if (!tokensExist) {
            say(QCoreApplication::translate("Service",
                                            "serving %1 needs a tokens file, and %2 does not exist; "
                                            "create it with 'qrm460d --add-token technician'")
                    .arg(address.toString(), tokensPath));
            return ExitBadFile;
        }
        // A file that exists but is refused stops start-up even on loopback, rather than serving
        // with no tokens.
        if (const qrm::Result<> loaded = access.load(tokensPath); !loaded) {
            say(QCoreApplication::translate("Service", "the tokens file %1 is refused: %2")
                    .arg(tokensPath, loaded.failure().message));
            return ExitBadFile;
        }
    }

    const QString roomsPath =
        parser.isSet(rooms) ? parser.value(rooms) : configPath(QStringLiteral("rooms.conf"));
    std::vector<RoomEntry> entries;
    QString problem;
    // On failure readRoomsFile fills problem with the whole message, which is printed as it is.
    if (!readRoomsFile(roomsPath, entries, &problem)) {
        say(problem);
        return ExitBadFile;
    }
    // Computed always but fatal only without --passthrough; with it, the file's raw= ports are
    // used.
    if (const QString unserved = unservedRawPorts(roomsPath, entries);
        passthroughFirst == 0 && !unserved.isEmpty()) {
        say(unserved);
        return ExitBadFile;
    }

    HttpServer server(access);
    // Each embedded web file is served at its URL path for GET requests outside /api/.
    for (const qrm::web::WebFile& file : qrm::web::webFiles())
        server.addStaticFile(file.urlPath, file.contentType, file.body);
    // Answers are sorted the moment they arrive; the pump's tick only drains a backlog no real unit builds,
    // and dozens of rooms ticking every 15 ms would keep a core awake in an idle venue.
    qrm::link::LinkTiming timing;
    timing.pumpMs = 250;
    Venue venue(server, timing);
    // Follows what Access decided above: false only on loopback with no tokens file.
    venue.setTokensRequired(access.required());
    // The venue's journal goes to stderr through say(), so control characters in room names are
    // escaped there too.
    QObject::connect(&venue, &Venue::journal, &venue, [](const QString& line) { say(line); });
    HttpServer::Options options;
    options.address = address;
    options.port = port;
    options.certFile = parser.value(cert);
    options.keyFile = parser.value(key);
    // Only the address, the port, the TLS files and the per-address limit come from the command
    // line; every other limit keeps its Options default.
    options.maxPerAddress = perAddress;
    // Failing to serve is ExitCannotListen, kept apart from the bad-file code, and the message
    // says why (address in use, unreadable certificate).
    if (const qrm::Result<> listening = server.listen(options); !listening) {
        say(QCoreApplication::translate("Service", "cannot serve %1:%2: %3")
                .arg(address.toString())
                .arg(port)
                .arg(listening.failure().message));
        return ExitCannotListen;
    }
    say(QCoreApplication::translate("Service", "serving %1 rooms on %2:%3%4")
            .arg(entries.size())
            .arg(address.toString())
            .arg(server.port())
            .arg(access.required() ? QCoreApplication::translate("Service", " (tokens required)")
                                   : QString()));
    // The service still starts; only the warning is printed.
    if (!address.isLoopback() && options.certFile.isEmpty())
        say(QCoreApplication::translate(
                "Service", "warning: %1 is served without TLS, so tokens cross the network in clear text and "
                           "anyone on it can read them; give a certificate with --cert and --key")
                .arg(address.toString()));
    // After the line above: it is the first, which scripts read for the port served.
    venue.setRooms(entries);
    // raw.first is 0 here when --passthrough was not given.
    venue.setPassthrough(raw);

    // A bad tokens file changes nothing; a good one ends the event sessions of tokens taken out of it.
    const auto rereadTokens = [&] {
        // With no tokens at start and still no file, nothing changes. Once a file appears it is
        // loaded, and tokens are required from then on.
        if (!access.required() && !QFileInfo::exists(tokensPath))
            return; // the machine alone is served, as at start
        if (const qrm::Result<> loaded = access.load(tokensPath); !loaded) {
            say(QCoreApplication::translate("Service",
                                            "the tokens file %1 was not read again: %2; the tokens go on as "
                                            "they were")
                    .arg(tokensPath, loaded.failure().message));
            return;
        }
        // Set on every successful load, so a file that appeared after start turns tokens on for
        // the venue from this reread.
        venue.setTokensRequired(true);
        // Only live event sessions need closing here; the server authenticates every HTTP request,
        // so a withdrawn token fails from its next request.
        const int closed = server.closeRevokedEventClients();
        say(QCoreApplication::translate("Service", "the tokens file %1 was read again; live sessions of "
                                                   "withdrawn tokens closed: %2")
                .arg(tokensPath)
                .arg(closed));
    };

    // SIGHUP rereads the tokens and then the rooms; any other signal QuitOnSignal reports ends the
    // event loop. The two rereads are independent, so a bad rooms file does not keep a good tokens
    // file from taking effect.
    qrm::sim::QuitOnSignal onSignal([&](int signal) {
        if (signal != SIGHUP) {
            QCoreApplication::quit();
            return;
        }
        rereadTokens();
        // A bad file changes nothing: the rooms go on as they were.
        std::vector<RoomEntry> next;
        QString why;
        if (!readRoomsFile(roomsPath, next, &why)) {
            say(QCoreApplication::translate("Service", "the rooms file was not read again: %1").arg(why));
            return;
        }
        // The same check as at start-up: raw= ports without --passthrough refuse the new file.
        if (const QString unserved = unservedRawPorts(roomsPath, next);
            passthroughFirst == 0 && !unserved.isEmpty()) {
            say(QCoreApplication::translate("Service", "the rooms file was not read again: %1")
                    .arg(unserved));
            return;
        }
        // An editor that empties the file before writing it would otherwise cut off every room at once.
        if (next.empty() && !venue.rooms().empty()) {
            say(QCoreApplication::translate("Service",
                                            "the rooms file was not read again: %1 lists no room now, and "
                                            "every room would be removed; the %2 rooms go on as they were. "
                                            "To remove them all, stop the service and start it with the "
                                            "empty file")
                    .arg(roomsPath)
                    .arg(venue.rooms().size()));
            return;
        }
        // The whole new list is handed over; Venue decides which rooms are added, kept or removed.
        venue.setRooms(next);
        say(QCoreApplication::translate("Service", "the rooms file was read again: %1 rooms")
                .arg(next.size()));
    });
    // Runs until a signal other than SIGHUP calls quit(); exec's result is the exit code.
    return app.exec();
}
