#pragma once
// Texts that fit their rectangles. The layouts were drawn for fonts narrower than ours:
// a widget keeps its position and size and its font gets smaller instead, so a caption or
// an amount is never cut.

#include <QRect>
#include <QString>

class QLabel;
class QWidget;

namespace vido {

// The rectangle a widget draws its text in: a label's contents less its margin, an entry
// field's text area.
QRect TextRect(const QWidget* w);

// Makes the widget's font smaller (same family and weight, never below minPoint) until
// sample fits TextRect in width and the font's height fits it too. sample: the widest
// text the widget will show, e.g. the largest amount of its picture.
void FitFont(QWidget* w, const QString& sample, int minPoint = 6);

// The same for a label that breaks its own text into lines: the font gets smaller until the
// text, broken as the label breaks it, fits TextRect.
void FitWrappedFont(QLabel* l, int minPoint = 6);

}  // namespace vido
