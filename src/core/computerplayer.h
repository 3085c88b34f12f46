#pragma once

#include "decision.h"
#include "game.h"
#include "player.h"

// The computer player of the seat whose turn it is. Its decisions only read the game and
// return values (a hold, a category); the game applies them, and only the game changes
// the state and tells the view.
class ComputerPlayer : public SeatPlayer {
public:
    // After a throw: an immediate write of a five of a kind, full house, big or small
    // street; else a hold while throws are left; else a category for the last dice.
    TurnMove Decide(const Game& game, RandomSource& random) override;
    // The same decision for a seat's sheet and the dice as they lie, with `throwsLeft`
    // (0..2) after a throw: the game's own seat is not needed to decide.
    static TurnMove Decide(const TScoreSheet& sheet, const TDice& dice, int throwsLeft,
                           RandomSource& random);

    // --- The decisions, for the current seat of a game that has thrown this turn ---

    // The dice to keep for the next throw. Reseeds `random` first, as every hold decision
    // does, and draws from it only for the last resort of one die at random.
    static HoldDecision ChooseHolds(const Game& game, RandomSource& random);
    // The category for the dice after the last throw; none when no category is open.
    static WriteDecision ChooseCategory(const Game& game);
    // A five of a kind, full house, big or small street that is written as soon as it
    // shows, tried in that order; none when the dice show none that may be written.
    static WriteDecision ImmediateWrite(const Game& game);
};
