#pragma once

#include "game.h"
#include "perfectplay.h"

// The current seat's situation as perfect play reads it.
SeatSituation SituationOf(const Game& game);

// Plays the current seat's whole turn by perfect play, through the game's own operations
// (throws, holds, the write), and passes the turn on. The seat must be a human seat, whose
// holds stay as they are set.
void PlayPerfectTurn(Game& game, const PerfectPlay& play);
