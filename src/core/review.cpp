#include "review.h"

#include "perfectplayer.h"
#include "scoring.h"
#include "wording.h"

#include <algorithm>

namespace {

// The faces kept, sorted: the table tells holds apart by the faces they keep.
std::array<int, DiceCount> KeptFaces(const SeatSituation& situation,
                                     const std::array<bool, 6>& held) {
    // A thrown die counts as 0, so holding positions 1 and 2 of 3 3 5 2 6 gives 0 0 0 3 3 once
    // sorted. Which of two equal dice was held makes no difference.
    std::array<int, DiceCount> faces{};
    for (int k = 1; k <= DiceCount; ++k)
        faces[std::size_t(k - 1)] = held[std::size_t(k)] ? situation.Dice[std::size_t(k)] : 0;
    std::sort(faces.begin(), faces.end());
    return faces;
}

// The table lists each set of kept faces once, held at the leftmost dice, so comparing positions
// would miss a player who held another die of the same face.
bool SameMove(const SeatSituation& situation, const TurnMove& made, const PerfectMove& move) {
    if (made.Action == TurnMove::Kind::Write)
        return move.Action == PerfectMove::Write && move.Category == made.Write.Category;
    if (made.Action != TurnMove::Kind::HoldAndThrow || move.Action != PerfectMove::HoldAndThrow)
        return false;
    std::array<bool, 6> held{};
    for (int k = 1; k <= DiceCount; ++k)
        held[std::size_t(k)] = made.Hold.Holds(k);
    return KeptFaces(situation, held) == KeptFaces(situation, move.Held);
}

} // namespace

bool ReviewDecision(const MoveTable& moves, const RecordedDecision& decision,
                    ReviewedDecision& reviewed) {
    const std::vector<PerfectMove> possible = moves(decision.Situation);
    // The table is empty when the seat has nothing left to write; front() below needs at least one
    // move.
    if (possible.empty())
        return false;
    const auto made = std::find_if(possible.begin(), possible.end(), [&](const PerfectMove& move) {
        return SameMove(decision.Situation, decision.Move, move);
    });
    if (made == possible.end())
        return false;
    reviewed.Decision = decision;
    reviewed.Value = made->Expected;
    reviewed.Best = ToTurnMove(possible.front());
    reviewed.BestValue = possible.front().Expected;
    // The move made is the best when it is worth as much, whatever order ties come in.
    if (reviewed.Value >= reviewed.BestValue) {
        // Taking over the move made also keeps the loss at exactly 0 and never below it.
        reviewed.Best = decision.Move;
        reviewed.BestValue = reviewed.Value;
    }
    reviewed.Loss = reviewed.BestValue - reviewed.Value;
    return true;
}

namespace {

// What the seat could expect at the start of the decision's turn, before its first throw;
// false when the table has no value there.
bool TurnStartValue(const MoveTable& moves, const SeatSituation& situation, double& value) {
    SeatSituation start = situation;
    start.Dice = {};
    start.ThrowsLeft = ThrowsPerTurn;
    const std::vector<PerfectMove> possible = moves(start);
    if (possible.empty())
        return false;
    value = possible.front().Expected;
    return true;
}

// Whether `hold` is the seat's hold that led to `next`: the same turn one throw later, the
// dice held showing the same faces.
bool LedTo(const RecordedDecision& hold, const RecordedDecision& next) {
    const SeatSituation& before = hold.Situation;
    const SeatSituation& after = next.Situation;
    if (hold.Seat != next.Seat || hold.Move.Action != TurnMove::Kind::HoldAndThrow ||
        before.Cells != after.Cells || before.Round != after.Round ||
        before.ThrowsLeft != after.ThrowsLeft + 1)
        return false;
    for (int k = 1; k <= DiceCount; ++k)
        if (hold.Move.Hold.Holds(k) && before.Dice[std::size_t(k)] != after.Dice[std::size_t(k)])
            return false;
    return true;
}

// Sets Whole for the seats whose record goes from their first decision to the end of a
// finished game: the decisions play the game through to its end, and every decision of the
// seat was valued with its luck. No throw of such a seat comes after its last decision:
// each turn's first throw shows on the turn's first line, every turn ends in a write the
// record holds (a pass on a Quobble cell at 50 too), and a seat with no category left has
// no turn, in the make-up round nor before it.
void TellLuckApart(const GameRecord& record, RecordReview& review) {
    if (!record.Finished)
        return;
    std::array<TScoreSheet, SeatCount + 1> sheets{};
    QString error;
    bool ended = false;
    if (!ReplayRecord(record, sheets, error, &ended) || !ended)
        return;
    std::array<int, SeatCount + 1> recorded{};
    for (const RecordedDecision& decision : record.Decisions)
        ++recorded[std::size_t(decision.Seat)];
    std::array<bool, SeatCount + 1> allKnown{};
    allKnown.fill(true);
    for (const ReviewedDecision& decision : review.Decisions) {
        const std::size_t seat = std::size_t(decision.Decision.Seat);
        allKnown[seat] = allKnown[seat] && decision.LuckKnown;
    }
    for (int p = 1; p <= SeatCount; ++p) {
        SeatReview& seat = review.Seats[std::size_t(p)];
        seat.Whole = seat.Decisions > 0 && seat.Decisions == recorded[std::size_t(p)] &&
                     allKnown[std::size_t(p)];
        if (seat.Whole)
            seat.Points = sheets[p][Cell::Points];
    }
}

} // namespace

RecordReview ReviewRecord(const MoveTable& moves, const GameRecord& record) {
    RecordReview review;
    // Each seat's decision before, as reviewed (an index into review.Decisions), -1 none.
    std::array<int, SeatCount + 1> before;
    before.fill(-1);
    for (const RecordedDecision& decision : record.Decisions) {
        ReviewedDecision reviewed;
        if (!ReviewDecision(moves, decision, reviewed))
            continue;
        const std::size_t seatIndex = std::size_t(decision.Seat);
        const int previous = before[seatIndex];
        double value = 0; // what the seat could expect before the throw
        if (decision.Situation.ThrowsLeft == ThrowsPerTurn - 1) {
            reviewed.LuckKnown = TurnStartValue(moves, decision.Situation, value);
        } else if (previous >= 0 &&
                   LedTo(review.Decisions[std::size_t(previous)].Decision, decision)) {
            value = review.Decisions[std::size_t(previous)].Value;
            reviewed.LuckKnown = true;
        }
        if (reviewed.LuckKnown)
            reviewed.Luck = reviewed.BestValue - value;
        SeatReview& seat = review.Seats[seatIndex];
        if (seat.Decisions == 0)
            seat.Start = value;
        ++seat.Decisions;
        seat.Loss += reviewed.Loss;
        seat.Luck += reviewed.Luck;
        before[seatIndex] = int(review.Decisions.size());
        review.Decisions.push_back(reviewed);
    }
    TellLuckApart(record, review);
    for (SeatReview& seat : review.Seats)
        if (!seat.Whole)
            seat.Start = seat.Luck = 0;
    return review;
}

QString MoveWords(const TurnMove& move, const SeatSituation& situation) {
    if (move.Action == TurnMove::Kind::Write) {
        const int category = move.Write.Category;
        TDice dice;
        for (int k = 1; k <= DiceCount; ++k)
            dice[k].Value = situation.Dice[std::size_t(k)];
        TScoreSheet sheet;
        for (int c = 1; c <= CategoryCount; ++c)
            sheet.Category(c) = situation.Cells[std::size_t(c)];
        const FaceCounts counts = FaceCounts::Of(dice);
        return WrittenWords(category, WrittenValue(category, counts, sheet),
                            WriteKeepsFifty(category, sheet.Category(category), counts));
    }
    return HoldWords(FaceList(situation.Dice, move.Hold.Positions));
}
