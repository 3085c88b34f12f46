// The exact value of a policy: the backward induction of perfect play over the same turn
// starts, each maximum replaced by the policy's choice. A draw of the policy enters with
// its chance. The values are kept in the layout of the table of perfect play (see
// perfectplay_solve.cpp), in double: they are summed once and never stored.
#include "policyvalue.h"

#include "perfectplay_internal.h"
#include "sheetrules.h"

#include <atomic>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace quobble_solver;

namespace {

constexpr int Rows = MaxOptions;

// One thread's scratch: the two plans of an open set and a turn's arithmetic.
struct Scratch {
    TurnPlan Unsettled;
    TurnPlan Settled;
    double Option[Rows][Totals];
    double Earlier[HoldKinds][Totals]; // the stage after which fewer throws are left
    double Later[HoldKinds][Totals];
    double Start[Totals];
};

// Where a write of a throw leads: the row of the values after it and the points it adds.
struct Write {
    int Row;
    double Points;
};

class Evaluation {
public:
    Evaluation(const TurnPolicy& policy)
        : policy_(policy)
        , splitSettled_(policy.ReadsBonusSettled())
        , t_(TheTables()) {
        base_.resize(MaskCount + 1);
        std::size_t size = 0;
        for (int open = 0; open < MaskCount; ++open) {
            base_[std::size_t(open)] = size;
            size += std::size_t(SlotsOf(open) * t_.LanesOf[open]);
        }
        base_[MaskCount] = size;
        values_.assign(size, 0.0);
    }

    double Run(int threads);

private:
    // The values of a turn start, one per lane; null when nothing more is played.
    const double* Values(int open, QuobbleCell cell, int rounds) const {
        if (rounds < 0 || (cell != QuobbleCell::Open && open == 0))
            return nullptr;
        return values_.data() + base_[std::size_t(open)] +
               std::size_t(SlotOf(Group{open, cell, rounds}, open) * t_.LanesOf[open]);
    }
    double* ValuesToFill(const Group& g) {
        return values_.data() + base_[std::size_t(g.Open)] +
               std::size_t(SlotOf(g, g.Open) * t_.LanesOf[g.Open]);
    }

    void SolveOpenSet(int open, Scratch& s);
    void Solve(const Group& g, Scratch& s);
    void PlayTurn(const Group& g, const TurnPlan& plan, int first, int end, Scratch& s,
                  const int* lowerRow, const int* upperRow, int fifty, int closed);

    const TurnPolicy& policy_;
    const bool splitSettled_; // the settled lane has a plan of its own
    const Tables& t_;
    std::vector<std::size_t> base_;
    std::vector<double> values_;
};

[[noreturn]] void Fault(const std::string& what) {
    throw std::logic_error("the policy " + what);
}

PolicyStart StartOf(int open, QuobbleCell cell, bool settled) {
    PolicyStart start;
    for (int bit = 0; bit < OtherCount; ++bit)
        start.Cells[std::size_t(CategoryOfBit(bit))] = (open >> bit) & 1 ? -1 : 0;
    start.Cells[QuobbleCategory] = cell == QuobbleCell::Open    ? -1
                                   : cell == QuobbleCell::Fifty ? 50
                                                                : 0;
    start.BonusSettled = settled;
    return start;
}

void Evaluation::SolveOpenSet(int open, Scratch& s) {
    const Lanes& lanes = t_.LanesOfUpper[open & 63];
    const bool someSettled = lanes.Settled >= 0 && splitSettled_;
    const bool someUnsettled = lanes.Count > (someSettled ? 1 : 0);
    const int n = PopCount(open);
    // A closed cell depends on nothing of its own set; a cell at 50 on its closed starts
    // and its own with fewer rounds; a cell never written on both.
    for (QuobbleCell cell : {QuobbleCell::Closed, QuobbleCell::Fifty, QuobbleCell::Open}) {
        if (cell != QuobbleCell::Open && n == 0)
            continue;
        if (someUnsettled)
            policy_.Plan(StartOf(open, cell, false), s.Unsettled);
        if (someSettled)
            policy_.Plan(StartOf(open, cell, true), s.Settled);
        switch (cell) {
        case QuobbleCell::Closed:
            for (int rounds = 0; rounds < n; ++rounds)
                Solve({open, cell, rounds}, s);
            break;
        case QuobbleCell::Fifty:
            for (int rounds = 0; rounds <= n; ++rounds)
                Solve({open, cell, rounds}, s);
            break;
        case QuobbleCell::Open:
            Solve({open, cell, n + 1}, s);
            break;
        }
    }
}

void Evaluation::Solve(const Group& g, Scratch& s) {
    const int next = g.Rounds - 1;
    const Lanes& here = t_.LanesOfUpper[g.Open & 63];
    // The rows of values after each write, as Solver::Prepare makes them for perfect play:
    // a lower category's the successor's, an upper category's by the count of its face,
    // with the points and the bonus of the total it reaches.
    int rows = 0;
    int lowerRow[14] = {};
    int upperRow[7] = {};
    const auto copy = [&](const double* from, double* to) {
        for (int i = 0; i < here.Count; ++i)
            to[i] = from ? from[i] : 0.0;
    };
    for (int bit = 0; bit < OtherCount; ++bit) {
        if (!(g.Open & (1 << bit)))
            continue;
        const int c = CategoryOfBit(bit);
        const int after = g.Open & ~(1 << bit);
        const double* successor = Values(after, g.Cell, next);
        if (c > 6) {
            lowerRow[c] = rows;
            copy(successor, s.Option[rows++]);
            continue;
        }
        const Lanes& there = t_.LanesOfUpper[after & 63];
        upperRow[c] = rows;
        for (int k = 0; k <= 5; ++k) {
            const int points = c * k;
            double* out = s.Option[rows++];
            for (int i = 0; i < here.Count; ++i) {
                if (i == here.Settled) {
                    out[i] = points + (successor ? successor[there.Settled] : 0.0);
                    continue;
                }
                const int to = std::min(here.Total[i] + points, BonusTotal);
                out[i] = points + (to == BonusTotal ? UpperBonus : 0) +
                         (successor ? successor[there.LaneOf[to]] : 0.0);
            }
        }
    }
    int fifty = -1;
    int closed = -1;
    if (g.Cell != QuobbleCell::Closed) {
        fifty = rows;
        copy(Values(g.Open, QuobbleCell::Fifty, next), s.Option[rows++]);
        closed = rows;
        copy(Values(g.Open, QuobbleCell::Closed, next), s.Option[rows++]);
    }

    double* out = ValuesToFill(g);
    const bool someSettled = here.Settled >= 0 && splitSettled_;
    if (here.Count > (someSettled ? 1 : 0)) {
        PlayTurn(g, s.Unsettled, 0, here.Count, s, lowerRow, upperRow, fifty, closed);
        for (int i = 0; i < here.Count; ++i)
            out[i] = s.Start[i];
    }
    if (someSettled) {
        PlayTurn(g, s.Settled, here.Settled, here.Settled + 1, s, lowerRow, upperRow, fifty,
                 closed);
        out[here.Settled] = s.Start[here.Settled];
    }
}

void Evaluation::PlayTurn(const Group& g, const TurnPlan& plan, int first, int end, Scratch& s,
                          const int* lowerRow, const int* upperRow, int fifty, int closed) {
    const auto writeOf = [&](int r, int c) -> Write {
        const RollFacts& roll = t_.Rolls[r];
        if (c == QuobbleCategory) {
            const int cell = g.Cell == QuobbleCell::Open    ? -1
                             : g.Cell == QuobbleCell::Fifty ? 50
                                                            : 0;
            const QuobbleWrite write = WriteQuobble(cell, roll.FiveOf != 0);
            if (!write.Taken)
                Fault("writes into a closed Quobble cell");
            return {write.Cell == 50 ? fifty : closed, double(write.Gain)};
        }
        if (c < 1 || c > 13 || !(g.Open & (1 << BitOfCategory(c))))
            Fault("writes into category " + std::to_string(c) + ", which is not open");
        if (c <= 6)
            return {upperRow[c] + roll.Count[c], 0.0};
        return {lowerRow[c], double(roll.Score[c])};
    };
    // One stage: the value of every throw by the plan's choice with `left` throws left,
    // from the stage after it (`after`, its holds averaged), into `to`.
    const auto stage = [&](int left, const double(*after)[Totals], double(*to)[Totals]) {
        for (int r = 0; r < ThrowKinds; ++r) {
            const TurnChoice& choice = plan.After[std::size_t(left)][std::size_t(r)];
            double* value = to[r];
            if (choice.Category != 0 || left == 0) {
                const Write write = writeOf(r, choice.Category);
                const double* row = s.Option[write.Row];
                for (int i = first; i < end; ++i)
                    value[i] = row[i] + write.Points;
                continue;
            }
            if (choice.HoldCount < 1)
                Fault("neither writes nor holds");
            for (int i = first; i < end; ++i)
                value[i] = 0;
            for (int k = 0; k < choice.HoldCount; ++k) {
                const int m = choice.Holds[std::size_t(k)];
                if (m < 0 || m >= HoldKinds)
                    Fault("holds no multiset of dice");
                for (int f = 1; f <= 6; ++f)
                    if (t_.Dice.Count[m][f] > t_.Rolls[r].Count[f])
                        Fault("holds dice the throw does not show");
                const double chance = choice.Chances[std::size_t(k)];
                const double* held = after[m];
                for (int i = first; i < end; ++i)
                    value[i] += chance * held[i];
            }
        }
    };
    // Holding a multiset: the average over the face of one more die. The upper totals
    // run innermost, so that the loops go along the rows.
    const auto average = [&](double(*values)[Totals]) {
        for (int m = ThrowKinds; m < HoldKinds; ++m) {
            const int* child = t_.Dice.Child[m];
            const double* a = values[child[1]];
            const double* b = values[child[2]];
            const double* c = values[child[3]];
            const double* d = values[child[4]];
            const double* e = values[child[5]];
            const double* f = values[child[6]];
            double* to = values[m];
            for (int i = first; i < end; ++i)
                to[i] = (a[i] + b[i] + c[i] + d[i] + e[i] + f[i]) / 6;
        }
    };
    stage(0, nullptr, s.Earlier);
    average(s.Earlier);
    stage(1, s.Earlier, s.Later);
    average(s.Later);
    stage(2, s.Later, s.Earlier);
    for (int i = first; i < end; ++i)
        s.Start[i] = 0;
    for (int r = 0; r < ThrowKinds; ++r) {
        const double chance = t_.Chance[r];
        const double* value = s.Earlier[r];
        for (int i = first; i < end; ++i)
            s.Start[i] += chance * value[i];
    }
}

double Evaluation::Run(int threads) {
    threads = std::max(1, threads);
    std::vector<std::unique_ptr<Scratch>> scratch;
    for (int k = 0; k < threads; ++k)
        scratch.push_back(std::make_unique<Scratch>());
    // An open set depends only on its subsets, which have fewer categories: the sets of one
    // size are independent of each other.
    for (int size = 0; size <= OtherCount; ++size) {
        std::vector<int> sets;
        for (int open = 0; open < MaskCount; ++open)
            if (PopCount(open) == size)
                sets.push_back(open);
        std::atomic<std::size_t> next{0};
        std::exception_ptr failure;
        std::atomic<bool> failed{false};
        const auto part = [&](int k) {
            try {
                for (std::size_t i = next++; i < sets.size() && !failed; i = next++)
                    SolveOpenSet(sets[i], *scratch[std::size_t(k)]);
            } catch (...) {
                if (!failed.exchange(true))
                    failure = std::current_exception();
            }
        };
        std::vector<std::thread> helpers;
        for (int k = 1; k < threads; ++k)
            helpers.emplace_back(part, k);
        part(0);
        for (std::thread& helper : helpers)
            helper.join();
        if (failure)
            std::rethrow_exception(failure);
    }
    const double* start = Values(MaskCount - 1, QuobbleCell::Open, MostRounds);
    return start[t_.LanesOfUpper[63].LaneOf[0]];
}

} // namespace

double PolicyValue(const TurnPolicy& policy, int threads) {
    return Evaluation(policy).Run(threads);
}
