/*
 * Applies presentation pairs to a widget through the platform's colour and font setters.
 */
#include "vido/controls/presparams.h"

#include <QString>
#include <QWidget>

#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"

namespace vido {

void ApplyPresParams(QWidget* w, const PresParams& pp) {
    if (!w) return;
    // A pair whose value has the wrong kind is skipped, so the widget keeps whatever an earlier
    // pair of that code set.
    for (const auto& p : pp) {
        switch (p.code) {
            case XBP_PP_FGCLR:
                if (p.value.IsNumber()) platform::SetForeground(w, long(p.value.Int()));
                break;
            case XBP_PP_BGCLR:
                if (p.value.IsNumber()) platform::SetBackground(w, long(p.value.Int()));
                break;
            case XBP_PP_COMPOUNDNAME:
                if (p.value.IsText())
                    platform::SetCompoundFont(w, QString::fromStdString(p.value.Text()));
                break;
            default: break;
        }
    }
}

}  // namespace vido
