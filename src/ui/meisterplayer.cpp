#include "meisterplayer.h"

#include "advicesource.h"
#include "perfectplayer.h"

bool MeisterPlayer::CanPlay() {
    return source_.Request() || source_.Failed();
}

TurnMove MeisterPlayer::Decide(const Game& game, RandomSource& random) {
    if (const Adviser* table = source_.Request()) {
        try {
            const std::vector<PerfectMove> moves = table->Moves(SituationOf(game));
            if (!moves.empty() && moves.front().Action != PerfectMove::Throw)
                return ToTurnMove(moves.front());
        } catch (const PerfectPlay::ReadFailure&) {
            // The source has left the stored table for good and computes the table anew.
        }
    }
    return standIn_.Decide(game, random);
}
