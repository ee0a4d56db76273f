/*
 * Builds a raised one-pixel panel, applies the presentation parameters after the frame style, then
 * places it when sized.
 */
#include "vido/controls/tboxraised.h"

#include "platform/gui/geometry.h"

namespace vido {

TBoxRaised::TBoxRaised(QWidget* parent, QPoint pos, QSize size, const PresParams& pp)
    : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    ApplyPresParams(this, pp);
    if (!size.isEmpty()) platform::SetPosAndSize(this, pos, size);
}

}  // namespace vido
