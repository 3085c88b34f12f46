/*
 * Paints a black box, hatched in white for CrossHatch only, and draws the accent outline last.
 */
#include "shape.h"

#include "layout.h"

#include <QPainter>

Shape::Shape(Fill fill, QWidget* parent)
    : QWidget(parent)
    , fill_(fill) {}

void Shape::SetFill(Fill fill) {
    fill_ = fill;
    update();
}

void Shape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    painter.fillRect(rect(), Qt::black);
    if (fill_ == Fill::CrossHatch) {
        painter.setBrushOrigin(inside.topLeft());
        painter.fillRect(inside, QBrush(Qt::white, Qt::DiagCrossPattern));
    }
    painter.setPen(Layout::Accent);
    painter.setBrush(Qt::NoBrush);
    // A 1-px pen draws one pixel beyond the given size, so a 13 px box passes 12.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
