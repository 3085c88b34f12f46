#include "sim.h"

#include "computerplayer.h"
#include "game.h"
#include "random.h"
#include "situationline.h"

#include <array>
#include <istream>
#include <ostream>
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
    std::vector<long> numbers;
    if (!ReadIntegers(line, numbers, error))
        return false;
    if (numbers.size() != FieldCount) {
        error = "expected " + std::to_string(FieldCount) +
                " integers (13 category cells, 5 dice, throws left), found " +
                std::to_string(numbers.size());
        return false;
    }
    if (!ReadCellsAndDice(numbers, situation.Cells, situation.Dice, error))
        return false;
    const long throwsLeft = numbers[FieldCount - 1];
    if (throwsLeft != 1 && throwsLeft != 2) {
        error = "throws left is " + std::to_string(throwsLeft) + ", it must be 1 or 2";
        return false;
    }
    situation.ThrowsLeft = int(throwsLeft);
    bool open = false;
    for (int c = 1; c <= CategoryCount; ++c)
        open = open || situation.Cells[c] == -1;
    if (!open) {
        error = "every category is written, so the seat has no turn";
        return false;
    }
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
    return AnswerLines(in, out, err, "decide",
                       [](const std::string& line, std::string& answer, std::string& error) {
                           Situation situation;
                           if (!Parse(line, situation, error))
                               return false;
                           answer = Decide(situation);
                           return true;
                       });
}
