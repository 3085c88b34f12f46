#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QString>

class QLabel;
class QWidget;

// The labels of both windows: one line of plain text in one colour on a transparent
// ground, in a box as high as the font's line with the text on its baseline.

// A label sized to its text, its top-left corner at `at`.
QLabel* TextLabel(QWidget* parent, const QString& name, const QString& text, QPoint at,
                  QColor colour, const QFont& font);

// Puts a label's text on the font's baseline (Fonts::LineOf): top aligned, with the margins
// that move it from where Qt would draw it to where the line metrics put it. The horizontal
// alignment is kept. Again after a change of font.
void SetBaseline(QLabel* label);

// After a change of text: the label takes the size of its text and keeps its right edge
// when it is right-aligned, else its left edge.
void FitToText(QLabel* label);
