/*
 * Plays whole games between computer seats and prints their speed and the spread of their results.
 * One Game and one random source serve the whole run, so each game draws on from where the last
 * one stopped. The sums grow game by game and become averages only at the end, which needs at
 * least one game, since games and turns are divisors.
 */
#include "sim.h"

#include "computerplayer.h"
#include "game.h"
#include "nullview.h"
#include "random.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <ostream>

int RunGames(std::int64_t games, std::uint64_t seed, std::ostream& out) {
    SeededRandomSource random(seed);
    NoPause pacer;
    NullGameView view;
    Game game(random, pacer);
    game.SetView(&view);
    for (int p = 1; p <= SeatCount; ++p)
        game.SetPlayer(p, {QStringLiteral("Computer %1").arg(p), false});
    ComputerPlayer computer;

    std::int64_t turns = 0;
    std::int64_t bonuses = 0;
    std::int64_t secondQuobbles = 0;
    std::int64_t makeUpGames = 0;
    double pointsSum = 0;
    double pointsSquares = 0;

    // The speed is taken from the processor time the program used, so that other work on
    // a shared machine does not count against it; the wall-clock time is shown beside it.
    const std::clock_t cpuStart = std::clock();
    const auto wallStart = std::chrono::steady_clock::now();
    for (std::int64_t g = 0; g < games; ++g) {
        game.NewGame();
        bool makeUpRound = false;
        // Every seat is the computer's, so each armed turn is simply played next.
        while (game.Round() != RoundGameOver) {
            // Looked at before the turn and remembered, because the turn may end the game and
            // Round() then says RoundGameOver.
            makeUpRound = makeUpRound || game.Round() == LastRound;
            game.PlayComputerTurn(computer);
            ++turns;
        }
        makeUpGames += makeUpRound;
        for (int p = 1; p <= SeatCount; ++p) {
            const TScoreSheet& sheet = game.Sheets()[p];
            const double points = sheet[Cell::Points];
            pointsSum += points;
            // The sum and the sum of squares give the deviation without keeping the points: 200
            // and 300 make 500 and 130000, so a mean of 250, a variance of 65000 - 62500 = 2500
            // and a deviation of 50.
            pointsSquares += points * points;
            bonuses += sheet[Cell::Bonus] > 0;
            secondQuobbles += sheet[Cell::Quobble] == SecondQuobblePoints;
        }
    }
    const double seconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;

    const double seatGames = double(games) * SeatCount;
    const double mean = pointsSum / seatGames;
    // Rounding can leave a difference just below zero when the points hardly vary, and its square
    // root would be NaN.
    const double variance = std::max(0.0, pointsSquares / seatGames - mean * mean);
    char text[768];
    std::snprintf(text, sizeof text,
                  "games         %lld, four computer seats, seed %llu\n"
                  "time          %.3f s of processor time on one core (%.3f s wall clock)\n"
                  "speed         %.0f games/s, %.1f ns per turn (%.2f turns a game)\n"
                  "points        mean %.2f, standard deviation %.2f (a seat's final Points)\n"
                  "bonus         %.2f %% of seat-games\n"
                  "Quobble 150   %.3f %% of seat-games\n"
                  "round 14      %.3f %% of games\n",
                  static_cast<long long>(games), static_cast<unsigned long long>(seed), seconds,
                  wall.count(), double(games) / seconds, seconds * 1e9 / double(turns),
                  double(turns) / double(games), mean, std::sqrt(variance),
                  100.0 * double(bonuses) / seatGames, 100.0 * double(secondQuobbles) / seatGames,
                  100.0 * double(makeUpGames) / double(games));
    out << text;
    return 0;
}
