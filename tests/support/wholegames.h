#pragma once

// Whole games for the tests of the record and its review: a person who plays by a rule of
// thumb, and games of any kinds of seats played to their end or abandoned.

#include "fakes.h"
#include "memoryrecords.h"

#include "computerplayer.h"
#include "game.h"
#include "nullview.h"
#include "perfectplayer.h"
#include "random.h"
#include "record.h"
#include "scoring.h"

#include <QTest>

#include <array>

// A person who plays by a rule of thumb from the game's own chance: holds the most
// frequent face, writes the open category worth the most (with nothing that scores, a
// Quobble cell at 50 keeps its 50, else the first open category takes the 0), and now
// and then toggles a die twice, which decides nothing.
inline void PlayPersonTurn(Game& game, RandomSource& chance) {
    game.PersonThrows();
    while (game.ThrowsLeft() > 0 && chance.Below(4) != 0) {
        const FaceCounts counts = game.Counts();
        int keep = 1;
        for (int face = 2; face <= 6; ++face)
            if (counts.N[face] >= counts.N[keep])
                keep = face;
        if (chance.Below(3) == 0) {
            game.ToggleHold(1);
            game.ToggleHold(1);
        }
        for (int k = 1; k <= DiceCount; ++k)
            if ((game.Dice()[k].Value == keep) != game.Dice()[k].Held)
                game.ToggleHold(k);
        game.PersonThrows();
    }
    int best = 0;
    int bestValue = -1;
    for (int c = 1; c <= CategoryCount; ++c) {
        if (game.CategoryOpen(c) && game.CategoryValue(c) > bestValue) {
            best = c;
            bestValue = game.CategoryValue(c);
        }
    }
    QVERIFY(best != 0);
    if (bestValue == 0 &&
        game.Sheets()[game.CurrPlayer()].Category(Category::Quobble) == QuobblePoints)
        best = Category::Quobble;
    QVERIFY(game.Apply(TurnMove::Writing(best)));
}

// A whole game of the seats `kinds`, one letter a seat: 'H' a person playing by the rule
// of thumb, 'C' the computer player, 'P' perfect play; abandoned after that many turns,
// or played to its end for 0. A seat of perfect play is the computer's at the level
// Meister. Returns the game's record; `sheets` are the game's own.
inline GameRecord PlayGame(const PerfectPlay& play, int seed, const QString& kinds,
                           int abandonAfter, std::array<TScoreSheet, SeatCount + 1>& sheets) {
    SeededRandomSource random{std::uint64_t(seed)};
    SeededRandomSource person(std::uint64_t(seed) * 7919u);
    NoPause pacer;
    MemoryRecords records;
    Game game(random, pacer);
    for (int p = 1; p <= SeatCount; ++p)
        game.SetPlayer(p, {QStringLiteral("Spieler %1").arg(p), kinds[p - 1] == 'H',
                           kinds[p - 1] == 'P' ? ComputerLevel::Meister : ComputerLevel::Normal});
    game.SetRecordSink(&records);
    ComputerPlayer computer;
    PerfectPlayer perfect(play);
    game.NewGame();
    for (int turns = 0; game.Round() != RoundGameOver; ++turns) {
        if (turns == abandonAfter && abandonAfter > 0) {
            game.Abandon();
            break;
        }
        const QChar kind = kinds[game.CurrPlayer() - 1];
        if (kind == 'H')
            PlayPersonTurn(game, person);
        else
            game.PlayComputerTurn(kind == 'P' ? static_cast<SeatPlayer&>(perfect) : computer);
    }
    sheets = game.Sheets();
    return records.Kept.at(0);
}

// Whether the seat passed on a Quobble cell at 50 (wrote dice without five of a kind into
// it), and whether it played the make-up round.
inline bool Passed(const GameRecord& record, int seat) {
    for (const RecordedDecision& decision : record.Decisions) {
        if (decision.Seat != seat)
            continue;
        const SeatSituation& s = decision.Situation;
        if (decision.Move.Action == TurnMove::Kind::Write &&
            decision.Move.Write.Category == Category::Quobble &&
            s.Cells[Category::Quobble] == QuobblePoints &&
            !(s.Dice[1] == s.Dice[2] && s.Dice[2] == s.Dice[3] && s.Dice[3] == s.Dice[4] &&
              s.Dice[4] == s.Dice[5]))
            return true;
    }
    return false;
}
inline bool MadeUp(const GameRecord& record, int seat) {
    for (const RecordedDecision& decision : record.Decisions)
        if (decision.Seat == seat && decision.Situation.Round == LastRound)
            return true;
    return false;
}
