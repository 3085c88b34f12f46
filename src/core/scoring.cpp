#include "scoring.h"

// An open cell (-1) and a written 0 add nothing. std::max(cell, 0) is the same as adding
// only cells >= 1, and it compiles without a branch per cell, which the processor would
// guess wrong whenever a sheet is half written.
static qint32 SumOfWritten(const TScoreSheet& sheet, int firstCell, int lastCell) {
    qint32 sum = 0;
    for (int cell = firstCell; cell <= lastCell; ++cell)
        sum += std::max(sheet[cell], 0);
    return sum;
}

void CalcTotals(TScoreSheet& sheet) {
    sheet[Cell::AllT] = SumOfWritten(sheet, Cell::One, Cell::Six);
    if (sheet[Cell::AllT] >= BonusThreshold)
        sheet[Cell::Bonus] = BonusPoints;
    sheet[Cell::AllB] = SumOfWritten(sheet, Cell::ThreePasch, Cell::Chance);
    sheet[Cell::Points] = sheet[Cell::AllT] + sheet[Cell::Bonus] + sheet[Cell::AllB];
}

bool IsPossibleCellValue(int category, int value) {
    if (value == -1)
        return true;
    switch (category) {
    case Category::ThreePasch:
    case Category::FourPasch:
        return value == 0 || (value >= 5 && value <= 30);
    case Category::FullHouse:
        return value == 0 || value == FullHousePoints;
    case Category::SmallStreet:
        return value == 0 || value == SmallStreetPoints;
    case Category::BigStreet:
        return value == 0 || value == BigStreetPoints;
    case Category::Quobble:
        return value == 0 || value == QuobblePoints || value == SecondQuobblePoints;
    case Category::Chance:
        return value >= 5 && value <= 30;
    default: // the upper categories: a multiple of the face, at most five dice of it
        return category >= 1 && category <= 6 && value >= 0 && value <= 5 * category &&
               value % category == 0;
    }
}

CategoryCells CategoryCellsOf(const TScoreSheet& sheet) {
    CategoryCells cells{};
    for (int c = 1; c <= CategoryCount; ++c)
        cells[std::size_t(c)] = sheet.Category(c);
    return cells;
}

int TurnsTaken(const CategoryCells& cells) {
    int written = 0;
    for (int c = 1; c <= CategoryCount; ++c)
        written += cells[std::size_t(c)] != -1;
    return written + (cells[Category::Quobble] == SecondQuobblePoints ? 1 : 0);
}

bool HasCategoryLeft(const CategoryCells& cells) {
    for (int c = 1; c <= CategoryCount; ++c)
        if (cells[std::size_t(c)] == -1)
            return true;
    return false;
}

TurnStanding StandingIn(const CategoryCells& cells, int round) {
    if (!HasCategoryLeft(cells))
        return TurnStanding::NothingLeft;
    if (round >= 1 && TurnsTaken(cells) > round - 1)
        return TurnStanding::TooManyTurns;
    return TurnStanding::Plays;
}
