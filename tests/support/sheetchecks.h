#pragma once

#include "scoring.h"
#include "types.h"

#include <QString>

// What is wrong with a sheet, or nothing: only values its rows allow, written cells that
// never change (but Quobble 50 -> 150), totals that add up.
inline QString SheetFault(const TScoreSheet& sheet, const TScoreSheet& before) {
    for (int c = 1; c <= CategoryCount; ++c) {
        const int value = sheet.Category(c);
        const int was = before.Category(c);
        if (!IsPossibleCellValue(c, value))
            return QStringLiteral("category %1 holds %2").arg(c).arg(value);
        const bool quobbleRaise = c == Category::Quobble && was == 50 && value == 150;
        if (was != -1 && value != was && !quobbleRaise)
            return QStringLiteral("category %1 changed from %2 to %3").arg(c).arg(was).arg(value);
    }
    if (sheet[Cell::AllT] < 0 || sheet[Cell::AllT] > 105)
        return QStringLiteral("upper total %1").arg(sheet[Cell::AllT]);
    if (sheet[Cell::Bonus] != 0 && sheet[Cell::Bonus] != 35)
        return QStringLiteral("bonus %1").arg(sheet[Cell::Bonus]);
    if (sheet[Cell::Points] != sheet[Cell::AllT] + sheet[Cell::Bonus] + sheet[Cell::AllB])
        return QStringLiteral("points do not add up");
    if (sheet[Cell::Points] > 475)
        return QStringLiteral("points %1 over 475").arg(sheet[Cell::Points]);
    return {};
}
