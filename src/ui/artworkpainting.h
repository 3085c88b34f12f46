#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QSize>

#include <functional>

class QPainter;
class QPointF;

// Drawing helpers shared by the artwork files. Every painter handed to them paints in logical
// pixels; the device pixel ratio is the pixmap's business.
namespace ArtworkPainting {

// A pixmap of logical size at devicePixelRatio, filled with fill.
QPixmap Canvas(QSize logical, qreal devicePixelRatio, QColor fill);

// The picture stored in QPixmapCache under name and ratio, drawn by draw on first use.
QPixmap Cached(const QString& name, qreal devicePixelRatio,
               const std::function<QPixmap(qreal)>& draw);

// A 1-px frame just inside rect, filled rather than stroked so it stays exactly one logical
// pixel wide at any ratio.
void Frame(QPainter& painter, const QRect& rect, QColor colour);

// A light sans for the pictures' lettering: the thinnest installed face of a known family,
// else whatever sans the system offers at a light weight.
QFont ThinFont(int pixelSize);

// The flat 30 x 30 die of the tray: bevelled face and pips, in the painter's coordinates
// (0,0)-(30,30).
void PaintFlatDie(QPainter& painter, int value, bool held);

// An ivory die lying on a table, seen from the front and above. base is the point on the
// screen under the die's centre, edge its width on the screen, turn its rotation about the
// upright axis in degrees (0 shows the front face square-on), elevation the viewing angle
// above the table in degrees. top and front are the values on those faces (not opposite
// each other); the side faces follow a real die, on which opposite faces add up to seven.
void PaintDieInPerspective(QPainter& painter, const QPointF& base, qreal edge, qreal turn,
                           qreal elevation, int top, int front);

} // namespace ArtworkPainting
