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

// "<category> <value>": the category written and the value its cell then holds; "0 0" when
// nothing is written.
std::string Written(const Game& game, WriteDecision write) {
    if (write.None())
        return "0 0";
    const int value = WrittenValue(write.Category, game.Counts(), game.Sheets[1]);
    return std::to_string(write.Category) + " " + std::to_string(value);
}

// The three decisions, each asked of the same situation; none of them changes it.
std::string Decide(const Situation& situation) {
    SeededRandomSource random(1);
    NoPause pacer;
    Game game(random, pacer);
    SetUp(game, situation);

    const HoldDecision hold = ComputerPlayer::ChooseHolds(game, random);
    std::string held;
    if (hold.DrawnPosition != 0) {
        held = "R"; // one die at random: which one is chance
    } else {
        for (int k = 1; k <= DiceCount; ++k)
            if (hold.Holds(k))
                held += (held.empty() ? "" : ",") + std::to_string(k);
        if (held.empty())
            held = "-";
    }
    return "H " + held + " C " + Written(game, ComputerPlayer::ChooseCategory(game)) + " I " +
           Written(game, ComputerPlayer::ImmediateWrite(game));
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
