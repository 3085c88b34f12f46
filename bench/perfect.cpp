/*
 * Builds the perfect-play table and uses it in three ways: to print what a new seat can expect, to
 * answer situation lines with the best move and the runner-up, and to play seeded games in which
 * perfect and ordinary computer seats meet. The table is made before any line is read or game is
 * played, so its cost falls once per run and is timed apart from the games. The answer callback
 * and the perfect player only borrow it, so it has to outlive them. Final points gather in one
 * running tally per kind of seat, from which the printed lines are worked out.
 */
#include "sim.h"

#include "answerlines.h"
#include "computerplayer.h"
#include "game.h"
#include "nullview.h"
#include "perfectplayer.h"
#include "random.h"
#include "scoring.h"
#include "situationline.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Keeps the sign of a value that rounds to zero: -0.0000001 comes out as "-0.000000". The buffer
// leaves room for 24 characters before the point; snprintf would cut a longer number short, not
// overrun.
std::string Fixed(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

// "H 1,2,3 <value>", "H - <value>" or "W <category> <value>".
std::string Describe(const PerfectMove& move) {
    return ActionText(ToTurnMove(move)).toStdString() + " " + Fixed(move.Expected);
}

// Reads 19 or 20 fields: the 13 cells, the 5 dice, the throws left and perhaps the round.
bool Parse(const std::string& line, SeatSituation& situation, std::string& error) {
    std::vector<int> numbers;
    QString fault;
    // The text becomes integers first, so a word that is no number is reported as such and not as
    // a wrong count.
    if (!ReadIntegers(SituationFields(QString::fromStdString(line)), numbers, fault)) {
        error = fault.toStdString();
        return false;
    }
    constexpr std::size_t Fields = CategoryCount + DiceCount + 1;
    if (numbers.size() != Fields && numbers.size() != Fields + 1) {
        error = "expected 19 or 20 integers (13 category cells, 5 dice, throws left, "
                "round), found " +
                std::to_string(numbers.size());
        return false;
    }
    SituationForm form;
    // The count alone tells whether the line carries a round: 20 numbers do, 19 do not.
    form.WithRound = numbers.size() > Fields;
    if (!ReadSituation(numbers, 0, form, situation, fault)) {
        error = fault.toStdString();
        return false;
    }
    return true;
}

// The spread of one kind of seat's final points and the games it won.
struct Tally {
    // Running sums are enough for the mean and the deviation, so no list of points has to be kept,
    // however many games are played.
    double Sum = 0;
    double Squares = 0;
    std::int64_t Count = 0;
    std::int64_t Wins = 0;

    void Add(double points) {
        Sum += points;
        Squares += points * points;
        ++Count;
    }
    double Mean() const { return Sum / double(Count); }
    // The sample deviation, dividing by n - 1. Points of 200, 220 and 240 give Sum 660 and Squares
    // 146000, so (146000 - 145200) / 2 = 400 and the result is 20. The maximum keeps a difference
    // that rounding made slightly negative away from the square root. For a single value 0 / 0 is
    // NaN, and std::max with 0.0 as its first argument then returns 0.0.
    double Deviation() const {
        const double n = double(Count);
        return std::sqrt(std::max(0.0, (Squares - Sum * Sum / n) / (n - 1)));
    }
};

} // namespace

int RunValue(PerfectPlay::Rules rules, int threads, std::ostream& out) {
    const auto start = std::chrono::steady_clock::now();
    const auto play = PerfectPlay::Build(rules, threads);
    const double seconds = SecondsSince(start);
    out << "E " << Fixed(play->NewSeatValue()) << '\n';
    char text[64];
    std::snprintf(text, sizeof text, "time %.3f\n", seconds);
    out << text;
    return 0;
}

int RunBest(std::istream& in, std::ostream& out, std::ostream& err) {
    const auto play = PerfectPlay::Build();
    return AnswerLines(in, out, err, "best",
                       [&play](const std::string& line, std::string& answer, std::string& error) {
                           SeatSituation situation;
                           if (!Parse(line, situation, error))
                               return false;
                           // The answer relies on the moves coming best first and on there being
                           // at least one, since front() of an empty vector is undefined. A
                           // situation with a single move gets "-" as its runner-up.
                           const std::vector<PerfectMove> moves = play->Moves(situation);
                           answer = Describe(moves.front()) + " | " +
                                    (moves.size() > 1 ? Describe(moves[1]) : std::string("-"));
                           return true;
                       });
}

int RunPerfectGames(std::int64_t games, std::uint64_t seed, unsigned perfectSeats,
                    std::ostream& out) {
    const auto buildStart = std::chrono::steady_clock::now();
    const auto play = PerfectPlay::Build();
    const double buildSeconds = SecondsSince(buildStart);

    SeededRandomSource random(seed);
    NoPause pacer;
    NullGameView view;
    Game game(random, pacer);
    game.SetView(&view);
    std::string seatList;
    for (int p = 1; p <= SeatCount; ++p) {
        game.SetPlayer(p, {QStringLiteral("Seat %1").arg(p), false});
        // Bit p stands for seat p and bit 0 is not looked at: a mask of 6, binary 110, lists
        // "1,2".
        if ((perfectSeats >> p) & 1u)
            seatList += (seatList.empty() ? "" : ",") + std::to_string(p);
    }
    const auto isPerfect = [perfectSeats](int seat) { return (perfectSeats >> seat) & 1u; };
    ComputerPlayer computer;
    PerfectPlayer perfectPlayer(*play);

    Tally perfect;
    Tally computerSeats;
    const auto start = std::chrono::steady_clock::now();
    for (std::int64_t g = 0; g < games; ++g) {
        game.NewGame();
        // Each pass plays one whole turn. The loop depends on PlayComputerTurn moving the game on
        // before it returns, which is why the game gets a pacer without pauses.
        while (game.Round() != RoundGameOver) {
            if (isPerfect(game.CurrPlayer()))
                game.PlayComputerTurn(perfectPlayer);
            else
                game.PlayComputerTurn(computer);
        }
        // The sheets are read here, before the next NewGame. Each seat adds one value, so with two
        // perfect seats 100 games give that tally a Count of 200.
        for (int p = 1; p <= SeatCount; ++p)
            (isPerfect(p) ? perfect : computerSeats).Add(game.Sheets()[p][Cell::Points]);
        // One win is counted per game, so the two shares printed below add up to 100 % when both
        // kinds play, and seats of one kind share a single figure.
        ++(isPerfect(game.WinnerIndex()) ? perfect : computerSeats).Wins;
    }
    const double seconds = SecondsSince(start);

    char text[256];
    std::snprintf(text, sizeof text, "games         %lld, perfect seats %s, seed %llu\n",
                  static_cast<long long>(games), seatList.c_str(),
                  static_cast<unsigned long long>(seed));
    out << text;
    // A kind without seats prints no line; its mean would divide by zero.
    const auto line = [&](const char* name, const Tally& tally) {
        if (tally.Count == 0)
            return;
        // The standard error is the deviation over the root of the count: a deviation of 60 over
        // 400 results gives 3.
        std::snprintf(text, sizeof text,
                      "%-13s mean %.2f (standard error %.2f), standard deviation %.2f, "
                      "wins %.2f %% of games\n",
                      name, tally.Mean(), tally.Deviation() / std::sqrt(double(tally.Count)),
                      tally.Deviation(), 100.0 * double(tally.Wins) / double(games));
        out << text;
    };
    line("perfect", perfect);
    line("computer", computerSeats);
    std::snprintf(text, sizeof text, "expected      %.2f for a perfect seat\n",
                  play->NewSeatValue());
    out << text;
    std::snprintf(text, sizeof text, "time          %.3f s for the table, %.3f s for the games\n",
                  buildSeconds, seconds);
    out << text;
    return 0;
}
