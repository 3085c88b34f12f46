#include "artwork.h"
#include "artworkpainting.h"

#include <QFontMetricsF>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QResource>
#include <QtMath>

namespace {

const QColor TitleOutline(0, 137, 216);

// The game's name, its letters spread evenly so that they span width, with the baseline at
// baselineY, starting at left.
void PaintSpreadName(QPainter& painter, qreal left, qreal width, qreal baselineY, int pixelSize) {
    const QString name = QStringLiteral("Quobble");
    const QFont font = ArtworkPainting::ThinFont(pixelSize);
    const QFontMetricsF metrics(font);
    qreal lettersWidth = 0;
    for (const QChar letter : name)
        lettersWidth += metrics.horizontalAdvance(letter);
    // Whatever the width of the font that was found, the name fills the same span.
    const qreal scale = qMin<qreal>(1, width / lettersWidth);
    const qreal gap = qMax<qreal>(0, (width - lettersWidth * scale) / (name.size() - 1));
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.translate(left, baselineY);
    painter.scale(scale, scale);
    qreal x = 0;
    for (const QChar letter : name) {
        painter.drawText(QPointF(x, 0), QString(letter));
        x += metrics.horizontalAdvance(letter) + gap / scale;
    }
    painter.restore();
}

// An elliptic pool of light on the table centred at centre, brightest in its middle.
void PaintPoolOfLight(QPainter& painter, const QPointF& centre, qreal radiusX, qreal radiusY) {
    painter.save();
    painter.translate(centre);
    painter.scale(1, radiusY / radiusX);
    QRadialGradient glow(QPointF(0, 0), radiusX);
    glow.setColorAt(0.0, QColor(150, 148, 132));
    glow.setColorAt(0.35, QColor(96, 95, 84));
    glow.setColorAt(0.7, QColor(36, 36, 32));
    glow.setColorAt(1.0, QColor(0, 0, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(QPointF(0, 0), radiusX, radiusX);
    painter.restore();
}

// A soft shadow on the table beside a die, away from the light.
void PaintDieShadow(QPainter& painter, const QPointF& base, qreal edge) {
    painter.save();
    painter.translate(base + QPointF(edge * 0.28, -edge * 0.05));
    painter.scale(1, 0.45);
    QRadialGradient shade(QPointF(0, 0), edge * 0.95);
    shade.setColorAt(0.0, QColor(0, 0, 0, 170));
    shade.setColorAt(0.6, QColor(0, 0, 0, 90));
    shade.setColorAt(1.0, QColor(0, 0, 0, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    painter.drawEllipse(QPointF(0, 0), edge * 0.95, edge * 0.95);
    painter.restore();
}

struct LyingDie {
    QPointF offset; // from the pool's centre, in units of the die's edge
    qreal turn;
    int top, front;
};

// Five dice lying in a pool of light centred at centre, back to front.
void PaintDiceInLight(QPainter& painter, const QPointF& centre, qreal edge, qreal elevation) {
    static const LyingDie dice[] = {
        {{-1.35, -0.75}, 22, 5, 1}, {{0.25, -0.95}, -14, 3, 2}, {{1.55, -0.35}, 38, 6, 4},
        {{-0.75, 0.55}, -32, 2, 3}, {{0.85, 0.75}, 8, 1, 5},
    };
    PaintPoolOfLight(painter, centre + QPointF(0, -edge * 0.2), edge * 4.3, edge * 1.95);
    for (const LyingDie& die : dice)
        PaintDieShadow(painter, centre + die.offset * edge, edge);
    for (const LyingDie& die : dice)
        ArtworkPainting::PaintDieInPerspective(painter, centre + die.offset * edge, edge, die.turn,
                                               elevation, die.top, die.front);
}

// A faint cone of light from above the picture down to the pool.
void PaintSpotlightBeam(QPainter& painter, const QPointF& source, const QPointF& pool,
                        qreal poolHalfWidth) {
    QPainterPath beam;
    beam.moveTo(source + QPointF(-poolHalfWidth * 0.12, 0));
    beam.lineTo(source + QPointF(poolHalfWidth * 0.12, 0));
    beam.lineTo(pool + QPointF(poolHalfWidth, 0));
    beam.lineTo(pool + QPointF(-poolHalfWidth, 0));
    beam.closeSubpath();
    QLinearGradient fade(source, pool);
    fade.setColorAt(0.0, QColor(255, 255, 235, 0));
    fade.setColorAt(0.45, QColor(255, 255, 235, 10));
    fade.setColorAt(1.0, QColor(255, 255, 235, 34));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fade);
    painter.drawPath(beam);
    painter.restore();
}

class DieIconEngine : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        const qreal side = qMin(rect.width(), rect.height());
        const qreal turn = 30, elevation = 35;
        // The die's outline, in edges, for this turn and elevation: widest across its two
        // visible sides, tallest from the far top corner to the near bottom corner.
        const qreal spread = qCos(qDegreesToRadians(turn)) + qSin(qDegreesToRadians(turn));
        const qreal sinE = qSin(qDegreesToRadians(elevation));
        const qreal cosE = qCos(qDegreesToRadians(elevation));
        const qreal above = spread / 2 * sinE + cosE, below = spread / 2 * sinE;
        const qreal edge = side * 0.96 / qMax(spread, above + below);
        const QPointF base(rect.center().x() + 0.5,
                           rect.top() + (rect.height() - (above + below) * edge) / 2 +
                               above * edge);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        ArtworkPainting::PaintDieInPerspective(*painter, base, edge, turn, elevation, 5, 1);
        painter->restore();
    }
    QIconEngine* clone() const override { return new DieIconEngine; }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        // What a window frame or task switcher shows; the desktop's menus take the
        // installed icons. The window system is handed every size at once, so no more.
        return {{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}};
    }
    // Qt asks for the pixmap in device pixels (the logical size times the ratio) and sets
    // the ratio on it itself, so every size is drawn afresh rather than scaled.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const QString name =
            QStringLiteral("quobble-icon-%1x%2").arg(size.width()).arg(size.height());
        return ArtworkPainting::Cached(name, 1, [&](qreal) {
            QPixmap pixmap = ArtworkPainting::Canvas(size, 1, Qt::transparent);
            QPainter painter(&pixmap);
            paint(&painter, QRect(QPoint(0, 0), size), mode, state);
            return pixmap;
        });
    }
};

} // namespace

namespace ArtworkPainting {

QFont ThinFont(int pixelSize) {
    // DejaVu Sans comes with an extra-light face; the geometric URW Gothic is light enough
    // on its own. Without either, the system's sans at its lightest weight stands in.
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("URW Gothic")});
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(QFont::ExtraLight);
    font.setPixelSize(pixelSize);
    // Smooth and as the font's own settings have it, never inherited from the application
    // font, whose text is drawn bilevel.
    font.setStyleStrategy(QFont::PreferDefault);
    font.setHintingPreference(QFont::PreferDefaultHinting);
    return font;
}

} // namespace ArtworkPainting

namespace Artwork {

QPixmap TitlePicture(qreal devicePixelRatio) {
    return ArtworkPainting::Cached(
        QStringLiteral("quobble-title"), devicePixelRatio, [](qreal dpr) {
            QPixmap pixmap = ArtworkPainting::Canvas({221, 305}, dpr, Qt::black);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing, true);
            PaintSpreadName(painter, 16, 189, 46, 38);
            PaintDiceInLight(painter, {112, 182}, 25, 38);
            ArtworkPainting::Frame(painter, QRect(0, 0, 221, 305), TitleOutline);
            return pixmap;
        });
}

QPixmap DrawStartBackground(qreal devicePixelRatio) {
    QPixmap pixmap = ArtworkPainting::Canvas({300, 400}, devicePixelRatio, Qt::black);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    PaintSpreadName(painter, 18, 264, 58, 52);
    PaintSpotlightBeam(painter, {150, 60}, {150, 318}, 128);
    PaintDiceInLight(painter, {150, 318}, 30, 36);
    return pixmap;
}

QPixmap StartBackground(qreal devicePixelRatio) {
    return ArtworkPainting::Cached(
        QStringLiteral("quobble-start"), devicePixelRatio, [](qreal dpr) {
            // Drawing it means loading a second font and painting gradients, which the
            // start-up of the program would wait for.
            for (int ratio : {1, 2}) {
                if (!qFuzzyCompare(dpr, qreal(ratio)))
                    continue;
                const QSize size = QSize(300, 400) * ratio;
                const QByteArray pixels =
                    QResource(QStringLiteral(":/pictures/start@%1x.rgb").arg(ratio))
                        .uncompressedData();
                if (pixels.size() != size.width() * size.height() * 4)
                    break;
                const QImage image(reinterpret_cast<const uchar*>(pixels.constData()), size.width(),
                                   size.height(), size.width() * 4, QImage::Format_RGB32);
                // The image only borrows the resource's bytes, which go with this scope.
                QPixmap drawn = QPixmap::fromImage(image.copy());
                drawn.setDevicePixelRatio(dpr);
                return drawn;
            }
            return DrawStartBackground(dpr);
        });
}

QIcon WindowIcon() {
    return QIcon(new DieIconEngine);
}

} // namespace Artwork
