/*
 * Turns a sheet and a throw into one move by trying rules in order, each reached only when the one
 * before gave no move. A category that may not be written counts as -1 throughout, so the same
 * comparison that ranks values also skips it.
 */
#include "greedyplayer.h"

#include "game.h"

TurnMove GreedyPlayer::Decide(const Game& game, RandomSource&) {
    return Decide(game.Sheets()[game.CurrPlayer()], game.Dice(), game.ThrowsLeft());
}

TurnMove GreedyPlayer::Decide(const TScoreSheet& sheet, const TDice& dice, int throwsLeft) {
    const FaceCounts counts = FaceCounts::Of(dice);
    const qint32 quobbleCell = sheet.Category(Category::Quobble);
    const auto worth = [&](int category) {
        return CategoryOpen(category, sheet, counts) ? CategoryValue(category, counts, quobbleCell)
                                                     : -1;
    };

    // 0 means nothing found. The strict comparison with 0 also passes over an open category worth
    // nothing.
    int best = 0;
    int bestValue = 0;
    for (int c :
         {Category::Quobble, Category::BigStreet, Category::SmallStreet, Category::FullHouse}) {
        if (worth(c) > bestValue) {
            best = c;
            bestValue = worth(c);
        }
    }
    if (best != 0)
        return TurnMove::Writing(best);

    if (throwsLeft > 0) {
        int face = 6;
        // A tie leaves the higher face in place: with 2 2 5 5 1 the search moves from 6 to 5 and
        // stays there.
        for (int f = 5; f >= 1; --f)
            if (counts.N[f] > counts.N[face])
                face = f;
        HoldDecision hold;
        unsigned positions = 0;
        for (int k = 1; k <= DiceCount; ++k)
            if (dice[k].Value == face)
                positions |= 1u << k;
        hold.HoldStep(positions);
        return TurnMove::Holding(hold);
    }

    best = 0;
    // Starting at -1 lets an open category worth 0 win, while one that may not be written never
    // does.
    bestValue = -1;
    for (int c = 1; c <= CategoryCount; ++c) {
        if (worth(c) > bestValue) {
            best = c;
            bestValue = worth(c);
        }
    }
    return TurnMove::Writing(best);
}
