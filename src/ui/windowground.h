#pragma once

#include <QColor>
#include <QPainter>
#include <QRect>

// The ground of a window of the game's own beside the game window: black, with the raised
// double ring of the game window's edge.
inline void PaintWindowGround(QPainter& painter, const QRect& window) {
    painter.fillRect(window, Qt::black);
    const QColor light(255, 255, 255);
    const QColor shadow(128, 128, 128);
    for (int ring = 0; ring < 2; ++ring) {
        const QRect r = window.adjusted(ring, ring, -ring, -ring);
        painter.fillRect(r.left(), r.top(), r.width(), 1, light);
        painter.fillRect(r.left(), r.top(), 1, r.height(), light);
        painter.fillRect(r.left(), r.bottom(), r.width(), 1, shadow);
        painter.fillRect(r.right(), r.top(), 1, r.height(), shadow);
    }
}
