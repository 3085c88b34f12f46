#include "fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

namespace Fonts {

QString LoadGameFont() {
    static const QString family = [] {
        const char* const folders[] = {"/usr/share/wine/fonts", "/usr/share/fonts/truetype/wine"};
        QString found;
        for (const char* folder : folders) {
            for (const char* file : {"tahoma.ttf", "tahomabd.ttf"}) {
                const QString path = QString::fromLatin1(folder) + '/' + QLatin1String(file);
                if (!QFile::exists(path))
                    continue;
                const int id = QFontDatabase::addApplicationFont(path);
                const QStringList families = QFontDatabase::applicationFontFamilies(id);
                if (found.isEmpty() && !families.isEmpty())
                    found = families.first();
            }
            if (!found.isEmpty())
                return found;
        }
        qWarning("Quobble: Tahoma not found (Debian's fonts-wine brings it); using a sans font");
        return QStringLiteral("Sans Serif");
    }();
    return family;
}

QFont GameFont(int pixelSize, bool bold) {
    QFont font(LoadGameFont());
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    // At 11 px anti-aliasing smears the bold captions into the regular weight; the hinted
    // outlines drawn crisp keep them bold. On a high-density screen smoothing is kept.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || screen->devicePixelRatio() < 1.5)
        font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

} // namespace Fonts
