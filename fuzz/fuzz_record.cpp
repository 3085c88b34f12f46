// libFuzzer target (QUOBBLE_FUZZ_TABLE=<the game's perfect-play.table>): a game record as a damaged
// file or a foreign one may hold it, read by the analysis of one game and by a player's history.
// Whatever the bytes, neither may fail; every seat told apart must add up (points = start + luck -
// loss), the course of a seat must end at its points, and what the history counts must be what the
// record holds.
#include "analysis.h"
#include "history.h"
#include "perfectplay.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

// The table of perfect play the game installs, named by QUOBBLE_FUZZ_TABLE (computing it
// under the sanitizers would take most of a run).
const PerfectPlay& Table() {
    static const std::unique_ptr<const PerfectPlay> table = [] {
        const char* path = std::getenv("QUOBBLE_FUZZ_TABLE");
        std::string error;
        std::unique_ptr<const PerfectPlay> loaded =
            path ? PerfectPlay::Load(path, PerfectPlay::Rules::Quobble, error) : nullptr;
        if (!loaded) {
            std::fprintf(stderr,
                         "fuzz_record: set QUOBBLE_FUZZ_TABLE to a table of perfect "
                         "play (%s)\n",
                         error.c_str());
            std::exit(2);
        }
        return loaded;
    }();
    return *table;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const PerfectPlay& table = Table();
    const MoveTable moves = [&table](const SeatSituation& situation) {
        return table.Moves(situation);
    };
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    const GameAnalysis analysis = AnalyseRecord(moves, text);
    for (int seat = 1; seat <= SeatCount; ++seat) {
        const SeatReview& review = analysis.Review.Seats[std::size_t(seat)];
        if (!review.Whole)
            continue;
        Require(std::fabs(review.Start + review.Luck - review.Loss - review.Points) < 1e-3);
    }
    for (int seat = 1; seat <= SeatCount; ++seat) {
        const SeatCourse& course = analysis.Seats[std::size_t(seat)];
        if (course.Whole)
            Require(!course.Points.empty() &&
                    std::fabs(course.Points.back().Value - course.FinalPoints) < 1e-3);
        (void)CourseWords(QStringLiteral("Anna"), course);
    }
    (void)SummaryLines(analysis);
    (void)Yardsticks(analysis);

    const RecordGames games = GamesOfRecord(moves, text);
    History history;
    history.Add(games);
    Require(history.Records + history.Skipped == 1);
    Require(games.Read || games.Persons.empty());
    for (const RecordGames::Seat& seat : games.Persons) {
        if (!seat.Whole)
            continue;
        const PersonGame& game = seat.Game;
        Require(std::fabs(game.Start + game.Luck - game.Loss - game.Points) < 1e-3);
        Require(game.Loss >= 0 && game.Decisions > 0);
    }
    for (const PersonHistory& person : history.Persons) {
        Require(person.Count() + person.Abandoned + person.Unfinished >= 1);
        Require(std::isfinite(person.MeanPoints()) && std::isfinite(person.PointsError()));
        Require(std::isfinite(person.MeanLossPerDecision()));
    }
    return 0;
}
