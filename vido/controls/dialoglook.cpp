#include "vido/controls/dialoglook.h"

#include <QWidget>

#include "platform/gui/geometry.h"
#include "vido/controls/tdlgedt.h"

namespace vido {

void SetFpDialogLook(QWidget* dialog, const char* title, QPoint pos, QSize size, PresParams pp) {
    dialog->setWindowTitle(QString::fromUtf8(title));
    pp.push_back({XBP_PP_COMPOUNDNAME, rt::Value("8.Arial")});
    ApplyPresParams(dialog, pp);
    // Children are placed from the bottom edge of the drawing area: its size comes first.
    dialog->resize(size - TDlgEdt::kFrame);
    platform::SetPos(dialog, pos);
}

void CenterOnScreen(QWidget* window) {
    window->move(platform::CenterPos(window->size(), platform::DesktopSize()));
}

}  // namespace vido
