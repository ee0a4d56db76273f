#pragma once
// The one look of the program's dialogs: a title bar with the system menu and no minimise
// or maximise button, the font "8.Arial" added to the caller's presentation parameters and
// a window size given as the whole window's (the drawing area is that less the frame). The
// dialog's children are placed from the bottom edge, so this comes first.

#include <QPoint>
#include <QSize>
#include <Qt>

#include "vido/controls/presparams.h"

class QWidget;

namespace vido {

inline constexpr Qt::WindowFlags kDialogFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// Title, presentation parameters and size.
void SetDialogLook(QWidget* dialog, const char* title, QSize size, PresParams pp);
// The same, and a lower-left position on the desktop.
void SetDialogLook(QWidget* dialog, const char* title, QPoint pos, QSize size, PresParams pp);
// Centres a window on the screen.
void CenterOnScreen(QWidget* window);

}  // namespace vido
