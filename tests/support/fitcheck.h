#pragma once
// Checks on a shown screen as the cashier meets it: texts that do not fit the rectangle they
// are drawn in (measured with each widget's own font metrics), and the focus order that real
// Tab key presses follow.

#include <string>
#include <vector>

class QWidget;

namespace vt {

// Labels, buttons, entry fields and grid headings under root (root included) whose text is
// wider or taller than its rectangle; one line each, e.g. "QLabel 'Ček' 22x25 in 128x20".
std::vector<std::string> ClippedTexts(QWidget* root);

// Sends `presses` real Tab (or Shift+Tab) key presses to whatever has the focus and
// returns the focus widget after each.
std::vector<QWidget*> TabChain(int presses, bool backwards = false);

// Puts the focus on `start`, then presses Tab until the focus is back on it (at most
// maxPresses): the widgets the focus went through, `start` last when it came round.
std::vector<QWidget*> TabRound(QWidget* start, int maxPresses = 30);

// What keeps a dialog's grid from working by the keyboard, "" when nothing: Tab must leave
// the grid for another control of the dialog and come round to it again, and Shift+Tab from
// the control after it must come back.
std::string GridTabProblems(QWidget* dialog, QWidget* grid);

}  // namespace vt
