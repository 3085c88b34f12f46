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
