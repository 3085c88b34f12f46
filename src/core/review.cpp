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

RecordReview ReviewRecord(const MoveTable& moves, const GameRecord& record) {
    RecordReview review;
    for (const RecordedDecision& decision : record.Decisions) {
        ReviewedDecision reviewed;
        if (!ReviewDecision(moves, decision, reviewed))
            continue;
        review.Decisions.push_back(reviewed);
        SeatReview& seat = review.Seats[std::size_t(decision.Seat)];
        ++seat.Decisions;
        seat.Loss += reviewed.Loss;
    }
    return review;
}

namespace {

// "5, 5 halten", "alle neu würfeln", "3er (6 Punkte)".
QString MoveWords(const TurnMove& move, const SeatSituation& situation) {
    if (move.Action == TurnMove::Kind::Write) {
        const int category = move.Write.Category;
        TDice dice;
        for (int k = 1; k <= DiceCount; ++k)
            dice[k].Value = situation.Dice[std::size_t(k)];
        TScoreSheet sheet;
        for (int c = 1; c <= CategoryCount; ++c)
            sheet.Category(c) = situation.Cells[std::size_t(c)];
        return WrittenWords(category, WrittenValue(category, FaceCounts::Of(dice), sheet));
    }
    return HoldWords(FaceList(situation.Dice, move.Hold.Positions));
}

} // namespace

QString ReviewText(const GameRecord& record, const RecordReview& review,
                   const std::optional<std::array<int, SeatCount + 1>>& points) {
    QStringList persons;
    for (int p = 1; p <= SeatCount; ++p)
        if (record.Players[p].Human && review.Seats[std::size_t(p)].Decisions > 0)
            persons << QString::number(p);
    if (persons.isEmpty())
        return QStringLiteral("In diesem Spiel hat keine Person entschieden.");
    // The text is wrapped where it shows: a number stays with its unit.
    QStringList text;
    for (const QString& seatText : persons) {
        const int seat = seatText.toInt();
        const SeatReview& sum = review.Seats[std::size_t(seat)];
        if (!text.isEmpty())
            text << QString();
        const QString& name = record.Players[seat].Name;
        text << (points ? QStringLiteral("%1: %2").arg(name, Unbroken(PointsWord((*points)[seat])))
                        : name);
        text << QStringLiteral("Verlust zum besten Spiel: %1")
                    .arg(Unbroken(DecimalPoints(sum.Loss) + QStringLiteral(" Punkte")));
        text << QStringLiteral("je Entscheidung: %1 (%2)")
                    .arg(DecimalPoints(sum.MeanLoss(), 2),
                         Unbroken(QStringLiteral("%1 Entscheidungen").arg(sum.Decisions)));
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
    return text.join(QLatin1Char('\n'));
}
