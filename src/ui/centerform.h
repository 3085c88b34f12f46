#pragma once

#include <QPoint>
#include <QSize>

class QWidget;

// Where a window of the given size goes to stand in the middle of a screen of the given
// size. The halves truncate toward zero, so a window taller than the screen by 1 px gets
// the top 0 and one taller by 50 px the top -25.
QPoint CenterPosition(QSize screen, QSize window);

// Puts the window in the middle of the primary screen (its full size, task bar included).
void CenterForm(QWidget* window);
