#pragma once

#include "decision.h"
#include "game.h"

// The computer's play for the seat whose turn it is. Its decisions only read the game and
// return values (a hold, a category); the game applies them with the same operations a
// person triggers, and only the game changes the state and tells the view.
class ComputerPlayer {
public:
    explicit ComputerPlayer(Game& game)
        : game_(game) {}

    // The pause after every throw and every hold decision, so the table can follow.
    static constexpr int PauseMs = 500;

    // One computer turn, the body of the computer-turn trigger: up to three throws, an
    // immediate write of a five of a kind, full house, big or small street, holds between
    // throws, a category after the last throw, and then the turn is passed on. The next
    // seat's turn is only armed (by NextPlayer), never played from in here.
    void PlayTurn();

    // --- The decisions, for the current seat of a game that has thrown this turn ---

    // The dice to keep for the next throw. Reseeds `random` first, as every hold decision
    // does, and draws from it only for the last resort of one die at random.
    static HoldDecision ChooseHolds(const Game& game, RandomSource& random);
    // The category for the dice after the last throw; none when no category is open.
    static WriteDecision ChooseCategory(const Game& game);
    // A five of a kind, full house, big or small street that is written as soon as it
    // shows, tried in that order; none when the dice show none that may be written.
    static WriteDecision ImmediateWrite(const Game& game);

    // --- Decide, then apply, on the game this player plays ---

    // Holds the chosen dice and shows them held at once. Expects thrown dice, none held.
    void CompChooseHolds();
    // Writes the dice after the last throw into the chosen category. True when PlaceScore
    // accepted it; false when no category was open.
    bool CompChooseCategory();
    // Writes an immediate combination; true when one was open and written.
    bool WriteImmediate();

private:
    Game& game_;
};
