#pragma once

#include "game.h"
#include "perfectplay.h"

// Plays the current seat's whole turn by perfect play: the game applies each of the
// perfect player's moves, as for any computer seat, and passes the turn on.
void PlayPerfectTurn(Game& game, const PerfectPlay& play);
