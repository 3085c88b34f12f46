#pragma once

#include <QString>

// The German words of a player's history: the figures of a person over its games, as the
// history's list and charts show them and as a screen reader reads them.

// What the list tells of one person. The means and errors are as the history defines them;
// an error of 0 (fewer than two games) is not shown.
struct PersonFigures {
    QString Name;
    int Games = 0;      // finished games that it played through
    int Abandoned = 0;  // abandoned games it sat in
    int Unfinished = 0; // finished games whose record of it ends early
    double MeanPoints = 0;
    double PointsError = 0;
    int Best = 0;
    double MeanLoss = 0; // per decision
    double LossError = 0;
    double MeanLuck = 0; // per game
};

// A number with its sign and a decimal comma: "+2,1", "−0,4" (a minus sign, U+2212), and
// "0,0" for what rounds to zero.
QString SignedDecimal(double value, int decimals = 1);
// "1 Spiel", "10 Spiele".
QString GamesWord(int games);
// A mean with its standard error: "231,4 ± 19,0"; the mean alone while the error is 0.
QString MeanAndError(double mean, double error, int decimals);

// The list's columns, one text each: the games ("10", "10 + 2 abgebr."), the points
// ("231,4 ± 19,0"), the best game ("287"), the cost per decision ("1,32 ± 0,21") and the
// luck per game ("+2,1"). A person without a finished game has "–" for every figure.
QString GamesColumn(const PersonFigures& person);
QString PointsColumn(const PersonFigures& person);
QString BestColumn(const PersonFigures& person);
QString LossColumn(const PersonFigures& person);
QString LuckColumn(const PersonFigures& person);

// A row of the list as a screen reader reads it: "Anna: 10 Spiele, Mittel 231,4 ± 19,0
// Punkte, bestes 287, Kosten 1,32 ± 0,21 Punkte je Entscheidung, Würfelglück +2,1 je
// Spiel"; the name whole, and its blanks told where they would not be heard.
QString PersonRowWords(const PersonFigures& person);
// The games the charts leave out, or empty: "Nicht gezählt: 2 abgebrochene Spiele, 1 Spiel
// mit unvollständigem Verlauf".
QString UncountedWords(const PersonFigures& person);

// Under a chart: "Mittel 231,4 ± 19,0 Punkte aus 10 Spielen", "Mittel 1,32 ± 0,21 Punkte je
// Entscheidung aus 10 Spielen"; for one game the figure alone and that its uncertainty
// needs a second: "231 Punkte aus 1 Spiel: Für die Unsicherheit braucht es ein zweites".
QString PointsMeanWords(int games, double mean, double error);
QString LossMeanWords(int games, double mean, double error);

// The states of the history's page.
// "Verläufe werden gelesen … 57 von 200"; without a count while none is known (total 0).
QString HistoryProgressWords(int done, int total);
// No person has a finished game in the records.
QString EmptyHistoryWords();
// Records that could not be read: "1 Datei war kein lesbarer Spielverlauf", "3 Dateien
// waren keine lesbaren Spielverläufe"; empty for none.
QString SkippedRecordsWords(int skipped);

// Names that differ only in blanks are different persons, and the history shows them
// apart: every blank at either end of a name, and every blank after another, shows as
// "␣" (U+2423); a screen reader hears of them: "Leerzeichen am Ende". Empty words for a
// name without such blanks.
QString VisibleBlanks(const QString& name);
QString BlanksWords(const QString& name);
