#pragma once

// A finished game's record to keep, read and count: Spieler 1 a person, the others the
// computer, `decisions` copies of seat 1's first decision (a write of 3er after a throw of
// 3 3 5 2 6), lasting `seconds`. A whole game's record holds about 150 decisions.

#include "record.h"

#include <QDateTime>

inline GameRecord SampleRecord(const QDateTime& started, int decisions = 1, int seconds = 600,
                               TurnMove move = TurnMove::Writing(Category::Three)) {
    GameRecord record;
    record.Started = started;
    record.Ended = started.addSecs(seconds);
    record.Finished = true;
    for (int p = 1; p <= SeatCount; ++p)
        record.Players[p] = {QStringLiteral("Spieler %1").arg(p), p == 1};
    RecordedDecision decision;
    decision.Seat = 1;
    for (int c = 1; c <= CategoryCount; ++c)
        decision.Situation.Cells[std::size_t(c)] = -1;
    decision.Situation.Dice = {0, 3, 3, 5, 2, 6};
    decision.Situation.ThrowsLeft = 2;
    decision.Situation.Round = 1;
    decision.Move = move;
    record.Decisions.assign(std::size_t(decisions), decision);
    return record;
}
