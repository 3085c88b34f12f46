#pragma once

#include "player.h"

// Plays a seat by perfect play: after every throw the move the table values highest.
class PerfectPlayer : public SeatPlayer {
public:
    explicit PerfectPlayer(const PerfectPlay& play)
        : play_(play) {}

    TurnMove Decide(const Game& game, RandomSource& random) override;

private:
    const PerfectPlay& play_;
};

// The move as the game takes it.
TurnMove ToTurnMove(const PerfectMove& move);
