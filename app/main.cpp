#include "app/application.h"
#include "app/main_form.h"
#include "app/message_boxes.h"
#include "app/startup_check.h"
#include "i18n/fault_text.h"
#include "i18n/language.h"
#include "link/port_map.h"

#include <QApplication>
#include <QScreen>
#include <cstdio>

namespace {

// --port N|PATH|URL: the panel looks for the unit on that one port alone. False after telling what is wrong.
bool takePortOption(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        QString value;
        if (arg.startsWith(QLatin1String("--port=")))
            value = arg.mid(7);
        else if (arg == QLatin1String("--port") && i + 1 < arguments.size())
            value = arguments.at(++i);
        else if (arg != QLatin1String("--port"))
            continue;
        const qrm::Result<> restricted = value.isEmpty() ? qrm::Result<>() : qrm::link::restrictPorts(value);
        if (value.isEmpty() || !restricted) {
            const QString text = QCoreApplication::translate(
                                     "main", "qrm460-panel: --port needs a port number from 1 to 12, a "
                                             "device path, tcp://HOST:PORT or rfc2217://HOST:PORT (%1)\n")
                                     .arg(value.isEmpty() ? QCoreApplication::translate("main", "none given")
                                                          : qrm::i18n::faultText(restricted.failure()));
            std::fputs(text.toLocal8Bit().constData(), stderr);
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qrm::configureApplication();
    if (const QString error = qrm::i18n::setUpLanguage(QCoreApplication::arguments()); !error.isEmpty()) {
        std::fprintf(stderr, "qrm460-panel: %s\n", qPrintable(error));
        return 2;
    }
    if (!takePortOption(QCoreApplication::arguments()))
        return 2;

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
