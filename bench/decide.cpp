#include "sim.h"

#include "computerplayer.h"
#include "game.h"
#include "random.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int FieldCount = CategoryCount + DiceCount + 1;

// One moment between two throws of the current seat's turn.
struct Situation {
    std::array<int, CategoryCount + 1> Cells{}; // [1..13]: -1 open, else the written value
    std::array<int, DiceCount + 1> Dice{};      // [1..5]
    int ThrowsLeft = 0;
};

// Chance that notes whether it was drawn: the hold decision draws only for its random die.
class DrawCountingRandom : public RandomSource {
public:
    int Draws = 0;
    void Reseed() override {}
    int Below(int bound) override {
        ++Draws;
        return source_.Below(bound);
    }

private:
    SeededRandomSource source_{1};
};

class NoPause : public Pacer {
public:
    void Pause(int) override {}
};

// Reads the 19 fields; on a fault, says what is wrong in `error`.
bool Parse(const std::string& line, Situation& situation, std::string& error) {
    std::istringstream fields(line);
    std::vector<long> numbers;
    std::string field;
    while (fields >> field) {
        char* end = nullptr;
        errno = 0;
        const long number = std::strtol(field.c_str(), &end, 10);
        if (errno != 0 || *end != '\0' || end == field.c_str()) {
            error = "'" + field + "' is not an integer";
            return false;
        }
        numbers.push_back(number);
    }
    if (numbers.size() != FieldCount) {
        error = "expected " + std::to_string(FieldCount) +
                " integers (13 category cells, 5 dice, throws left), found " +
                std::to_string(numbers.size());
        return false;
    }
    for (int c = 1; c <= CategoryCount; ++c) {
        const long value = numbers[c - 1];
        if (value < -1 || value > SecondQuobblePoints || !IsPossibleCellValue(c, int(value))) {
            error = "category " + std::to_string(c) + " cannot hold " + std::to_string(value);
            return false;
        }
        situation.Cells[c] = int(value);
    }
    for (int k = 1; k <= DiceCount; ++k) {
        const long face = numbers[CategoryCount + k - 1];
        if (face < 1 || face > 6) {
            error = "die " + std::to_string(k) + " shows " + std::to_string(face) +
                    ", a face is 1 to 6";
            return false;
        }
        situation.Dice[k] = int(face);
    }
    const long throwsLeft = numbers[FieldCount - 1];
    if (throwsLeft != 1 && throwsLeft != 2) {
        error = "throws left is " + std::to_string(throwsLeft) + ", it must be 1 or 2";
        return false;
    }
    situation.ThrowsLeft = int(throwsLeft);
    return true;
}

// A game whose current seat, a computer seat, stands in the situation.
void SetUp(Game& game, const Situation& situation) {
    game.Players[1] = {QStringLiteral("Computer"), false};
    game.CurrPlayer = 1;
    game.Round = 1;
    for (int c = 1; c <= CategoryCount; ++c)
        game.Sheets[1].Category(c) = situation.Cells[c];
    game.CalcTotals(1);
    for (int k = 1; k <= DiceCount; ++k)
        game.Dice[k] = {situation.Dice[k], false};
    game.ThrowsLeft = situation.ThrowsLeft;
}

// "<category> <value>" of the cell the decision changed, "0 0" when it wrote nothing.
std::string Written(const TScoreSheet& before, const TScoreSheet& after) {
    for (int c = 1; c <= CategoryCount; ++c)
        if (after.Category(c) != before.Category(c))
            return std::to_string(c) + " " + std::to_string(after.Category(c));
    return "0 0";
}

// Each decision is asked of its own copy of the situation, so none sees another's effect.
std::string Decide(const Situation& situation) {
    DrawCountingRandom random;
    NoPause pacer;

    std::string held;
    {
        Game game(random, pacer);
        SetUp(game, situation);
        ComputerPlayer(game).CompChooseHolds();
        for (int k = 1; k <= DiceCount; ++k)
            if (game.Dice[k].Held)
                held += (held.empty() ? "" : ",") + std::to_string(k);
        if (random.Draws > 0)
            held = "R";
        else if (held.empty())
            held = "-";
    }
    // Each decision starts from the same situation on a fresh game.
    const auto written = [&](bool (ComputerPlayer::*decision)()) {
        Game game(random, pacer);
        SetUp(game, situation);
        const TScoreSheet before = game.Sheets[1];
        (ComputerPlayer(game).*decision)();
        return Written(before, game.Sheets[1]);
    };
    const std::string chosen = written(&ComputerPlayer::CompChooseCategory);
    const std::string immediate = written(&ComputerPlayer::WriteImmediate);
    return "H " + held + " C " + chosen + " I " + immediate;
}

} // namespace

int RunDecide(std::istream& in, std::ostream& out, std::ostream& err) {
    int exitCode = 0;
    std::string line;
    for (long number = 1; std::getline(in, line); ++number) {
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue; // blank lines separate groups of situations
        Situation situation;
        std::string error;
        if (!Parse(line, situation, error)) {
            err << "quobble-sim decide: line " << number << ": " << error << '\n';
            exitCode = 1;
            continue;
        }
        out << Decide(situation) << '\n';
    }
    return exitCode;
}
