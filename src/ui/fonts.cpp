#include "fonts.h"

#include <QFile>
#include <QFontDatabase>

namespace Fonts {

QString LoadGameFont() {
    static const QString family = [] {
        const char* const folders[] = {"/usr/share/wine/fonts", "/usr/share/fonts/truetype/wine"};
        for (const char* folder : folders) {
            // Only the regular face: the bold face of these files draws hardly heavier
            // than the regular one, while the bold that Qt makes from the regular outlines
            // reads as bold at 11 px and at any pixel ratio.
            const QString path = QString::fromLatin1(folder) + QStringLiteral("/tahoma.ttf");
            if (!QFile::exists(path))
                continue;
            const QStringList families =
                QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(path));
            if (!families.isEmpty())
                return families.first();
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
    return font;
}

} // namespace Fonts
