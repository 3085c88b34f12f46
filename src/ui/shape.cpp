/*
 * Paints a small outlined box whose fill and letter can change; the setters store the new value
 * and schedule a repaint.
 */
#include "shape.h"

#include "fonts.h"
#include "layout.h"

#include <QPainter>

Shape::Shape(Fill fill, QWidget* parent)
    : QWidget(parent)
    , fill_(fill) {}

void Shape::SetFill(Fill fill) {
    fill_ = fill;
    update();
}

void Shape::SetMark(const QString& letter) {
    if (letter == mark_)
        return;
    mark_ = letter;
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
    // The mark is kept while the box is hatched and shows again once it is empty.
    if (fill_ == Fill::Empty && !mark_.isEmpty()) {
        painter.setFont(Fonts::GameFont(9, true, devicePixelRatioF()));
        painter.drawText(inside, Qt::AlignCenter, mark_);
    }
    painter.setBrush(Qt::NoBrush);
    // A 1px outline reaches one pixel past the given width: in a 13px box, a rectangle 12 wide
    // covers 0 to 12.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
