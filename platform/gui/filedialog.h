#pragma once
// The platform's open-file dialog: one existing file, centred on its parent. Tests answer it
// through a hook instead of a real window (set it, run the screen, clear it).

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace platform {

struct FileDialogRequest {
    std::string title;
    std::string filter;    // e.g. "*.bmp"; empty: every file
    std::string fileName;  // proposed file name
};

// The full path of the chosen file; nothing when the user cancels.
std::optional<std::string> OpenFileDialog(QWidget* parent, const FileDialogRequest& request);

using FileDialogHook =
    std::function<std::optional<std::string>(QWidget* parent, const FileDialogRequest&)>;
// Replaces the dialog while set; an empty hook brings the real dialog back.
void SetFileDialogHook(FileDialogHook hook);

}  // namespace platform
