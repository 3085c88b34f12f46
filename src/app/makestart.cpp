// Build step: draws the start window's picture at pixel ratios 1 and 2 with the code the
// window would run, so that the program can load it rather than draw it while it starts:
// quobble-makestart OUTPUT-FOLDER
#include "artwork.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        qWarning("usage: quobble-makestart OUTPUT-FOLDER");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral(".")))
        return 1;
    // Plain 32-bit pixels, row after row: the program takes them as they are, with no
    // decoder to look up and run.
    for (int ratio : {1, 2}) {
        const QImage image =
            Artwork::DrawStartBackground(ratio).toImage().convertToFormat(QImage::Format_RGB32);
        QFile file(out.filePath(QStringLiteral("start@%1x.rgb").arg(ratio)));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const char*>(image.constScanLine(y));
            if (file.write(row, qint64(image.width()) * 4) != qint64(image.width()) * 4)
                return 1;
        }
    }
    return 0;
}
