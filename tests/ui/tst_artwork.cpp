#include "artwork.h"
#include "fonts.h"
#include "gametestmain.h"
#include "layout.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmapCache>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

const QRgb Ivory = qRgb(230, 230, 206);
const QRgb Red = qRgb(230, 0, 0);
const QRgb CellBoxGrey = qRgb(132, 132, 132);

// The device pixel that holds the middle of logical pixel p.
QPoint Device(QPoint p, qreal dpr) {
    return QPoint(qFloor((p.x() + 0.5) * dpr), qFloor((p.y() + 0.5) * dpr));
}

QRgb At(const QImage& image, QPoint logical, qreal dpr) {
    return image.pixel(Device(logical, dpr)) | 0xff000000u;
}

int Brightness(QRgb c) {
    return qRed(c) + qGreen(c) + qBlue(c);
}

// The pip centres of a die face, as the die's pixel grid names them.
std::vector<QPoint> PipCentres(int value) {
    const QPoint topLeft{6, 6}, topRight{22, 6}, bottomLeft{6, 23}, bottomRight{22, 23},
        middle{14, 15}, midLeft{6, 15}, midRight{22, 15};
    switch (value) {
    case 1:
        return {middle};
    case 2:
        return {topLeft, bottomRight};
    case 3:
        return {topLeft, middle, bottomRight};
    case 4:
        return {topLeft, topRight, bottomLeft, bottomRight};
    case 5:
        return {topLeft, topRight, middle, bottomLeft, bottomRight};
    default:
        return {topLeft, midLeft, bottomLeft, topRight, midRight, bottomRight};
    }
}

// The points of a 1-px frame around rect worth looking at: corners and side middles.
std::vector<QPoint> FramePoints(const QRect& rect) {
    const QPoint centre = rect.center();
    return {rect.topLeft(),
            rect.topRight(),
            rect.bottomLeft(),
            rect.bottomRight(),
            {centre.x(), rect.top()},
            {centre.x(), rect.bottom()},
            {rect.left(), centre.y()},
            {rect.right(), centre.y()}};
}

// Points just inside a 1-px frame around rect, plus its middle.
std::vector<QPoint> InsidePoints(const QRect& rect) {
    const QRect inside = rect.adjusted(1, 1, -1, -1);
    return {inside.topLeft(), inside.topRight(), inside.bottomLeft(), inside.bottomRight(),
            inside.center()};
}

// The highest brightness found in a logical rectangle of the picture.
int BrightestIn(const QImage& image, const QRect& logical, qreal dpr) {
    int brightest = 0;
    const QRect device(Device(logical.topLeft(), dpr), Device(logical.bottomRight(), dpr));
    for (int y = device.top(); y <= device.bottom(); ++y)
        for (int x = device.left(); x <= device.right(); ++x)
            brightest = qMax(brightest, Brightness(image.pixel(x, y)));
    return brightest;
}

} // namespace

// The pictures of both windows: sizes at every ratio, the die faces pixel by pixel, the
// score sheet's cell boxes, the markers, and the calm bands the windows draw on.
class tst_Artwork : public QObject {
    Q_OBJECT

private slots:
    void init() { QPixmapCache::clear(); }

    void pictureSizes_data() {
        QTest::addColumn<QPixmap>("picture");
        QTest::addColumn<QSize>("logical");
        for (const qreal dpr : {1.0, 2.0}) {
            const QByteArray at = "@" + QByteArray::number(dpr);
            QTest::newRow("sheet" + at) << Artwork::ScoreSheet(dpr) << QSize(261, 405);
            QTest::newRow("title" + at) << Artwork::TitlePicture(dpr) << QSize(221, 305);
            QTest::newRow("tray" + at) << Artwork::DiceTray(dpr) << QSize(221, 85);
            QTest::newRow("upper marker" + at) << Artwork::PlayerMarker(6, dpr) << QSize(31, 115);
            QTest::newRow("lower marker" + at) << Artwork::PlayerMarker(7, dpr) << QSize(31, 135);
            QTest::newRow("die" + at) << Artwork::DieFace(4, false, dpr) << QSize(30, 30);
            QTest::newRow("held die" + at) << Artwork::DieFace(6, true, dpr) << QSize(30, 30);
            QTest::newRow("start" + at) << Artwork::StartBackground(dpr) << QSize(300, 400);
        }
    }
    void pictureSizes() {
        QFETCH(QPixmap, picture);
        QFETCH(QSize, logical);
        const qreal dpr = picture.devicePixelRatio();
        QCOMPARE(picture.size(), logical * dpr);
        QCOMPARE(picture.deviceIndependentSize(), QSizeF(logical));
        QVERIFY(!picture.hasAlphaChannel());
    }

    void dieFace_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("held");
        QTest::addColumn<qreal>("dpr");
        for (const qreal dpr : {1.0, 2.0})
            for (const bool held : {false, true})
                for (int value = 1; value <= 6; ++value)
                    QTest::addRow("%d %s @%g", value, held ? "held" : "free", dpr)
                        << value << held << dpr;
    }
    void dieFace() {
        QFETCH(int, value);
        QFETCH(bool, held);
        QFETCH(qreal, dpr);
        const QImage die = Artwork::DieFace(value, held, dpr).toImage();
        const QRgb face = held ? Red : Ivory;
        const QRgb rim = held ? qRgb(99, 0, 0) : qRgb(99, 99, 87);
        QCOMPARE(At(die, {14, 10}, dpr), face);
        QCOMPARE(At(die, {10, 20}, dpr), face);

        const std::vector<QPoint> pips = PipCentres(value);
        const QPoint allCentres[] = {{6, 6},   {22, 6}, {6, 23}, {22, 23},
                                     {14, 15}, {6, 15}, {22, 15}};
        for (const QPoint centre : allCentres) {
            const bool wanted = std::find(pips.begin(), pips.end(), centre) != pips.end();
            const QRgb pixel = At(die, centre, dpr);
            if (wanted) {
                QVERIFY2(
                    pixel == qRgb(0, 0, 0),
                    qPrintable(QStringLiteral("no pip at %1,%2").arg(centre.x()).arg(centre.y())));
                // At twice the ratio the rim is wide enough to hold whole device pixels.
                if (dpr == 2)
                    QCOMPARE(die.pixel(Device(centre, dpr) + QPoint(3, 0)) | 0xff000000u, rim);
                // 5 px across: the rim reaches two pixels out each way, the face starts at three.
                for (const QPoint step :
                     {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    QVERIFY(At(die, centre + 2 * step, dpr) != face);
                    QCOMPARE(At(die, centre + 3 * step, dpr), face);
                }
            } else {
                QVERIFY2(pixel == face,
                         qPrintable(
                             QStringLiteral("stray pip at %1,%2").arg(centre.x()).arg(centre.y())));
            }
        }

        // The bevel: two pixels lighter on top and left, two darker on bottom and right.
        for (const QPoint edge : {QPoint(14, 0), QPoint(14, 1), QPoint(0, 12), QPoint(1, 12)})
            QVERIFY(Brightness(At(die, edge, dpr)) > Brightness(face));
        for (const QPoint edge : {QPoint(14, 29), QPoint(14, 28), QPoint(29, 12), QPoint(28, 12)})
            QVERIFY(Brightness(At(die, edge, dpr)) < Brightness(face));
        for (const QPoint inside : {QPoint(14, 2), QPoint(2, 12), QPoint(14, 27), QPoint(27, 12)})
            QCOMPARE(At(die, inside, dpr), face);
    }

    // At twice the ratio the die is drawn again at twice the detail, not enlarged.
    void dieFaceIsSharpAtDoubleRatio() {
        const QImage single = Artwork::DieFace(5, false, 1).toImage();
        const QImage twice = Artwork::DieFace(5, false, 2).toImage();
        QCOMPARE(twice.size(), QSize(60, 60));
        // The bevel is four device pixels deep with no blend into the face.
        const QRgb face = Ivory;
        for (int y = 0; y < 4; ++y)
            QVERIFY(Brightness(twice.pixel(29, y)) > Brightness(face));
        for (int y = 4; y < 20; ++y)
            QCOMPARE(twice.pixel(29, y) | 0xff000000u, face);
        // The middle pip is ten device pixels across.
        const int row = 31; // the device row through the middle pip's centre (14,15)
        QCOMPARE(twice.pixel(29, row) | 0xff000000u, qRgb(0, 0, 0));
        QCOMPARE(twice.pixel(23, row) | 0xff000000u, face);
        QCOMPARE(twice.pixel(35, row) | 0xff000000u, face);
        QVERIFY(twice.pixel(25, row) != twice.pixel(23, row));
        QVERIFY(twice.pixel(33, row) != twice.pixel(35, row));
        for (const Qt::TransformationMode mode : {Qt::FastTransformation, Qt::SmoothTransformation})
            QVERIFY(twice.convertToFormat(QImage::Format_RGB32) !=
                    single.scaled(60, 60, Qt::IgnoreAspectRatio, mode)
                        .convertToFormat(QImage::Format_RGB32));
    }

    void sheetCellBoxes_data() {
        QTest::addColumn<qreal>("dpr");
        QTest::newRow("@1") << 1.0;
        QTest::newRow("@2") << 2.0;
    }
    void sheetCellBoxes() {
        QFETCH(qreal, dpr);
        const QImage sheet = Artwork::ScoreSheet(dpr).toImage();
        for (int cell = Cell::One; cell <= Cell::Points; ++cell) {
            for (int seat = 1; seat <= 4; ++seat) {
                const QPoint cellInSheet =
                    QPoint(Layout::ColumnX(seat), Layout::RowY(cell)) - Layout::ScoreSheetPos;
                const QRect box(cellInSheet + QPoint(-2, -1), QSize(31, 15));
                for (const QPoint p : FramePoints(box))
                    QCOMPARE(At(sheet, p, dpr), CellBoxGrey);
                for (const QPoint p : InsidePoints(box))
                    QCOMPARE(At(sheet, p, dpr), qRgb(0, 0, 0));
                // The stone shows right beside each box.
                for (const QPoint p :
                     {box.topLeft() - QPoint(1, 0), box.topRight() + QPoint(1, 0)}) {
                    QVERIFY(At(sheet, p, dpr) != CellBoxGrey);
                    QVERIFY(At(sheet, p, dpr) != qRgb(0, 0, 0));
                }
            }
        }
        const QRgb outline = qRgb(0, 140, 222);
        for (const QPoint p : FramePoints(QRect(0, 0, 261, 405)))
            QCOMPARE(At(sheet, p, dpr), outline);
        QVERIFY(At(sheet, {1, 200}, dpr) != outline);

        // The heading stands above the first column, white on the stone.
        const int firstBox = Layout::ColumnX(1) - 2 - Layout::ScoreSheetPos.x();
        QVERIFY(BrightestIn(sheet, QRect(firstBox, 4, 100, 30), dpr) > 600);
        QVERIFY(BrightestIn(sheet, QRect(4, 4, firstBox - 8, 30), dpr) < 500);
    }

    // The stone is a dark navy with a relief, the same on every run.
    void stoneTexture() {
        const QImage tray = Artwork::DiceTray(1).toImage();
        QCOMPARE(At(tray, {0, 40}, 1), qRgb(0, 140, 222));
        QCOMPARE(At(tray, {220, 84}, 1), qRgb(0, 140, 222));
        qint64 red = 0, green = 0, blue = 0;
        QSet<QRgb> shades;
        const QRect inside(1, 1, 219, 83);
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QRgb c = tray.pixel(x, y);
                red += qRed(c);
                green += qGreen(c);
                blue += qBlue(c);
                shades.insert(c);
            }
        }
        const qint64 count = qint64(inside.width()) * inside.height();
        QVERIFY(blue > 2 * red && blue > 2 * green);
        QVERIFY(blue / count < 110);
        QVERIFY(shades.size() > 200);

        QPixmapCache::clear();
        QCOMPARE(Artwork::DiceTray(1).toImage(), tray);
    }

    void playerMarker_data() {
        QTest::addColumn<int>("boxes");
        QTest::addColumn<qreal>("dpr");
        QTest::newRow("upper @1") << 6 << 1.0;
        QTest::newRow("lower @1") << 7 << 1.0;
        QTest::newRow("upper @2") << 6 << 2.0;
        QTest::newRow("lower @2") << 7 << 2.0;
    }
    void playerMarker() {
        QFETCH(int, boxes);
        QFETCH(qreal, dpr);
        const QImage marker = Artwork::PlayerMarker(boxes, dpr).toImage();
        QCOMPARE(marker.size(), QSize(31, 20 * boxes - 5) * dpr);
        for (int box = 0; box < boxes; ++box) {
            const QRect frame(0, 20 * box, 31, 15);
            for (const QPoint p : FramePoints(frame))
                QCOMPARE(At(marker, p, dpr), qRgb(255, 255, 255));
            for (const QPoint p : InsidePoints(frame))
                QCOMPARE(At(marker, p, dpr), qRgb(0, 0, 0));
            if (box + 1 < boxes)
                for (int y = frame.bottom() + 1; y < frame.bottom() + 6; ++y)
                    QCOMPARE(At(marker, {15, y}, dpr), qRgb(0, 0, 0));
        }
    }

    // The game window writes its texts at y = 71 and its button at y = 264 over the title
    // picture; the start window's menu lies over its picture between y = 92 and 161.
    void titlesLeaveRoomForControls_data() {
        QTest::addColumn<qreal>("dpr");
        QTest::newRow("@1") << 1.0;
        QTest::newRow("@2") << 2.0;
    }
    void titlesLeaveRoomForControls() {
        QFETCH(qreal, dpr);
        const QImage title = Artwork::TitlePicture(dpr).toImage();
        const QRgb outline = qRgb(0, 137, 216);
        for (const QPoint p : FramePoints(QRect(0, 0, 221, 305)))
            QCOMPARE(At(title, p, dpr), outline);
        QVERIFY(BrightestIn(title, QRect(2, 2, 217, 50), dpr) > 700);     // the name
        QVERIFY(BrightestIn(title, QRect(1, 57, 219, 18), dpr) < 60);     // player and round
        QVERIFY(BrightestIn(title, QRect(60, 120, 100, 100), dpr) > 500); // the dice
        QVERIFY(BrightestIn(title, QRect(1, 250, 219, 26), dpr) < 60);    // the end button

        const QImage start = Artwork::StartBackground(dpr).toImage();
        QVERIFY(BrightestIn(start, QRect(0, 0, 300, 70), dpr) > 700);
        QVERIFY(BrightestIn(start, QRect(100, 92, 117, 69), dpr) < 90);
        QVERIFY(BrightestIn(start, QRect(40, 260, 220, 120), dpr) > 500);
    }

    // Regression: the title's thin letters took the bilevel hinting of the application font
    // (the game's text font), so the pictures drawn at run time no longer matched the ones
    // drawn at build time.
    void titleIgnoresTheApplicationFont() {
        const QFont original = QGuiApplication::font();
        const QImage plain = Artwork::DrawStartBackground(1.0).toImage();
        QFont bilevel = Fonts::GameFont(11, false, 1.0);
        QVERIFY(bilevel.styleStrategy() & QFont::NoAntialias);
        QGuiApplication::setFont(bilevel);
        const QImage underGameFont = Artwork::DrawStartBackground(1.0).toImage();
        QGuiApplication::setFont(original);
        QCOMPARE(underGameFont, plain);
    }

    void windowIcon() {
        const QIcon icon = Artwork::WindowIcon();
        const QList<QSize> sizes = icon.availableSizes();
        QVERIFY(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(64, 64)));
        const QImage large = icon.pixmap(QSize(256, 256)).toImage();
        QCOMPARE(large.size(), QSize(256, 256));
        QCOMPARE(large.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(large.pixelColor(128, 128).alpha(), 255);
        const QPixmap sharp = icon.pixmap(QSize(32, 32), 2.0);
        QCOMPARE(sharp.size(), QSize(64, 64));
        QCOMPARE(sharp.devicePixelRatio(), 2.0);
    }
};

QUOBBLE_TEST_MAIN(tst_Artwork)
#include "tst_artwork.moc"
