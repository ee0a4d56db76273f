#pragma once
// The platform's file dialog: choose one or more files to open, or a name to save under,
// with a title, file filters (description and mask pairs), an optional starting name or
// folder. A cancelled dialog gives no files.
//
// Tests answer it without a window: InstallFileDialogAnswer puts a function in place of the
// dialog for as long as it is installed; it gets the request and returns the choice.

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace platform {

struct FileFilter {
    std::string description;  // shown in the dialog's filter list
    std::string mask;         // one or more patterns, ";" or blank separated ("*.bmp")
};

struct FileDialogRequest {
    enum class Mode { Open, Save };
    Mode mode = Mode::Open;
    QWidget* parent = nullptr;
    std::string title;
    std::vector<FileFilter> filters;
    std::string defaultName;  // a file or folder the dialog starts at; empty: the current folder
    bool multiple = false;    // Open only: more than one file may be chosen
};

// Shows the dialog modally and returns the chosen files (absolute paths), empty when it was
// cancelled. Save gives at most one name, which need not exist yet.
std::vector<std::string> FileDialog(const FileDialogRequest& request);

// Shorthands: the one file chosen, "" when cancelled.
std::string FileOpen(QWidget* parent, const std::string& title,
                     const std::vector<FileFilter>& filters, const std::string& defaultName = {});
std::string FileSaveAs(QWidget* parent, const std::string& title,
                       const std::vector<FileFilter>& filters, const std::string& defaultName = {});

// The Qt filter text of the filters ("desc (mask)" each, ";;" between them).
std::string FilterText(const std::vector<FileFilter>& filters);

using FileDialogAnswer = std::function<std::vector<std::string>(const FileDialogRequest&)>;
// Installs an answer in place of the dialog (empty function: the dialog again) and returns
// the one installed before.
FileDialogAnswer InstallFileDialogAnswer(FileDialogAnswer answer);

// Keeps an answer installed for its own lifetime, then puts the previous one back.
class ScopedFileDialogAnswer {
public:
    explicit ScopedFileDialogAnswer(FileDialogAnswer answer)
        : previous_(InstallFileDialogAnswer(std::move(answer))) {}
    ~ScopedFileDialogAnswer() { InstallFileDialogAnswer(std::move(previous_)); }
    ScopedFileDialogAnswer(const ScopedFileDialogAnswer&) = delete;
    ScopedFileDialogAnswer& operator=(const ScopedFileDialogAnswer&) = delete;

private:
    FileDialogAnswer previous_;
};

}  // namespace platform
