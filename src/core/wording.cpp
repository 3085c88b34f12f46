/*
 * Builds the German texts from small pieces: captions, points and face lists go into the phrases
 * for holds and writes, and those into previews and announcements. The functions keep no state and
 * work out no rule. Callers pass in the points, the lists of faces as finished text, and whether a
 * write merely keeps the Quobble cell at 50. Where a text may be wrapped, its parts are bound with
 * no-break spaces before they are joined by ordinary blanks, which remain the places where a line
 * can break.
 */
#include "wording.h"

#include "levels.h"
#include "scoring.h"

#include <QStringList>

namespace {

// The row captions of the categories, as the score sheet shows them.
const char* const CategoryNames[CategoryCount + 1] = {
    "",        "1er",         "2er",         "3er",        "4er",           "5er",
    "6er",     "Dreierpasch", "Viererpasch", "Full-House", "kleine Straße", "große Straße",
    "Quobble", "Chance",
};

// A turn that keeps the Quobble cell at 50 closes nothing.
QString NoEntry() {
    return QStringLiteral("Zug ohne Eintrag");
}
QString StaysAtFifty() {
    // The dative "Punkten" is needed after "bei", so PointsWord does not fit here.
    return QStringLiteral("bleibt bei %1 Punkten").arg(QuobblePoints);
}
// The same where it may be wrapped: the 50 with its unit.
QString StaysAtFiftyUnbroken() {
    // Only the number and its unit are bound; the line may still break before the 50.
    return QStringLiteral("bleibt bei ") +
           Unbroken(QStringLiteral("%1 Punkten").arg(QuobblePoints));
}

} // namespace

QString CategoryCaption(int category) {
    // The range test guards the array index. The names hold "ß" as UTF-8, hence fromUtf8.
    return category >= 1 && category <= CategoryCount ? QString::fromUtf8(CategoryNames[category])
                                                      : QString();
}

QString CellCaption(int cell) {
    // Cell 11 lies past the two upper totals and becomes category 9, "Full-House". A number
    // outside the sheet also passes this test, but its category is out of range and gives an empty
    // caption.
    if (IsCategoryCell(cell))
        return CategoryCaption(CategoryOfCell(cell));
    switch (cell) {
    case Cell::Bonus:
        return QStringLiteral("Bonus");
    case Cell::Points:
        return QStringLiteral("Punkte");
    // Both sums, AllT and AllB, share this caption.
    default:
        return QStringLiteral("gesamt");
    }
}

QString DecimalPoints(double value, int decimals) {
    // QString::number writes a point whatever the system's locale, so the replacement gives the
    // comma everywhere.
    return QString::number(value, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString PointsWord(int points) {
    // Only 1 is singular; 0 gives "0 Punkte".
    return points == 1 ? QStringLiteral("1 Punkt") : QStringLiteral("%1 Punkte").arg(points);
}

QString Unbroken(const QString& words) {
    // A copy, because replace changes the string it is called on.
    QString unbroken = words;
    return unbroken.replace(QLatin1Char(' '), QChar(0x00A0));
}

// The order is that of the dice, not of their faces, and bit 0 is ignored. With the dice 6, 3, 6,
// 2, 1 the positions 0b1010 pick dice 1 and 3: "6, 6".
QString FaceList(const DiceFaces& faces, unsigned positions) {
    QStringList list;
    for (int k = 1; k <= DiceCount; ++k)
        if ((positions >> k) & 1u)
            list << QString::number(faces[std::size_t(k)]);
    return list.join(QStringLiteral(", "));
}

QString FirstThrowWords() {
    return QStringLiteral("würfeln");
}

QString HoldWords(const QString& keptFaces) {
    return keptFaces.isEmpty() ? QStringLiteral("alle neu würfeln")
                               : keptFaces + QStringLiteral(" halten");
}

QString HoldAndThrowWords(const QString& keptFaces, const QString& releasedFaces) {
    const QString release =
        releasedFaces.isEmpty() ? QString() : releasedFaces + QStringLiteral(" freigeben");
    // With nothing kept, the dice to release, if there are any, open the sentence. Both lists
    // empty leaves the plain new throw.
    if (keptFaces.isEmpty())
        return release.isEmpty() ? QStringLiteral("alle Würfel neu würfeln")
                                 : release + QStringLiteral(" und alle Würfel neu würfeln");
    return keptFaces + QStringLiteral(" halten") +
           (release.isEmpty() ? QString() : QStringLiteral(", ") + release) +
           QStringLiteral(" und würfeln");
}

QString WriteWords(int category) {
    // The blank before "eintragen" is added after the binding, so a long line can break there.
    return Unbroken(CategoryCaption(category)) + QStringLiteral(" eintragen");
}

QString WriteWords(int category, int written, bool keepsFifty) {
    // The brackets touch the bound text and wrap with it. `written` is not read when the 50 is
    // kept.
    return WriteWords(category) + QStringLiteral(" (") +
           (keepsFifty ? StaysAtFiftyUnbroken() : Unbroken(PointsWord(written))) + QLatin1Char(')');
}

QString WrittenWords(int category, int written) {
    return Unbroken(CategoryCaption(category)) + QStringLiteral(" (") +
           Unbroken(PointsWord(written)) + QLatin1Char(')');
}

QString WrittenWords(int category, int written, bool keepsFifty) {
    if (!keepsFifty)
        return WrittenWords(category, written);
    // The category is not read here, since Quobble is the one category that can keep a 50.
    return CategoryCaption(Category::Quobble) + QLatin1Char(' ') + StaysAtFifty() +
           QStringLiteral(" (") + NoEntry() + QLatin1Char(')');
}

QString PreviewWords(int value, bool keepsFifty) {
    if (keepsFifty)
        return NoEntry() + QStringLiteral(" – ") + StaysAtFifty();
    return QStringLiteral("Jetzt eintragen: ") + PointsWord(value);
}

QString NamedPreviewWords(int category, int value, bool keepsFifty) {
    return CategoryCaption(category) + QStringLiteral(": ") + PreviewWords(value, keepsFifty);
}

QString CellNowWords(int value, bool keepsFifty) {
    // Starts with a comma because it continues the cell's name.
    return QStringLiteral(", jetzt ") + (keepsFifty ? NoEntry() : PointsWord(value));
}

QString WriteAnnouncement(const QString& name, int cell, int written) {
    // Takes a sheet cell, not a category, unlike the write phrases above. One arg call fills all
    // three places in a single pass, so a player's name containing "%2" stays as typed.
    return QStringLiteral("%1 trägt %2 ein: %3").arg(name, CellCaption(cell), PointsWord(written));
}

QString KeptFiftyAnnouncement(const QString& name) {
    return name + QStringLiteral(": ") + NoEntry() + QStringLiteral(", ") +
           CategoryCaption(Category::Quobble) + QLatin1Char(' ') + StaysAtFifty();
}

QString HoldAnnouncement(const QString& name, const QString& heldFaces) {
    return heldFaces.isEmpty() ? QStringLiteral("%1 hält keinen Würfel").arg(name)
                               : QStringLiteral("%1 hält %2").arg(name, heldFaces);
}

QString LuckApartWords(const QString& name, int points, double start, double loss) {
    // In tenths, so that the three figures add up to the points exactly.
    const qint64 startTenths = qRound64(start * 10);
    const qint64 lossTenths = qRound64(loss * 10);
    // Luck is what remains, not a rounded figure of its own. For 200 points, a start of 190.04 and
    // a loss of 10.04 the tenths are 2000 - 1900 + 100 = 200, shown as 20,0, although the exact
    // luck of 20.08 would round to 20,1.
    const qint64 luckTenths = qint64(points) * 10 - startTenths + lossTenths;
    const auto tenths = [](qint64 value) { return DecimalPoints(double(value) / 10); };
    // Signs are written apart from their figures, which is why the luck goes through qAbs: -47
    // tenths read "− 4,7 Würfelglück". The blank prepended to that part comes after the binding,
    // so the line can break before the sign.
    const QString minus = QStringLiteral(" − ");
    // Wrapped where it shows: each figure stays with its word, a sign with its figure.
    return name + QStringLiteral(": ") + Unbroken(PointsWord(points)) + QStringLiteral(" = ") +
           Unbroken(tenths(startTenths) + QStringLiteral(" erwartet")) +
           Unbroken((luckTenths < 0 ? minus : QStringLiteral(" + ")).trimmed() + QLatin1Char(' ') +
                    tenths(qAbs(luckTenths)) + QStringLiteral(" Würfelglück"))
               .prepend(QLatin1Char(' ')) +
           QLatin1Char(' ') +
           Unbroken(minus.trimmed() + QLatin1Char(' ') + tenths(lossTenths) +
                    QStringLiteral(" durch Entscheidungen"));
}

QString ComputerSeatWords(const QString& name, ComputerLevel level) {
    return QStringLiteral("%1 (Computer, %2)").arg(name, LevelMenuName(level));
}

QString PerDecisionWords(double meanLoss) {
    // The mean is a fraction, so PointsWord, which takes whole points, cannot word it.
    return Unbroken(DecimalPoints(meanLoss, 2) + QStringLiteral(" Punkte")) +
           QStringLiteral(" je Entscheidung");
}

QString AbandonedGameWords(const QDateTime& started) {
    // An invalid time formats as empty text and would leave "vom" and "Uhr" with nothing between
    // them.
    if (!started.isValid())
        return QStringLiteral("Abgebrochenes Spiel");
    return QStringLiteral("Abgebrochenes Spiel vom ") +
           started.toString(QStringLiteral("dd.MM.yyyy, HH:mm")) + QStringLiteral(" Uhr");
}
