/*
 * Sets a dialog's title, presentation parameters with the font "8.Arial" added, and a size that
 * treats the given size as the whole window less TDlgEdt::kFrame; the second overload also places
 * the dialog, and CenterOnScreen centres any window on the desktop.
 */
#include "vido/controls/dialoglook.h"

#include <QWidget>

#include <utility>

#include "platform/gui/geometry.h"
#include "vido/controls/tdlgedt.h"

namespace vido {

void SetDialogLook(QWidget* dialog, const char* title, QSize size, PresParams pp) {
    dialog->setWindowTitle(QString::fromUtf8(title));
    pp.push_back({XBP_PP_COMPOUNDNAME, rt::Value("8.Arial")});
    ApplyPresParams(dialog, pp);
    dialog->resize(size - TDlgEdt::kFrame);
}

void SetDialogLook(QWidget* dialog, const char* title, QPoint pos, QSize size, PresParams pp) {
    SetDialogLook(dialog, title, size, std::move(pp));
    platform::SetPos(dialog, pos);
}

void CenterOnScreen(QWidget* window) {
    window->move(platform::CenterPos(window->size(), platform::DesktopSize()));
}

}  // namespace vido
