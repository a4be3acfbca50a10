#include "transfer/transfer_commands.h"

#include "transfer/config_file.h"
#include "transfer/settings_transfer.h"

#include <QApplication>
#include <QFileInfo>

namespace qrm::transfer {

namespace {

// The window is enabled again however a run of frames ends.
class WindowDisabled {
public:
    explicit WindowDisabled(params::PanelHost& host) : host_(host) { host_.setWindowEnabled(false); }
    ~WindowDisabled() { host_.setWindowEnabled(true); }
    WindowDisabled(const WindowDisabled&) = delete;
    WindowDisabled& operator=(const WindowDisabled&) = delete;

private:
    params::PanelHost& host_;
};

// A dialog's answer as a path: blanks around it and anything from a NUL on are not part of it.
QString pathOf(const QString& answer) {
    const qsizetype nul = answer.indexOf(QChar(u'\0'));
    return (nul < 0 ? answer : answer.left(nul)).trimmed();
}

} // namespace

TransferCommands::TransferCommands(params::ParameterPanel& panel, params::PresetStore& store,
                                   link::TransactionEngine& engine, params::PanelHost& host,
                                   FileDialogs& dialogs, QObject* parent)
    : QObject(parent), panel_(panel), store_(store), engine_(engine), host_(host), dialogs_(dialogs) {}

void TransferCommands::ReadAllSettings() {
    if (!engine_.linkUp()) {
        host_.messages().warning(NotConnectedMessage());
        return;
    }
    SettingsTransfer transfer(engine_, store_);
    TransferResult result = TransferResult::Ok;
    {
        const WindowDisabled disabled(host_);
        result = transfer.ReadAllSettings();
        // What is shown is what is stored, also after a read that stopped part way.
        if (transfer.answersStored() > 0)
            panel_.showAll();
    }
    if (result == TransferResult::BadData)
        host_.messages().error(ReadErrorMessage());
}

void TransferCommands::UploadAllSettings() {
    if (!engine_.linkUp()) {
        host_.messages().warning(NotConnectedMessage());
        return;
    }
    const WindowDisabled disabled(host_);
    // A lost link has been told by the engine; the upload says nothing more.
    SettingsTransfer(engine_, store_).UploadAllSettings();
}

void TransferCommands::ImportConfigFile() {
    const QString path = pathOf(dialogs_.openFileName(
        QCoreApplication::translate("ConfigFile", kOpenConfigTitle), configDialogFilter()));
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    const ImportOutcome outcome = importConfig(path, store_);
    switch (outcome.status) {
    case ImportStatus::Imported:
        panel_.showAll();
        return;
    case ImportStatus::WrongModel:
    case ImportStatus::BadData:
        host_.messages().error(outcome.message);
        return;
    case ImportStatus::Unreadable:
        // The system's own words go to the log, for the technician.
        engine_.log().append(outcome.detail);
        host_.messages().error(tr("无法读取配置文件 %1。\n原因：%2\n没有导入任何数据。"
                                  "请选择一个可以读取的配置文件。")
                                   .arg(path, outcome.message));
        return;
    }
}

void TransferCommands::SaveConfigFile() {
    const QString answer = pathOf(dialogs_.saveFileName(
        QCoreApplication::translate("ConfigFile", kSaveConfigTitle), configDialogFilter()));
    if (answer.isEmpty())
        return;
    const QString path = withConfigExtension(answer);
    if (const ProfileStatus status = saveConfig(path, store_); !status) {
        QApplication::beep();
        engine_.log().append(status.message);
        host_.messages().error(tr("配置文件 %1 没有保存。\n原因：%2\n原有的文件没有改变。"
                                  "请检查文件夹是否可写、磁盘是否已满，或换一个位置保存。")
                                   .arg(path, status.reason.isEmpty() ? status.message : status.reason));
    }
}

} // namespace qrm::transfer
