/*
 * Turns the argument list into CtlOptions in two passes. The first loop consumes options, taking
 * each value either after '=' or from the next argument, and gathers everything else as words. The
 * second pass takes the first word as the command, refuses options that the command cannot use,
 * applies the rules for several units, and checks the remaining words for that command. Every
 * failure returns Status::Error with a translated message. Help returns at once.
 */
#include "ctl/ctl_options.h"

#include "ctl/ctl_text.h"
#include "i18n/fault_text.h"
#include "link/connection_manager.h"
#include "link/port_address.h"
#include "link/port_map.h"

namespace qrm::ctl {

// One translatable string, so a translation replaces the whole text at once.
QString helpText() {
    return Ctl::tr("Usage: qrm460-ctl ports\n"
                   "       qrm460-ctl read FILE [--port PORT]\n"
                   "       qrm460-ctl upload FILE [--port PORT]\n"
                   "       qrm460-ctl verify FILE [--port PORT]\n"
                   "       qrm460-ctl read|upload|verify FILE|FOLDER\n"
                   "                  (--port PORT --port PORT... | --ports LIST)\n"
                   "       qrm460-ctl params [--names]\n"
                   "       qrm460-ctl show [FILE] [--json] [--port PORT]\n"
                   "       qrm460-ctl get NAME... [--raw] [--port PORT]\n"
                   "       qrm460-ctl set NAME=VALUE... [--file FILE | --port PORT]\n"
                   "       qrm460-ctl diff A B [--port PORT]\n"
                   "Reads, uploads, checks and edits the settings of a QRM-460 effect processor,\n"
                   "with the panel's frames, its parameter names and read-outs, and its\n"
                   "configuration file format.\n"
                   "\n"
                   "Commands:\n"
                   "  ports         list ports 1 to 12: device, whether it opens, the answer to\n"
                   "                identification\n"
                   "  read FILE     read all settings (211 requests) and save them to FILE\n"
                   "  upload FILE   check the whole of FILE, then upload it (212 requests)\n"
                   "  verify FILE   read the unit and list every setting that differs from FILE\n"
                   "  params        list every setting's name, range and read-outs\n"
                   "  show [FILE]   every setting of FILE (or of the unit) with its read-out and\n"
                   "                raw value\n"
                   "  get NAME...   read those settings from the unit and print their read-outs,\n"
                   "                one a line\n"
                   "  set NAME=VALUE...\n"
                   "                send each value as the panel's control does; VALUE is a\n"
                   "                read-out (-3dB, 184ms, BGM, on, flat 3), a number in the\n"
                   "                read-out's unit (-3 is -3dB, 12 on a delay is 12ms) or\n"
                   "                raw:N, the stored byte N\n"
                   "  diff A B      list every setting that differs; A and B are files or the\n"
                   "                word 'unit'\n"
                   "\n"
                   "Names: BANKPRESET.PARAM as on the panel (music1.57hz, mic1.mic-lowcut,\n"
                   "ktv2.echo-a-rep, eff2.echo-vol), master.music|mic|echo,\n"
                   "poweron.music|mic|echo.min|max|mode, mute, lock, exciter, input, key.\n"
                   "'qrm460-ctl params' lists them all.\n"
                   "\n"
                   "Options:\n"
                   "  --port PORT   use this port alone instead of scanning ports 1 to 12 for the\n"
                   "                unit: a number 1 to 12, a device path, tcp://HOST:PORT (a\n"
                   "                serial device server's raw TCP port) or rfc2217://HOST:PORT\n"
                   "                (Telnet with COM-port control)\n"
                   "  --ports LIST  read, upload, verify: every unit of LIST at once (one address\n"
                   "                a line, then an optional room name); several --port options\n"
                   "                do the same. A read saves FOLDER/ROOM.txt per unit; an upload\n"
                   "                or verify of a FOLDER takes ROOM.txt from it, of a FILE the\n"
                   "                same file for every unit\n"
                   "  --file FILE   set: edit FILE (in one replacement) instead of the unit\n"
                   "  --json        show: one JSON array for scripts\n"
                   "  --raw         get: print raw values instead of read-outs\n"
                   "  --names       params: the names alone\n"
                   "  --lang zh|en  the language of the messages (the locale's by default)\n"
                   "  -h, --help    show this help\n"
                   "\n"
                   "Exit codes: 0 success, 1 differences (verify, diff), 2 usage (unknown name,\n"
                   "value out of range), 3 no unit found, 4 link lost, 5 bad file, 6 the unit\n"
                   "refused the value.\n");
}

ParsedCommandLine parseCommandLine(const QStringList& arguments) {
    ParsedCommandLine result;
    CtlOptions& o = result.options;
    // Sets status and error on `result` and returns a copy, so `return fail(...)` ends the parse;
    // `only` discards the copy and relies on the change to `result`.
    auto fail = [&](const QString& error) {
        result.status = ParsedCommandLine::Status::Error;
        result.error = error;
        return result;
    };

    QStringList words;
    bool portGiven = false;
    bool fileGiven = false;
    // Index 0 is the program name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        // Help wins wherever it stands, unless an earlier argument has already failed.
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            result.status = ParsedCommandLine::Status::Help;
            return result;
        }
        // The text before the first '=': "--port=3" gives "--port", and an argument without '=' is
        // compared whole. Flags such as --json are matched on the whole argument, so "--json=1"
        // counts as an unknown option.
        const QString option = arg.section(QLatin1Char('='), 0, 0);
        if (option == QLatin1String("--ports")) {
            QString value;
            // section(…, 1) keeps any later '=' in the value, so "--ports=a=b" gives "a=b".
            if (arg.contains(QLatin1Char('=')))
                value = arg.section(QLatin1Char('='), 1);
            else if (i + 1 < arguments.size())
                value = arguments.at(++i);
            // Covers both "--ports=" and --ports as the last argument.
            if (value.isEmpty())
                return fail(Ctl::tr("--ports needs the name of a file that lists the units"));
            // Only one list of units is kept, so a second --ports is refused rather than replacing
            // the first.
            if (!o.portsFile.isEmpty())
                return fail(Ctl::tr("give --ports once"));
            o.portsFile = value;
            portGiven = true;
            continue;
        }
        if (option == QLatin1String("--lang")) {
            // Chosen and checked before the command line is read, so that every message is in that language.
            if (!arg.contains(QLatin1Char('=')))
                ++i;
            continue;
        }
        if (option == QLatin1String("--port") || option == QLatin1String("--file")) {
            const bool port = option == QLatin1String("--port");
            QString value;
            if (arg.contains(QLatin1Char('=')))
                value = arg.section(QLatin1Char('='), 1);
            else if (i + 1 < arguments.size())
                value = arguments.at(++i);
            else
                return fail(port ? Ctl::tr("--port needs a port: a number from 1 to 12, a device path "
                                           "or tcp://HOST:PORT")
                                 : Ctl::tr("--file needs the name of a configuration file"));
            // A second --file replaces the first.
            if (!port) {
                if (value.isEmpty())
                    return fail(Ctl::tr("--file needs the name of a configuration file"));
                o.file = value;
                fileGiven = true;
                continue;
            }
            bool number = false;
            // Only numeric values are range-checked here: "--port 13" fails, while "--port 03"
            // passes with n = 3.
            const int n = value.toInt(&number);
            if (number && (n < link::ConnectionManager::FirstPort || n > link::ConnectionManager::LastPort))
                return fail(Ctl::tr("--port needs a port number from 1 to 12, not \"%1\"").arg(value));
            if (const Result<> checked = link::checkPortOrAddress(value); !checked)
                return fail(Ctl::tr("--port: %1").arg(i18n::faultText(checked.failure())));
            // Numbers are stored in canonical form, so "03" is kept as "3".
            o.port = number ? QString::number(n) : value;
            // Every --port is collected, and `port` keeps the last one; two of them make fleet()
            // true.
            o.ports << o.port;
            portGiven = true;
            continue;
        }
        if (arg == QLatin1String("--json")) {
            o.json = true;
            continue;
        }
        if (arg == QLatin1String("--raw")) {
            o.raw = true;
            continue;
        }
        if (arg == QLatin1String("--names")) {
            o.namesOnly = true;
            continue;
        }
        // A lone "-" passes as a word; any other argument starting with '-' that is still
        // unmatched is refused.
        if (arg.startsWith(QLatin1Char('-')) && arg != QLatin1String("-"))
            return fail(Ctl::tr("unknown option %1").arg(arg));
        words << arg;
    }

    if (words.isEmpty())
        return fail(Ctl::tr("no command given"));
    // The command is the first word wherever options stand, so "--json show" works.
    const QString command = words.takeFirst();
    const struct {
        const char* word;
        Command command;
    } commands[] = {{"ports", Command::Ports},   {"read", Command::Read},     {"upload", Command::Upload},
                    {"verify", Command::Verify}, {"params", Command::Params}, {"show", Command::Show},
                    {"get", Command::Get},       {"set", Command::Set},       {"diff", Command::Diff}};
    bool known = false;
    for (const auto& c : commands) {
        if (command == QLatin1String(c.word)) {
            o.command = c.command;
            known = true;
        }
    }
    if (!known)
        return fail(Ctl::tr("unknown command \"%1\"").arg(command));

    // Options that mean nothing to a command are refused rather than ignored: a script relying on one would
    // silently get something else.
    const auto only = [&](bool given, const char* option, std::initializer_list<Command> with) {
        if (!given)
            return true;
        for (Command c : with)
            if (o.command == c)
                return true;
        fail(Ctl::tr("%1 takes no %2").arg(command, QLatin1String(option)));
        return false;
    };
    // Because || stops early, only the first misplaced option is reported. `portGiven` is also set
    // by --ports, so --ports on, for example, params is reported as --port.
    if (!only(o.json, "--json", {Command::Show}) || !only(o.raw, "--raw", {Command::Get}) ||
        !only(o.namesOnly, "--names", {Command::Params}) || !only(fileGiven, "--file", {Command::Set}) ||
        !only(portGiven, "--port",
              {Command::Read, Command::Upload, Command::Verify, Command::Show, Command::Get, Command::Set,
               Command::Diff}))
        return result;

    // Several units means more than one --port, or any --ports.
    if (o.fleet()) {
        if (o.command != Command::Read && o.command != Command::Upload && o.command != Command::Verify)
            return fail(Ctl::tr("%1 works on one unit: give one --port (several, or --ports, go with "
                                "read, upload and verify)")
                            .arg(command));
        // Even a single --port next to --ports is refused.
        if (!o.portsFile.isEmpty() && !o.ports.isEmpty())
            return fail(Ctl::tr("give the units either as --port options or in --ports, not both"));
    }

    switch (o.command) {
    case Command::Ports:
        if (!words.isEmpty())
            return fail(Ctl::tr("ports takes no FILE: it lists every port"));
        return result;
    case Command::Params:
        if (!words.isEmpty())
            return fail(Ctl::tr("params takes no other word, not \"%1\"").arg(words.first()));
        return result;
    case Command::Show:
        if (words.size() > 1)
            return fail(Ctl::tr("show takes at most one FILE, not also \"%1\"").arg(words.at(1)));
        if (!words.isEmpty() && portGiven)
            return fail(Ctl::tr("show FILE reads no unit, so it takes no --port"));
        // value(0) gives an empty string when no FILE is given, which means the unit is read.
        o.file = words.value(0);
        return result;
    case Command::Get:
        if (words.isEmpty())
            return fail(Ctl::tr("get needs at least one NAME (qrm460-ctl params lists them)"));
        o.words = words;
        return result;
    case Command::Set:
        if (words.isEmpty())
            return fail(Ctl::tr("set needs at least one NAME=VALUE"));
        if (fileGiven && portGiven)
            return fail(Ctl::tr("set takes either --file or --port: a file is edited without a unit"));
        o.words = words;
        return result;
    case Command::Diff:
        if (words.size() != 2)
            return fail(Ctl::tr("diff needs two sides, each a FILE or the word 'unit'"));
        // kUnitSide is "unit": "diff unit unit" is refused, while "diff unit a.txt" passes on.
        if (words.at(0) == QLatin1String(kUnitSide) && words.at(1) == QLatin1String(kUnitSide))
            return fail(Ctl::tr("diff compares the unit with a file, or two files; not the unit with "
                                "itself"));
        // --port is allowed only when one of the two sides is the unit.
        if (portGiven && !words.contains(QLatin1String(kUnitSide)))
            return fail(Ctl::tr("diff of two files reads no unit, so it takes no --port"));
        o.words = words;
        return result;
    // These three break out of the switch to share the FILE checks below.
    case Command::Read:
    case Command::Upload:
    case Command::Verify:
        break;
    }

    if (words.isEmpty())
        return fail(Ctl::tr("%1 needs a FILE").arg(command));
    if (words.size() > 1)
        return fail(Ctl::tr("%1 takes one FILE, not also \"%2\"").arg(command, words.at(1)));
    o.file = words.first();
    // Catches an explicitly empty argument such as "".
    if (o.file.isEmpty())
        return fail(Ctl::tr("%1 needs a FILE, not an empty name").arg(command));
    return result;
}

} // namespace qrm::ctl
