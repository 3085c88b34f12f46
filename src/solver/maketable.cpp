// Computes the table of perfect play for the game's rules and writes it where the game
// looks for it (PerfectPlay::Load). Run by the build.
#include "perfectplay.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quobble-maketable FILE\n");
        return 2;
    }
    const int threads = int(std::max(1u, std::thread::hardware_concurrency()));
    const auto play = PerfectPlay::Build(PerfectPlay::Rules::Quobble, threads);
    std::string error;
    if (!play->Save(argv[1], error)) {
        std::fprintf(stderr, "quobble-maketable: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
