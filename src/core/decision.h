#pragma once

#include "types.h"

#include <array>

// What a player decides, as values: whoever decides (the computer player, the perfect-play
// adviser) only reads the game and returns one of these; the game applies them.

// The dice to keep out of the next throw.
struct HoldDecision {
    unsigned Positions = 0; // bit k set: die k (1..5) is held
    // 1..5 when the hold is one die drawn at random (the position drawn), else 0.
    int DrawnPosition = 0;

    // The order the holds are shown in, for a table that is watched while the computer
    // plays: each step shows its dice held and repaints them once. Without steps the
    // whole hold is one step.
    std::array<unsigned, DiceCount> Steps{};
    int StepCount = 0;

    bool Holds(int position) const { return (Positions >> position) & 1u; }
    void Hold(int position) { Positions |= 1u << position; }
    // Holds the dice (bit k for die k) as a step of their own; a step may hold none and
    // still repaints.
    void HoldStep(unsigned positions) {
        Q_ASSERT(StepCount < DiceCount);
        Steps[std::size_t(StepCount++)] = positions;
        Positions |= positions;
    }
    bool None() const { return Positions == 0; }
    bool operator==(const HoldDecision& other) const {
        return Positions == other.Positions && DrawnPosition == other.DrawnPosition;
    }
    bool operator!=(const HoldDecision& other) const { return !(*this == other); }
};

// The category to write the dice into; 0 means there is none to write.
struct WriteDecision {
    int Category = 0;

    bool None() const { return Category == 0; }
    bool operator==(const WriteDecision& other) const { return Category == other.Category; }
    bool operator!=(const WriteDecision& other) const { return !(*this == other); }
};

// One move of a turn: the turn's first throw, holding dice and throwing again, or writing.
struct TurnMove {
    enum class Kind { Throw, HoldAndThrow, Write };
    Kind Action = Kind::Throw;
    HoldDecision Hold;   // HoldAndThrow: the dice kept (none kept is allowed)
    WriteDecision Write; // Write: the category

    static TurnMove FirstThrow() { return {}; }
    static TurnMove Holding(HoldDecision hold) { return {Kind::HoldAndThrow, hold, {}}; }
    static TurnMove Writing(int category) { return {Kind::Write, {}, {category}}; }
};
