// qrm460-gallery: every skinned control in each of its states on one window, for eyeballing artwork.
// --screenshot FILE renders the window into a PNG and exits.

#include "controls/gallery/gallery.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFont>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qrm460-gallery"));
    // Designs that name these Chinese font faces are drawn with WenQuanYi Micro Hei where that
    // face is installed.
    QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei"));
    QFont::insertSubstitution(QStringLiteral("幼圆"), QStringLiteral("WenQuanYi Micro Hei"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Every skinned control of the QRM-460 panel in each state."));
    parser.addHelpOption();
    const QCommandLineOption shot(QStringLiteral("screenshot"),
                                  QStringLiteral("Render the window into FILE (PNG) and exit."),
                                  QStringLiteral("FILE"));
    parser.addOption(shot);
    parser.process(app);
    const QString shotFile = parser.value(shot);

    // The progress bar runs only when no screenshot is asked for, so a saved image shows the still
    // bar captioned "Value 72".
    const std::unique_ptr<QWidget> window = qrm::gallery::makeGallery(shotFile.isEmpty());
    window->show();

    if (!shotFile.isEmpty()) {
        // A zero-delay single shot runs once the event loop is running, after show has taken
        // effect; shotFile lives until main returns, which is after exec.
        QTimer::singleShot(0, window.get(), [w = window.get(), &shotFile] {
            if (!w->grab().save(shotFile, "PNG")) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(shotFile));
                // A failed save ends the program with exit code 1 and a message on standard error.
                QCoreApplication::exit(1);
                return;
            }
            QCoreApplication::quit();
        });
    }
    return QApplication::exec();
}
