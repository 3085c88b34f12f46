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

// The value the category's cell holds once the dice are written into it: the category's
// value, except that a Quobble cell at 50 stays 50 for dice without five of a kind (the
// turn is used, no category closes). Expects a cell that takes the write.
inline int WrittenValue(int category, const FaceCounts& counts, const TScoreSheet& sheet);

// Whether a category's cell takes a write at all: while open, and a Quobble cell at 50
// (for any dice: a five of a kind makes it 150, other dice leave it and use the turn).
constexpr bool CellTakesWrite(int category, qint32 cell) {
    return cell == -1 || (category == Category::Quobble && cell == QuobblePoints);
}

// Whether the sheet may still take category c for the dice: an open cell, or a Quobble
// cell at 50 while the dice show five of a kind. False outside 1..13.
inline bool CategoryOpen(int category, const TScoreSheet& sheet, const FaceCounts& counts);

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
    if (category == Category::Quobble && quobbleCell == QuobblePoints &&
        counts.MaxSame != DiceCount)
        return QuobblePoints;
    return CategoryValue(category, counts, quobbleCell);
}

inline bool CategoryOpen(int category, const TScoreSheet& sheet, const FaceCounts& counts) {
    if (category < 1 || category > CategoryCount)
        return false;
    const qint32 cell = sheet.Category(category);
    if (category == Category::Quobble)
        return cell == -1 || (cell == QuobblePoints && counts.MaxSame == DiceCount);
    return cell == -1;
}
