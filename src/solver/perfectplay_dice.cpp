// The dice tables: every throw of five dice and every smaller multiset, how they nest, how
// likely each throw is and what it scores, and the upper-total lanes of each set of open
// categories. Made once, shared by every table.
#include "perfectplay_internal.h"

#include <algorithm>
#include <cassert>

namespace quobble_solver {

namespace {

// Numbers every multiset of `size` dice whose faces face..6 hold the `left` dice not yet in
// `count`, from the next index on; the most dice of the lowest faces first.
void AddMultisets(Tables& t, int size, int face, int left, int* count, int& next) {
    if (face == 7) {
        if (left != 0)
            return;
        const int m = next++;
        t.Dice.Size[m] = size;
        for (int f = 0; f <= 6; ++f)
            t.Dice.Count[m][f] = count[f];
        t.IndexOfKey[KeyOf(count)] = m;
        return;
    }
    for (int n = left; n >= 0; --n) {
        count[face] = n;
        AddMultisets(t, size, face + 1, left - n, count, next);
    }
    count[face] = 0;
}

} // namespace

int KeyOf(const int* count) {
    int key = 0;
    for (int f = 6; f >= 1; --f)
        key = key * 6 + count[f];
    return key;
}

const Tables& TheTables() {
    static const Tables* tables = [] {
        Tables* t = new Tables();
        int count[7] = {};
        int next = 0;
        for (int size = 5; size >= 0; --size)
            AddMultisets(*t, size, 1, size, count, next);
        assert(next == KeepCount);
        DiceTables& d = t->Dice;
        for (int m = 0; m < KeepCount; ++m) {
            int c[7];
            for (int f = 0; f <= 6; ++f)
                c[f] = d.Count[m][f];
            d.ParentCount[m] = 0;
            for (int f = 1; f <= 6; ++f) {
                d.Child[m][f] = -1;
                if (d.Size[m] < 5) {
                    ++c[f];
                    d.Child[m][f] = t->IndexOfKey[KeyOf(c)];
                    --c[f];
                }
                if (c[f] > 0) {
                    --c[f];
                    d.Parent[m][d.ParentCount[m]++] = t->IndexOfKey[KeyOf(c)];
                    ++c[f];
                }
            }
        }
        for (int r = 0; r < RollCount; ++r) {
            // 120 / (n1! ... n6!) orders of the five dice out of 7776.
            int orders = 120;
            for (int f = 1; f <= 6; ++f)
                for (int n = 2; n <= d.Count[r][f]; ++n)
                    orders /= n;
            t->Chance[r] = orders / 7776.0;
            RollFacts& roll = t->Rolls[r];
            roll.Sum = 0;
            roll.FiveOf = 0;
            int most = 0;
            unsigned faces = 0;
            for (int f = 1; f <= 6; ++f) {
                roll.Count[f] = d.Count[r][f];
                roll.Sum += f * roll.Count[f];
                most = std::max(most, roll.Count[f]);
                if (roll.Count[f] == 5)
                    roll.FiveOf = f;
                if (roll.Count[f] > 0)
                    faces |= 1u << f;
            }
            bool three = false;
            bool two = false;
            for (int f = 1; f <= 6; ++f) {
                three = three || roll.Count[f] == 3;
                two = two || roll.Count[f] == 2;
            }
            const auto shows = [faces](int from, int to) {
                const unsigned run = ((1u << (to + 1)) - 1) & ~((1u << from) - 1);
                return (faces & run) == run;
            };
            for (int c = 1; c <= 6; ++c)
                roll.Score[c] = c * roll.Count[c];
            roll.Score[7] = most >= 3 ? roll.Sum : 0;
            roll.Score[8] = most >= 4 ? roll.Sum : 0;
            roll.Score[9] = three && two ? 25 : 0;
            roll.Score[10] = shows(1, 4) || shows(2, 5) || shows(3, 6) ? 30 : 0;
            roll.Score[11] = shows(1, 5) || shows(2, 6) ? 40 : 0;
            roll.Score[12] = 0;
            roll.Score[13] = roll.Sum;
        }
        for (int upperOpen = 0; upperOpen < 64; ++upperOpen) {
            // The totals the written upper categories can add up to (each c times 0..5),
            // 63 standing for all above it; and what the open ones can still add.
            bool occurs[Totals] = {true};
            int left = 0;
            for (int c = 1; c <= 6; ++c) {
                if (upperOpen & (1 << BitOfCategory(c))) {
                    left += 5 * c;
                    continue;
                }
                bool next[Totals] = {};
                for (int u = 0; u < Totals; ++u)
                    for (int k = 0; k <= 5 && occurs[u]; ++k)
                        next[std::min(u + c * k, BonusTotal)] = true;
                std::copy(next, next + Totals, occurs);
            }
            Lanes& lanes = t->LanesOfUpper[upperOpen];
            for (int u = 0; u < Totals; ++u) {
                lanes.LaneOf[u] = -1;
                if (!occurs[u])
                    continue;
                if (u == BonusTotal || u + left < BonusTotal) {
                    if (lanes.Settled < 0) {
                        lanes.Settled = lanes.Count++;
                        lanes.Total[lanes.Settled] = BonusTotal;
                    }
                    lanes.LaneOf[u] = lanes.Settled;
                } else {
                    lanes.Total[lanes.Count] = u;
                    lanes.LaneOf[u] = lanes.Count++;
                }
            }
        }
        for (int open = 0; open < MaskCount; ++open)
            t->LanesOf[open] = t->LanesOfUpper[open & 63].Count;
        return t;
    }();
    return *tables;
}

} // namespace quobble_solver
