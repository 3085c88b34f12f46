// Build step: draws the start window's picture at pixel ratios 1 and 2 with the code the
// window would run, so that the program can load it rather than draw it while it starts:
// quobble-makestart OUTPUT-FOLDER
#include "artwork.h"

#include <QDir>
#include <QGuiApplication>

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
    for (int ratio : {1, 2}) {
        const QString file = out.filePath(QStringLiteral("start@%1x.png").arg(ratio));
        if (!Artwork::DrawStartBackground(ratio).save(file))
            return 1;
    }
    return 0;
}
