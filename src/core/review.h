#pragma once

#include "perfectplay.h"
#include "record.h"

#include <array>
#include <functional>
#include <optional>
#include <vector>

// A decision measured against perfect play: the expected final points of the seat after
// the move made and after the best move, each under perfect play from then on.
struct ReviewedDecision {
    RecordedDecision Decision;
    double Value = 0;     // of the move made
    TurnMove Best;        // the move perfect play makes
    double BestValue = 0; // of that move
    double Loss = 0;      // BestValue - Value, never negative; equal values are no loss
};

// What one seat's decisions cost against perfect play.
struct SeatReview {
    int Decisions = 0;
    double Loss = 0;
    double MeanLoss() const { return Decisions > 0 ? Loss / Decisions : 0.0; }
};

// The possible moves of a situation, best first, as PerfectPlay::Moves gives them.
using MoveTable = std::function<std::vector<PerfectMove>(const SeatSituation&)>;

// Values the decision; false when the table has no move like it (which a decision that
// ParseDecisionLine accepted always has).
bool ReviewDecision(const MoveTable& moves, const RecordedDecision& decision,
                    ReviewedDecision& reviewed);

// The review of every decision of a record, and per seat ([1..4]) the sum.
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
};

// The review of a game as the players read it, in German: for each person of the game
// the points (left out when the record could not be played through), the expected points
// lost against perfect play in total and per decision, and every decision that cost a
// tenth of a point or more, the costliest first, each with its dice, the move made, the
// best move and what the move made cost (both moves' expected final points). Meant to be
// wrapped and scrolled: names and numbers with their units are Unbroken.
QString ReviewText(const GameRecord& record, const RecordReview& review,
                   const std::optional<std::array<int, SeatCount + 1>>& points);
