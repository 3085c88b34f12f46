#pragma once

#include "decision.h"
#include "perfectplay.h"
#include "situationline.h"
#include "types.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// The record of a game: every decision of every seat, the situation just before it and
// what was done. Written as text, for people and tools:
//
//   # Quobble game record 2
//   # started 2026-12-16T13:52:11+01:00
//   # ended 2026-12-16T14:05:40+01:00 finished
//   seat 1 person Anna
//   seat 2 computer meister Spieler 2
//   ...
//   1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 3 3 5 2 6 2 1 H 1,2
//   1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 3 3 3 1 4 1 1 W 3
//   # end
//
// A seat line is the seat, its kind and its name; a computer seat's line names its level
// (LevelId) before the name. Records of version 1 name no level: their computer seats
// played as Normal plays, and are read so.
//
// A decision line is the seat, its 13 category cells (-1 open), the 5 dice, the throws
// left (0 to 2) and the round, then "H <positions>" (those dice held, the rest thrown;
// "-" for none) or "W <category>". The turn's first throw has no choice and no line. The
// last line, "# end", tells a whole record from one cut short while it was written; a
// record without it is read all the same.

// One decision of one seat.
struct RecordedDecision {
    int Seat = 0;
    SeatSituation Situation; // just before the decision
    TurnMove Move;           // HoldAndThrow or Write
};

struct GameRecord {
    QDateTime Started;
    QDateTime Ended;
    bool Finished = false; // false: abandoned
    std::array<TPlayer, SeatCount + 1> Players;
    std::vector<RecordedDecision> Decisions;
};

// Where a finished or abandoned game's record goes.
class RecordSink {
public:
    virtual ~RecordSink() = default;
    // The time a game starts or ends, as its record states it.
    virtual QDateTime Now() = 0;
    // Keeps the record of a game that has ended.
    // @throws StorageError when it cannot be kept.
    virtual void Keep(const GameRecord& record) = 0;
};

// The first line of a record of the version written; a record of version 1 begins the same
// with "1".
constexpr char RecordFirstLine[] = "# Quobble game record 2";
constexpr int RecordVersion = 2;
constexpr char RecordLastLine[] = "# end";

// Why a line of a record or of situations that holds a NUL byte is not read: the byte would
// end a field early in the readers of numbers, and no line written by the game has one.
constexpr char NulByteError[] = "the line holds a NUL byte";
// One decision line.
QString DecisionLine(const RecordedDecision& decision);
// The whole record as text, every line ended by a line feed.
QString RecordText(const GameRecord& record);

// Reads one decision line; false, with `error` in English saying what is wrong, for a line
// that is not one.
bool ParseDecisionLine(const QString& line, RecordedDecision& decision, QString& error);

// What reading a record's text found: the decisions and header of every line that could be
// read, and each line that could not, as "line <n>: <what is wrong>". Bare decision lines
// without a header are read as well; blank lines are skipped. Seat lines are read by the
// version of the header before them, as version 1 without one. A level that this program
// does not know is a line that cannot be read; its seat is still read, played as Normal.
struct RecordReading {
    GameRecord Record;
    bool HasHeader = false;
    int Version = 0;     // of the header read (1 or 2); 0 without one
    bool HasEnd = false; // the last line that is not blank is RecordLastLine
    QStringList Errors;
};
RecordReading ReadRecord(const QString& text);

// Plays the record's decisions again on a game of its seats, the dice of each line as the
// throws, and returns the sheets it ends with; `ended`, when given, tells whether the
// decisions brought the game to its end. False, with `error`, at the first line that does
// not follow from the ones before (a seat out of turn, a sheet or dice that differ).
bool ReplayRecord(const GameRecord& record, std::array<TScoreSheet, SeatCount + 1>& sheets,
                  QString& error, bool* ended = nullptr);
