#pragma once

#include "types.h"

#include <QString>

// The values each category cell may hold: -1 while open, else what its row can score.
inline bool LegalCategoryValue(int category, int value) {
    if (value == -1)
        return true;
    switch (category) {
    case Category::ThreePasch:
    case Category::FourPasch:
        return value == 0 || (value >= 5 && value <= 30);
    case Category::FullHouse:
        return value == 0 || value == 25;
    case Category::SmallStreet:
        return value == 0 || value == 30;
    case Category::BigStreet:
        return value == 0 || value == 40;
    case Category::Quobble:
        return value == 0 || value == 50 || value == 150;
    case Category::Chance:
        return value >= 5 && value <= 30;
    default: // the upper categories: a multiple of the face, at most five dice of it
        return value >= 0 && value <= 5 * category && value % category == 0;
    }
}

// What is wrong with a sheet, or nothing: only values its rows allow, written cells that
// never change (but Quobble 50 -> 150), totals that add up.
inline QString SheetFault(const TScoreSheet& sheet, const TScoreSheet& before) {
    for (int c = 1; c <= CategoryCount; ++c) {
        const int value = sheet.Category(c);
        const int was = before.Category(c);
        if (!LegalCategoryValue(c, value))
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
