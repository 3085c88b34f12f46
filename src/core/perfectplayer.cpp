/*
 * Lets the table of perfect play decide for a seat: the current seat's cells, dice, throws left
 * and round are copied into a SeatSituation, the table lists its moves for it, and the first one
 * is translated into the TurnMove that the game applies.
 */
#include "perfectplayer.h"

#include "game.h"

SeatSituation SituationOf(const Game& game) {
    SeatSituation situation;
    const TScoreSheet& sheet = game.Sheets()[game.CurrPlayer()];
    for (int c = 1; c <= CategoryCount; ++c)
        situation.Cells[std::size_t(c)] = sheet.Category(c);
    for (int k = 1; k <= DiceCount; ++k)
        situation.Dice[std::size_t(k)] = game.Dice()[k].Value;
    situation.ThrowsLeft = game.ThrowsLeft();
    situation.Round = game.Round();
    return situation;
}

TurnMove ToTurnMove(const PerfectMove& move) {
    switch (move.Action) {
    case PerfectMove::Throw:
        return TurnMove::FirstThrow();
    case PerfectMove::HoldAndThrow: {
        HoldDecision hold;
        for (int k = 1; k <= DiceCount; ++k)
            if (move.Held[std::size_t(k)])
                hold.Hold(k);
        return TurnMove::Holding(hold);
    }
    case PerfectMove::Write:
        break;
    }
    return TurnMove::Writing(move.Category);
}

TurnMove PerfectPlayer::Decide(const Game& game, RandomSource&) {
    const std::vector<PerfectMove> moves = play_.Moves(SituationOf(game));
    // The front move is taken as the best. A first throw cannot be the answer, because Decide is
    // asked only after the dice are thrown.
    Q_ASSERT(!moves.empty() && moves.front().Action != PerfectMove::Throw);
    return ToTurnMove(moves.front());
}
