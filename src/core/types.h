#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

// The game's fixed sizes. Seats, dice, faces, categories and high-score places are
// numbered from 1 everywhere; arrays keep an unused slot 0 so the numbers index directly.
constexpr int SeatCount = 4;
constexpr int DiceCount = 5;
constexpr int ThrowsPerTurn = 3;
constexpr int CategoryCount = 13;
constexpr int LastRound = 14;     // the make-up round
constexpr int RoundGameOver = 15; // Round holds this once the game has ended

// Categories by the numbers the rules use.
namespace Category {
enum : int {
    One = 1,
    Two,
    Three,
    Four,
    Five,
    Six,
    ThreePasch,
    FourPasch,
    FullHouse,
    SmallStreet,
    BigStreet,
    Quobble,
    Chance,
};
}

// The seventeen cells of a score sheet, in the sheet's order.
namespace Cell {
enum : int {
    One = 1,
    Two,
    Three,
    Four,
    Five,
    Six,
    AllT,
    Bonus,
    ThreePasch,
    FourPasch,
    FullHouse,
    SmallStreet,
    BigStreet,
    Quobble,
    Chance,
    AllB,
    Points,
};
}
constexpr int CellCount = 17;

// The sheet cell that holds category c (1..13).
constexpr int CellOfCategory(int category) {
    return category <= Category::Six ? category : category + 2;
}

// Whether a sheet cell holds a category (not one of the four totals).
constexpr bool IsCategoryCell(int cell) {
    return cell != Cell::AllT && cell != Cell::Bonus && cell != Cell::AllB && cell != Cell::Points;
}

// The category (1..13) a category cell holds.
constexpr int CategoryOfCell(int cell) {
    return cell <= Cell::Six ? cell : cell - 2;
}

// How strongly a computer seat plays, weakest first. Normal is the computer player a seat
// has unless someone chooses otherwise; Meister is perfect play for points.
enum class ComputerLevel { Einsteiger, Normal, Koenner, Meister };

struct TPlayer {
    QString Name;
    bool Human = false;
    // How a computer seat plays; a person's seat keeps it for when it is the computer's again.
    ComputerLevel Level = ComputerLevel::Normal;
};

// How fast the computer seats' turns go by: each step shown for the pause of 500 ms, for
// 150 ms, or only each seat's final write shown.
enum class ComputerPace { Designed, Fast, FinalWriteOnly };

// One seat's score sheet. A category cell holds -1 while open and the written points
// afterwards (0 included); the four totals are derived by CalcTotals.
struct TScoreSheet {
    std::array<qint32, CellCount + 1> Cells{};

    qint32& operator[](int cell) { return Cells[cell]; }
    qint32 operator[](int cell) const { return Cells[cell]; }
    qint32& Category(int category) { return Cells[CellOfCategory(category)]; }
    qint32 Category(int category) const { return Cells[CellOfCategory(category)]; }
    bool operator==(const TScoreSheet& other) const { return Cells == other.Cells; }
    bool operator!=(const TScoreSheet& other) const { return Cells != other.Cells; }
};

struct TDie {
    qint32 Value = 0; // 1..6, or 0 while not thrown in this turn
    bool Held = false;
};
