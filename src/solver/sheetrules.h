#pragma once

#include <array>

// The two rules of the sheet that the table is computed by. The game has them in
// core/scoring.h; the solver knows no Qt and keeps this copy of its own, which a test
// compares with the game's on every kind of sheet and every throw. A change of either rule
// is made in both places.
namespace quobble_solver {

// What writing a throw into the Quobble cell does: whether the cell takes it, what the cell
// holds afterwards and the points the write adds. Open (-1): 50 with five of a kind, else 0.
// At 50: any throw is taken, five of a kind makes it 150 (100 more), other dice leave it at
// 50 and use the turn without closing a category. At 0 or 150 it takes nothing.
struct QuobbleWrite {
    bool Taken = false;
    int Cell = 0;
    int Gain = 0;
};
constexpr QuobbleWrite WriteQuobble(int cell, bool fiveOfAKind) {
    if (cell == -1)
        return fiveOfAKind ? QuobbleWrite{true, 50, 50} : QuobbleWrite{true, 0, 0};
    if (cell == 50)
        return fiveOfAKind ? QuobbleWrite{true, 150, 100} : QuobbleWrite{true, 50, 0};
    return {false, cell, 0};
}

// Whether a seat with the cells ([1..13], -1 never written) still has a turn: while a
// category was never written. A Quobble cell at 50 alone gives none: its 150 only ever
// comes in place of a turn the seat has.
constexpr bool HasCategoryLeft(const std::array<int, 14>& cells) {
    for (int c = 1; c <= 13; ++c)
        if (cells[static_cast<std::size_t>(c)] == -1)
            return true;
    return false;
}

} // namespace quobble_solver
