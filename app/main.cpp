#include "app/application.h"
#include "app/main_form.h"
#include "app/message_boxes.h"
#include "app/startup_check.h"
#include "i18n/language.h"

#include <QApplication>
#include <QScreen>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qrm::configureApplication();
    if (const QString error = qrm::i18n::setUpLanguage(QCoreApplication::arguments()); !error.isEmpty()) {
        std::fprintf(stderr, "qrm460-panel: %s\n", qPrintable(error));
        return 2;
    }

    const QScreen* screen = QGuiApplication::primaryScreen();
    const float twipsPerPixel = screen ? static_cast<float>(1440.0 / screen->logicalDotsPerInchX()) : 0.0f;
    const QRect geometry = screen ? screen->geometry() : QRect();
    const qrm::StartupDecision decision = qrm::decideStartup(
        twipsPerPixel, static_cast<float>(geometry.width()), static_cast<float>(geometry.height()));
    if (!decision.run) {
        qrm::MessageBoxes boxes;
        boxes.warning(decision.message);
        return 1;
    }
    auto window = qrm::createMainWindow(decision.layout);
    // Unloading the window ends the process at once, leaving any wait under way.
    QObject::connect(window.get(), &qrm::MainForm::unloaded, &app, [] { QCoreApplication::exit(0); });
    window->show();
    return QApplication::exec();
}
