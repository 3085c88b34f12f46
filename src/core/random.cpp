/*
 * Two sources of chance behind one interface, both built on Mix: one feeds a Mersenne Twister with
 * seeds from clock, salt and counter, the other hashes a running counter.
 */
#include "random.h"

#include <QDateTime>

#include <chrono>

// SplitMix64's finaliser: spreads every input bit over the whole word.
static std::uint64_t Mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

ClockRandomSource::ClockRandomSource() {
    std::random_device device;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    // Must be set before Reseed(), which reads it.
    processSalt_ = Mix((std::uint64_t(device()) << 32) ^ std::uint64_t(now) ^
                       std::uint64_t(reinterpret_cast<std::uintptr_t>(this)));
    Reseed();
}

void ClockRandomSource::Reseed() {
    const auto msecs = std::uint64_t(QDateTime::currentMSecsSinceEpoch());
    const std::uint64_t seed = Mix(msecs ^ Mix(processSalt_ + ++reseeds_));
    // The sequence takes 32-bit words, so both halves go in.
    std::seed_seq sequence{std::uint32_t(seed), std::uint32_t(seed >> 32)};
    engine_.seed(sequence);
}

// The distribution includes both its ends, hence bound - 1; bound must be at least 1.
int ClockRandomSource::Below(int bound) {
    // uniform_int_distribution rejects the engine's surplus values: no modulo bias.
    return std::uniform_int_distribution<int>(0, bound - 1)(engine_);
}

inline std::uint64_t SeededRandomSource::Next() {
    return Mix(state_++);
}

int SeededRandomSource::Below(int bound) {
    // Lemire's multiply-and-reject: uniform without a division in the common case.
    const auto range = std::uint64_t(bound);
    auto x = std::uint32_t(Next());
    std::uint64_t product = std::uint64_t(x) * range;
    auto low = std::uint32_t(product);
    if (low < range) {
        // This is 2^32 mod range, 4 for a bound of 6: redrawing when low is below 4 leaves every
        // result equally many values of x.
        const auto threshold = std::uint32_t(-std::uint32_t(range)) % std::uint32_t(range);
        while (low < threshold) {
            x = std::uint32_t(Next());
            product = std::uint64_t(x) * range;
            low = std::uint32_t(product);
        }
    }
    return int(product >> 32);
}
