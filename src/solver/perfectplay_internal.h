#pragma once

// What the pieces of PerfectPlay share: the numbering of categories and sets, the dice
// tables, the turn starts, the solver and the stored file. For the files of src/solver
// only; nothing outside includes it and it is not installed.

#include "perfectplay.h"
#include "turnkernel.h"

#include <cstddef>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

namespace quobble_solver {

constexpr int QuobbleCategory = 12;
constexpr int BonusTotal = 63; // upper totals from here on have the bonus settled
constexpr int UpperBonus = 35;
constexpr int OtherCount = 12;             // the categories other than Quobble
constexpr int MaskCount = 1 << OtherCount; // sets of them
constexpr int Row = Totals;                // values per option, one per upper total
constexpr int MaxOptions = 6 + 6 * 6 + 2;  // lower writes, upper writes by count, Quobble
constexpr int MostRounds = 13;             // regular rounds left at the start
constexpr std::size_t HeaderBytes = 64;    // of a stored table, before its values

// Bit i of a set stands for category CategoryOfBit(i): 1..11, then 13.
constexpr int CategoryOfBit(int bit) {
    return bit < 11 ? bit + 1 : 13;
}
constexpr int BitOfCategory(int category) {
    return category < QuobbleCategory ? category - 1 : 11;
}

inline int PopCount(int set) {
    return __builtin_popcount(unsigned(set));
}

enum class QuobbleCell { Open, Closed, Fifty };

// ---- The dice tables (perfectplay_dice.cpp) ----

struct RollFacts {
    int Count[7];
    int Sum;
    int FiveOf;    // the face of five of a kind, else 0
    int Score[14]; // [c]: what category c gives, Quobble and jokers aside
};

// The upper totals a turn start keeps apart, by the upper categories never written. Only
// totals the written ones can add up to occur, and every total whose bonus is settled (63
// or more: earned; too low to reach 63 with what is left: lost) is worth the same, because
// the bonus is counted when the total reaches 63. Those share one lane; every other total
// that can occur has a lane of its own, in rising order.
struct Lanes {
    int Count = 0;
    int Settled = -1;        // the lane of the settled totals, -1 when none occurs
    int Total[Totals] = {};  // the upper total of each lane other than the settled one
    int LaneOf[Totals] = {}; // [u]: the lane of upper total u (63: 63 and more), -1 if none
};

struct Tables {
    DiceTables Dice;
    RollFacts Rolls[RollCount];
    int IndexOfKey[6 * 6 * 6 * 6 * 6 * 6]; // [KeyOf(count)]: the multiset of those counts
    Lanes LanesOfUpper[64];   // by the upper categories never written (bits 0..5 of a set)
    int LanesOf[MaskCount];   // lanes kept for a set of open categories
    double Chance[RollCount]; // how likely each throw of five dice is
};

// The key of a multiset given by its count of each face ([1..6]) for Tables::IndexOfKey.
int KeyOf(const int* count);

// The tables, made on the first call; shared by every thread and never changed after.
const Tables& TheTables();

// ---- The turn starts and the solve (perfectplay_solve.cpp) ----

// A turn start, given by the categories it may still write and the turns left in the
// numbers the table is stored by; one group of values, one per upper-total lane.
//
// With n categories other than Quobble never written and R regular rounds left (0 in the
// make-up round), the turns that closed nothing so far number k = n + [Quobble never
// written] - R. Only a Quobble cell at 50 closes nothing, so a Quobble cell never written
// means k = 0. A closed Quobble cell (0 or 150) closes nothing any more: what counts is only
// how many turns are left, min(n, R + 1), and the table keeps n slots for it. A cell at 50
// keeps R = 0..n apart. So each set of open categories has 2n + 2 turn starts, each with
// its upper totals: 0..63 at most, fewer while the written upper categories cannot reach
// 63, and one once all six are written.
struct Group {
    int Open = 0; // categories other than Quobble never written
    QuobbleCell Cell = QuobbleCell::Open;
    int Rounds = 0; // regular rounds left, this one included; 0 in the make-up round
};

// Where a turn start lives: its slot among the 2n + 2 starts with the same open set (the
// layout in perfectplay_solve.cpp). The table of perfect play and the values of a policy
// (policyvalue.cpp) keep their values in this one layout.
inline int SlotOf(const Group& g, int open) {
    const int n = PopCount(open);
    switch (g.Cell) {
    case QuobbleCell::Open:
        return 0;
    case QuobbleCell::Closed:
        return g.Rounds + 1 < n ? g.Rounds + 1 : n;
    case QuobbleCell::Fifty:
        break;
    }
    return n + 1 + g.Rounds;
}
inline int SlotsOf(int open) {
    return 2 * PopCount(open) + 2;
}

// Scratch for one turn's arithmetic; one per thread.
struct Work {
    alignas(64) Real Options[MaxOptions * Row];
    Pick Picks[RollCount * 16];
    int PickCategory[RollCount * 16];
    int PickStart[RollCount + 1];
    alignas(64) Real Start[Row];
    alignas(64) Real Successor[Row];
    alignas(64) Real Last[KeepCount * Stride];
    alignas(64) Real Second[KeepCount * Stride];
    alignas(64) Real First[KeepCount * Stride];
    alignas(64) Real Best[KeepCount * Stride];
    int Lane0 = 0;
    int Width = 0;
};

// ---- The table file and the bounds of its values (tablefile.cpp) ----

// The most a seat can still add from a turn start, the bonus aside: every open category at
// its best (five sixes in the sixes, 30 in the pasches and the Chance, 25, 30, 40), and
// from the Quobble cell a 150 (open), the 100 that a 150 adds to a 50, or nothing (closed).
// The standard rules add 100 for every further five of a kind instead. A cheap bound that
// every value of perfect play keeps, not an estimate.
int MostFromCategories(int open);
int MostFromQuobble(int open, QuobbleCell cell, bool standard);

// A failure of a stored table, as ReadFailure and Load hand it on.
TableFault FaultOf(TableFault::Kind kind, std::string text, int code = 0);

} // namespace quobble_solver

// The open file of a stored table, checked whole by Load.
struct PerfectPlay::StoredFile {
    int Descriptor = -1;
    std::string Path;
    struct stat Checked {}; // the file as the whole check found it

    ~StoredFile();

    // Throws ReadFailure unless the open file is still the one that was checked.
    void ThrowUnlessUnchanged() const;

    // The `lanes` values of one turn start, from value `at` on, read into a buffer that
    // holds until the next call on this thread (every caller uses them at once). Throws
    // ReadFailure when the read fails or ends early, or when a value lies outside 0 to
    // `most` (`most` plus the bonus in every lane but `settledLane`).
    const float* ReadGroup(std::size_t at, int lanes, int settledLane, float most) const;
};

// The backward induction over the turn starts, and the values it reads back.
struct PerfectPlay::Solver {
    const PerfectPlay& Play;
    const quobble_solver::Tables& T;
    bool Standard;

    static int SlotOf(const quobble_solver::Group& g, int open) {
        return quobble_solver::SlotOf(g, open);
    }
    static int SlotsOf(int open) { return quobble_solver::SlotsOf(open); }

    // The values of a turn start, one per lane, or null when nothing more is played from
    // there.
    const float* Values(int open, quobble_solver::QuobbleCell cell, int rounds) const;

    // Sets up the choices of a turn: the option vectors and, for every throw, its writes.
    void Prepare(const quobble_solver::Group& g, quobble_solver::Work& w) const;
    // Plays the prepared turn for the upper totals first <= u < end.
    void Run(quobble_solver::Work& w, int first, int end) const;
    // The values of turn start `g` into `out`, one per lane.
    void Solve(const quobble_solver::Group& g, quobble_solver::Work& w, float* out) const;
    // The turn starts whose values depend only on starts with fewer rounds left.
    std::vector<quobble_solver::Group> GroupsOfLevel(int rounds) const;

private:
    // Writes the values of a turn start with the same upper categories open into `out`,
    // lane by lane, and repeats the last one up to `span`, so that the kernel's whole
    // vectors read defined values; no values (nothing more played) give zeros.
    void CopyLanesPadded(const float* values, int open, quobble_solver::Real* out, int span) const;
};
