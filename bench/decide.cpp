#include "sim.h"

#include "answerlines.h"
#include "computerplayer.h"
#include "game.h"
#include "nullview.h"
#include "random.h"
#include "situationline.h"

#include <array>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int FieldCount = CategoryCount + DiceCount + 1;

// Reads the 19 fields: the cells, the dice and the throws left, 1 or 2 (a hold decision
// follows); on a fault, says what is wrong in `error`.
bool Parse(const std::string& line, SeatSituation& situation, std::string& error) {
    std::vector<int> numbers;
    QString fault;
    if (!ReadIntegers(SituationFields(QString::fromStdString(line)), numbers, fault)) {
        error = fault.toStdString();
        return false;
    }
    if (numbers.size() != FieldCount) {
        error = "expected " + std::to_string(FieldCount) +
                " integers (13 category cells, 5 dice, throws left), found " +
                std::to_string(numbers.size());
        return false;
    }
    SituationForm form;
    form.FewestThrowsLeft = 1;
    form.WithRound = false;
    if (!ReadSituation(numbers, 0, form, situation, fault)) {
        error = fault.toStdString();
        return false;
    }
    return true;
}

// A game whose current seat, a computer seat, stands in the situation.
void SetUp(Game& game, const SeatSituation& situation) {
    GameState state = game.State();
    state.Players[1] = {QStringLiteral("Computer"), false};
    state.CurrPlayer = 1;
    state.Round = 1;
    for (int c = 1; c <= CategoryCount; ++c)
        state.Sheets[1].Category(c) = situation.Cells[std::size_t(c)];
    CalcTotals(state.Sheets[1]);
    for (int k = 1; k <= DiceCount; ++k)
        state.Dice[k] = {situation.Dice[std::size_t(k)], false};
    state.ThrowsLeft = situation.ThrowsLeft;
    game.SetUp(state);
}

// "<category> <value>": the category written and the value its cell then holds; "0 0" when
// nothing is written.
std::string Written(const Game& game, WriteDecision write) {
    if (write.None())
        return "0 0";
    const int value = WrittenValue(write.Category, game.Counts(), game.Sheets()[1]);
    return std::to_string(write.Category) + " " + std::to_string(value);
}

// The three decisions, each asked of the same situation; none of them changes it.
std::string Decide(const SeatSituation& situation) {
    SeededRandomSource random(1);
    NoPause pacer;
    Game game(random, pacer);
    SetUp(game, situation);

    const HoldDecision hold = ComputerPlayer::ChooseHolds(game, random);
    // One die at random: which one is chance.
    const std::string held = hold.DrawnPosition != 0
                                 ? std::string("H R")
                                 : ActionText(TurnMove::Holding(hold)).toStdString();
    return held + " C " + Written(game, ComputerPlayer::ChooseCategory(game)) + " I " +
           Written(game, ComputerPlayer::ImmediateWrite(game));
}

} // namespace

int RunDecide(std::istream& in, std::ostream& out, std::ostream& err) {
    return AnswerLines(in, out, err, "decide",
                       [](const std::string& line, std::string& answer, std::string& error) {
                           SeatSituation situation;
                           if (!Parse(line, situation, error))
                               return false;
                           answer = Decide(situation);
                           return true;
                       });
}
