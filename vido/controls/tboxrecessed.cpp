/*
 * Builds a sunken one-pixel panel whose presentation list gains a background entry -2, using the
 * caller's list, or a local one when none is given.
 */
#include "vido/controls/tboxrecessed.h"

#include "platform/gui/geometry.h"

namespace vido {

TBoxRecessed::TBoxRecessed(QWidget* parent, QPoint pos, QSize size, PresParams* pp)
    : QFrame(parent) {
    PresParams own;
    PresParams& list = pp ? *pp : own;
    list.push_back({XBP_PP_BGCLR, rt::Value(-2)});
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    ApplyPresParams(this, list);
    if (!size.isEmpty()) platform::SetPosAndSize(this, pos, size);
}

}  // namespace vido
