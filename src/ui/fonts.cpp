/*
 * Finds and registers the font files on the first request, builds fonts from the family found and
 * measures how their lines sit. GameFont loads the family itself, so callers need no set-up call,
 * only a running application object. The family and each measured line are kept for the rest of
 * the process.
 */
#include "fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHash>
#include <QRawFont>
#include <QtEndian>

namespace Fonts {

QString LoadGameFont() {
    // The search runs once; font files installed later are noticed only after a restart.
    static const QString family = [] {
        const char* const folders[] = {"/usr/share/wine/fonts", "/usr/share/fonts/truetype/wine"};
        for (const char* folder : folders) {
            const QString regular = QString::fromLatin1(folder) + QStringLiteral("/tahoma.ttf");
            if (!QFile::exists(regular))
                continue;
            const QStringList families =
                QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(regular));
            if (families.isEmpty())
                continue;
            QFontDatabase::addApplicationFont(QString::fromLatin1(folder) +
                                              QStringLiteral("/tahomabd.ttf"));
            return families.first();
        }
        qWarning("Quobble: Tahoma not found (Debian's fonts-wine brings it); using a sans font");
        return QStringLiteral("Sans Serif");
    }();
    return family;
}

QFont GameFont(int pixelSize, bool bold, qreal ratio) {
    QFont font(LoadGameFont());
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    const bool bitmaps = qFuzzyCompare(ratio, 1.0);
    if (bitmaps) {
        font.setStyleStrategy(QFont::NoAntialias);
        font.setHintingPreference(QFont::PreferFullHinting);
    }
    // Asking for the regular face in bold makes Qt embolden it.
    if (bold && !(bitmaps && pixelSize == 11))
        font.setStyleName(QStringLiteral("Regular"));
    return font;
}

Line LineOf(const QFont& font) {
    static QHash<QString, Line> known;
    const QString key = font.key();
    const auto found = known.constFind(key);
    if (found != known.constEnd())
        return *found;

    const QFontMetrics metrics(font);
    Line line{metrics.ascent(), metrics.height()};
    // usWinAscent and usWinDescent of the OS/2 table, in font units.
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray os2 = raw.fontTable("OS/2");
    // The last field read ends at byte 78; a shorter or absent table keeps Qt's metrics.
    if (os2.size() >= 78 && raw.unitsPerEm() > 0) {
        // A font sized in points has pixelSize -1, which makes the scale negative, so the test
        // below keeps Qt's metrics.
        const qreal scale = font.pixelSize() / raw.unitsPerEm();
        const int ascent = qRound(qFromBigEndian<quint16>(os2.constData() + 74) * scale);
        const int descent = qRound(qFromBigEndian<quint16>(os2.constData() + 76) * scale);
        // Taken only if neither ascent nor height shrinks; 11 and 2 px give an ascent of 11 and a
        // height of 13.
        if (ascent >= line.ascent && ascent + descent >= line.height)
            line = {ascent, ascent + descent};
    }
    known.insert(key, line);
    return line;
}

} // namespace Fonts
