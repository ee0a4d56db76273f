#pragma once
// Saves what a widget shows as a PNG under <build>/screenshots for review.

#include <QString>

class QWidget;

namespace vt {

// Returns the file written ("" on failure).
QString SaveScreenshot(QWidget* widget, const QString& name);

}  // namespace vt
