/*
 * Starts the panel: help and version are answered by a console-only application; otherwise the GUI
 * application is named, given its language and, if asked, restricted to one port. The primary
 * screen's pixel size and dots per inch then decide whether the panel runs and which layout it
 * gets, and a refusal is shown in a message box. The main window ends the process as soon as it
 * unloads.
 */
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
#include <cstring>

namespace {

// --port N|PATH|URL: the panel looks for the unit on that one port alone. False after telling what is wrong.
bool takePortOption(const QStringList& arguments) {
    // Every --port on the line is applied in turn; a bare --port at the end yields an empty value
    // and the "none given" error.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        QString value;
        if (arg.startsWith(QLatin1String("--port=")))
            value = arg.mid(7);
        else if (arg == QLatin1String("--port") && i + 1 < arguments.size())
            value = arguments.at(++i);
        else if (arg != QLatin1String("--port"))
            continue;
        // An empty value, as from --port=, skips restrictPorts and is reported as none given.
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

enum class Request { Run, Help, Version };

// Looked for before the window system is touched, so that they answer without a display.
Request requestOf(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return Request::Help;
        if (std::strcmp(argv[i], "--version") == 0)
            return Request::Version;
        // The word after them is skipped, so --lang --help asks for no help.
        if (std::strcmp(argv[i], "--port") == 0 || std::strcmp(argv[i], "--lang") == 0)
            ++i; // a value, not an option
    }
    return Request::Run;
}

QString helpText() {
    return QCoreApplication::translate(
        "main", "用法：qrm460-panel [--port 端口] [--lang zh|en]\n"
                "QRM-460 卡拉OK效果器的控制面板：自动找到效果器，显示它的设置，\n"
                "每一项改动都立即发送给它。\n"
                "\n"
                "选项：\n"
                "  --port 端口    只在这一个端口上找效果器：1 到 12 的端口号、设备路径、\n"
                "                 tcp://主机:端口 或 rfc2217://主机:端口\n"
                "  --lang zh|en   用中文或英文显示（默认用系统的语言）\n"
                "  -h, --help     显示本帮助后退出\n"
                "  --version      显示版本后退出\n");
}

// Prints what was asked for in the chosen language; the exit status of the process.
int answerWithoutWindow(Request request, int argc, char** argv) {
    // A core application gives arguments() and translation without touching the window system.
    const QCoreApplication app(argc, argv);
    if (const QString error = qrm::i18n::setUpLanguage(QCoreApplication::arguments()); !error.isEmpty()) {
        std::fprintf(stderr, "qrm460-panel: %s\n", qPrintable(error));
        return 2;
    }
    const QString text =
        request == Request::Help ? helpText() : QStringLiteral("qrm460-panel " QRM_VERSION "\n");
    std::fputs(text.toLocal8Bit().constData(), stdout);
    // A failed flush of stdout gives status 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (const Request request = requestOf(argc, argv); request != Request::Run)
        return answerWithoutWindow(request, argc, argv);
    QApplication app(argc, argv);
    qrm::configureApplication();
    // The language comes before the port option so that the port error text is translated.
    if (const QString error = qrm::i18n::setUpLanguage(QCoreApplication::arguments()); !error.isEmpty()) {
        std::fprintf(stderr, "qrm460-panel: %s\n", qPrintable(error));
        return 2;
    }
    if (!takePortOption(QCoreApplication::arguments()))
        return 2;

    const QScreen* screen = QGuiApplication::primaryScreen();
    // 1440 twips make an inch, so a 96 dpi screen gives 15 twips per pixel; without a screen both
    // the ratio and the size are zero.
    const float twipsPerPixel = screen ? static_cast<float>(1440.0 / screen->logicalDotsPerInchX()) : 0.0f;
    const QRect geometry = screen ? screen->geometry() : QRect();
    const qrm::StartupDecision decision = qrm::decideStartup(
        twipsPerPixel, static_cast<float>(geometry.width()), static_cast<float>(geometry.height()));
    if (!decision.run) {
        qrm::MessageBoxes boxes;
        boxes.warning(decision.message);
        // Exit status 1 after the box, with no window made.
        return 1;
    }
    auto window = qrm::createMainWindow(decision.layout);
    // Unloading the window ends the process at once, leaving any wait under way.
    QObject::connect(window.get(), &qrm::MainForm::unloaded, &app, [] { QCoreApplication::exit(0); });
    window->show();
    // The status passed to exit, 0 once the window unloads.
    return QApplication::exec();
}
