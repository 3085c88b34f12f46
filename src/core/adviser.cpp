#include "adviser.h"

#include "perfectplayer.h"
#include "review.h"

namespace {

// The table keeps its values in single precision: moves this close are worth the same.
constexpr double KeepEverythingTolerance = 0.01;

bool KeepsEverything(const PerfectMove& move) {
    if (move.Action != PerfectMove::HoldAndThrow)
        return false;
    for (int k = 1; k <= DiceCount; ++k)
        if (!move.Held[k])
            return false;
    return true;
}

} // namespace

std::unique_ptr<const Adviser> Adviser::Build(int threads) {
    std::shared_ptr<const PerfectPlay> table =
        PerfectPlay::Build(PerfectPlay::Rules::Quobble, threads);
    const std::size_t bytes = table->MemoryBytes();
    return std::make_unique<const Adviser>(
        [table](const SeatSituation& situation) { return table->Moves(situation); }, bytes);
}

bool Adviser::CanAdvise(const Game& game) {
    const int seat = game.CurrPlayer;
    if (seat < 1 || seat > SeatCount || !game.Players[seat].Human || game.Round < 1 ||
        game.Round > LastRound || game.ThrowsLeft < 0 || game.ThrowsLeft > ThrowsPerTurn)
        return false;
    const TScoreSheet& sheet = game.Sheets[seat];
    for (int c = 1; c <= CategoryCount; ++c)
        if (!IsPossibleCellValue(c, sheet.Category(c)))
            return false;
    if (StandingIn(CategoryCellsOf(sheet), game.Round) != TurnStanding::Plays)
        return false;
    // Before the turn's first throw every die is blank; after it, none is.
    const bool blank = game.ThrowsLeft == ThrowsPerTurn;
    for (int k = 1; k <= DiceCount; ++k) {
        const int face = game.Dice[k].Value;
        if (blank ? face != 0 : (face < 1 || face > 6))
            return false;
    }
    return true;
}

Advice Adviser::Best(const Game& game) const {
    Q_ASSERT(CanAdvise(game));
    const std::vector<PerfectMove> moves = moves_(SituationOf(game));
    Q_ASSERT(!moves.empty());
    const PerfectMove* best = &moves.front();
    // Keeping all five dice only spends a throw: it is never worth more than the best other
    // move, and ties with it but for the table's rounding. That move says more.
    if (KeepsEverything(*best) && moves.size() > 1 &&
        moves[1].Expected >= best->Expected - KeepEverythingTolerance)
        best = &moves[1];
    return {ToTurnMove(*best), best->Expected};
}

QString AdviceText(const Advice& advice, const Game& game) {
    QString move;
    switch (advice.Move.Action) {
    case TurnMove::Kind::Throw:
        move = FirstThrowWords();
        break;
    case TurnMove::Kind::HoldAndThrow: {
        DiceFaces faces{};
        unsigned released = 0; // held now, but not kept by the advice
        for (int k = 1; k <= DiceCount; ++k) {
            faces[std::size_t(k)] = game.Dice[k].Value;
            if (game.Dice[k].Held && !advice.Move.Hold.Holds(k))
                released |= 1u << k;
        }
        move = HoldAndThrowWords(FaceList(faces, advice.Move.Hold.Positions),
                                 FaceList(faces, released));
        break;
    }
    case TurnMove::Kind::Write: {
        const int category = advice.Move.Write.Category;
        const TScoreSheet& sheet = game.Sheets[game.CurrPlayer];
        const FaceCounts counts = game.Counts();
        move = WriteWords(category, WrittenValue(category, counts, sheet),
                          WriteKeepsFifty(category, sheet.Category(category), counts));
        break;
    }
    }
    return QStringLiteral("Bester Zug: ") + move + QStringLiteral(" – im Mittel ") +
           Points(advice.Expected) + QStringLiteral(" Punkte am Ende");
}

std::optional<ReviewedDecision> Adviser::LastDecision(const Game& game) const {
    const std::vector<RecordedDecision>& decisions = game.Record().Decisions;
    for (auto decision = decisions.rbegin(); decision != decisions.rend(); ++decision) {
        if (decision->Seat != game.CurrPlayer)
            continue;
        // This turn's decisions, or the last turn's when none was made in this one yet.
        if (decision->Situation.Round < game.Round - 1)
            break;
        ReviewedDecision reviewed;
        if (!ReviewDecision(moves_, *decision, reviewed))
            break;
        return reviewed;
    }
    return std::nullopt;
}

QString LastDecisionText(const ReviewedDecision& reviewed) {
    // Smaller losses are the table's rounding or too small to be worth a word.
    if (reviewed.Loss < 0.1)
        return QString();
    const QString best =
        reviewed.Best.Action == TurnMove::Kind::Write
            ? WriteWords(reviewed.Best.Write.Category)
            : HoldWords(FaceList(reviewed.Decision.Situation.Dice, reviewed.Best.Hold.Positions));
    return QStringLiteral("Ihr letzter Zug: %1 Punkte unter dem besten (%2)")
        .arg(Points(reviewed.Loss), best);
}

QString AdviceNotReadyText() {
    return QStringLiteral("Bester Zug wird berechnet …");
}
