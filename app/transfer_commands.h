#pragma once

// The four transfer buttons of the main window: read all settings from the unit, upload them, import a
// configuration file and save one. Each shows its own messages and keeps the window's controls showing
// exactly what the store holds.

#include "app/file_dialogs.h"
#include "link/transaction_engine.h"
#include "panel/panel_host.h"
#include "panel/parameter_panel.h"
#include "params/preset_store.h"
#include "transfer/ini_oper.h"

#include <QCoreApplication>
#include <QObject>

namespace qrm::transfer {

inline QString NotConnectedMessage() {
    return QCoreApplication::translate("TransferCommands", "还没有连接到目标机。");
}
inline QString ReadErrorMessage() {
    return QCoreApplication::translate("TransferCommands", "从机器读数据时出错！");
}

class TransferCommands : public QObject {
    Q_OBJECT
public:
    explicit TransferCommands(panel::ParameterPanel& panel, params::PresetStore& store,
                              link::TransactionEngine& engine, panel::PanelHost& host, FileDialogs& dialogs,
                              QObject* parent = nullptr);

public slots:
    // 211 reads with the window disabled; whatever was received stays in the store and is shown, also
    // when the read stops early.
    void ReadAllSettings();
    // 212 writes with the window disabled; no message of its own.
    void UploadAllSettings();
    // Loads a file only when every value in it is valid, then shows it; sends nothing.
    void ImportConfigFile();
    // Writes the store into a file ending in ".txt"; a failure is told with its cause and what to do,
    // and leaves the old file whole.
    void SaveConfigFile();

    // Why a save failed and what the user can do about it, in the user's language.
    static QString saveFailureText(const QString& path, const Result<>& status, bool oldFileKept);

private:
    panel::ParameterPanel& panel_;
    params::PresetStore& store_;
    link::TransactionEngine& engine_;
    panel::PanelHost& host_;
    FileDialogs& dialogs_;
};

} // namespace qrm::transfer
