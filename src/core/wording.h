#pragma once

#include "types.h"

#include <QDateTime>
#include <QString>

#include <array>

// Every German wording of the rules in one place: the names of the categories and rows,
// points, the faces of dice, and the moves as the advice, the analysis, the previews of the
// score cells and the screen reader tell them. Whoever shows a move builds its text here,
// so the same move reads the same everywhere.

// --- Names and numbers ---

// The row caption of category 1..13 as the score sheet shows it ("Full-House"); empty
// outside 1..13.
QString CategoryCaption(int category);
// The row caption of a sheet cell 1..17: its category's, or "gesamt", "Bonus", "Punkte".
QString CellCaption(int cell);
// Points with the given decimals and a decimal comma: "251,3".
QString DecimalPoints(double value, int decimals = 1);
// "1 Punkt", "12 Punkte".
QString PointsWord(int points);
// The words with a no-break space (U+00A0) for every blank, so that a wrapped line never
// parts them: a category's name ("große Straße"), a number and its unit ("50 Punkte").
QString Unbroken(const QString& words);

// The faces of the dice at the positions (bit k for die k), left to right: "6, 6, 2";
// empty for none. `faces` is [1..5].
using DiceFaces = std::array<int, DiceCount + 1>;
QString FaceList(const DiceFaces& faces, unsigned positions);
// Every position 1..5 as bits, for FaceList.
constexpr unsigned AllDice = ((1u << (DiceCount + 1)) - 1) & ~1u;

// --- Moves ---

// The turn's first throw: "würfeln".
QString FirstThrowWords();
// A hold named by the faces kept: "5, 5 halten", or "alle neu würfeln" for none.
QString HoldWords(const QString& keptFaces);
// A hold as the advice gives it, with the dice held now that it frees: "6, 6 halten und
// würfeln", "6, 6 halten, 3 freigeben und würfeln", "alle Würfel neu würfeln", "3
// freigeben und alle Würfel neu würfeln".
QString HoldAndThrowWords(const QString& keptFaces, const QString& releasedFaces);
// The writes below are wrapped where they show (the advice tip, the analysis): the category's
// name and the points in them are each Unbroken.
// A write named by its category: "Full-House eintragen".
QString WriteWords(int category);
// A write with what its cell then holds: "Full-House eintragen (25 Punkte)"; a write that
// keeps a Quobble cell at 50: "Quobble eintragen (bleibt bei 50 Punkten)".
QString WriteWords(int category, int written, bool keepsFifty);
// A write as the analysis lists it: "3er (6 Punkte)".
QString WrittenWords(int category, int written);
// The same, or for a write that keeps a Quobble cell at 50: "Quobble bleibt bei 50 Punkten
// (Zug ohne Eintrag)".
QString WrittenWords(int category, int written, bool keepsFifty);

// --- The score cells: their previews and what the screen reader says of them ---

// What a click on a cell would do now: "Jetzt eintragen: 6 Punkte", or "Zug ohne Eintrag
// – bleibt bei 50 Punkten" for a Quobble cell at 50 that would keep it.
QString PreviewWords(int value, bool keepsFifty);
// The same, named by its category, as the keys' selection tells it: "Chance: Jetzt
// eintragen: 21 Punkte".
QString NamedPreviewWords(int category, int value, bool keepsFifty);
// Appended to a cell's name while a click would write it: ", jetzt 6 Punkte", or ", jetzt
// Zug ohne Eintrag".
QString CellNowWords(int value, bool keepsFifty);
// A write at the table: "Anna trägt Full-House ein: 25 Punkte".
QString WriteAnnouncement(const QString& name, int cell, int written);
// A write that kept the Quobble cell at 50: "Anna: Zug ohne Eintrag, Quobble bleibt bei 50
// Punkten".
QString KeptFiftyAnnouncement(const QString& name);
// A hold at the table: "Anna hält 6, 6", "Anna hält keinen Würfel".
QString HoldAnnouncement(const QString& name, const QString& heldFaces);

// --- The analysis ---

// A seat's points told apart into what perfect play expected at the start, the luck of the
// dice and the cost of the decisions: "Anna: 231 Punkte = 255,7 erwartet + 13,5
// Würfelglück − 38,2 durch Entscheidungen". Expects points = start + luck − loss. The
// start and the loss are rounded to one decimal and the luck is shown as what makes the
// figures add up to the points, so it can differ from its own rounding by 0,1.
QString LuckApartWords(const QString& name, int points, double start, double loss);
// A computer seat as the analysis names it, with its level: "Spieler 2 (Computer, Meister)";
// the default level is named too ("Computer, Normal").
QString ComputerSeatWords(const QString& name, ComputerLevel level);
// The mean cost of a decision, to two decimals: "0,73 Punkte je Entscheidung".
QString PerDecisionWords(double meanLoss);
// The heading of an abandoned game's analysis: "Abgebrochenes Spiel vom 16.12.2026, 13:52
// Uhr", at the clock the record states; "Abgebrochenes Spiel" without a valid start.
QString AbandonedGameWords(const QDateTime& started);
