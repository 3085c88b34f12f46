#include "perfectseat.h"

#include <cstdio>
#include <cstdlib>

SeatSituation SituationOf(const Game& game) {
    SeatSituation situation;
    const TScoreSheet& sheet = game.Sheets[game.CurrPlayer];
    for (int c = 1; c <= CategoryCount; ++c)
        situation.Cells[std::size_t(c)] = sheet.Category(c);
    for (int k = 1; k <= DiceCount; ++k)
        situation.Dice[std::size_t(k)] = game.Dice[k].Value;
    situation.ThrowsLeft = game.ThrowsLeft;
    situation.Round = game.Round;
    return situation;
}

void PlayPerfectTurn(Game& game, const PerfectPlay& play) {
    game.ThrowDice();
    for (;;) {
        const std::vector<PerfectMove> moves = play.Moves(SituationOf(game));
        if (moves.empty() || moves.front().Action == PerfectMove::Throw) {
            std::fprintf(stderr, "perfect play has no move after a throw\n");
            std::abort();
        }
        const PerfectMove& best = moves.front();
        if (best.Action == PerfectMove::Write) {
            if (!game.PlaceScore(game.CurrPlayer, best.Category)) {
                std::fprintf(stderr, "perfect play chose category %d, which was refused\n",
                             best.Category);
                std::abort();
            }
            game.NextPlayer();
            return;
        }
        for (int k = 1; k <= DiceCount; ++k)
            if (game.Dice[k].Held != best.Held[std::size_t(k)])
                game.ToggleHold(k);
        game.ThrowDice();
    }
}
