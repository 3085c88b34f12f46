#pragma once

// The arithmetic of one turn, done for many upper totals at once. This header and the
// kernel files hold plain data and functions only: the kernel is compiled three times (SSE2,
// AVX2, AVX-512), and nothing inline from a shared header may end up in more than one copy.

namespace quobble_solver {

typedef float Real;               // what a turn is computed in
constexpr int Totals = 64;        // lanes of upper totals, at most 64
constexpr int Stride = 16;        // Reals a row of the scratch arrays holds at most
constexpr int RollCount = 252;    // sorted throws of five dice
constexpr int KeepCount = 462;    // multisets of 0..5 dice; the first 252 are the throws
constexpr int PartialCount = 210; // multisets of 0..4 dice

// The dice as multisets: index 0..251 the throws of five dice, 252..461 the smaller
// multisets, by falling size; the empty multiset is last.
struct DiceTables {
    int Size[KeepCount];
    int Count[KeepCount][7];    // [m][f]: dice showing face f
    int Child[KeepCount][7];    // [m][f]: m with one more die showing f (size < 5)
    int ParentCount[KeepCount]; // distinct faces in m
    int Parent[KeepCount][5];   // m with one die of each distinct face taken away
};

// What a write is worth: for throw r, the best of the choices Picks[PickStart[r] ..
// PickStart[r + 1]), each an option (the value after the write, per upper total) plus the
// points the write adds.
struct Pick {
    int Option;
    Real Points;
};

struct TurnWork {
    // Inputs.
    const DiceTables* Dice;
    int FirstTotal; // the upper totals to compute: FirstTotal <= u < EndTotal
    int EndTotal;
    const Real* Options; // [option][Totals]
    const Pick* Picks;
    const int* PickStart; // [RollCount + 1]
    // Results, [Totals]: the value of the turn before its first throw.
    Real* Start;
    // Scratch, each [KeepCount][Stride]: rows 0..251 a value for each throw, the others a
    // value for holding a smaller multiset and throwing the rest. Left holding the last group
    // of upper totals computed, which begins at upper total *Lane0, in rows *Width apart
    // (the kernel's vector of totals).
    int* Lane0;
    int* Width;
    Real* Last;           // after a throw with no throw left: the best write; holding with one left
    Real* Second;         // after a throw with one throw left; holding with two left
    Real* First;          // after a throw with two throws left
    Real* Best;           // scratch
    const double* Chance; // [RollCount]: how likely each throw of five dice is
};

// Fills the results of `work`. All give the same numbers, bit for bit.
void PlayTurnPortable(const TurnWork& work);
void PlayTurnAvx2(const TurnWork& work);
void PlayTurnAvx512(const TurnWork& work);

} // namespace quobble_solver
