// A whole turn planned against given write values, and the dice multisets it is planned on.
#include "turnplan.h"

#include "perfectplay_internal.h"

#include <cassert>
#include <vector>

using namespace quobble_solver;

namespace {

// Every multiset a hold can keep out of each throw, each once, by rising index (more dice
// first).
struct Insides {
    std::array<std::vector<int>, ThrowKinds> Of;
};

// The initializer runs on the first call, once even when several threads arrive together, and the
// table is never freed, so the reference stays valid until the program ends.
const Insides& TheInsides() {
    static const Insides* insides = [] {
        auto* made = new Insides();
        const Tables& t = TheTables();
        for (int r = 0; r < ThrowKinds; ++r) {
            std::vector<bool> seen(HoldKinds, false);
            // Equal dice make different subsets name the same multiset, which the flags in `seen`
            // collapse: five equal dice have 32 subsets but mark only 6 multisets, of 0 to 5 dice.
            for (int subset = 0; subset < 32; ++subset) {
                int count[7] = {};
                // The dice in sorted order, the subset's bit k standing for the k-th.
                int k = 0;
                // For the throw 1 1 3 4 6, subset 5 (bits 0 and 2) counts one 1 and one 3.
                for (int f = 1; f <= 6; ++f)
                    for (int n = 0; n < t.Dice.Count[r][f]; ++n, ++k)
                        if ((subset >> k) & 1)
                            ++count[f];
                seen[std::size_t(t.IndexOfKey[KeyOf(count)])] = true;
            }
            // The rising order decides ties in BestTurnPlan, whose strict comparison keeps the
            // first of equal holds.
            for (int m = 0; m < HoldKinds; ++m)
                if (seen[std::size_t(m)])
                    made->Of[std::size_t(r)].push_back(m);
        }
        return made;
    }();
    return *insides;
}

// Holding a multiset and throwing the rest: the average over the face of one more die.
void Average(const DiceTables& d, double* stage) {
    // Rows 0..251 must already hold the throws' values. Going up, every child has one more die and
    // so a smaller index, and is finished when it is read. If five faces lead to 0 and one to 30,
    // the hold is worth 5.
    for (int m = ThrowKinds; m < HoldKinds; ++m) {
        double sum = 0;
        for (int f = 1; f <= 6; ++f)
            sum += stage[d.Child[m][f]];
        stage[m] = sum / 6;
    }
}

} // namespace

int MultisetOf(const FaceTally& counts) {
    int total = 0;
    for (int f = 1; f <= 6; ++f) {
        assert(counts[std::size_t(f)] >= 0);
        total += counts[std::size_t(f)];
    }
    assert(total <= 5);
    (void)total;
    return TheTables().IndexOfKey[KeyOf(counts.data())];
}

FaceTally TallyOf(int multiset) {
    assert(multiset >= 0 && multiset < HoldKinds);
    FaceTally tally{};
    for (int f = 1; f <= 6; ++f)
        tally[std::size_t(f)] = TheTables().Dice.Count[multiset][f];
    return tally;
}

double ThrowChance(int roll) {
    assert(roll >= 0 && roll < ThrowKinds);
    return TheTables().Chance[roll];
}

// Leaves Category alone: the caller sets it to 0 for a hold. Adding 0.25 and later 0.5 for one
// multiset leaves a single entry of 0.75.
void TurnChoice::AddHold(int multiset, double chance) {
    for (int k = 0; k < HoldCount; ++k) {
        if (Holds[std::size_t(k)] == multiset) {
            Chances[std::size_t(k)] += chance;
            return;
        }
    }
    assert(HoldCount < int(Holds.size()));
    Holds[std::size_t(HoldCount)] = multiset;
    Chances[std::size_t(HoldCount)] = chance;
    ++HoldCount;
}

double BestTurnPlan(const WriteValues& values, TurnPlan& plan) {
    const Tables& t = TheTables();
    const Insides& insides = TheInsides();
    // [throws left][multiset]: a throw's value as the plan plays it, or a hold's average.
    static thread_local double stage[3][HoldKinds];

    // Backwards from the last throw: the holds with `left` throws to go read stage[left - 1], so
    // that row and its averages must be complete first.
    for (int left = 0; left <= 2; ++left) {
        for (int r = 0; r < ThrowKinds; ++r) {
            TurnChoice& choice = plan.After[std::size_t(left)][std::size_t(r)];
            double best = NotAllowed;
            int category = 0;
            for (int c = 1; c <= 13; ++c) {
                const double value = values[std::size_t(r)][std::size_t(c)];
                if (value > NotAllowed && value > best) {
                    best = value;
                    category = c;
                }
            }
            assert(category != 0);
            // Also clears the holds of an earlier plan in a reused TurnPlan, so that AddHold below
            // starts from none.
            choice.Write(category);
            if (left > 0) {
                const double* after = stage[left - 1];
                int bestHold = -1;
                double bestHoldValue = NotAllowed;
                for (int m : insides.Of[std::size_t(r)]) {
                    if (after[m] > bestHoldValue) {
                        bestHoldValue = after[m];
                        bestHold = m;
                    }
                }
                // Keeping all five dice is among the holds, so the best hold is never worth less
                // than the best write. On a tie, say 25 against 25, the write stands.
                if (bestHoldValue > best) {
                    best = bestHoldValue;
                    choice.Category = 0;
                    choice.AddHold(bestHold, 1.0);
                }
            }
            stage[left][r] = best;
        }
        // No throw comes before the first one, so the last stage needs no hold averages.
        if (left < 2)
            Average(t.Dice, stage[left]);
    }
    double start = 0;
    for (int r = 0; r < ThrowKinds; ++r)
        start += t.Chance[r] * stage[2][r];
    return start;
}
