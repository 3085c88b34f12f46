#include "scoring.h"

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
