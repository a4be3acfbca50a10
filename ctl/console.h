#pragma once

#include "ctl/ctl_text.h"
#include "i18n/fault_text.h"
#include "i18n/language.h"
#include "link/transaction_engine.h"
#include "session/messages.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace qrm::ctl {

inline constexpr char kProgramName[] = "qrm460-ctl";

// Text from a file, a device or the command line made safe to show: control characters (escape sequences,
// NUL, line breaks, bidirectional overrides) become visible escapes such as \x1B or \u{202E}, so they can
// neither drive the terminal nor cut a message short.
QString printable(QStringView text);

// One line on standard output (results) or standard error (what went wrong, what happened). Every line
// passes through printable(), whatever it quotes.
void printOut(const QString& line);
// The columns a terminal gives the text: two for each wide East Asian character (Chinese, Japanese,
// Korean, full-width forms), one for any other.
qsizetype cellWidth(QStringView text);
// The text followed by blanks up to `cells` columns.
QString padded(const QString& text, qsizetype cells);
// Prints rows as columns separated by two blanks, each as wide as its widest cell on the terminal; the last
// one is not padded.
void printTable(const QList<QStringList>& rows);
void printErr(const QString& line);
// A line on standard error that starts with the program's name, as shell tools do.
void tell(const QString& line);

// A status line on standard error that is redrawn in place (text starts with a carriage return). Any
// other line on standard error first ends it, so that messages never run into it.
void redrawLine(const QString& text);
void endRedrawnLine();

// One unit of a fleet run: what the commands would print for it goes here instead, and the progress is
// counted for the fleet's display.
struct UnitCapture {
    QStringList told; // tell()
    QStringList out;  // printOut()
    int framesDone = 0;
    int framesTotal = 0;
    int differences = -1; // verify: settings that differ; -1 until compared
};
// Set while a step of the unit's command runs; null elsewhere.
void captureThisThread(UnitCapture* capture);
UnitCapture* threadCapture();

// What is told goes to `capture` (null: to the terminal) for the length of a scope.
class CaptureScope {
public:
    explicit CaptureScope(UnitCapture* capture) { captureThisThread(capture); }
    ~CaptureScope() { captureThisThread(before_); }
    CaptureScope(const CaptureScope&) = delete;
    CaptureScope& operator=(const CaptureScope&) = delete;

private:
    UnitCapture* before_ = threadCapture();
};

// The link's modal messages become lines on standard error; nothing here can ask the user anything.
class StderrMessages : public Messages {
public:
    void warning(const QString& text) override {
        // Told from the engine's own events, whichever unit's step happens to run.
        const CaptureScope scope(capture_);
        // The link's own words are the panel's terse ones; a shell user also gets a lost link explained.
        const bool chinese = i18n::currentLanguage() == i18n::Language::Chinese;
        if (linkLossPending_ && lostBy_) {
            // The server ended it: the unit did not fail to answer, and its power is not in question.
            tell(Ctl::tr("the link to %1 is lost: %2").arg(lostBy_->subject, i18n::faultText(*lostBy_)));
        } else {
            tell(chinese && linkLossPending_ ? text + Ctl::tr(" (no answer in time; the link is closed)")
                                             : text);
        }
        linkLossPending_ = false;
        lostBy_.reset();
    }
    // The engine is about to report a lost link (its linkLossReporting signal).
    void linkLossReporting() { linkLossPending_ = true; }
    // The connection of a link that was up went away (the engine's portLost signal).
    void connectionLost(const Failure& why) { lostBy_ = why; }
    void error(const QString& text) override {
        const CaptureScope scope(capture_);
        tell(text);
    }
    bool question(const QString& text) override {
        const CaptureScope scope(capture_);
        tell(text + Ctl::tr(" (answered No: nothing is asked on the command line)"));
        return false;
    }

private:
    UnitCapture* capture_ = threadCapture(); // of the unit whose command built the link
    bool linkLossPending_ = false;
    std::optional<Failure> lostBy_;
};

} // namespace qrm::ctl
