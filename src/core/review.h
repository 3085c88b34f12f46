#pragma once

#include "perfectplay.h"
#include "record.h"

#include <QByteArray>
#include <QList>

#include <array>
#include <functional>
#include <vector>

// A decision measured against perfect play: the expected final points of the seat after
// the move made and after the best move, each under perfect play from then on.
//
// The throw whose dice the decision sees brought the situation worth BestValue; its luck
// is that less what the seat could expect before it: the value of the turn's start for
// the turn's first throw, else the value of the hold that led to it. Over a seat's game
// the values chain, so its final points are the start's value plus the luck of its throws
// less the loss of its decisions.
struct ReviewedDecision {
    RecordedDecision Decision;
    double Value = 0;     // of the move made
    TurnMove Best;        // the move perfect play makes
    double BestValue = 0; // of that move
    double Loss = 0;      // BestValue - Value, never negative; equal values are no loss
    double Luck = 0;      // of the throw before; signed
    // False when the record does not hold what came before the throw (a line after the
    // turn's first throw whose hold is not the seat's line before it); Luck is 0 then.
    bool LuckKnown = false;
};

// What one seat's decisions cost against perfect play, and, for a seat whose record goes
// from its first decision to the end of a finished game, its points told apart:
// Points = Start + Luck - Loss, to float rounding.
struct SeatReview {
    int Decisions = 0;
    double Loss = 0;
    double MeanLoss() const { return Decisions > 0 ? Loss / Decisions : 0.0; }

    bool Whole = false; // the rest is set only then
    double Start = 0;   // expected final points before the seat's first throw
    double Luck = 0;    // of all its throws
    int Points = 0;     // final points, as the game counted them
};

// The possible moves of a situation, best first, as PerfectPlay::Moves gives them.
using MoveTable = std::function<std::vector<PerfectMove>(const SeatSituation&)>;

// Values the decision; false when the table has no move like it (which a decision that
// ParseDecisionLine accepted always has).
bool ReviewDecision(const MoveTable& moves, const RecordedDecision& decision,
                    ReviewedDecision& reviewed);

// The review of every decision of a record, and per seat ([1..4]) the sum. A seat is
// Whole when the record is of a finished game that its decisions play through to the end
// (ReplayRecord), and each of the seat's decisions was valued with its luck.
struct RecordReview {
    std::vector<ReviewedDecision> Decisions;
    std::array<SeatReview, SeatCount + 1> Seats{};
};
RecordReview ReviewRecord(const MoveTable& moves, const GameRecord& record);

// Where the newest game's record is read from (the records' folder).
class RecordShelf {
public:
    virtual ~RecordShelf() = default;
    // The newest record's text. Empty with an empty reason: there is no record yet; a
    // reason (German) when it cannot be read. May be called on any thread.
    virtual QString NewestRecord(QString& reason) = 0;
    // Why the record of the game that ended last could not be kept (German); empty when it
    // was kept or no game has ended. May be called on any thread.
    virtual QString LostRecord() = 0;
    // The kept records, newest first, each named by the key Record reads it by. May be
    // called on any thread.
    virtual QList<QByteArray> Records() = 0;
    // The text of the record kept under `key`; empty with a reason (German) when it cannot be
    // read. May be called on any thread.
    virtual QString Record(const QByteArray& key, QString& reason) = 0;
};

// A move made or best in the situation, as the analysis names it: "5, 5 halten", "alle neu
// würfeln", "3er (6 Punkte)", "Quobble bleibt bei 50 Punkten (Zug ohne Eintrag)".
QString MoveWords(const TurnMove& move, const SeatSituation& situation);
