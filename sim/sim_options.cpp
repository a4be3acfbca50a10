/*
 * Turns the simulator's command line into SimOptions and holds its help text. Options are read
 * from arguments[1] on, each as "--name value" or "--name=value". The first bad option stops the
 * parse with a translated message. After the loop, checks on combinations of options reject what
 * no single option shows wrong: the port directory with the network, --units without TCP, --dump
 * with --units, a port range past 65535, and --listen alone.
 */
#include "sim/sim_options.h"
#include "sim/sim_text.h"

#include <QHostAddress>

namespace qrm::sim {

namespace {

// Reads a non-negative count into out for an option named without its dashes. For example
// "--silent-after -1" fails here, so the -1 default that means never can only come from leaving
// the option out.
bool takeCount(const QString& name, const QString& text, int* out, QString* error) {
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 0) {
        *error = Sim::tr("--%1 needs a whole number of 0 or more, not \"%2\"").arg(name, text);
        return false;
    }
    *out = n;
    return true;
}

} // namespace

// Each line of the help must match an option handled in parseArguments; the text is one
// translatable string.
QString helpText() {
    return Sim::tr("Usage: qrm460-sim [options]\n"
                   "Stands in for a QRM-460 effect processor on a pseudo-terminal, linked as com<N>\n"
                   "in the port directory, so the panel finds it on port N. Ctrl-C stops it and\n"
                   "removes the link.\n"
                   "\n"
                   "Options:\n"
                   "  --port N            port number 1 to 12 (default 1); refused while another\n"
                   "                      unit holds it\n"
                   "  --tcp PORT          listen on TCP port PORT instead (raw: the line's bytes, as\n"
                   "                      ser2net's tcp accepter gives them); 0 picks a free port,\n"
                   "                      printed at start\n"
                   "  --rfc2217 PORT      the same, as Telnet with the COM-port option (RFC 2217)\n"
                   "  --listen ADDR       the address to listen on with --tcp or --rfc2217\n"
                   "                      (default 127.0.0.1)\n"
                   "  --units N           with --tcp or --rfc2217: N units (1 to 1000) in this one\n"
                   "                      process, each with its own settings, on ports PORT to\n"
                   "                      PORT+N-1 (with 0, free ports); prints \"unit K: PORT\" for\n"
                   "                      each; the fault options apply to every unit\n"
                   "  --model HEX         byte answered to the identification request (default 6E)\n"
                   "  --no-pace           answer at once instead of 7 byte-times (7.29 ms) after\n"
                   "                      each request\n"
                   "  --answer-delay MS   send every answer MS milliseconds later still (0 to\n"
                   "                      60000; a slow link)\n"
                   "  --silent-after N    answer N request frames, then nothing at all (a unit that\n"
                   "                      hangs)\n"
                   "  --no-echo-after N   echo N keep-alive bytes, then none\n"
                   "  --refuse-key        answer music key writes with 00 (key refused)\n"
                   "  --ignore-write N    acknowledge the N-th write request (1 the first) as usual\n"
                   "                      but keep the old value (a unit that loses a write)\n"
                   "  --fe-every SECONDS  send the key-reset byte FE every SECONDS seconds\n"
                   "  --log               print each request and answer in hexadecimal with a time\n"
                   "                      stamp\n"
                   "  --log-monotonic     the same, stamped with the system's monotonic clock in\n"
                   "                      seconds to the microsecond (to line up with other\n"
                   "                      programs' timings)\n"
                   "  --state FILE        start from the settings of a configuration file saved by\n"
                   "                      the panel\n"
                   "  --dump FILE         write the unit's settings to a configuration file when it\n"
                   "                      stops\n"
                   "  -h, --help          show this help\n");
}

ParsedArguments parseArguments(const QStringList& arguments) {
    ParsedArguments result;
    SimOptions& o = result.options;
    // Returns a copy of result marked Error, so each failing branch can end the parse with "return
    // fail(...)".
    auto fail = [&](const QString& error) {
        result.status = ParsedArguments::Status::Error;
        result.error = error;
        return result;
    };

    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString arg = arguments.at(i);
        QString value;
        bool hasInlineValue = false;
        // Only long options may carry "=value"; "--model=0x6E" becomes arg "--model" and value
        // "0x6E".
        if (arg.startsWith(QLatin1String("--")) && arg.contains(QLatin1Char('='))) {
            // Section 1 alone takes the text up to the next '=', so "--state=a=b" gives the value
            // "a", not "a=b".
            value = arg.section(QLatin1Char('='), 1);
            arg = arg.section(QLatin1Char('='), 0, 0);
            hasInlineValue = true;
        }
        // An inline value takes precedence; otherwise the next argument is consumed as the value
        // by advancing the loop index, whatever it looks like, so "--port --log" reads "--log" as
        // the port and fails there.
        auto needValue = [&](QString* out) {
            if (hasInlineValue) {
                *out = value;
                return true;
            }
            if (i + 1 >= arguments.size())
                return false;
            *out = arguments.at(++i);
            return true;
        };
        auto noValue = [&] { return !hasInlineValue; };

        // Help is checked before any value rule, so "--help=x" still shows the help, and later
        // arguments are not checked.
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            result.status = ParsedArguments::Status::Help;
            return result;
        }
        // Flags refuse an inline value: "--log=1" fails instead of being taken as true.
        if (arg == QLatin1String("--no-pace") || arg == QLatin1String("--refuse-key") ||
            arg == QLatin1String("--log") || arg == QLatin1String("--log-monotonic")) {
            if (!noValue())
                return fail(Sim::tr("%1 takes no value").arg(arg));
            if (arg == QLatin1String("--no-pace"))
                o.pace = false;
            else if (arg == QLatin1String("--refuse-key"))
                o.unit.refuseKey = true;
            else
                o.log = true;
            // The monotonic flag takes the else branch above as well, so it turns on logging by
            // itself.
            if (arg == QLatin1String("--log-monotonic"))
                o.logMonotonic = true;
            continue;
        }

        const QStringList withValue{QStringLiteral("--port"),         QStringLiteral("--model"),
                                    QStringLiteral("--silent-after"), QStringLiteral("--no-echo-after"),
                                    QStringLiteral("--fe-every"),     QStringLiteral("--state"),
                                    QStringLiteral("--dump"),         QStringLiteral("--tcp"),
                                    QStringLiteral("--rfc2217"),      QStringLiteral("--listen"),
                                    QStringLiteral("--answer-delay"), QStringLiteral("--units"),
                                    QStringLiteral("--ignore-write")};
        // Anything not a known flag or valued option ends up here; text without a leading dash
        // counts as a stray argument rather than an unknown option.
        if (!withValue.contains(arg))
            return fail(arg.startsWith(QLatin1Char('-')) ? Sim::tr("unknown option %1").arg(arg)
                                                         : Sim::tr("unexpected argument \"%1\"").arg(arg));
        QString text;
        if (!needValue(&text))
            return fail(Sim::tr("%1 needs a value").arg(arg));
        // The option name without its dashes, for takeCount's messages.
        const QString name = arg.mid(2);
        QString error;
        bool ok = false;
        if (arg == QLatin1String("--state") || arg == QLatin1String("--dump")) {
            if (text.isEmpty())
                return fail(Sim::tr("%1 needs a file name").arg(arg));
            (arg == QLatin1String("--state") ? o.stateFile : o.dumpFile) = text;
        } else if (arg == QLatin1String("--tcp") || arg == QLatin1String("--rfc2217")) {
            const int n = text.toInt(&ok);
            if (!ok || n < 0 || n > 65535)
                return fail(Sim::tr("%1 needs a TCP port number from 0 to 65535, not \"%2\"").arg(arg, text));
            // tcpPort starts at -1, so a second --tcp or --rfc2217 finds it set and fails, even
            // with the same port.
            if (o.tcpPort >= 0)
                return fail(Sim::tr("give one of --tcp and --rfc2217, once"));
            o.tcpPort = n;
            o.rfc2217 = arg == QLatin1String("--rfc2217");
        } else if (arg == QLatin1String("--listen")) {
            if (QHostAddress(text).isNull())
                return fail(Sim::tr("--listen needs an IP address such as 127.0.0.1, not \"%1\"").arg(text));
            o.listen = text;
        } else if (arg == QLatin1String("--port")) {
            // Recorded so the check after the loop can tell "--port 1" given from the default of
            // 1.
            o.portGiven = true;
            const int n = text.toInt(&ok);
            if (!ok || n < 1 || n > 12)
                return fail(Sim::tr("--port needs a number from 1 to 12, not \"%1\"").arg(text));
            o.port = n;
        } else if (arg == QLatin1String("--model")) {
            QString digits = text;
            // The prefix is optional: "6E", "0x6e" and "0X6E" all give 0x6E.
            if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
                digits = digits.mid(2);
            const uint n = digits.toUInt(&ok, 16);
            // The length check refuses more than two digits even when their value fits in a byte,
            // such as "06E".
            if (!ok || digits.isEmpty() || digits.size() > 2 || n > 0xFF)
                return fail(
                    Sim::tr("--model needs one byte in hexadecimal, such as 6E, not \"%1\"").arg(text));
            o.unit.model = quint8(n);
        } else if (arg == QLatin1String("--silent-after")) {
            if (!takeCount(name, text, &o.unit.silentAfter, &error))
                return fail(error);
        } else if (arg == QLatin1String("--answer-delay")) {
            const int n = text.toInt(&ok);
            if (!ok || n < 0 || n > 60000)
                return fail(
                    Sim::tr("--answer-delay needs a number of milliseconds from 0 to 60000, not \"%1\"")
                        .arg(text));
            o.answerDelayMs = n;
        } else if (arg == QLatin1String("--units")) {
            const int n = text.toInt(&ok);
            // kMostUnits is 1000, so "--units 1001" fails here.
            if (!ok || n < 1 || n > kMostUnits)
                return fail(
                    Sim::tr("--units needs a number from 1 to %1, not \"%2\"").arg(kMostUnits).arg(text));
            o.units = n;
            o.unitsGiven = true;
        } else if (arg == QLatin1String("--ignore-write")) {
            const int n = text.toInt(&ok);
            // 0 is refused on the command line although UnitOptions uses 0 for none; leaving the
            // option out keeps that default.
            if (!ok || n < 1)
                return fail(
                    Sim::tr("--ignore-write needs a whole number of 1 or more (1 is the first write), "
                            "not \"%1\"")
                        .arg(text));
            o.unit.ignoreWrite = n;
        } else if (arg == QLatin1String("--no-echo-after")) {
            if (!takeCount(name, text, &o.unit.noEchoAfter, &error))
                return fail(error);
        } else {
            // Only --fe-every reaches this branch, since every other valued option has a branch
            // above.
            const double s = text.toDouble(&ok);
            // Written as !(s >= 0.01) so that a NaN, which fails every comparison, is refused too.
            if (!ok || !(s >= 0.01) || s > 86400)
                return fail(
                    Sim::tr("--fe-every needs a number of seconds from 0.01 to 86400, not \"%1\"").arg(text));
            o.feEverySeconds = s;
        }
    }
    // The combination checks run after the loop, so they hold whatever order the options came in.
    if (o.tcpPort >= 0 && o.portGiven)
        return fail(Sim::tr("--port puts the unit in the port directory, --tcp and --rfc2217 on the "
                            "network; give one of them"));
    if (o.unitsGiven && o.tcpPort < 0)
        return fail(Sim::tr("--units needs --tcp or --rfc2217: a port of the port directory holds one unit; "
                            "give --tcp PORT (0 for free ports) to serve several"));
    if (o.unitsGiven && !o.dumpFile.isEmpty())
        return fail(Sim::tr("--dump writes one unit's settings and cannot go with --units; start a "
                            "simulator of its own for the unit to dump"));
    // Only a fixed starting port is checked; with port 0 each unit gets a free port. For example
    // --tcp 65000 --units 1000 would need 65000 to 65999 and fails.
    if (o.tcpPort > 0 && o.tcpPort + o.units - 1 > 65535)
        return fail(Sim::tr("--units %1 from port %2 would pass port 65535; give a lower port, or 0 for "
                            "free ports")
                        .arg(o.units)
                        .arg(o.tcpPort));
    if (o.tcpPort < 0 && o.listen != QLatin1String("127.0.0.1"))
        return fail(Sim::tr("--listen goes with --tcp or --rfc2217"));
    return result;
}

} // namespace qrm::sim
