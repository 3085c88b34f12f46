#pragma once

#include "seams.h"

#include <cstdint>
#include <random>

// Chance for real play: a Mersenne Twister reseeded from the millisecond clock at every
// throw and hold decision. The seed mixes in a per-process value and a counter, so two
// reseeds within one millisecond (or two copies started together) still differ.
class ClockRandomSource : public RandomSource {
public:
    ClockRandomSource();
    void Reseed() override;
    int Below(int bound) override;

private:
    std::mt19937 engine_;
    std::uint64_t processSalt_;
    std::uint64_t reseeds_ = 0;
};

// A fast generator that follows one seed and ignores reseeds: the same seed plays the
// same games. For benchmarks and simulations, never for play.
class SeededRandomSource : public RandomSource {
public:
    explicit SeededRandomSource(std::uint64_t seed)
        : state_(seed) {}
    void Reseed() override {}
    int Below(int bound) override;

private:
    std::uint64_t Next();
    std::uint64_t state_;
};
