/*
 * Shows a Qt file dialog configured from a FileDialogRequest, or hands the request to an installed
 * answer function instead. FileOpen and FileSaveAs build single-file requests and keep the first
 * result. FilterText converts the program's filters to Qt's filter syntax.
 */
#include "platform/gui/filedialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

#include <utility>

#include "platform/gui/app.h"

namespace platform {

namespace {

// Empty until InstallFileDialogAnswer sets it; while it is set, FileDialog opens no window.
FileDialogAnswer& Answer() {
    static FileDialogAnswer answer;
    return answer;
}

}  // namespace

// For example, {"Images", "*.bmp;*.jpg"} becomes "Images (*.bmp *.jpg)", with ";;" between
// filters.
std::string FilterText(const std::vector<FileFilter>& filters) {
    std::string out;
    for (const FileFilter& f : filters) {
        if (!out.empty()) out += ";;";
        std::string mask = f.mask;
        for (char& c : mask)
            if (c == ';') c = ' ';  // Qt separates the patterns of one filter with blanks
        out += f.description + " (" + mask + ")";
    }
    return out;
}

std::vector<std::string> FileDialog(const FileDialogRequest& request) {
    if (Answer()) return Answer()(request);

    // Qt's own dialog: the same on every platform and reachable by tests that drive it.
    QPointer<QFileDialog> dialog =
        new QFileDialog(request.parent, QString::fromStdString(request.title));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // The dialog is kept alive after closing so selectedFiles can still be read; it is deleted
    // explicitly below.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    const bool save = request.mode == FileDialogRequest::Mode::Save;
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save               ? QFileDialog::AnyFile
                        : request.multiple ? QFileDialog::ExistingFiles
                                           : QFileDialog::ExistingFile);
    if (!request.filters.empty())
        dialog->setNameFilter(QString::fromStdString(FilterText(request.filters)));
    if (!request.defaultName.empty()) {
        QFileInfo start(QString::fromStdString(request.defaultName));
        // A folder starts the dialog inside it; a file name starts in its folder with the name
        // preselected. Both are made absolute against the current directory.
        if (start.isDir()) {
            dialog->setDirectory(start.absoluteFilePath());
        } else {
            dialog->setDirectory(start.absolutePath());
            dialog->selectFile(start.fileName());
        }
    }
    // The focus is saved here and given back after the modal loop, which moves it into the dialog.
    QWidget* focus = SetAppFocus();
    const bool chosen = dialog->exec() == QDialog::Accepted;
    if (focus) SetAppFocus(focus);
    std::vector<std::string> files;
    if (!dialog) return files;
    if (chosen)
        for (const QString& f : dialog->selectedFiles()) files.push_back(f.toStdString());
    delete dialog.data();
    return files;
}

std::string FileOpen(QWidget* parent, const std::string& title,
                     const std::vector<FileFilter>& filters, const std::string& defaultName) {
    FileDialogRequest r;
    r.parent = parent;
    r.title = title;
    r.filters = filters;
    r.defaultName = defaultName;
    std::vector<std::string> files = FileDialog(r);
    return files.empty() ? std::string() : files.front();
}

std::string FileSaveAs(QWidget* parent, const std::string& title,
                       const std::vector<FileFilter>& filters, const std::string& defaultName) {
    FileDialogRequest r;
    r.mode = FileDialogRequest::Mode::Save;
    r.parent = parent;
    r.title = title;
    r.filters = filters;
    r.defaultName = defaultName;
    std::vector<std::string> files = FileDialog(r);
    return files.empty() ? std::string() : files.front();
}

FileDialogAnswer InstallFileDialogAnswer(FileDialogAnswer answer) {
    return std::exchange(Answer(), std::move(answer));
}

}  // namespace platform
