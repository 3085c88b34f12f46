#include "review.h"

#include "perfectplayer.h"

#include <algorithm>

namespace {

// The faces kept, sorted: the table tells holds apart by the faces they keep.
std::array<int, DiceCount> KeptFaces(const SeatSituation& situation,
                                     const std::array<bool, 6>& held) {
    std::array<int, DiceCount> faces{};
    for (int k = 1; k <= DiceCount; ++k)
        faces[std::size_t(k - 1)] = held[std::size_t(k)] ? situation.Dice[std::size_t(k)] : 0;
    std::sort(faces.begin(), faces.end());
    return faces;
}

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
        reviewed.Best = decision.Move;
        reviewed.BestValue = reviewed.Value;
    }
    reviewed.Loss = reviewed.BestValue - reviewed.Value;
    return true;
}

RecordReview ReviewRecord(const MoveTable& moves, const GameRecord& record) {
    RecordReview review;
    for (const RecordedDecision& decision : record.Decisions) {
        ReviewedDecision reviewed;
        if (!ReviewDecision(moves, decision, reviewed))
            continue;
        review.Decisions.push_back(reviewed);
        SeatReview& seat = review.Seats[std::size_t(decision.Seat)];
        ++seat.Decisions;
        seat.Loss += reviewed.Loss;
    }
    return review;
}
