#include "bevelpanel.h"

#include <QPainter>

BevelPanel::BevelPanel(Bevel bevel, QWidget* parent)
    : QWidget(parent)
    , bevel_(bevel) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// One 1-px ring: topLeft colours the top and left edges, bottomRight the others.
static void Ring(QPainter& painter, const QRect& r, QColor topLeft, QColor bottomRight) {
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

void BevelPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QColor light(255, 255, 255);
    const QColor shadow(128, 128, 128);
    // rect().right() and bottom() are the last pixel column and row themselves.
    const QRect outer = rect();
    if (bevel_ == Bevel::LoweredOuter) {
        Ring(painter, outer, shadow, light);
        return;
    }
    Ring(painter, outer, light, shadow);
    Ring(painter, outer.adjusted(1, 1, -1, -1), light, shadow);
}
