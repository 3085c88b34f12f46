/*
 * Puts the history's figures into German words: short cells for table columns, a full sentence for
 * one person's row, and notices about progress, skipped records and uncounted games. Most of the
 * figures come in a PersonFigures, and its Games count decides whether there is a mean to show at
 * all. MeanAndError and SignedDecimal give the numbers one common form. An empty result from the
 * functions on uncounted games, skipped records or blanks means there is nothing to say.
 */
#include "historywords.h"

#include "wording.h"

#include <QStringList>

#include <cmath>

namespace {

const QChar MinusSign(0x2212);

QString Dash() {
    return QStringLiteral("–");
}

} // namespace

QString SignedDecimal(double value, int decimals) {
    const QString digits = DecimalPoints(std::abs(value), decimals);
    // A value that rounds to zero gets no sign: -0.04 with one decimal gives llround(0.4) = 0 and
    // stays bare, while -0.06 gives 1 and keeps its minus.
    if (std::llround(std::abs(value) * std::pow(10.0, decimals)) == 0)
        return digits;
    return (value < 0 ? QString(MinusSign) : QStringLiteral("+")) + digits;
}

QString GamesWord(int games) {
    return games == 1 ? QStringLiteral("1 Spiel") : QStringLiteral("%1 Spiele").arg(games);
}

QString MeanAndError(double mean, double error, int decimals) {
    // An error of 0 comes from fewer than two games or from games that are all equal; the ± part
    // is then left out.
    if (error <= 0)
        return DecimalPoints(mean, decimals);
    return DecimalPoints(mean, decimals) + QStringLiteral(" ± ") + DecimalPoints(error, decimals);
}

QString GamesColumn(const PersonFigures& person) {
    const QString games = QString::number(person.Games);
    // Gives "12" or "12 + 3 abgebr."; unfinished games appear only in UncountedWords.
    if (person.Abandoned == 0)
        return games;
    return games + QStringLiteral(" + %1 abgebr.").arg(person.Abandoned);
}

QString PointsColumn(const PersonFigures& person) {
    // The number of games is tested, not the mean, so that a true mean of 0 is still shown as a
    // number.
    return person.Games > 0 ? MeanAndError(person.MeanPoints, person.PointsError, 1) : Dash();
}

QString BestColumn(const PersonFigures& person) {
    return person.Games > 0 ? QString::number(person.Best) : Dash();
}

QString LossColumn(const PersonFigures& person) {
    return person.Games > 0 ? MeanAndError(person.MeanLoss, person.LossError, 2) : Dash();
}

QString LuckColumn(const PersonFigures& person) {
    return person.Games > 0 ? SignedDecimal(person.MeanLuck) : Dash();
}

QString PersonRowWords(const PersonFigures& person) {
    QStringList parts;
    // A person whose games were all abandoned has a row too; it then says so and leaves out every
    // mean.
    parts << (person.Games > 0 ? GamesWord(person.Games) : QStringLiteral("kein beendetes Spiel"));
    if (person.Abandoned > 0)
        parts << QStringLiteral("%1 abgebrochen").arg(person.Abandoned);
    if (person.Games > 0) {
        parts << QStringLiteral("Mittel %1 Punkte")
                     .arg(MeanAndError(person.MeanPoints, person.PointsError, 1));
        parts << QStringLiteral("bestes %1").arg(person.Best);
        parts << QStringLiteral("Kosten %1 Punkte je Entscheidung")
                     .arg(MeanAndError(person.MeanLoss, person.LossError, 2));
        parts << QStringLiteral("Würfelglück %1 je Spiel").arg(SignedDecimal(person.MeanLuck));
    }
    // Names that differ only in blanks are different persons, so the blanks are put into words to
    // tell their rows apart.
    const QString blanks = BlanksWords(person.Name);
    // The name is joined on rather than filled in by arg(), so a "%1" typed in a name stays as it
    // is.
    return person.Name + (blanks.isEmpty() ? QString() : QStringLiteral(" (") + blanks + ')') +
           QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

QString UncountedWords(const PersonFigures& person) {
    QStringList parts;
    if (person.Abandoned > 0)
        parts << (person.Abandoned == 1
                      ? QStringLiteral("1 abgebrochenes Spiel")
                      : QStringLiteral("%1 abgebrochene Spiele").arg(person.Abandoned));
    if (person.Unfinished > 0)
        parts << (person.Unfinished == 1 ? QStringLiteral("1 Spiel mit unvollständigem Verlauf")
                                         : QStringLiteral("%1 Spiele mit unvollständigem Verlauf")
                                               .arg(person.Unfinished));
    // With one abandoned and two unfinished games the text is "Nicht gezählt: 1 abgebrochenes
    // Spiel, 2 Spiele mit unvollständigem Verlauf".
    if (parts.isEmpty())
        return QString();
    return QStringLiteral("Nicht gezählt: ") + parts.join(QStringLiteral(", "));
}

namespace {

QString MeanWords(int games, const QString& mean, const QString& unit) {
    if (games == 1)
        return QStringLiteral("%1 %2 aus 1 Spiel: Für die Unsicherheit braucht es ein zweites")
            .arg(mean, unit);
    // The first arg() fills %1 and %2 together, which leaves %3 as the lowest marker for the
    // second one.
    return QStringLiteral("Mittel %1 %2 aus %3 Spielen").arg(mean, unit).arg(games);
}

} // namespace

QString PointsMeanWords(int games, double mean, double error) {
    // A single game passes an error of 0, which drops the ± part, and no decimals, because the
    // points of one game are whole.
    return MeanWords(games, MeanAndError(mean, games > 1 ? error : 0, games > 1 ? 1 : 0),
                     QStringLiteral("Punkte"));
}

QString LossMeanWords(int games, double mean, double error) {
    // Two decimals stay even for one game, since a loss per decision is rarely a whole number.
    return MeanWords(games, MeanAndError(mean, games > 1 ? error : 0, 2),
                     QStringLiteral("Punkte je Entscheidung"));
}

QString HistoryProgressWords(int done, int total) {
    // Before the records are listed (or while the table is computed) there is nothing to count.
    if (total <= 0)
        return QStringLiteral("Verläufe werden gelesen …");
    return QStringLiteral("Verläufe werden gelesen … %1 von %2").arg(done).arg(total);
}

QString EmptyHistoryWords() {
    return QStringLiteral("Noch ist kein beendetes Spiel eines Menschen aufgezeichnet. Nach dem "
                          "ersten steht hier der Verlauf jedes Spielers.");
}

QString SkippedRecordsWords(int skipped) {
    if (skipped <= 0)
        return QString();
    if (skipped == 1)
        return QStringLiteral("1 Datei war kein lesbarer Spielverlauf");
    return QStringLiteral("%1 Dateien waren keine lesbaren Spielverläufe").arg(skipped);
}

namespace {

// Whether the blank at `i` of `name` is one a reader would not see.
bool HiddenBlank(const QString& name, qsizetype i) {
    if (name[i] != QLatin1Char(' '))
        return false;
    qsizetype first = 0;
    while (first < name.size() && name[first] == QLatin1Char(' '))
        ++first;
    qsizetype last = name.size() - 1;
    while (last >= 0 && name[last] == QLatin1Char(' '))
        --last;
    // In a run of blanks between words the first one counts as visible and those after it as
    // hidden. In a name of blanks alone `first` reaches the end, so every blank is hidden.
    return i < first || i > last || (i > 0 && name[i - 1] == QLatin1Char(' '));
}

} // namespace

QString VisibleBlanks(const QString& name) {
    QString shown = name;
    // The test looks at `name`, not at `shown`: after a mark was set, the third blank of a run
    // would no longer find a blank before it.
    for (qsizetype i = 0; i < name.size(); ++i)
        if (HiddenBlank(name, i))
            shown[i] = QChar(0x2423);
    return shown;
}

QString BlanksWords(const QString& name) {
    QStringList where;
    if (name.startsWith(QLatin1Char(' ')))
        where << QStringLiteral("am Anfang");
    if (name.endsWith(QLatin1Char(' ')) && name.trimmed().size() > 0)
        where << QStringLiteral("am Ende");
    // Trimming first keeps a run of blanks at either end from counting as a double one inside the
    // name.
    if (name.trimmed().contains(QStringLiteral("  ")))
        where << QStringLiteral("doppelt");
    // A name of blanks alone has already been noted as "am Anfang"; this return replaces that,
    // giving "Name nur aus 3 Leerzeichen" for three.
    if (name.trimmed().isEmpty() && !name.isEmpty())
        return QStringLiteral("Name nur aus %1 Leerzeichen").arg(name.size());
    if (where.isEmpty())
        return QString();
    return QStringLiteral("Leerzeichen ") + where.join(QStringLiteral(" und "));
}
