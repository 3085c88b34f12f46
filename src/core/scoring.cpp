#include "scoring.h"

#include <algorithm>

FaceCounts FaceCounts::Of(const TDice& dice) {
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

static bool IsFullHouse(const FaceCounts& counts) {
    bool three = false;
    bool two = false;
    for (int face = 1; face <= 6; ++face) {
        three = three || counts.N[face] == 3;
        two = two || counts.N[face] == 2;
    }
    return three && two;
}

int CategoryValue(int category, const FaceCounts& counts, qint32 quobbleCell) {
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
    case Category::SmallStreet:
        for (unsigned run : SmallStreetRuns)
            if (counts.ShowsAll(run))
                return SmallStreetPoints;
        return 0;
    case Category::BigStreet:
        for (unsigned run : BigStreetRuns)
            if (counts.ShowsAll(run))
                return BigStreetPoints;
        return 0;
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

bool CategoryOpen(int category, const TScoreSheet& sheet, const FaceCounts& counts) {
    if (category < 1 || category > CategoryCount)
        return false;
    const qint32 cell = sheet.Category(category);
    if (category == Category::Quobble)
        return cell == -1 || (cell == QuobblePoints && counts.MaxSame == DiceCount);
    return cell == -1;
}

static qint32 SumOfWritten(const TScoreSheet& sheet, int firstCell, int lastCell) {
    qint32 sum = 0;
    for (int cell = firstCell; cell <= lastCell; ++cell)
        if (sheet[cell] >= 1)
            sum += sheet[cell];
    return sum;
}

void CalcTotals(TScoreSheet& sheet) {
    sheet[Cell::AllT] = SumOfWritten(sheet, Cell::One, Cell::Six);
    if (sheet[Cell::AllT] >= BonusThreshold)
        sheet[Cell::Bonus] = BonusPoints;
    sheet[Cell::AllB] = SumOfWritten(sheet, Cell::ThreePasch, Cell::Chance);
    sheet[Cell::Points] = sheet[Cell::AllT] + sheet[Cell::Bonus] + sheet[Cell::AllB];
}
