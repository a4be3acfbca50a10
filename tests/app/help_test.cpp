// The three programs' --help (and the panel's --version), run as a user runs them: from a terminal with no
// display, in both languages.

#include "tests/support/locale_env.h"

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Columns a terminal gives the text: East Asian wide and full-width characters take two.
int columns(const QString& line) {
    // Counts UCS-4 code points, not UTF-16 units, adding two for each code point in the listed
    // ranges; for example "用法：qrm460-panel" is three wide characters and twelve narrow ones, so 18
    // columns.
    int n = 0;
    for (const char32_t c : line.toUcs4()) {
        const bool wide = (c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0xa4cf) ||
                          (c >= 0xac00 && c <= 0xd7a3) || (c >= 0xf900 && c <= 0xfaff) ||
                          (c >= 0xfe30 && c <= 0xfe4f) || (c >= 0xff00 && c <= 0xff60) ||
                          (c >= 0xffe0 && c <= 0xffe6);
        n += wide ? 2 : 1;
    }
    return n;
}

// exitCode stays -1 when the program timed out or did not exit normally, so such a run fails the
// exit-code check.
struct Finished {
    int exitCode = -1;
    QString out;
    QString err;
};

// Display variables are removed so the program must print without any window system; a run over 20
// seconds is killed and returns the default result with empty output.
Finished run(const QString& program, const QStringList& arguments, const QString& lang) {
    QProcessEnvironment env = qrm::test::withLocale(lang);
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    Finished r;
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // A crash reports -1 rather than whatever exit code QProcess holds.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

TEST(Help, PrintsAndExitsWithoutADisplayAndFits80Columns) {
    const struct {
        const char* program;
        const char* firstWordsEnglish;
        const char* firstWordsChinese;
    } programs[] = {
        {QRM460_PANEL, "Usage: qrm460-panel", "用法：qrm460-panel"},
#ifdef QRM460_CTL
        {QRM460_CTL, "Usage: qrm460-ctl", "用法：qrm460-ctl"},
#endif
#ifdef QRM460_SIM
        {QRM460_SIM, "Usage: qrm460-sim", "用法：qrm460-sim"},
#endif
    };
    // Each built program is run once per locale; a program whose macro is not defined is left out
    // of the table.
    for (const auto& p : programs)
        for (const char* lang : {"en_US.UTF-8", "zh_CN.UTF-8"}) {
            SCOPED_TRACE(testing::Message() << p.program << ' ' << lang);
            const Finished r =
                run(QString::fromUtf8(p.program), {QStringLiteral("--help")}, QLatin1String(lang));
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
            // The locale's first letter picks the expected opening words: 'e' for the English
            // locale, anything else for Chinese.
            EXPECT_TRUE(r.out.startsWith(
                QString::fromUtf8(lang[0] == 'e' ? p.firstWordsEnglish : p.firstWordsChinese)))
                << r.out.toStdString();
            // Splitting on '\n' also yields the empty piece after a trailing newline, which counts
            // as 0 columns.
            for (const QString& line : r.out.split(QLatin1Char('\n')))
                EXPECT_LE(columns(line), 80) << line.toStdString();
        }
}

TEST(Help, ThePanelNamesItsVersionWithoutADisplay) {
    for (const char* option : {"--version", "--help"}) {
        // An option after --lang's value is still seen; the value itself is no option.
        const Finished r = run(QStringLiteral(QRM460_PANEL),
                               {QStringLiteral("--lang"), QStringLiteral("en"), QLatin1String(option)},
                               QStringLiteral("C.UTF-8"));
        EXPECT_EQ(r.exitCode, 0) << option << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        // The third character separates "--version" ('v') from "--help" ('h').
        if (option[2] == 'v') {
            EXPECT_TRUE(r.out.startsWith(QLatin1String("qrm460-panel "))) << r.out.toStdString();
        } else {
            EXPECT_TRUE(r.out.contains(QLatin1String("--port PORT"))) << r.out.toStdString();
        }
    }
}

} // namespace
