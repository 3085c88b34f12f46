#include "artwork.h"
#include "artworkpainting.h"
#include "layout.h"

#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QtMath>

#include <vector>

namespace {

const QColor SheetOutline(0, 140, 222);
const QColor CellBoxFrame(132, 132, 132);

// A fixed integer hash: the stone is the same on every run and every machine.
quint32 Hash(int x, int y, quint32 seed) {
    quint32 h = seed ^ (quint32(x) * 0x27d4eb2du) ^ (quint32(y) * 0x165667b1u);
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

// Smoothly interpolated lattice noise in [0, 1], one lattice step per unit.
qreal ValueNoise(qreal x, qreal y, quint32 seed) {
    const int ix = qFloor(x), iy = qFloor(y);
    const auto smooth = [](qreal t) { return t * t * (3 - 2 * t); };
    const qreal fx = smooth(x - ix), fy = smooth(y - iy);
    const auto at = [seed](int px, int py) { return (Hash(px, py, seed) & 0xffffff) / 16777215.0; };
    const qreal top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * fx;
    const qreal bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * fx;
    return top + (bottom - top) * fy;
}

// Several octaves of noise, coarse to fine, normalised to [0, 1].
qreal Fractal(qreal x, qreal y, int octaves, quint32 seed) {
    qreal sum = 0, amplitude = 1, total = 0;
    for (int octave = 0; octave < octaves; ++octave) {
        sum += amplitude * ValueNoise(x, y, seed + octave);
        total += amplitude;
        amplitude *= 0.5;
        x *= 2.03;
        y *= 2.03;
    }
    return sum / total;
}

// The height of the stone at a point in logical pixels: broad swells, veins where the noise
// crosses its middle, and a fine grain.
qreal StoneHeight(qreal x, qreal y) {
    const qreal swell = Fractal(x / 46, y / 46, 3, 101);
    const qreal vein = qAbs(Fractal(x / 19, y / 19, 4, 211) - 0.5) * 2;
    const qreal grain = ValueNoise(x / 1.6, y / 1.6, 307);
    return 1.1 * swell + 0.9 * qSqrt(vein) + 0.22 * grain;
}

// The navy stone, embossed by a light from the top left, for a picture of logical size whose
// top-left corner lies at origin within the stone.
QImage StoneTexture(QSize logical, QPoint origin, qreal dpr) {
    const int width = qRound(logical.width() * dpr), height = qRound(logical.height() * dpr);
    std::vector<qreal> heights(size_t(width + 2) * size_t(height + 2));
    const auto heightAt = [&](int px, int py) -> qreal& {
        return heights[size_t(py + 1) * size_t(width + 2) + size_t(px + 1)];
    };
    for (int py = -1; py <= height; ++py)
        for (int px = -1; px <= width; ++px)
            heightAt(px, py) =
                StoneHeight(origin.x() + (px + 0.5) / dpr, origin.y() + (py + 0.5) / dpr);

    QImage image(width, height, QImage::Format_RGB32);
    for (int py = 0; py < height; ++py) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(py));
        for (int px = 0; px < width; ++px) {
            // Slope per logical pixel, so the relief looks the same at every ratio.
            const qreal dx = (heightAt(px + 1, py) - heightAt(px - 1, py)) * dpr / 2;
            const qreal dy = (heightAt(px, py + 1) - heightAt(px, py - 1)) * dpr / 2;
            const qreal lit = qBound<qreal>(-1, -(dx + dy) * 2.4, 1);
            const qreal level = qBound<qreal>(0, (heightAt(px, py) - 0.55) / 1.4, 1);
            const qreal r = 8 + 12 * level + 30 * lit;
            const qreal g = 13 + 17 * level + 38 * lit;
            const qreal b = 40 + 36 * level + 64 * lit;
            // Even the deepest shadow stays navy, never the black of the cell boxes.
            line[px] = qRgb(qBound(2, qRound(r), 255), qBound(4, qRound(g), 255),
                            qBound(16, qRound(b), 255));
        }
    }
    image.setDevicePixelRatio(dpr);
    return image;
}

QPixmap StonePanel(QSize logical, QPoint origin, qreal dpr) {
    QPixmap pixmap = QPixmap::fromImage(StoneTexture(logical, origin, dpr));
    pixmap.setDevicePixelRatio(dpr);
    QPainter painter(&pixmap);
    ArtworkPainting::Frame(painter, QRect(QPoint(0, 0), logical), SheetOutline);
    return pixmap;
}

} // namespace

namespace ArtworkPainting {

QPixmap Canvas(QSize logical, qreal devicePixelRatio, QColor fill) {
    QPixmap pixmap(logical * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(fill);
    return pixmap;
}

QPixmap Cached(const QString& name, qreal devicePixelRatio,
               const std::function<QPixmap(qreal)>& draw) {
    const QString key = name + QLatin1Char('@') + QString::number(devicePixelRatio);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = draw(devicePixelRatio);
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

void Frame(QPainter& painter, const QRect& rect, QColor colour) {
    const int left = rect.left(), top = rect.top(), width = rect.width(), height = rect.height();
    painter.fillRect(QRect(left, top, width, 1), colour);
    painter.fillRect(QRect(left, top + height - 1, width, 1), colour);
    painter.fillRect(QRect(left, top + 1, 1, height - 2), colour);
    painter.fillRect(QRect(left + width - 1, top + 1, 1, height - 2), colour);
}

} // namespace ArtworkPainting

namespace Artwork {

QPixmap ScoreSheet(qreal devicePixelRatio) {
    return ArtworkPainting::Cached(
        QStringLiteral("quobble-sheet"), devicePixelRatio, [](qreal dpr) {
            QPixmap pixmap = StonePanel(Layout::ScoreSheetSize, {0, 0}, dpr);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setRenderHint(QPainter::TextAntialiasing, true);

            const QPoint toSheet = -Layout::ScoreSheetPos;
            const int headingLeft = Layout::ColumnX(1) + Layout::CellBoxOffset.x() + toSheet.x();
            painter.setPen(Qt::white);
            painter.setFont(ArtworkPainting::ThinFont(22));
            painter.drawText(QRect(headingLeft, 6, 160, 26), Qt::AlignLeft | Qt::AlignVCenter,
                             QStringLiteral("Punkte"));

            for (int cell = Cell::One; cell <= Cell::Points; ++cell) {
                for (int seat = 1; seat <= 4; ++seat) {
                    const QPoint cellPos(Layout::ColumnX(seat), Layout::RowY(cell));
                    const QRect box(cellPos + Layout::CellBoxOffset + toSheet, Layout::CellBoxSize);
                    painter.fillRect(box, Qt::black);
                    ArtworkPainting::Frame(painter, box, CellBoxFrame);
                }
            }
            return pixmap;
        });
}

QPixmap DiceTray(qreal devicePixelRatio) {
    return ArtworkPainting::Cached(QStringLiteral("quobble-tray"), devicePixelRatio, [](qreal dpr) {
        // Cut from the same stone, further along, so the tray does not repeat the sheet.
        return StonePanel(Layout::TraySize, {300, 40}, dpr);
    });
}

QPixmap PlayerMarker(int boxes, qreal devicePixelRatio) {
    Q_ASSERT(boxes >= 1);
    QPixmap pixmap = ArtworkPainting::Canvas({31, 20 * boxes - 5}, devicePixelRatio, Qt::black);
    QPainter painter(&pixmap);
    for (int box = 0; box < boxes; ++box)
        ArtworkPainting::Frame(painter, QRect(0, 20 * box, 31, 15), Qt::white);
    return pixmap;
}

} // namespace Artwork
