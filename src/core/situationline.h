#pragma once

#include "decision.h"
#include "perfectplay.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <vector>

// The situation lines of the game's records and of the tools that answer for one situation:
// blank-separated fields, among them a seat's 13 category cells (-1 open, else a value the
// category can hold), its 5 dice (faces 1 to 6), the throws left and perhaps the round. One
// reader and one writer serve them all; their errors are in English, for the tools' users.

// The fields of a line, split at blanks (spaces or tabs).
QStringList SituationFields(const QString& line);

// Reads each field as an integer; false, with `error` ("'x' is not an integer"), at the
// first that is not.
bool ReadIntegers(const QStringList& fields, std::vector<int>& numbers, QString& error);

// What a kind of line holds beyond the cells and the dice.
struct SituationForm {
    int FewestThrowsLeft = 0; // the throws left run from here to 2
    bool WithRound = true;    // the round follows the throws left
};

// Reads a situation from numbers[at] on: the 13 cells, the 5 dice, the throws left and, in a
// form with the round, the round 1 to 14, each checked in this order; then that a seat can
// stand there (StandingIn; a line without a round asks only for a category left, and its
// situation is in round 1). False, with `error` naming the first fault. Expects the
// numbers to be there.
bool ReadSituation(const std::vector<int>& numbers, std::size_t at, const SituationForm& form,
                   SeatSituation& situation, QString& error);

// The situation as a line writes it: cells, dice, throws left and round.
QString SituationText(const SeatSituation& situation);

// A move as a line writes it: "H 1,2" (those dice held, the rest thrown), "H -" for none,
// "W 3".
QString ActionText(const TurnMove& move);
