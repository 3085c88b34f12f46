#include "sim.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

static const char Usage[] = "usage: quobble-sim games N [--seed S]\n"
                            "       quobble-sim decide < situations\n";

// A whole decimal number without sign or trailing text; false otherwise.
static bool ParseCount(const char* text, std::uint64_t& value) {
    if (*text < '0' || *text > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long parsed = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0')
        return false;
    value = parsed;
    return true;
}

int main(int argc, char* argv[]) {
    if (argc == 2 && std::strcmp(argv[1], "decide") == 0)
        return RunDecide(std::cin, std::cout, std::cerr);

    if (argc >= 2 && std::strcmp(argv[1], "value") == 0) {
        PerfectPlay::Rules rules = PerfectPlay::Rules::Quobble;
        std::uint64_t threads = 1;
        bool ok = true;
        for (int k = 2; k < argc && ok; ++k) {
            if (std::strcmp(argv[k], "--standard") == 0)
                rules = PerfectPlay::Rules::Standard;
            else if (std::strcmp(argv[k], "--threads") == 0 && k + 1 < argc)
                ok = ParseCount(argv[++k], threads) && threads >= 1 && threads <= 64;
            else
                ok = false;
        }
        if (ok)
            return RunValue(rules, int(threads), std::cout);
    }
    if (argc >= 3 && std::strcmp(argv[1], "games") == 0) {
        std::uint64_t games = 0;
        std::uint64_t seed = 1;
        bool ok = ParseCount(argv[2], games) && games > 0 && games <= (1ull << 40);
        if (argc == 5 && ok)
            ok = std::strcmp(argv[3], "--seed") == 0 && ParseCount(argv[4], seed);
        else if (argc != 3)
            ok = false;
        if (ok)
            return RunGames(std::int64_t(games), seed, std::cout);
    }
    std::cerr << Usage;
    return 2;
}
