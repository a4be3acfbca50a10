/*
 * Writes the tool's lines to standard output and standard error, escaping control and reordering
 * characters first, and keeps a status line that is redrawn on standard error from running into
 * later messages. A thread-local capture pointer, set through captureThisThread, sends printOut
 * and tell lines into a UnitCapture instead of the terminal, while printErr always writes to
 * standard error. printTable measures every cell after escaping, so the column widths match what
 * is actually printed.
 */
#include "ctl/console.h"

#include <algorithm>

#include <cstdio>

namespace qrm::ctl {

namespace {

bool lineOpen = false; // a redrawn line stands on standard error without its line break
// Each thread has its own pointer; null sends printOut and tell to the terminal.
thread_local UnitCapture* capture = nullptr;

bool mustEscape(char32_t c) {
    // C0, DEL and C1 controls; the line and paragraph separators; the bidirectional embeddings, overrides
    // and isolates, which reorder what follows them on screen.
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F ||
           c == 0x061C;
}

void printTo(std::FILE* to, const QString& line) {
    // The escaping runs before the newline is appended, so a line break inside `line` shows as
    // \x0A and only the final one ends the line.
    std::fputs((printable(line) + QLatin1Char('\n')).toLocal8Bit().constData(), to);
    std::fflush(to);
}

} // namespace

QString printable(QStringView text) {
    QString out;
    out.reserve(text.size());
    // Walking UCS-4 code points judges a surrogate pair as one character rather than as two
    // halves.
    for (const char32_t c : text.toUcs4()) {
        if (!mustEscape(c))
            out += QString::fromUcs4(&c, 1);
        else if (c < 0x100)
            out += QStringLiteral("\\x") +
                   QString::number(uint(c), 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else
            out += QStringLiteral("\\u{") + QString::number(uint(c), 16).toUpper() + QLatin1Char('}');
    }
    return out;
}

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

void captureThisThread(UnitCapture* c) {
    capture = c;
}

UnitCapture* threadCapture() {
    return capture;
}

void printOut(const QString& line) {
    if (capture) {
        capture->out << line;
        return;
    }
    printTo(stdout, line);
}

void printErr(const QString& line) {
    // Ends any open redrawn line first, so the message starts on a line of its own.
    endRedrawnLine();
    printTo(stderr, line);
}

void tell(const QString& line) {
    if (capture) {
        capture->told << line;
        return;
    }
    // Only uncaptured lines get the program-name prefix; captured ones are stored bare.
    printErr(QLatin1String(kProgramName) + QStringLiteral(": ") + line);
}

qsizetype cellWidth(QStringView text) {
    qsizetype cells = 0;
    for (const char32_t c : text.toUcs4()) {
        const bool wide =
            (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
            (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
            (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
            (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
        // For example, "中a" counts 2 + 1 = 3 cells.
        cells += wide ? 2 : 1;
    }
    return cells;
}

QString padded(const QString& text, qsizetype cells) {
    // Text already wider than `cells` gets no blanks and is never cut.
    return text + QString(std::max<qsizetype>(0, cells - cellWidth(text)), QLatin1Char(' '));
}

void printTable(const QList<QStringList>& rows) {
    QList<qsizetype> widths;
    for (const QStringList& row : rows)
        for (qsizetype c = 0; c < row.size(); ++c) {
            // Rows may have different lengths: a column is added the first time any row reaches
            // it.
            if (widths.size() <= c)
                widths << 0;
            widths[c] = std::max(widths[c], cellWidth(printable(row[c])));
        }
    for (const QStringList& row : rows) {
        QString line;
        for (qsizetype c = 0; c < row.size(); ++c) {
            const QString cell = printable(row[c]);
            // With widths 4 and 3, the row {"ab", "xyz"} becomes "ab    xyz": the first cell is
            // padded to 4 + 2 cells, and the last is left unpadded.
            line += c + 1 < row.size() ? padded(cell, widths[c] + 2) : cell;
        }
        printOut(line);
    }
}

} // namespace qrm::ctl
