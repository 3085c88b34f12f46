// quobble-tablerequest: what one request costs that is answered from the stored table of
// perfect play, the file already in the cache as it is during a game. Asks the moves of a
// fixed set of situations of every stage of a game again and again and prints the time per
// request, the fastest of several runs, for the stored table and for the computed one.
//   quobble-tablerequest TABLE [ROUNDS]     (ROUNDS: passes over the situations, default 20)
#include "perfectplay.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// Situations a game can reach: some categories written, every number of throws left.
std::vector<SeatSituation> Situations(int count) {
    std::mt19937 engine(29);
    std::vector<SeatSituation> situations;
    while (int(situations.size()) < count) {
        SeatSituation s;
        int written = 0;
        for (int c = 1; c <= 13; ++c) {
            const bool open = engine() % 3 != 0 || c == 13;
            s.Cells[std::size_t(c)] = open ? -1 : int(engine() % 5) * (c <= 6 ? c : 5);
            written += !open;
        }
        if (s.Cells[12] != -1)
            s.Cells[12] = engine() % 2 ? 50 : 0;
        s.Round = written + 1;
        s.ThrowsLeft = int(engine() % 4);
        for (int d = 1; d <= 5; ++d)
            s.Dice[std::size_t(d)] = s.ThrowsLeft == 3 ? 0 : int(1 + engine() % 6);
        situations.push_back(s);
    }
    return situations;
}

// The fastest pass's time per request, in microseconds; `sink` keeps the answers used.
double MicrosecondsPerRequest(const PerfectPlay& table, const std::vector<SeatSituation>& asked,
                              int rounds, double& sink) {
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (const SeatSituation& s : asked)
            sink += table.Moves(s).front().Expected;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, seconds);
    }
    return best * 1e6 / double(asked.size());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: quobble-tablerequest TABLE [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc == 3 ? std::max(1, std::atoi(argv[2])) : 20;
    std::string error;
    const auto stored = PerfectPlay::Load(argv[1], PerfectPlay::Rules::Quobble, error);
    if (!stored) {
        std::fprintf(stderr, "quobble-tablerequest: %s\n", error.c_str());
        return 1;
    }
    const auto computed = PerfectPlay::Build(PerfectPlay::Rules::Quobble, 1);
    const std::vector<SeatSituation> asked = Situations(2000);
    double sink = 0;
    // A first pass brings the file into the cache and the scratch into being.
    MicrosecondsPerRequest(*stored, asked, 1, sink);
    const double storedCost = MicrosecondsPerRequest(*stored, asked, rounds, sink);
    const double computedCost = MicrosecondsPerRequest(*computed, asked, rounds, sink);
    std::printf("requests per pass      %zu (fastest of %d passes)\n", asked.size(), rounds);
    std::printf("stored table           %.2f us per request\n", storedCost);
    std::printf("computed table         %.2f us per request\n", computedCost);
    std::printf("stored minus computed  %.2f us per request\n", storedCost - computedCost);
    std::printf("(checksum of the answers %.3f)\n", sink);
    return 0;
}
