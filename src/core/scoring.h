#pragma once

#include "types.h"

#include <algorithm>

// The scoring rules as pure functions of the dice. The faces are counted once into a
// FaceCounts, which every question about the dice then reads.

using TDice = std::array<TDie, DiceCount + 1>; // [1..5]

struct FaceCounts {
    std::array<int, 7> N{}; // N[f]: how many dice show face f (1..6)
    int Sum = 0;            // the sum of all faces; a die showing 0 adds nothing
    int MaxSame = 0;        // the largest N[f]; 0 before the first throw
    unsigned Faces = 0;     // bit f is set when face f shows at least once

    static FaceCounts Of(const TDice& dice);

    bool Shows(int face) const { return (Faces >> face) & 1u; }
    bool ShowsAll(unsigned faceMask) const { return (Faces & faceMask) == faceMask; }
};

// Face masks of the runs that make the streets (bit f for face f).
constexpr unsigned FacesMask(int from, int to) {
    return ((1u << (to + 1)) - 1) & ~((1u << from) - 1);
}
constexpr std::array<unsigned, 3> SmallStreetRuns{FacesMask(1, 4), FacesMask(2, 5),
                                                  FacesMask(3, 6)};
constexpr std::array<unsigned, 2> BigStreetRuns{FacesMask(1, 5), FacesMask(2, 6)};

constexpr int FullHousePoints = 25;
constexpr int SmallStreetPoints = 30;
constexpr int BigStreetPoints = 40;
constexpr int QuobblePoints = 50;
constexpr int SecondQuobblePoints = 150; // replaces the 50, is not added to it
constexpr int BonusThreshold = 63;
constexpr int BonusPoints = 35;

// The points category c (1..13) gives for the dice; 0 outside 1..13. The five of a kind
// is worth 50 while quobbleCell is -1 and 150 while it holds 50.
inline int CategoryValue(int category, const FaceCounts& counts, qint32 quobbleCell);

// The rule of the Quobble cell at 50, in this one place: the cell takes any dice. A five
// of a kind makes it 150; other dice leave it at 50, and the write uses the turn without
// closing a category.
constexpr bool IsQuobbleAtFifty(int category, qint32 cell) {
    return category == Category::Quobble && cell == QuobblePoints;
}

// Whether a category's cell takes a write at all: while open, and a Quobble cell at 50
// (for any dice).
constexpr bool CellTakesWrite(int category, qint32 cell) {
    return cell == -1 || IsQuobbleAtFifty(category, cell);
}

// Whether writing the dice into the category leaves its cell as it is: a Quobble cell at 50
// and dice without five of a kind. The turn is used, no category closes.
constexpr bool WriteKeepsFifty(int category, qint32 cell, const FaceCounts& counts) {
    return IsQuobbleAtFifty(category, cell) && counts.MaxSame != DiceCount;
}

// The value the category's cell holds once the dice are written into it: the category's
// value, or the 50 a write that keeps it leaves. Expects a cell that takes the write.
inline int WrittenValue(int category, const FaceCounts& counts, const TScoreSheet& sheet);

// Whether the sheet may still take category c for the dice for what they score: a cell
// that takes the write and does not merely keep its 50. False outside 1..13.
inline bool CategoryOpen(int category, const TScoreSheet& sheet, const FaceCounts& counts);

// The category cells of a sheet by category number ([1..13], [0] unused), as a situation
// line and the table of perfect play hold them.
using CategoryCells = std::array<int, CategoryCount + 1>;
CategoryCells CategoryCellsOf(const TScoreSheet& sheet);

// The rule of a sheet that can still have a turn, in this one place. Every write took a
// turn, and a 150 one more after its 50 (a turn that kept the 50 leaves no trace): the
// turns a sheet shows.
int TurnsTaken(const CategoryCells& cells);
// Whether a category was never written. A seat has a turn only then: the make-up round 14
// plays only such seats, and in rounds 1 to 13 a seat always has one.
bool HasCategoryLeft(const CategoryCells& cells);
// Whether a seat with the sheet can stand at the start of a turn of the round. The round
// 0 stands for "whichever round the sheet is in" and asks only for a category left.
enum class TurnStanding {
    Plays,
    NothingLeft,  // every category is written
    TooManyTurns, // the sheet shows more turns than the rounds before this one
};
TurnStanding StandingIn(const CategoryCells& cells, int round);

// Whether a category cell can hold the value at all: -1 while open, else a score its row
// can give (Chance never 0, Quobble 0, 50 or 150 ...).
bool IsPossibleCellValue(int category, int value);

// Recomputes AllT, Bonus, AllB and Points. Open cells (and zeros) add nothing; the bonus,
// once earned, is never taken back.
void CalcTotals(TScoreSheet& sheet);

// The scoring questions are asked many times a turn (the computer player asks them in
// loops), so they are defined here where every caller can inline them.

inline FaceCounts FaceCounts::Of(const TDice& dice) {
    FaceCounts counts;
    for (int k = 1; k <= DiceCount; ++k) {
        const int face = dice[k].Value;
        if (face < 1 || face > 6)
            continue;
        const int n = ++counts.N[face];
        counts.Sum += face;
        counts.MaxSame = std::max(counts.MaxSame, n);
        counts.Faces |= 1u << face;
    }
    return counts;
}

inline bool IsFullHouse(const FaceCounts& counts) {
    bool three = false;
    bool two = false;
    for (int face = 1; face <= 6; ++face) {
        three |= counts.N[face] == 3;
        two |= counts.N[face] == 2;
    }
    return three && two;
}

inline int CategoryValue(int category, const FaceCounts& counts, qint32 quobbleCell) {
    switch (category) {
    case Category::One:
    case Category::Two:
    case Category::Three:
    case Category::Four:
    case Category::Five:
    case Category::Six:
        return category * counts.N[category];
    case Category::ThreePasch:
        return counts.MaxSame >= 3 ? counts.Sum : 0;
    case Category::FourPasch:
        return counts.MaxSame >= 4 ? counts.Sum : 0;
    case Category::FullHouse:
        return IsFullHouse(counts) ? FullHousePoints : 0;
    // The runs are tested together, without an early way out: the dice decide which one
    // shows, and a branch on that is a guess the processor often gets wrong.
    case Category::SmallStreet: {
        const unsigned shows = unsigned(counts.ShowsAll(SmallStreetRuns[0])) |
                               unsigned(counts.ShowsAll(SmallStreetRuns[1])) |
                               unsigned(counts.ShowsAll(SmallStreetRuns[2]));
        return shows ? SmallStreetPoints : 0;
    }
    case Category::BigStreet: {
        const unsigned shows = unsigned(counts.ShowsAll(BigStreetRuns[0])) |
                               unsigned(counts.ShowsAll(BigStreetRuns[1]));
        return shows ? BigStreetPoints : 0;
    }
    case Category::Quobble:
        if (counts.MaxSame != DiceCount)
            return 0;
        if (quobbleCell == -1)
            return QuobblePoints;
        return quobbleCell == QuobblePoints ? SecondQuobblePoints : 0;
    case Category::Chance:
        return counts.Sum;
    default:
        return 0;
    }
}

inline int WrittenValue(int category, const FaceCounts& counts, const TScoreSheet& sheet) {
    const qint32 quobbleCell = sheet.Category(Category::Quobble);
    if (WriteKeepsFifty(category, sheet.Category(category), counts))
        return QuobblePoints;
    return CategoryValue(category, counts, quobbleCell);
}

inline bool CategoryOpen(int category, const TScoreSheet& sheet, const FaceCounts& counts) {
    if (category < 1 || category > CategoryCount)
        return false;
    const qint32 cell = sheet.Category(category);
    return CellTakesWrite(category, cell) && !WriteKeepsFifty(category, cell, counts);
}
