/*
 * Names the process and its desktop entry, and maps two Chinese font family names onto WenQuanYi
 * Micro Hei as their substitute.
 */
#include "app/application.h"

#include <QFont>
#include <QGuiApplication>

namespace qrm {

void configureApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("qrm460-panel"));
    QGuiApplication::setDesktopFileName(QStringLiteral("qrm460-panel"));
    QFont::insertSubstitution(QStringLiteral("幼圆"), QStringLiteral("WenQuanYi Micro Hei"));
    QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei"));
}

} // namespace qrm
