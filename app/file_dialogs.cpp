#include "app/file_dialogs.h"

#include <QDir>
#include <QFileDialog>

namespace qrm::transfer {

QtFileDialogs::QtFileDialogs(QWidget* parent) : parent_(parent), folder_(QDir::currentPath()) {}

// The filter's description already names its pattern, so the dialog shows the description alone.
QString QtFileDialogs::saveFileName(const QString& title, const QString& filter) {
    return QFileDialog::getSaveFileName(parent_, title, folder_, filter, nullptr,
                                        QFileDialog::HideNameFilterDetails);
}

QString QtFileDialogs::openFileName(const QString& title, const QString& filter) {
    return QFileDialog::getOpenFileName(parent_, title, folder_, filter, nullptr,
                                        QFileDialog::HideNameFilterDetails);
}

} // namespace qrm::transfer
