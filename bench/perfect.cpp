#include "sim.h"

#include "perfectplay.h"

#include <chrono>
#include <cstdio>
#include <ostream>

int RunValue(PerfectPlay::Rules rules, int threads, std::ostream& out) {
    const auto start = std::chrono::steady_clock::now();
    const auto play = PerfectPlay::Build(rules, threads);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    char text[128];
    std::snprintf(text, sizeof text, "E %.6f\ntime %.3f\n", play->NewSeatValue(), seconds.count());
    out << text;
    return 0;
}
