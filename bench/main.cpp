/*
 * Turns the command line of quobble-sim into one call of a Run function, whose return value
 * becomes the exit code. Each command checks its arguments completely before it runs anything. A
 * command that is unknown or has bad arguments returns from no branch and so reaches the usage
 * text and exit code 2 at the end.
 */
#include "sim.h"

#include <QStringList>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

static const char Usage[] = "usage: quobble-sim games N [--seed S] [--perfect SEATS]\n"
                            "       quobble-sim games N --levels L1,L2,L3,L4 [--seed S]\n"
                            "       quobble-sim games N --review [--seed S] [--perfect SEATS] "
                            "[--record FILE]\n"
                            "       quobble-sim decide < situations\n"
                            "       quobble-sim best < situations\n"
                            "       quobble-sim value [--standard] [--threads T]\n"
                            "       quobble-sim value --level L [--threads T]\n"
                            "       quobble-sim review FILE|-\n"
                            "       quobble-sim stats DIR\n";

// A whole decimal number without sign or trailing text; false otherwise.
static bool ParseCount(const char* text, std::uint64_t& value) {
    // strtoull itself would skip leading spaces and accept a sign, turning "-1" into a huge
    // number; the test of the first character rules that out, and the empty text too.
    if (*text < '0' || *text > '9')
        return false;
    char* end = nullptr;
    // Cleared first because strtoull sets errno on overflow but does not reset it on success. The
    // end pointer catches trailing text, as in "12x", and value is left alone on any failure.
    errno = 0;
    const unsigned long long parsed = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0')
        return false;
    value = parsed;
    return true;
}

// Seats 1..4 as a comma-separated list ("1" or "1,3"), each at most once, into bits 1..4.
static bool ParseSeats(const char* text, unsigned& seats) {
    seats = 0;
    for (;;) {
        // The range test comes first, so the shift is by 1 to 4 only. "1,3" gives 2 + 8 = 10;
        // "1,1" fails on the bit already set, and "1," fails because the end of the text is no
        // seat.
        if (*text < '1' || *text > '4' || (seats >> (*text - '0')) & 1u)
            return false;
        seats |= 1u << (*text - '0');
        ++text;
        if (*text == '\0')
            return true;
        if (*text++ != ',')
            return false;
    }
}

// One level's id.
static bool ParseOneLevel(const char* text, ComputerLevel& level) {
    // A wrong id gets its own message here, and main then adds the usage text, since false makes
    // it refuse the command.
    const std::optional<ComputerLevel> parsed = ParseLevel(QString::fromUtf8(text));
    if (!parsed) {
        std::cerr << "quobble-sim: no level is called \"" << text
                  << "\"; the levels are einsteiger, normal, koenner and meister\n";
        return false;
    }
    level = *parsed;
    return true;
}

// Four level ids separated by commas, seat 1 first; every seat is a computer seat.
static bool ParseLevels(const char* text, std::array<ComputerLevel, SeatCount + 1>& levels) {
    // split keeps empty parts, so this count checks only that there are three commas; an empty id
    // is left to ParseOneLevel.
    const QStringList ids = QString::fromUtf8(text).split(QLatin1Char(','));
    if (ids.size() != SeatCount) {
        std::cerr << "quobble-sim: --levels names the level of each of the four seats, "
                     "separated by commas\n";
        return false;
    }
    // The ids count from 0 and the seats from 1. On a wrong id the seats before it are already
    // filled in, so levels may be used only after true.
    for (int p = 1; p <= SeatCount; ++p)
        if (!ParseOneLevel(ids[p - 1].toUtf8().constData(), levels[std::size_t(p)]))
            return false;
    return true;
}

int main(int argc, char* argv[]) {
    if (argc == 2 && std::strcmp(argv[1], "decide") == 0)
        return RunDecide(std::cin, std::cout, std::cerr);

    if (argc >= 2 && std::strcmp(argv[1], "value") == 0) {
        PerfectPlay::Rules rules = PerfectPlay::Rules::Quobble;
        std::uint64_t threads = 1;
        bool standard = false;
        bool leveled = false;
        ComputerLevel level = DefaultComputerLevel;
        bool ok = true;
        // An option with a value moves k on itself. --threads may be repeated and the last one
        // counts, while a second --standard or --level is refused.
        for (int k = 2; k < argc && ok; ++k) {
            if (std::strcmp(argv[k], "--standard") == 0 && !standard)
                rules = PerfectPlay::Rules::Standard, standard = true;
            else if (std::strcmp(argv[k], "--threads") == 0 && k + 1 < argc)
                ok = ParseCount(argv[++k], threads) && threads >= 1 && threads <= 64;
            else if (std::strcmp(argv[k], "--level") == 0 && k + 1 < argc && !leveled)
                ok = leveled = ParseOneLevel(argv[++k], level);
            else
                ok = false;
        }
        // RunLevelValue takes no rules, so --standard would have no effect beside --level.
        ok = ok && !(standard && leveled);
        if (ok && leveled)
            return RunLevelValue(level, int(threads), std::cout);
        if (ok)
            return RunValue(rules, int(threads), std::cout);
    }
    if (argc == 3 && std::strcmp(argv[1], "review") == 0) {
        if (std::strcmp(argv[2], "-") == 0)
            return RunReview(std::cin, std::cout, std::cerr);
        // Opened as binary so that the bytes reach RunReview without any translation of line ends.
        std::ifstream file(argv[2], std::ios::binary);
        if (!file) {
            std::cerr << "quobble-sim review: cannot read " << argv[2] << ": "
                      << std::strerror(errno) << '\n';
            return 1;
        }
        return RunReview(file, std::cout, std::cerr);
    }
    if (argc == 3 && std::strcmp(argv[1], "stats") == 0)
        return RunStats(QByteArray(argv[2]), std::cout, std::cerr);
    if (argc == 2 && std::strcmp(argv[1], "best") == 0)
        return RunBest(std::cin, std::cout, std::cerr);

    if (argc >= 3 && std::strcmp(argv[1], "games") == 0) {
        std::uint64_t games = 0;
        std::uint64_t seed = 1;
        unsigned perfectSeats = 0;
        std::array<ComputerLevel, SeatCount + 1> levels{};
        bool leveled = false;
        bool seeded = false;
        bool review = false;
        const char* recordPath = nullptr;
        // Zero is refused because the reports divide by the number of games, and the upper limit
        // keeps the later cast to std::int64_t in range.
        bool ok = ParseCount(argv[2], games) && games > 0 && games <= (1ull << 40);
        // Steps over an option and its value together. For the lone flag --review k goes back by
        // one: in "games 10 --review --seed 5" it is found at 3, k becomes 2, and the next step
        // lands on --seed at 4.
        for (int k = 3; k < argc && ok; k += 2) {
            if (std::strcmp(argv[k], "--review") == 0 && !review) {
                review = true;
                --k; // a flag without a value
            } else if (k + 1 >= argc)
                ok = false;
            else if (std::strcmp(argv[k], "--record") == 0 && !recordPath)
                recordPath = argv[k + 1];
            else if (std::strcmp(argv[k], "--seed") == 0 && !seeded)
                ok = seeded = ParseCount(argv[k + 1], seed);
            else if (std::strcmp(argv[k], "--perfect") == 0 && perfectSeats == 0)
                ok = ParseSeats(argv[k + 1], perfectSeats);
            else if (std::strcmp(argv[k], "--levels") == 0 && !leveled)
                ok = leveled = ParseLevels(argv[k + 1], levels);
            else
                ok = false;
        }
        // Only RunReviewedGames receives the record path, so --record without --review is an error
        // rather than silently ignored.
        ok = ok && (review || !recordPath);
        // The levels name every seat: they leave no seat to --perfect or to a review.
        ok = ok && !(leveled && (review || perfectSeats != 0));
        if (ok && leveled)
            return RunLevelGames(std::int64_t(games), seed, levels, std::cout);
        // Tested before the perfect seats, which a reviewed run takes as well; in the other order
        // --perfect would hide --review.
        if (ok && review)
            return RunReviewedGames(std::int64_t(games), seed, perfectSeats, recordPath, std::cout);
        if (ok && perfectSeats != 0)
            return RunPerfectGames(std::int64_t(games), seed, perfectSeats, std::cout);
        if (ok)
            return RunGames(std::int64_t(games), seed, std::cout);
    }
    std::cerr << Usage;
    return 2;
}
