// The queries of a table: the moves of a situation with their values, the value of a new
// seat and the memory the table holds.
#include "perfectplay.h"

#include "perfectplay_internal.h"
#include "sheetrules.h"

#include <algorithm>
#include <cassert>
#include <memory>

using namespace quobble_solver;

PerfectPlay::~PerfectPlay() = default;

double PerfectPlay::NewSeatValue() const {
    const Solver solver{*this, TheTables(), rules_ == Rules::Standard};
    const double value = solver.Values(MaskCount - 1, QuobbleCell::Open, MostRounds)[0];
    if (stored_)
        stored_->ThrowUnlessUnchanged();
    return value;
}

std::size_t PerfectPlay::MemoryBytes() const {
    return computed_.capacity() * sizeof(float) + base_.capacity() * sizeof(unsigned);
}

std::vector<PerfectMove> PerfectPlay::Moves(const SeatSituation& s) const {
    const Tables& t = TheTables();
    const Solver solver{*this, t, rules_ == Rules::Standard};

    // The sheet: what is written, the upper total, the points so far.
    Group g;
    int upper = 0;
    int lower = 0;
    for (int c = 1; c <= 13; ++c) {
        const int cell = s.Cells[std::size_t(c)];
        assert(cell >= -1);
        if (c == QuobbleCategory)
            continue;
        if (cell == -1)
            g.Open |= 1 << BitOfCategory(c);
        else if (c <= 6)
            upper += cell;
        else
            lower += cell;
    }
    const int quobbleCell = s.Cells[QuobbleCategory];
    assert(quobbleCell == -1 || quobbleCell == 0 || quobbleCell == 50 || quobbleCell == 150);
    g.Cell = quobbleCell == -1   ? QuobbleCell::Open
             : quobbleCell == 50 ? QuobbleCell::Fifty
                                 : QuobbleCell::Closed;
    lower += std::max(quobbleCell, 0);
    const int points = upper + (upper >= BonusTotal ? UpperBonus : 0) + lower;
    const int n = PopCount(g.Open);
    // The lane of the upper total; a sheet's upper cells are multiples of their face, so its
    // total has one.
    const int u = t.LanesOfUpper[g.Open & 63].LaneOf[std::min(upper, BonusTotal)];
    assert(u >= 0);

    assert(s.Round >= 1 && s.Round <= 14);
    if (g.Cell == QuobbleCell::Open || rules_ == Rules::Standard)
        g.Rounds = n + (g.Cell == QuobbleCell::Open ? 1 : 0);
    else
        g.Rounds = std::min(n, 14 - std::min(s.Round, 14));
    if (!HasCategoryLeft(s.Cells))
        return {}; // nothing left to write: the seat has no turn
    if (g.Cell == QuobbleCell::Closed)
        g.Rounds = solver.SlotOf(g, g.Open) - 1; // stored under its own number of turns

    assert(s.ThrowsLeft >= 0 && s.ThrowsLeft <= 3);
    int count[7] = {};
    for (int k = 1; k <= 5; ++k) {
        const int face = s.Dice[std::size_t(k)];
        assert(s.ThrowsLeft == 3 ? face == 0 : face >= 1 && face <= 6);
        if (face >= 1 && face <= 6)
            ++count[face];
    }

    static thread_local std::unique_ptr<Work> scratch;
    if (!scratch)
        scratch = std::make_unique<Work>();
    Work& w = *scratch;
    solver.Prepare(g, w);
    // Every value this request uses has been read at this point: they are the checked ones
    // as long as the file is still the one that was checked. One fstat, a fraction of a
    // microsecond.
    if (stored_)
        stored_->ThrowUnlessUnchanged();
    solver.Run(w, u, u + 1);
    const auto at = [&](const Real* rows, int row) {
        return double(rows[row * w.Width + u - w.Lane0]);
    };

    std::vector<PerfectMove> moves;
    if (s.ThrowsLeft == 3) {
        PerfectMove move;
        move.Action = PerfectMove::Throw;
        move.Expected = points + double(w.Start[u]);
        moves.push_back(move);
        return moves;
    }

    const int roll = t.IndexOfKey[KeyOf(count)];
    for (int p = w.PickStart[roll]; p < w.PickStart[roll + 1]; ++p) {
        PerfectMove move;
        move.Action = PerfectMove::Write;
        move.Category = w.PickCategory[p];
        move.Expected =
            points + double(Real(w.Options[w.Picks[p].Option * Row + u] + w.Picks[p].Points));
        moves.push_back(move);
    }
    std::sort(moves.begin(), moves.end(),
              [](const PerfectMove& a, const PerfectMove& b) { return a.Category < b.Category; });
    if (s.ThrowsLeft > 0) {
        // Every multiset of the dice, from holding all five down to none; each once, held
        // at the leftmost dice that show its faces.
        bool seen[KeepCount] = {};
        for (int held = 31; held >= 0; --held) {
            int kept[7] = {};
            for (int k = 0; k < 5; ++k)
                if (held & (1 << k))
                    ++kept[s.Dice[std::size_t(k + 1)]];
            const int m = t.IndexOfKey[KeyOf(kept)];
            if (seen[m])
                continue;
            seen[m] = true;
            PerfectMove move;
            move.Action = PerfectMove::HoldAndThrow;
            int left[7];
            std::copy(kept, kept + 7, left);
            for (int k = 1; k <= 5; ++k) {
                const int face = s.Dice[std::size_t(k)];
                if (left[face] > 0) {
                    --left[face];
                    move.Held[std::size_t(k)] = true;
                }
            }
            // All five held: the same dice, one throw fewer.
            const double value = at(s.ThrowsLeft == 2 ? w.Second : w.Last, m);
            move.Expected = points + value;
            moves.push_back(move);
        }
    }
    std::stable_sort(moves.begin(), moves.end(), [](const PerfectMove& a, const PerfectMove& b) {
        return a.Expected > b.Expected;
    });
    // No move is worth less than the points on the sheet or more than the sheet can still
    // reach. Values read within their bounds keep this; it holds the answer itself too.
    const bool bonusOpen = upper < BonusTotal && (g.Open & 63) != 0;
    const double most = points + MostFromCategories(g.Open) +
                        MostFromQuobble(g.Open, g.Cell, rules_ == Rules::Standard) +
                        (bonusOpen ? UpperBonus : 0);
    for (const PerfectMove& move : moves) {
        if (move.Expected >= points && move.Expected <= most)
            continue;
        assert(stored_); // a table computed here keeps its bounds
        if (!stored_)
            break;
        throw ReadFailure(FaultOf(TableFault::Kind::Implausible,
                                  stored_->Path + " gives a move worth " +
                                      std::to_string(move.Expected) + ", outside the " +
                                      std::to_string(points) + " to " + std::to_string(most) +
                                      " possible"));
    }
    return moves;
}
