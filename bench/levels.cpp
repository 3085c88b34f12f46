/*
 * Measures the computer levels in two ways: by the computed value of one level, and by games in
 * which each seat plays at a given level. In the games each seat's player is wrapped in a clock,
 * points and wins go into one tally per level after each game, and the clocks are added to the
 * tallies once all games are over. The PerfectPlay table is built only when Meister takes part,
 * and the players get a plain pointer to it, so it has to outlive them.
 */
#include "sim.h"

#include "game.h"
#include "nullview.h"
#include "random.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A seat's player with a clock around each decision.
class TimedPlayer : public SeatPlayer {
public:
    explicit TimedPlayer(std::unique_ptr<SeatPlayer> player)
        : player_(std::move(player)) {}
    // Passes the same game and random source on, so the clock changes no move. It reads elapsed
    // time, so a pause forced by other work on the machine also lands in Slowest.
    TurnMove Decide(const Game& game, RandomSource& random) override {
        const auto start = std::chrono::steady_clock::now();
        const TurnMove move = player_->Decide(game, random);
        const double seconds = SecondsSince(start);
        Seconds += seconds;
        Slowest = std::max(Slowest, seconds);
        ++Decisions;
        return move;
    }

    double Seconds = 0;
    double Slowest = 0;
    std::int64_t Decisions = 0;

private:
    std::unique_ptr<SeatPlayer> player_;
};

// One level's seats: the spread of their final points, their wins and their decisions.
struct LevelTally {
    ComputerLevel Level = DefaultComputerLevel;
    std::string Seats;
    double Sum = 0;
    double Squares = 0;
    // Counts seats times games: a level in two seats over 100 games reaches 200 here, while Wins
    // stays at 100 or less.
    std::int64_t Count = 0;
    std::int64_t Wins = 0;
    double Seconds = 0;
    double Slowest = 0;
    std::int64_t Decisions = 0;
};

} // namespace

int RunLevelValue(ComputerLevel level, int threads, std::ostream& out) {
    const auto start = std::chrono::steady_clock::now();
    // Stays null for every level but Meister, and LevelValue is then called with a null table.
    std::unique_ptr<const PerfectPlay> play;
    if (level == ComputerLevel::Meister)
        play = PerfectPlay::Build(PerfectPlay::Rules::Quobble, threads);
    const double value = LevelValue(level, play.get(), threads);
    const double seconds = SecondsSince(start);
    char text[96];
    std::snprintf(text, sizeof text, "E %.6f\ntime %.3f\n", value, seconds);
    out << text;
    return 0;
}

int RunLevelGames(std::int64_t games, std::uint64_t seed,
                  const std::array<ComputerLevel, SeatCount + 1>& levels, std::ostream& out) {
    std::unique_ptr<const PerfectPlay> play;
    // Entry 0 belongs to no seat, so the search starts at seat 1; otherwise a stray value there
    // could cause a needless build.
    if (std::count(levels.begin() + 1, levels.end(), ComputerLevel::Meister) > 0)
        play = PerfectPlay::Build();

    SeededRandomSource random(seed);
    NoPause pacer;
    NullGameView view;
    Game game(random, pacer);
    game.SetView(&view);
    // One entry more than there are seats, so that seat p is at index p; entry 0 stays null and is
    // not used.
    std::vector<std::unique_ptr<TimedPlayer>> players(SeatCount + 1);
    std::string levelList;
    std::vector<LevelTally> tallies;
    // Holds indices rather than pointers, because tallies may move its elements while it grows in
    // the loop below.
    std::array<std::size_t, SeatCount + 1> tallyOf{};
    for (int p = 1; p <= SeatCount; ++p) {
        game.SetPlayer(p, {QStringLiteral("Seat %1").arg(p), false});
        players[std::size_t(p)] =
            std::make_unique<TimedPlayer>(MakeLevelPlayer(levels[std::size_t(p)], play.get()));
        const std::string id = LevelId(levels[std::size_t(p)]).toStdString();
        levelList += (p > 1 ? "," : "") + id;
        // Seats of the same level share a tally: normal,meister,normal,normal gives a normal tally
        // with seats "1,3,4" and a meister tally with seat "2", and tallyOf is 0, 1, 0, 0 for
        // seats 1 to 4.
        auto known = std::find_if(tallies.begin(), tallies.end(), [&](const LevelTally& t) {
            return t.Level == levels[std::size_t(p)];
        });
        if (known == tallies.end()) {
            tallies.push_back({});
            tallies.back().Level = levels[std::size_t(p)];
            // Taken anew, since push_back invalidates the iterator found before.
            known = tallies.end() - 1;
        }
        known->Seats += (known->Seats.empty() ? "" : ",") + std::to_string(p);
        tallyOf[std::size_t(p)] = std::size_t(known - tallies.begin());
    }

    // Started after the table and the players are made, so their cost is not in the time of the
    // games.
    const auto start = std::chrono::steady_clock::now();
    for (std::int64_t g = 0; g < games; ++g) {
        game.NewGame();
        while (game.Round() != RoundGameOver)
            game.PlayComputerTurn(*players[std::size_t(game.CurrPlayer())]);
        for (int p = 1; p <= SeatCount; ++p) {
            LevelTally& tally = tallies[tallyOf[std::size_t(p)]];
            const double points = game.Sheets()[p][Cell::Points];
            tally.Sum += points;
            tally.Squares += points * points;
            ++tally.Count;
        }
        // One seat is credited per game, so the win percentages of all levels add up to 100 apart
        // from rounding.
        ++tallies[tallyOf[std::size_t(game.WinnerIndex())]].Wins;
    }
    const double seconds = SecondsSince(start);
    for (int p = 1; p <= SeatCount; ++p) {
        LevelTally& tally = tallies[tallyOf[std::size_t(p)]];
        const TimedPlayer& player = *players[std::size_t(p)];
        tally.Seconds += player.Seconds;
        tally.Slowest = std::max(tally.Slowest, player.Slowest);
        tally.Decisions += player.Decisions;
    }

    char text[320];
    std::snprintf(text, sizeof text, "games         %lld, levels %s, seed %llu\n",
                  static_cast<long long>(games), levelList.c_str(),
                  static_cast<unsigned long long>(seed));
    out << text;
    for (const LevelTally& tally : tallies) {
        const double n = double(tally.Count);
        const double mean = tally.Sum / n;
        // Sample deviation, dividing by n - 1: 200 and 300 give (130000 - 500 * 250) / 1 = 5000,
        // so about 70.7, and a standard error of 50. A single result gives 0 instead of 0 / 0.
        const double deviation =
            n > 1 ? std::sqrt(std::max(0.0, (tally.Squares - tally.Sum * mean) / (n - 1))) : 0.0;
        std::snprintf(text, sizeof text,
                      "%-13s seats %s, mean %.2f (standard error %.2f), standard deviation "
                      "%.2f, wins %.2f %% of games\n",
                      LevelId(tally.Level).toStdString().c_str(), tally.Seats.c_str(), mean,
                      deviation / std::sqrt(n), deviation,
                      100.0 * double(tally.Wins) / double(games));
        out << text;
    }
    for (const LevelTally& tally : tallies) {
        std::snprintf(text, sizeof text,
                      "time          %s: %.2f us a decision, the slowest %.1f us, over %lld "
                      "decisions\n",
                      LevelId(tally.Level).toStdString().c_str(),
                      1e6 * tally.Seconds / double(std::max<std::int64_t>(1, tally.Decisions)),
                      1e6 * tally.Slowest, static_cast<long long>(tally.Decisions));
        out << text;
    }
    std::snprintf(text, sizeof text, "time          %.3f s for the games\n", seconds);
    out << text;
    return 0;
}
