#include "ctl/console.h"

#include <cstdio>

namespace qrm::ctl {

namespace {

bool lineOpen = false; // a redrawn line stands on standard error without its line break

void printTo(std::FILE* to, const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), to);
    std::fflush(to);
}

} // namespace

void redrawLine(const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    lineOpen = true;
}

void endRedrawnLine() {
    if (!lineOpen)
        return;
    lineOpen = false;
    std::fputs("\n", stderr);
    std::fflush(stderr);
}

void printOut(const QString& line) {
    printTo(stdout, line);
}

void printErr(const QString& line) {
    endRedrawnLine();
    printTo(stderr, line);
}

void tell(const QString& line) {
    printErr(QLatin1String(kProgramName) + QStringLiteral(": ") + line);
}

} // namespace qrm::ctl
