/*
 * Repaints the visible top-level windows directly, because no paint event is handled while the GUI
 * thread sleeps.
 */
#include "screenpacer.h"

#include <QApplication>
#include <QThread>
#include <QWidget>

void ScreenPacer::Pause(int milliseconds) {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            window->repaint();
    QThread::msleep(static_cast<unsigned long>(milliseconds));
}
