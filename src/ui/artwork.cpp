#include "artwork.h"

#include <QPainter>

// Placeholder pictures: plain fills of the right size until the artwork is drawn.
static QPixmap Blank(int width, int height, qreal devicePixelRatio, QColor colour) {
    QPixmap pixmap(qRound(width * devicePixelRatio), qRound(height * devicePixelRatio));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(colour);
    return pixmap;
}

namespace Artwork {

QPixmap ScoreSheet(qreal dpr) {
    return Blank(261, 405, dpr, QColor(10, 20, 60));
}
QPixmap TitlePicture(qreal dpr) {
    return Blank(221, 305, dpr, Qt::black);
}
QPixmap DiceTray(qreal dpr) {
    return Blank(221, 85, dpr, QColor(10, 20, 60));
}
QPixmap PlayerMarker(int boxes, qreal dpr) {
    return Blank(31, 20 * boxes - 5, dpr, Qt::white);
}
QPixmap DieFace(int, bool held, qreal dpr) {
    return Blank(30, 30, dpr, held ? QColor(230, 0, 0) : QColor(230, 230, 206));
}
QPixmap StartBackground(qreal dpr) {
    return Blank(300, 400, dpr, Qt::black);
}
QIcon WindowIcon() {
    return QIcon(Blank(32, 32, 1.0, QColor(230, 230, 206)));
}

} // namespace Artwork
