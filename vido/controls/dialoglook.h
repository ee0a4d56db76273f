#pragma once
// What the windows of the fiscal drivers share: a title bar with the system menu and no
// minimise or maximise button, the font "8.Arial" added to the caller's presentation
// parameters, a window size given as the whole window's, and centring on the screen (their
// parent is the desktop; the owner only keeps them on top).

#include <QPoint>
#include <QSize>
#include <Qt>

#include "vido/controls/presparams.h"

class QWidget;

namespace vido {

inline constexpr Qt::WindowFlags kFpDialogFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// Title, presentation parameters, size and lower-left position on the desktop.
void SetFpDialogLook(QWidget* dialog, const char* title, QPoint pos, QSize size, PresParams pp);
void CenterOnScreen(QWidget* window);

}  // namespace vido
