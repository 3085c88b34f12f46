#include "review.h"

#include "perfectplayer.h"
#include "scoring.h"
#include "wording.h"

#include <QStringList>

#include <algorithm>

namespace {

// The faces kept, sorted: the table tells holds apart by the faces they keep.
std::array<int, DiceCount> KeptFaces(const SeatSituation& situation,
                                     const std::array<bool, 6>& held) {
    std::array<int, DiceCount> faces{};
    for (int k = 1; k <= DiceCount; ++k)
        faces[std::size_t(k - 1)] = held[std::size_t(k)] ? situation.Dice[std::size_t(k)] : 0;
    std::sort(faces.begin(), faces.end());
    return faces;
}

bool SameMove(const SeatSituation& situation, const TurnMove& made, const PerfectMove& move) {
    if (made.Action == TurnMove::Kind::Write)
        return move.Action == PerfectMove::Write && move.Category == made.Write.Category;
    if (made.Action != TurnMove::Kind::HoldAndThrow || move.Action != PerfectMove::HoldAndThrow)
        return false;
    std::array<bool, 6> held{};
    for (int k = 1; k <= DiceCount; ++k)
        held[std::size_t(k)] = made.Hold.Holds(k);
    return KeptFaces(situation, held) == KeptFaces(situation, move.Held);
}

} // namespace

bool ReviewDecision(const MoveTable& moves, const RecordedDecision& decision,
                    ReviewedDecision& reviewed) {
    const std::vector<PerfectMove> possible = moves(decision.Situation);
    if (possible.empty())
        return false;
    const auto made = std::find_if(possible.begin(), possible.end(), [&](const PerfectMove& move) {
        return SameMove(decision.Situation, decision.Move, move);
    });
    if (made == possible.end())
        return false;
    reviewed.Decision = decision;
    reviewed.Value = made->Expected;
    reviewed.Best = ToTurnMove(possible.front());
    reviewed.BestValue = possible.front().Expected;
    // The move made is the best when it is worth as much, whatever order ties come in.
    if (reviewed.Value >= reviewed.BestValue) {
        reviewed.Best = decision.Move;
        reviewed.BestValue = reviewed.Value;
    }
    reviewed.Loss = reviewed.BestValue - reviewed.Value;
    return true;
}

namespace {

// What the seat could expect at the start of the decision's turn, before its first throw;
// false when the table has no value there.
bool TurnStartValue(const MoveTable& moves, const SeatSituation& situation, double& value) {
    SeatSituation start = situation;
    start.Dice = {};
    start.ThrowsLeft = ThrowsPerTurn;
    const std::vector<PerfectMove> possible = moves(start);
    if (possible.empty())
        return false;
    value = possible.front().Expected;
    return true;
}

// Whether `hold` is the seat's hold that led to `next`: the same turn one throw later, the
// dice held showing the same faces.
bool LedTo(const RecordedDecision& hold, const RecordedDecision& next) {
    const SeatSituation& before = hold.Situation;
    const SeatSituation& after = next.Situation;
    if (hold.Seat != next.Seat || hold.Move.Action != TurnMove::Kind::HoldAndThrow ||
        before.Cells != after.Cells || before.Round != after.Round ||
        before.ThrowsLeft != after.ThrowsLeft + 1)
        return false;
    for (int k = 1; k <= DiceCount; ++k)
        if (hold.Move.Hold.Holds(k) && before.Dice[std::size_t(k)] != after.Dice[std::size_t(k)])
            return false;
    return true;
}

// Sets Whole for the seats whose record goes from their first decision to the end of a
// finished game: the decisions play the game through to its end, and every decision of the
// seat was valued with its luck. No throw of such a seat comes after its last decision:
// each turn's first throw shows on the turn's first line, every turn ends in a write the
// record holds (a pass on a Quobble cell at 50 too), and a seat with no category left has
// no turn, in the make-up round nor before it.
void TellLuckApart(const GameRecord& record, RecordReview& review) {
    if (!record.Finished)
        return;
    std::array<TScoreSheet, SeatCount + 1> sheets{};
    QString error;
    bool ended = false;
    if (!ReplayRecord(record, sheets, error, &ended) || !ended)
        return;
    std::array<int, SeatCount + 1> recorded{};
    for (const RecordedDecision& decision : record.Decisions)
        ++recorded[std::size_t(decision.Seat)];
    std::array<bool, SeatCount + 1> allKnown{};
    allKnown.fill(true);
    for (const ReviewedDecision& decision : review.Decisions) {
        const std::size_t seat = std::size_t(decision.Decision.Seat);
        allKnown[seat] = allKnown[seat] && decision.LuckKnown;
    }
    for (int p = 1; p <= SeatCount; ++p) {
        SeatReview& seat = review.Seats[std::size_t(p)];
        seat.Whole = seat.Decisions > 0 && seat.Decisions == recorded[std::size_t(p)] &&
                     allKnown[std::size_t(p)];
        if (seat.Whole)
            seat.Points = sheets[p][Cell::Points];
    }
}

} // namespace

RecordReview ReviewRecord(const MoveTable& moves, const GameRecord& record) {
    RecordReview review;
    // Each seat's decision before, as reviewed (an index into review.Decisions), -1 none.
    std::array<int, SeatCount + 1> before;
    before.fill(-1);
    for (const RecordedDecision& decision : record.Decisions) {
        ReviewedDecision reviewed;
        if (!ReviewDecision(moves, decision, reviewed))
            continue;
        const std::size_t seatIndex = std::size_t(decision.Seat);
        const int previous = before[seatIndex];
        double value = 0; // what the seat could expect before the throw
        if (decision.Situation.ThrowsLeft == ThrowsPerTurn - 1) {
            reviewed.LuckKnown = TurnStartValue(moves, decision.Situation, value);
        } else if (previous >= 0 &&
                   LedTo(review.Decisions[std::size_t(previous)].Decision, decision)) {
            value = review.Decisions[std::size_t(previous)].Value;
            reviewed.LuckKnown = true;
        }
        if (reviewed.LuckKnown)
            reviewed.Luck = reviewed.BestValue - value;
        SeatReview& seat = review.Seats[seatIndex];
        if (seat.Decisions == 0)
            seat.Start = value;
        ++seat.Decisions;
        seat.Loss += reviewed.Loss;
        seat.Luck += reviewed.Luck;
        before[seatIndex] = int(review.Decisions.size());
        review.Decisions.push_back(reviewed);
    }
    TellLuckApart(record, review);
    for (SeatReview& seat : review.Seats)
        if (!seat.Whole)
            seat.Start = seat.Luck = 0;
    return review;
}

QString MoveWords(const TurnMove& move, const SeatSituation& situation) {
    if (move.Action == TurnMove::Kind::Write) {
        const int category = move.Write.Category;
        TDice dice;
        for (int k = 1; k <= DiceCount; ++k)
            dice[k].Value = situation.Dice[std::size_t(k)];
        TScoreSheet sheet;
        for (int c = 1; c <= CategoryCount; ++c)
            sheet.Category(c) = situation.Cells[std::size_t(c)];
        const FaceCounts counts = FaceCounts::Of(dice);
        return WrittenWords(category, WrittenValue(category, counts, sheet),
                            WriteKeepsFifty(category, sheet.Category(category), counts));
    }
    return HoldWords(FaceList(situation.Dice, move.Hold.Positions));
}

namespace {

// "Spieler 2 (Computer, Meister): 255 Punkte = 255,7 erwartet − 0,7 Würfelglück − 0,0 durch
// Entscheidungen, 0,00 Punkte je Entscheidung"; for a seat whose points are not told
// apart, its points where they are known and the cost of a decision.
QString ComputerSeatLine(const TPlayer& player, const SeatReview& sum,
                         const std::optional<int>& points) {
    const QString seat = ComputerSeatWords(player.Name, player.Level);
    const QString perDecision = PerDecisionWords(sum.MeanLoss());
    if (sum.Whole)
        return LuckApartWords(seat, sum.Points, sum.Start, sum.Loss) + QStringLiteral(", ") +
               perDecision;
    return seat + QStringLiteral(": ") +
           (points ? Unbroken(PointsWord(*points)) + QStringLiteral(", ") : QString()) +
           perDecision;
}

} // namespace

QString ReviewText(const GameRecord& record, const RecordReview& review,
                   const std::optional<std::array<int, SeatCount + 1>>& points) {
    QStringList persons;
    QStringList computers;
    for (int p = 1; p <= SeatCount; ++p) {
        if (review.Seats[std::size_t(p)].Decisions == 0)
            continue;
        (record.Players[p].Human ? persons : computers) << QString::number(p);
    }
    // The text is wrapped where it shows: a number stays with its unit.
    QStringList text;
    if (!record.Finished)
        text << AbandonedGameWords(record.Started);
    if (persons.isEmpty())
        text << QStringLiteral("In diesem Spiel hat keine Person entschieden.");
    bool firstPerson = true;
    for (const QString& seatText : persons) {
        const int seat = seatText.toInt();
        const SeatReview& sum = review.Seats[std::size_t(seat)];
        if (!firstPerson)
            text << QString();
        firstPerson = false;
        const QString& name = record.Players[seat].Name;
        if (sum.Whole) {
            text << LuckApartWords(name, sum.Points, sum.Start, sum.Loss);
        } else {
            text << (points
                         ? QStringLiteral("%1: %2").arg(name, Unbroken(PointsWord((*points)[seat])))
                         : name);
            text << QStringLiteral("Verlust zum besten Spiel: %1")
                        .arg(Unbroken(DecimalPoints(sum.Loss) + QStringLiteral(" Punkte")));
        }
        text << QStringLiteral("je Entscheidung: %1 (%2)")
                    .arg(DecimalPoints(sum.MeanLoss(), 2), Unbroken(DecisionsWord(sum.Decisions)));
        // Every decision that cost a tenth of a point or more, the costliest first.
        std::vector<const ReviewedDecision*> costly;
        for (const ReviewedDecision& decision : review.Decisions)
            if (decision.Decision.Seat == seat && decision.Loss >= 0.05)
                costly.push_back(&decision);
        std::stable_sort(
            costly.begin(), costly.end(),
            [](const ReviewedDecision* a, const ReviewedDecision* b) { return a->Loss > b->Loss; });
        text << (costly.empty()
                     ? QStringLiteral("Keine Entscheidung kostete 0,1\u00A0Punkte oder mehr.")
                     : QStringLiteral("Entscheidungen ab 0,1\u00A0Punkten Verlust, die teuerste "
                                      "zuerst; „im Mittel“ sind die am Ende erwarteten Punkte:"));
        for (const ReviewedDecision* decision : costly) {
            const SeatSituation& situation = decision->Decision.Situation;
            text << QStringLiteral("%1, %2: %3 (−%4)")
                        .arg(Unbroken(QStringLiteral("Runde %1").arg(situation.Round)),
                             Unbroken(QStringLiteral("%1. Wurf")
                                          .arg(ThrowsPerTurn - situation.ThrowsLeft)),
                             FaceList(situation.Dice, AllDice), DecimalPoints(decision->Loss));
            // Both moves with their worth: the loss is the difference.
            text << QStringLiteral("  gespielt: %1, %2")
                        .arg(MoveWords(decision->Decision.Move, situation),
                             Unbroken(QStringLiteral("im Mittel ") +
                                      DecimalPoints(decision->Value)));
            text << QStringLiteral("  besser: %1, %2")
                        .arg(MoveWords(decision->Best, situation),
                             Unbroken(QStringLiteral("im Mittel ") +
                                      DecimalPoints(decision->BestValue)));
        }
    }
    if (!computers.isEmpty())
        text << QString();
    for (const QString& seatText : computers) {
        const int seat = seatText.toInt();
        const SeatReview& sum = review.Seats[std::size_t(seat)];
        text << ComputerSeatLine(record.Players[seat], sum,
                                 points ? std::optional<int>((*points)[seat]) : std::nullopt);
    }
    return text.join(QLatin1Char('\n'));
}
