// Build step: draws the game's icon once as scalable SVG and as PNGs of the usual sizes,
// all from the one drawing the windows use: quobble-makeicons OUTPUT-FOLDER
#include "artwork.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgGenerator>

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        qWarning("usage: quobble-makeicons OUTPUT-FOLDER");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral(".")))
        return 1;
    const QIcon icon = Artwork::WindowIcon();
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        icon.paint(&painter, image.rect());
        painter.end();
        if (!image.save(out.filePath(QStringLiteral("quobble-%1.png").arg(size))))
            return 1;
    }
    QSvgGenerator svg;
    svg.setFileName(out.filePath(QStringLiteral("quobble.svg")));
    svg.setSize(QSize(256, 256));
    svg.setViewBox(QRect(0, 0, 256, 256));
    svg.setTitle(QStringLiteral("Quobble"));
    QPainter painter(&svg);
    icon.paint(&painter, QRect(0, 0, 256, 256));
    return painter.end() ? 0 : 1;
}
