/*
 * Plays one turn through a PerfectPlayer made for that turn alone.
 */
#include "perfectseat.h"

#include "perfectplayer.h"

void PlayPerfectTurn(Game& game, const PerfectPlay& play) {
    PerfectPlayer player(play);
    game.PlayComputerTurn(player);
}
