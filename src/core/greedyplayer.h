#pragma once

#include "player.h"
#include "scoring.h"

// The beginner's way: what shows is taken. A five of a kind, street or full house that may
// be written is written at once (the most it is worth first); between throws the dice of
// the face shown most often are held (of two such faces the higher one); after the last
// throw the open category worth the most takes the dice, Chance included (of equal values
// the lowest category, so an unlucky throw gives up the ones first). It never draws.
class GreedyPlayer : public SeatPlayer {
public:
    TurnMove Decide(const Game& game, RandomSource& random) override;
    // The decision for the sheet and the dice after a throw with `throwsLeft` (0..2).
    static TurnMove Decide(const TScoreSheet& sheet, const TDice& dice, int throwsLeft);
};
