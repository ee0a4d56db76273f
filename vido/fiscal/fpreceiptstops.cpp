/*
 * Chooses the silent-device stop text from what the sale's note recorded about payment.
 */
#include "vido/fiscal/fpreceiptstops.h"

#include "vido/shell/fiscalnote_pay.h"

namespace vido::fpstop {

std::string Silent(const std::string& dokId) {
    return NotePaidNothing(dokId).value_or(false) ? kNoAnswerUnpaid : kNoAnswer;
}

}  // namespace vido::fpstop
