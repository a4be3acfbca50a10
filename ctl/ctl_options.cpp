#include "ctl/ctl_options.h"

#include "link/connection_manager.h"

namespace qrm::ctl {

QString helpText() {
    return QStringLiteral(
        "Usage: qrm460-ctl ports\n"
        "       qrm460-ctl read FILE [--port N]\n"
        "       qrm460-ctl upload FILE [--port N]\n"
        "       qrm460-ctl verify FILE [--port N]\n"
        "Reads, uploads and checks all settings of a QRM-460 effect processor, with the panel's frames\n"
        "and its configuration file format.\n"
        "\n"
        "Commands:\n"
        "  ports         list ports 1 to 12: device, whether it opens, the answer to identification\n"
        "  read FILE     read all settings (211 requests) and save them to FILE\n"
        "  upload FILE   check the whole of FILE, then upload it (212 requests)\n"
        "  verify FILE   read the unit and list every value that differs from FILE\n"
        "\n"
        "Options:\n"
        "  --port N      use port N (1 to 12) instead of scanning ports 1 to 12 for the unit\n"
        "  -h, --help    show this help\n"
        "\n"
        "Exit codes: 0 success, 1 differences (verify), 2 usage, 3 no unit found, 4 link lost,\n"
        "5 bad file.\n");
}

ParsedCommandLine parseCommandLine(const QStringList& arguments) {
    ParsedCommandLine result;
    CtlOptions& o = result.options;
    auto fail = [&](const QString& error) {
        result.status = ParsedCommandLine::Status::Error;
        result.error = error;
        return result;
    };

    QStringList words;
    bool portGiven = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            result.status = ParsedCommandLine::Status::Help;
            return result;
        }
        if (arg == QLatin1String("--port") || arg.startsWith(QLatin1String("--port="))) {
            QString value;
            if (arg.contains(QLatin1Char('=')))
                value = arg.section(QLatin1Char('='), 1);
            else if (i + 1 < arguments.size())
                value = arguments.at(++i);
            else
                return fail(QStringLiteral("--port needs a port number from 1 to 12"));
            bool ok = false;
            const int n = value.toInt(&ok);
            if (!ok || n < link::ConnectionManager::FirstPort || n > link::ConnectionManager::LastPort)
                return fail(QStringLiteral("--port needs a port number from 1 to 12, not \"%1\"").arg(value));
            o.port = n;
            portGiven = true;
            continue;
        }
        if (arg.startsWith(QLatin1Char('-')) && arg != QLatin1String("-"))
            return fail(QStringLiteral("unknown option %1").arg(arg));
        words << arg;
    }

    if (words.isEmpty())
        return fail(QStringLiteral("no command given"));
    const QString command = words.takeFirst();
    if (command == QLatin1String("ports")) {
        if (!words.isEmpty() || portGiven)
            return fail(QStringLiteral("ports takes no FILE and no --port: it lists every port"));
        o.command = Command::Ports;
        return result;
    }
    if (command == QLatin1String("read"))
        o.command = Command::Read;
    else if (command == QLatin1String("upload"))
        o.command = Command::Upload;
    else if (command == QLatin1String("verify"))
        o.command = Command::Verify;
    else
        return fail(QStringLiteral("unknown command \"%1\"").arg(command));

    if (words.isEmpty())
        return fail(QStringLiteral("%1 needs a FILE").arg(command));
    if (words.size() > 1)
        return fail(QStringLiteral("%1 takes one FILE, not also \"%2\"").arg(command, words.at(1)));
    o.file = words.first();
    if (o.file.isEmpty())
        return fail(QStringLiteral("%1 needs a FILE, not an empty name").arg(command));
    return result;
}

} // namespace qrm::ctl
