#include "platform/gui/filedialog.h"

#include <QFileDialog>
#include <QPointer>

namespace platform {

namespace {
FileDialogHook& Hook() {
    static FileDialogHook hook;
    return hook;
}
}  // namespace

void SetFileDialogHook(FileDialogHook hook) { Hook() = std::move(hook); }

std::optional<std::string> OpenFileDialog(QWidget* parent, const FileDialogRequest& request) {
    if (Hook()) return Hook()(parent, request);
    QPointer<QFileDialog> dlg = new QFileDialog(parent, QString::fromStdString(request.title));
    dlg->setFileMode(QFileDialog::ExistingFile);
    dlg->setAcceptMode(QFileDialog::AcceptOpen);
    if (!request.filter.empty()) dlg->setNameFilter(QString::fromStdString(request.filter));
    if (!request.fileName.empty()) dlg->selectFile(QString::fromStdString(request.fileName));
    const bool chosen = dlg->exec() == QDialog::Accepted;
    if (!dlg) return std::nullopt;
    std::optional<std::string> result;
    if (chosen && !dlg->selectedFiles().isEmpty())
        result = dlg->selectedFiles().first().toStdString();
    delete dlg.data();
    return result;
}

}  // namespace platform
