#pragma once

#include <array>

// The dice of a turn as multisets, for a player that plans a whole turn and for the exact
// value of a policy. They are numbered as the turn arithmetic of perfect play numbers them:
// 0..251 the throws of five dice, 252..461 the smaller multisets a hold keeps, by falling
// size; the empty multiset is last.
constexpr int ThrowKinds = 252;
constexpr int HoldKinds = 462;

// Counts of each face, [1..6] ([0] unused).
using FaceTally = std::array<int, 7>;

// The multiset with these counts (at most five dice in all).
int MultisetOf(const FaceTally& counts);
// The counts of each face of a multiset 0..461.
FaceTally TallyOf(int multiset);
// How likely a throw of five dice (0..251) is.
double ThrowChance(int roll);

// What a player does after one throw of its turn: write the dice into a category, or hold
// a multiset of them and throw the rest. A player that draws holds one of several
// multisets, each with its chance.
struct TurnChoice {
    int Category = 0; // 1..13: write; 0: hold and throw again
    int HoldCount = 0;
    std::array<int, 32> Holds{}; // multisets inside the throw (at most 32 subsets of 5 dice)
    std::array<double, 32> Chances{};

    void Write(int category) {
        Category = category;
        HoldCount = 0;
    }
    // Adds the chance to a hold already named, else names it.
    void AddHold(int multiset, double chance);
};

// A whole turn: the choice after every throw, by the throws left then (0..2) and the
// throw's multiset. With no throw left every choice is a write.
struct TurnPlan {
    std::array<std::array<TurnChoice, ThrowKinds>, 3> After;
};

// What writing each throw into each category is worth to a player ([roll][category 1..13]);
// NotAllowed where the category does not take the throw.
using WriteValues = std::array<std::array<double, 14>, ThrowKinds>;
constexpr double NotAllowed = -1e30;

// The plan that makes the most of the turn when the write values are what the turn ends
// with: after the last throw the best write, before it the best of every write and every
// hold, each hold worth the average over the dice thrown. Ties go to the write with the
// lowest category, then to a write before a hold, then to the hold of more dice (of the
// same number, the one that comes first). Every throw must allow at least one write.
// The values of the turn before its first throw: the expected write value.
double BestTurnPlan(const WriteValues& values, TurnPlan& plan);
