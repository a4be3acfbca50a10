// qrm460-ctl: reads, uploads and checks all settings of a QRM-460 from a shell, with no window.

#include "ctl/commands.h"
#include "ctl/console.h"
#include "ctl/ctl_options.h"
#include "i18n/language.h"

#include <QCoreApplication>
#include <cstdio>

using namespace qrm::ctl;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The language is set up before the command line is parsed, so parse errors and help text are
    // worded after it. A language error exits with the usage code before anything else runs.
    if (const QString error = qrm::i18n::setUpLanguage(app.arguments()); !error.isEmpty()) {
        tell(error);
        return ExitUsage;
    }
    const ParsedCommandLine parsed = parseCommandLine(app.arguments());
    // Help goes to standard output with success, and a parse error goes through tell with a
    // pointer to --help. Only Run falls through, and runCommand's result becomes the exit code.
    switch (parsed.status) {
    case ParsedCommandLine::Status::Help:
        std::fputs(helpText().toLocal8Bit().constData(), stdout);
        return ExitSuccess;
    case ParsedCommandLine::Status::Error:
        tell(parsed.error + Ctl::tr("; run qrm460-ctl --help to see the commands."));
        return ExitUsage;
    case ParsedCommandLine::Status::Run:
        break;
    }
    return runCommand(parsed.options);
}
