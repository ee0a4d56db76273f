/*
 * Builds a captioned group frame from presentation parameters and optional geometry; Disable
 * hides, disables and shows it again.
 */
#include "vido/controls/tboxgroup.h"

#include "platform/gui/geometry.h"

namespace vido {

TBoxGroup::TBoxGroup(QWidget* parent, QPoint pos, QSize size, const PresParams& pp)
    : QGroupBox(parent) {
    ApplyPresParams(this, pp);
    if (!size.isEmpty()) platform::SetPosAndSize(this, pos, size);
}

void TBoxGroup::Disable() {
    hide();
    setEnabled(false);
    show();
}

}  // namespace vido
