#pragma once

#include "decision.h"
#include "perfectplay.h"

class Game;
class RandomSource;

// Whoever plays a seat's turn without the window's clicks: the computer player or
// perfect play. It only reads the game and returns its next move as a value; the game
// applies it (Game::PlayComputerTurn), so no player ever changes a die or a cell itself.
class SeatPlayer {
public:
    virtual ~SeatPlayer() = default;
    // The move for the current seat of a game whose turn has begun (the dice are thrown):
    // a hold and throw while throws are left, or a write. A write of category 0 says that
    // no category can take the dice; the turn passes on all the same. `random` is the
    // game's chance, for a player that draws.
    virtual TurnMove Decide(const Game& game, RandomSource& random) = 0;
};

// The current seat's turn as the table of perfect play takes it: its thirteen category
// cells, the dice, the throws left and the round.
SeatSituation SituationOf(const Game& game);
