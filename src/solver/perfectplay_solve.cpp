// The solve: the values of every turn start by backward induction over the turns left, and
// the driver of the turn kernels. This file fills the value array; its layout:
//
// What a value is. One 32-bit IEEE float (24 bits of mantissa: one rounding of a value
// near 255 is below 0.00001 of a point), in the machine's byte order. The value of a turn
// start (open categories, Quobble cell, turns left) at an upper-total lane is the expected
// number of points the seat still writes from the start of that turn on under perfect
// play: every later write with its extra 100s, and the bonus of 35 where the upper total
// can still reach 63. Points already on the sheet are not in it, nor is a bonus already
// earned. The kernels compute each turn in float and sum its start in double, rounding
// once; every kernel copy does the same steps in the same order, so the array is the same
// bit for bit whichever copy built it.
//
// Where a value lives: index = base_[open] + slot * LanesOf[open] + lane, where
//   open    the set of categories other than Quobble never written, bit i standing for
//           category CategoryOfBit(i) (1..11, 13); 4096 sets, in rising order of the set.
//   base_   base_[open] is the first value of that set: the values of all smaller sets
//           come before it, and base_[4096] is the count of values (count_).
//   slot    the turn start among the 2n + 2 of a set with n categories open (SlotOf):
//             0             the Quobble cell never written (n + 1 turns left);
//             1 .. n        the Quobble cell closed at 0 or 150: slot t with t turns left
//                           (a Group with Rounds t - 1);
//             n+1 .. 2n+1   the Quobble cell at 50 with R = 0..n regular rounds left
//                           (slot n + 1 + R; R = 0 is the make-up round).
//           Slots the rules never fill hold 0 (the standard rules fill only 0, n and
//           2n + 1). A set with no category open has no turn once the Quobble cell is
//           written: its slot 1 holds 0 and is never read.
//   lane    the upper total, by the upper categories never written (Lanes): every total
//           the written upper cells can make has a lane of its own, in rising order, but
//           all whose bonus is settled (63 and more, or too low to reach 63 with what is
//           left) share one, which stands where the lowest of them would; LanesOf[open]
//           lanes in all, at most 64.
// The layout is the same for both rules: 1622912 values, 6491648 bytes.
//
// The table file (Save, Load in tablefile.cpp) is a header of 64 bytes and then the array
// as it is in memory. The header, its numbers in the writing machine's byte order:
//   bytes  0.. 7  "QBLPERF\n"
//          8..11  the byte-order mark 0x01020304 (another order reads as a foreign file)
//         12..15  the version of the rules and layout (raised with every change of either)
//         16..19  the rules: 1 the game's, 2 the standard ones
//         20..23  the bytes of a value, 4
//         24..31  the count of values
//         32..39  the checksum: four-lane FNV-1a over the header with these 8 bytes 0,
//                 which seeds the same sum over the values
//         40..63  reserved, 0
#include "perfectplay_internal.h"
#include "sheetrules.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdlib>
#include <thread>

using namespace quobble_solver;

namespace {

// Whether the environment variable is set to anything but empty or 0.
bool EnvironmentFlagSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value && *value != '0';
}

} // namespace

PerfectPlay::TurnKernel PerfectPlay::WidestKernel() {
#if defined(__x86_64__) || defined(__i386__)
    if (EnvironmentFlagSet("QUOBBLE_SOLVER_NO_AVX2"))
        return TurnKernel::Portable;
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2"))
        return TurnKernel::Portable;
    return __builtin_cpu_supports("avx512f") && !EnvironmentFlagSet("QUOBBLE_SOLVER_NO_AVX512")
               ? TurnKernel::Avx512
               : TurnKernel::Avx2;
#else
    return TurnKernel::Portable;
#endif
}

const float* PerfectPlay::Solver::Values(int open, QuobbleCell cell, int rounds) const {
    if (rounds < 0)
        return nullptr;
    if (cell != QuobbleCell::Open && open == 0)
        return nullptr;
    const Group g{open, cell, rounds};
    const std::size_t at = Play.base_[open] + std::size_t(SlotOf(g, open) * T.LanesOf[open]);
    if (!Play.stored_)
        return Play.values_ + at;
    const float most = float(MostFromCategories(open) + MostFromQuobble(open, cell, Standard));
    return Play.stored_->ReadGroup(at, T.LanesOf[open], T.LanesOfUpper[open & 63].Settled, most);
}

void PerfectPlay::Solver::CopyLanesPadded(const float* values, int open, Real* out,
                                          int span) const {
    if (!values) {
        std::fill(out, out + span, Real(0));
        return;
    }
    const int lanes = T.LanesOf[open];
    for (int i = 0; i < span; ++i)
        out[i] = values[std::min(i, lanes - 1)];
}

void PerfectPlay::Solver::Prepare(const Group& g, Work& w) const {
    const int next = g.Rounds - 1;
    // The lanes the kernel reads: whole vectors of the widest kernel, at most 64.
    const Lanes& here = T.LanesOfUpper[g.Open & 63];
    const int span = std::min(Row, (here.Count + 15) / 16 * 16);
    int options = 0;
    int lowerOption[14];
    int upperOption[7]; // first of six, by the count of the face
    for (int bit = 0; bit < OtherCount; ++bit) {
        if (!(g.Open & (1 << bit)))
            continue;
        const int c = CategoryOfBit(bit);
        const int after = g.Open & ~(1 << bit);
        if (c > 6) {
            lowerOption[c] = options;
            CopyLanesPadded(Values(after, g.Cell, next), after, w.Options + options * Row, span);
            ++options;
            continue;
        }
        Real* successor = w.Successor;
        CopyLanesPadded(Values(after, g.Cell, next), after, successor, Row);
        const Lanes& there = T.LanesOfUpper[after & 63];
        upperOption[c] = options;
        for (int k = 0; k <= 5; ++k) {
            const int s = c * k;
            Real* out = w.Options + options * Row;
            // The total moves on by s, and whoever reaches 63 earns the bonus; a settled
            // total stays settled.
            for (int i = 0; i < here.Count; ++i) {
                if (i == here.Settled) {
                    out[i] = Real(s) + successor[there.Settled];
                    continue;
                }
                const int to = std::min(here.Total[i] + s, BonusTotal);
                assert(there.LaneOf[to] >= 0);
                out[i] =
                    Real(s + (to == BonusTotal ? UpperBonus : 0)) + successor[there.LaneOf[to]];
            }
            for (int i = here.Count; i < span; ++i)
                out[i] = out[here.Count - 1];
            ++options;
        }
    }
    int fifty = -1;
    int closed = -1;
    if (g.Cell != QuobbleCell::Closed) {
        fifty = options++;
        CopyLanesPadded(Values(g.Open, QuobbleCell::Fifty, next), g.Open, w.Options + fifty * Row,
                        span);
        closed = options++;
        CopyLanesPadded(Values(g.Open, QuobbleCell::Closed, next), g.Open, w.Options + closed * Row,
                        span);
    }

    int openCategories[OtherCount];
    int openCount = 0;
    for (int bit = 0; bit < OtherCount; ++bit)
        if (g.Open & (1 << bit))
            openCategories[openCount++] = CategoryOfBit(bit);
    int p = 0;
    const auto pick = [&](int option, int points, int category) {
        w.Picks[p] = Pick{option, Real(points)};
        w.PickCategory[p] = category;
        ++p;
    };
    for (int r = 0; r < RollCount; ++r) {
        w.PickStart[r] = p;
        const RollFacts& roll = T.Rolls[r];
        // The standard rules: a further five of a kind earns 100 extra after a 50 and
        // may go into any open category; with its own upper category written it is a
        // joker, full value in the full house and the streets.
        const bool joker = Standard && g.Cell != QuobbleCell::Open && roll.FiveOf;
        const int extra = joker && g.Cell == QuobbleCell::Fifty ? 100 : 0;
        const bool wild = joker && !(g.Open & (1 << BitOfCategory(roll.FiveOf)));
        static const int JokerScore[14] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 25, 30, 40, 0, 0};
        for (int i = 0; i < openCount; ++i) {
            const int c = openCategories[i];
            if (c > 6)
                pick(lowerOption[c],
                     extra + (wild && JokerScore[c] ? JokerScore[c] : roll.Score[c]), c);
            else
                pick(upperOption[c] + roll.Count[c], extra, c);
        }
        // The 150 replaces the 50; without five of a kind the turn is used and the cell
        // stays 50. The standard rules know neither.
        const int quobbleCell = g.Cell == QuobbleCell::Open    ? -1
                                : g.Cell == QuobbleCell::Fifty ? 50
                                                               : 0;
        const QuobbleWrite quobble = WriteQuobble(quobbleCell, roll.FiveOf != 0);
        if (quobble.Taken && !(Standard && g.Cell == QuobbleCell::Fifty))
            pick(quobble.Cell == 50 ? fifty : closed, quobble.Gain, QuobbleCategory);
    }
    w.PickStart[RollCount] = p;
}

void PerfectPlay::Solver::Run(Work& w, int first, int end) const {
    TurnWork t;
    t.Dice = &T.Dice;
    t.FirstTotal = first;
    t.EndTotal = end;
    t.Options = w.Options;
    t.Picks = w.Picks;
    t.PickStart = w.PickStart;
    t.Start = w.Start;
    t.Lane0 = &w.Lane0;
    t.Width = &w.Width;
    t.Last = w.Last;
    t.Second = w.Second;
    t.First = w.First;
    t.Best = w.Best;
    t.Chance = T.Chance;
    switch (Play.kernel_) {
    case TurnKernel::Avx512:
        PlayTurnAvx512(t);
        break;
    case TurnKernel::Avx2:
        PlayTurnAvx2(t);
        break;
    case TurnKernel::Portable:
        PlayTurnPortable(t);
        break;
    }
}

void PerfectPlay::Solver::Solve(const Group& g, Work& w, float* out) const {
    Prepare(g, w);
    const int lanes = T.LanesOf[g.Open];
    Run(w, 0, lanes);
    for (int u = 0; u < lanes; ++u)
        out[u] = float(w.Start[u]);
}

std::vector<Group> PerfectPlay::Solver::GroupsOfLevel(int rounds) const {
    std::vector<Group> groups;
    for (int open = 0; open < MaskCount; ++open) {
        const int n = PopCount(open);
        if (n + 1 == rounds)
            groups.push_back({open, QuobbleCell::Open, rounds});
        // A closed Quobble cell: t turns for n categories, stored under t - 1 rounds.
        if (Standard ? n >= 1 && n - 1 == rounds : rounds + 1 <= n)
            groups.push_back({open, QuobbleCell::Closed, rounds});
        if (n >= 1 && (Standard ? rounds == n : rounds <= n))
            groups.push_back({open, QuobbleCell::Fifty, rounds});
    }
    return groups;
}

std::unique_ptr<const PerfectPlay> PerfectPlay::Build(Rules rules) {
    return Build(rules, 1);
}

std::size_t PerfectPlay::LayOutValues() {
    const Tables& t = TheTables();
    base_.resize(MaskCount + 1);
    unsigned size = 0;
    for (int open = 0; open < MaskCount; ++open) {
        base_[std::size_t(open)] = size;
        size += unsigned(Solver::SlotsOf(open) * t.LanesOf[open]);
    }
    base_[MaskCount] = size;
    count_ = size;
    return size;
}

std::unique_ptr<const PerfectPlay> PerfectPlay::Build(Rules rules, int threads,
                                                      const std::atomic<bool>* stop) {
    const auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    const Tables& t = TheTables();
    std::unique_ptr<PerfectPlay> play(new PerfectPlay());
    play->rules_ = rules;
    play->kernel_ = WidestKernel();
    play->computed_.assign(play->LayOutValues(), 0.0f);
    play->values_ = play->computed_.data();

    const Solver solver{*play, t, rules == Rules::Standard};
    threads = std::max(1, threads);
    std::vector<std::unique_ptr<Work>> work;
    for (int k = 0; k < threads; ++k)
        work.push_back(std::make_unique<Work>());
    for (int rounds = 0; rounds <= MostRounds; ++rounds) {
        // The turn starts of a level depend only on lower levels: each thread takes the next
        // one left, the costliest (most lanes) first.
        std::vector<Group> groups = solver.GroupsOfLevel(rounds);
        std::stable_sort(groups.begin(), groups.end(), [&t](const Group& a, const Group& b) {
            return t.LanesOf[a.Open] > t.LanesOf[b.Open];
        });
        std::atomic<std::size_t> next{0};
        const auto part = [&](int k) {
            for (std::size_t i = next++; i < groups.size() && !stopped(); i = next++) {
                const Group& g = groups[i];
                float* out = play->computed_.data() + play->base_[g.Open] +
                             Solver::SlotOf(g, g.Open) * t.LanesOf[g.Open];
                solver.Solve(g, *work[std::size_t(k)], out);
            }
        };
        std::vector<std::thread> helpers;
        for (int k = 1; k < threads; ++k)
            helpers.emplace_back(part, k);
        part(0);
        for (std::thread& helper : helpers)
            helper.join();
        if (stopped())
            return nullptr; // a level left unfinished: the table would be wrong
    }
    return play;
}
