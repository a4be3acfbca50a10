#pragma once

// The file dialogs of saving and importing a configuration file, behind an interface so that tests
// script the user's answer instead of opening a modal dialog.

#include <QPointer>
#include <QString>
#include <QWidget>

namespace qrm::transfer {

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The chosen path, or empty text when the user cancelled.
    virtual QString saveFileName(const QString& title, const QString& filter) = 0;
    virtual QString openFileName(const QString& title, const QString& filter) = 0;
};

// The system's dialogs, owned by the main window, opening in the folder the program was started from.
// The save dialog asks before an existing file is replaced.
class QtFileDialogs final : public FileDialogs {
public:
    // Make it at start-up: the working folder at that moment is where the dialogs open.
    explicit QtFileDialogs(QWidget* parent);

    QString saveFileName(const QString& title, const QString& filter) override;
    QString openFileName(const QString& title, const QString& filter) override;

    QString initialFolder() const { return folder_; }

private:
    QPointer<QWidget> parent_;
    QString folder_;
};

} // namespace qrm::transfer
