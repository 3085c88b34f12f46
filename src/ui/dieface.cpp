#include "artwork.h"
#include "artworkpainting.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>
#include <QtMath>

#include <array>
#include <vector>

namespace {

// Pip centres of the tray die, as the pixel that holds the centre (so the dot's middle is
// that pixel's middle).
const std::vector<QPoint>& PipPixels(int value) {
    static const QPoint topLeft{6, 6}, topRight{22, 6}, bottomLeft{6, 23}, bottomRight{22, 23},
        middle{14, 15}, midLeft{6, 15}, midRight{22, 15};
    static const std::array<std::vector<QPoint>, 7> layouts{{
        {},
        {middle},
        {topLeft, bottomRight},
        {topLeft, middle, bottomRight},
        {topLeft, topRight, bottomLeft, bottomRight},
        {topLeft, topRight, middle, bottomLeft, bottomRight},
        {topLeft, midLeft, bottomLeft, topRight, midRight, bottomRight},
    }};
    Q_ASSERT(value >= 1 && value <= 6);
    return layouts[value];
}

struct DieColours {
    QColor face, lightOuter, lightInner, darkInner, darkOuter, pipRim;
};

DieColours ColoursOf(bool held) {
    if (held)
        return {QColor(230, 0, 0), QColor(255, 128, 118), QColor(246, 70, 60),
                QColor(170, 0, 0), QColor(112, 0, 0),     QColor(99, 0, 0)};
    return {QColor(230, 230, 206), QColor(255, 255, 246), QColor(246, 246, 228),
            QColor(182, 182, 160), QColor(128, 128, 110), QColor(99, 99, 87)};
}

// One ring of the bevel, ring pixels in from the edge: a mitred band on each side.
void PaintBevelRing(QPainter& painter, int ring, QColor light, QColor dark) {
    const qreal o = ring, i = ring + 1, far = 30 - ring, nearFar = 29 - ring;
    painter.setBrush(light);
    painter.drawPolygon(QPolygonF{{{o, o}, {far, o}, {nearFar, i}, {i, i}}});
    painter.drawPolygon(QPolygonF{{{o, o}, {i, i}, {i, nearFar}, {o, far}}});
    painter.setBrush(dark);
    painter.drawPolygon(QPolygonF{{{o, far}, {i, nearFar}, {nearFar, nearFar}, {far, far}}});
    painter.drawPolygon(QPolygonF{{{far, o}, {far, far}, {nearFar, nearFar}, {nearFar, i}}});
}

// A pip: a dark rim round a black middle, radius in the painter's units.
void PaintPip(QPainter& painter, const QPointF& centre, qreal radius, QColor rim) {
    painter.setBrush(rim);
    painter.drawEllipse(centre, radius, radius);
    painter.setBrush(Qt::black);
    painter.drawEllipse(centre, radius * 0.6, radius * 0.6);
}

struct Vec3 {
    qreal x, y, z;
};
Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator*(qreal k, Vec3 a) {
    return {k * a.x, k * a.y, k * a.z};
}
qreal Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 Normalised(Vec3 a) {
    return (1 / qSqrt(Dot(a, a))) * a;
}

// Where each value sits on a real die in its own frame: 1 up, 2 to the front, 3 to the
// right, and every opposite face adding up to seven.
Vec3 DirectionOfValue(int value) {
    static const std::array<Vec3, 7> directions{
        {{0, 0, 0}, {0, 0, 1}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
    return directions[value];
}
int ValueInDirection(Vec3 direction) {
    for (int value = 1; value <= 6; ++value)
        if (Dot(DirectionOfValue(value), direction) > 0.5)
            return value;
    Q_UNREACHABLE();
    return 1;
}

} // namespace

namespace ArtworkPainting {

void PaintFlatDie(QPainter& painter, int value, bool held) {
    const DieColours colours = ColoursOf(held);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(0, 0, 30, 30), colours.face);
    PaintBevelRing(painter, 0, colours.lightOuter, colours.darkOuter);
    PaintBevelRing(painter, 1, colours.lightInner, colours.darkInner);
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const QPoint& pip : PipPixels(value))
        PaintPip(painter, QPointF(pip) + QPointF(0.5, 0.5), 2.5, colours.pipRim);
    painter.restore();
}

void PaintDieInPerspective(QPainter& painter, const QPointF& base, qreal edge, qreal turn,
                           qreal elevation, int top, int front) {
    Q_ASSERT(top >= 1 && top <= 6 && front >= 1 && front <= 6);
    Q_ASSERT(front != top && front != 7 - top);
    const qreal sinE = qSin(qDegreesToRadians(elevation));
    const qreal cosE = qCos(qDegreesToRadians(elevation));
    const qreal cosT = qCos(qDegreesToRadians(turn)), sinT = qSin(qDegreesToRadians(turn));
    const auto turned = [&](Vec3 v) {
        return Vec3{v.x * cosT - v.y * sinT, v.x * sinT + v.y * cosT, v.z};
    };
    // Orthographic view from the front and above: depth rises up the screen, and so does
    // height, foreshortened by the elevation.
    const auto project = [&](Vec3 v) {
        return QPointF(edge * v.x, -edge * (v.y * sinE + v.z * cosE));
    };
    const Vec3 towardsViewer{0, -cosE, sinE};
    const Vec3 light = Normalised({-0.45, -0.55, 1.0});

    // The die's own frame is the reference die turned so that top faces up and front faces
    // the viewer; a face's value follows from the direction it points in that frame.
    const Vec3 upInDie = DirectionOfValue(top), frontInDie = DirectionOfValue(front);
    const Vec3 rightInDie = Cross(upInDie, frontInDie);
    const auto valueFacing = [&](Vec3 worldNormal) {
        // worldNormal is one of (0,0,±1), (0,±1,0), (±1,0,0) before the turn.
        return ValueInDirection(worldNormal.z * upInDie + (-worldNormal.y) * frontInDie +
                                worldNormal.x * rightInDie);
    };

    struct Face {
        Vec3 normal, right, down;
    };
    static const std::array<Face, 5> faces{{
        {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {{0, 1, 0}, {-1, 0, 0}, {0, 0, -1}},
        {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
    }};

    painter.save();
    painter.translate(base);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor ivory(230, 230, 206);
    for (const Face& face : faces) {
        const Vec3 normal = turned(face.normal);
        if (Dot(normal, towardsViewer) <= 0.01)
            continue;
        const Vec3 right = turned(face.right), down = turned(face.down);
        const Vec3 centre = Vec3{0, 0, 0.5} + 0.5 * normal;
        const QPointF origin = project(centre + (-0.5) * right + (-0.5) * down);
        const QPointF across = project(right) / 30, downwards = project(down) / 30;
        const QTransform toFace(across.x(), across.y(), downwards.x(), downwards.y(), origin.x(),
                                origin.y());

        const qreal brightness = 0.6 + 0.5 * qMax<qreal>(0, Dot(normal, light));
        const auto shade = [brightness](QColor c, qreal extra) {
            const qreal k = brightness * extra;
            return QColor(qMin(255, qRound(c.red() * k)), qMin(255, qRound(c.green() * k)),
                          qMin(255, qRound(c.blue() * k)));
        };
        painter.save();
        painter.setTransform(toFace, true);
        // The face darkens a little towards its rim, which rounds the edges.
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade(ivory, 0.86));
        painter.drawRect(QRectF(0, 0, 30, 30));
        painter.setBrush(shade(ivory, 0.94));
        painter.drawRoundedRect(QRectF(0.6, 0.6, 28.8, 28.8), 4, 4);
        painter.setBrush(shade(ivory, 1.0));
        painter.drawRoundedRect(QRectF(1.4, 1.4, 27.2, 27.2), 4, 4);

        static const QPointF a{7.5, 7.5}, b{22.5, 7.5}, c{7.5, 22.5}, d{22.5, 22.5}, m{15, 15},
            l{7.5, 15}, r{22.5, 15};
        static const std::array<std::vector<QPointF>, 7> layouts{
            {{}, {m}, {a, d}, {a, m, d}, {a, b, c, d}, {a, b, m, c, d}, {a, l, c, b, r, d}}};
        for (const QPointF& pip : layouts[valueFacing(face.normal)])
            PaintPip(painter, pip, 3.2, shade(QColor(70, 70, 62), 1.0));
        painter.restore();
    }
    painter.restore();
}

} // namespace ArtworkPainting

namespace Artwork {

QPixmap DieFace(int value, bool held, qreal devicePixelRatio) {
    Q_ASSERT(value >= 1 && value <= 6);
    const QString name = QStringLiteral("quobble-die-%1-%2").arg(value).arg(held ? 'h' : 'f');
    return ArtworkPainting::Cached(name, devicePixelRatio, [value, held](qreal dpr) {
        QPixmap pixmap = ArtworkPainting::Canvas({30, 30}, dpr, Qt::black);
        QPainter painter(&pixmap);
        ArtworkPainting::PaintFlatDie(painter, value, held);
        return pixmap;
    });
}

} // namespace Artwork
