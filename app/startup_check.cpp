/*
 * Decides, before any window exists, whether the program may run and which layout it gets. It also
 * supplies the texts shown when the program may not run.
 */
#include "app/startup_check.h"
#include "controls/common/twips.h"

#include <QCoreApplication>
#include <QStringList>

namespace qrm {

QString densityMessage() {
    const QStringList parts{
        QCoreApplication::translate(
            "StartupCheck",
            "应用程序检测到您的电脑的当前DPI设置为120或其它值（正常情况下是96DPI），本程序在非96DPI下显示"
            "可能不正常，因此建议将系统DPI更改为96DPI。"),
        QCoreApplication::translate(
            "StartupCheck",
            "XP系统请按下面方法更改： 在“桌面”上点击右键，选择“属性”，在“设置”选项卡上点“高级”，然后在“常规”"
            "选项卡上将DPI设置改为“正常尺寸（96DPI）”，重新启动电脑即可"),
        QCoreApplication::translate(
            "StartupCheck", "Vista系统请按下面方法更改： "
                            "在“桌面”上点击右键，选择“个性化”，在左边的任务项处点击“调整字体大小(DPI)”"
                            "然后选择默认比例，重新启动电脑即可"),
        QCoreApplication::translate("StartupCheck", "点击确定退出应用程序。"),
    };
    return parts.join(QStringLiteral("\r\n\r\n"));
}

QString resolutionMessage() {
    return QCoreApplication::translate(
        "StartupCheck", "您的电脑显示器分辨率太低,至少需要930*560才能正常显示本程序界面,按确定退出.");
}

// The density check comes first and compares exactly with controls::TwipsPerPixel; the size limits
// are inclusive, so 930 by 560 passes, and heights above 770 pick Big: 1280 by 800 gives Big, 1024
// by 768 gives Small.
StartupDecision decideStartup(float twipsPerPixelX, float widthPx, float heightPx) {
    StartupDecision d;
    if (twipsPerPixelX != float(controls::TwipsPerPixel)) {
        d.message = densityMessage();
        return d;
    }
    if (widthPx < 930.0f || heightPx < 560.0f) {
        d.message = resolutionMessage();
        return d;
    }
    d.run = true;
    d.layout = heightPx > 770.0f ? LayoutKind::Big : LayoutKind::Small;
    return d;
}

} // namespace qrm
