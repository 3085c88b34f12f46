/*
 * Centres a window by halving the difference in sizes and adding the screen's own top-left corner.
 */
#include "centerform.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QPoint CenterPosition(QSize screen, QSize window) {
    // C++ integer division truncates toward zero, as the placement wants.
    return {(screen.width() - window.width()) / 2, (screen.height() - window.height()) / 2};
}

void CenterForm(QWidget* window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen the window stays where it is.
    if (!screen)
        return;
    const QRect full = screen->geometry();
    window->move(full.topLeft() + CenterPosition(full.size(), window->frameGeometry().size()));
}
