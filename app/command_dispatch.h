#pragma once

#include "session/messages.h"

#include <QCoreApplication>
#include <functional>

namespace qrm {

// What the four command buttons run. Each command counts its own frames for the progress bar.
struct CommandHandlers {
    std::function<void()> ReadAllSettings;   // "读取"
    std::function<void()> UploadAllSettings; // "上传"
    std::function<void()> ImportConfigFile;  // "导入"
    std::function<void()> SaveConfigFile;    // "保存"
};

inline QString CommandUnavailable() {
    return QCoreApplication::translate("MainForm", "不可用！");
}

// Runs the command of button `index` (0 read, 1 upload, 2 import, 3 save). A command this build does
// not have refuses with "不可用！"; an index outside 0..3 does nothing.
void dispatchCommand(int index, const CommandHandlers& handlers, Messages& messages);

} // namespace qrm
