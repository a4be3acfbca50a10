#include "app/transfer_commands.h"

#include "link/request_run.h"
#include "transfer/config_file.h"
#include "transfer/settings_transfer.h"

#include <QApplication>
#include <QFileInfo>
#include <memory>

namespace qrm::transfer {

namespace {

// A dialog's answer as a path: blanks around it and anything from a NUL on are not part of it.
QString pathOf(const QString& answer) {
    const qsizetype nul = answer.indexOf(QChar(u'\0'));
    return (nul < 0 ? answer : answer.left(nul)).trimmed();
}

} // namespace

TransferCommands::TransferCommands(panel::ParameterPanel& panel, params::PresetStore& store,
                                   link::TransactionEngine& engine, panel::PanelHost& host,
                                   FileDialogs& dialogs, QObject* parent)
    : QObject(parent), panel_(panel), store_(store), engine_(engine), host_(host), dialogs_(dialogs) {}

void TransferCommands::ReadAllSettings() {
    if (!engine_.linkUp()) {
        host_.messages().warning(NotConnectedMessage());
        return;
    }
    // The run goes on by itself and ends the command, also while a menu or dialog the user opened holds
    // this wait up.
    const auto transfer = std::make_shared<SettingsTransfer>(engine_, store_);
    const auto end = std::make_shared<link::RunEnd>();
    auto disabled = std::make_shared<panel::WindowDisabled>(host_);
    transfer->startRead(
        [this, transfer, end, disabled = std::move(disabled)](const Result<>& result) mutable {
            // What is shown is what is stored, also after a read that stopped part way.
            if (transfer->answersStored() > 0)
                panel_.showAll();
            disabled.reset();
            if (result.fault() == Fault::BadData)
                host_.messages().error(ReadErrorMessage());
            end->end();
        });
    end->wait();
}

void TransferCommands::UploadAllSettings() {
    if (!engine_.linkUp()) {
        host_.messages().warning(NotConnectedMessage());
        return;
    }
    const auto transfer = std::make_shared<SettingsTransfer>(engine_, store_);
    const auto end = std::make_shared<link::RunEnd>();
    auto disabled = std::make_shared<panel::WindowDisabled>(host_);
    // A lost link has been told by the engine; the upload says nothing more.
    transfer->startUpload([transfer, end, disabled = std::move(disabled)](const Result<>&) mutable {
        disabled.reset();
        end->end();
    });
    end->wait();
}

void TransferCommands::ImportConfigFile() {
    const QString path = pathOf(dialogs_.openFileName(
        QCoreApplication::translate("ConfigFile", kOpenConfigTitle), configDialogFilter()));
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    const Result<> imported = importConfig(path, store_);
    switch (imported.fault()) {
    case Fault::None:
        panel_.showAll();
        return;
    case Fault::WrongModel:
    case Fault::BadData:
        host_.messages().error(importFailureText(imported.failure()));
        return;
    default:
        // In the user's language: a reason the panel can name is never the system's English in the log.
        engine_.log().append(tr("无法读取配置文件 %1：%2").arg(path, importFailureText(imported.failure())));
        host_.messages().error(tr("无法读取配置文件 %1。\n原因：%2\n没有导入任何数据。"
                                  "请选择一个可以读取的配置文件。")
                                   .arg(path, importFailureText(imported.failure())));
        return;
    }
}

void TransferCommands::SaveConfigFile() {
    const QString answer = pathOf(dialogs_.saveFileName(
        QCoreApplication::translate("ConfigFile", kSaveConfigTitle), configDialogFilter()));
    if (answer.isEmpty())
        return;
    const QString path = withConfigExtension(answer);
    if (const Result<> status = saveConfig(path, store_); !status) {
        qWarning("%s", qUtf8Printable(
                           status.failure().message)); // the system's own words, for whoever reads the log
        QApplication::beep();
        host_.messages().error(saveFailureText(path, status, QFileInfo(path).isFile()));
    }
}

QString TransferCommands::saveFailureText(const QString& path, const Result<>& status, bool oldFileKept) {
    QString cause;
    QString remedy = tr("请换一个位置保存。");
    switch (status.fault()) {
    case Fault::DiskFull:
        cause = tr("磁盘已满。");
        remedy = tr("请删除不需要的文件腾出空间，或换一个磁盘保存。");
        break;
    case Fault::FileSizeLimit:
        cause = tr("文件超出了系统允许的大小。");
        break;
    case Fault::NoPermission:
        cause = tr("没有写入这个文件或文件夹的权限。");
        remedy = tr("请换一个有写入权限的文件夹保存。");
        break;
    case Fault::ReadOnlyFileSystem:
        cause = tr("这个磁盘是只读的。");
        remedy = tr("请换一个可以写入的磁盘保存。");
        break;
    case Fault::NoSuchFolder:
        // Some folders exist and still refuse every new file (/proc, /sys): the system then says "no such
        // file" all the same.
        if (QFileInfo(QFileInfo(path).absolutePath()).isDir()) {
            cause = tr("这个文件夹不允许在其中新建文件。");
            remedy = tr("请换一个普通的文件夹保存。");
        } else {
            cause = tr("文件夹不存在。");
            remedy = tr("请选择一个已有的文件夹。");
        }
        break;
    case Fault::NotAFile:
        cause = tr("这个名字已被一个文件夹或特殊文件占用。");
        remedy = tr("请换一个文件名。");
        break;
    case Fault::NotAProfileFile:
        cause = tr("同名的文件不是配置文件。");
        remedy = tr("请换一个文件名。");
        break;
    case Fault::NameTooLong:
        cause = tr("文件名太长。");
        remedy = tr("请换一个短一些的文件名或文件夹。");
        break;
    default:
        // No cause the user can act on by name: the system's own words (in the user's language where the
        // system has them) are the best there is.
        cause = status.failure().osError != 0
                    ? tr("系统报告：%1。").arg(qt_error_string(status.failure().osError))
                    : tr("写入文件时出错。");
        break;
    }
    QString text = tr("配置文件 %1 没有保存。").arg(path) + '\n' + tr("原因：%1").arg(cause) + '\n';
    if (oldFileKept)
        text += tr("原有的文件没有改变。");
    return text + remedy;
}

} // namespace qrm::transfer
