/*
 * Turns a table of perfect play into advice for the seat on turn, measures that seat's last
 * decision against the same table, and words both in German. The path for advice is CanAdvise,
 * then Best, which asks moves_ for the ranked moves of the situation, then AdviceText, which reads
 * the dice and sheet again and so needs the game unchanged since Best. LastDecision passes a
 * recorded decision and moves_ to ReviewDecision, and LastDecisionText words the result. The fault
 * texts build on one another, and an empty text stands for no fault all the way up.
 */
#include "adviser.h"

#include "perfectplayer.h"
#include "review.h"

#include <cerrno>

namespace {

// The table keeps its values in single precision: moves this close are worth the same.
constexpr double KeepEverythingTolerance = 0.01;

// Held counts from 1, like the dice. Any action but a hold is turned down before Held is read.
bool KeepsEverything(const PerfectMove& move) {
    if (move.Action != PerfectMove::HoldAndThrow)
        return false;
    for (int k = 1; k <= DiceCount; ++k)
        if (!move.Held[k])
            return false;
    return true;
}

} // namespace

std::unique_ptr<const Adviser> Adviser::Build(int threads, const std::atomic<bool>* stop) {
    // Shared rather than unique, because the lambda below goes into a std::function, which must be
    // copyable. Each copy of it keeps the table alive, so the table lives as long as the adviser
    // that asks it.
    std::shared_ptr<const PerfectPlay> table =
        PerfectPlay::Build(PerfectPlay::Rules::Quobble, threads, stop);
    if (!table)
        return nullptr;
    const std::size_t bytes = table->MemoryBytes();
    return std::make_unique<const Adviser>(
        [table](const SeatSituation& situation) { return table->Moves(situation); }, bytes);
}

bool Adviser::CanAdvise(const Game& game) {
    const int seat = game.CurrPlayer();
    // The order matters: the seat's range is checked before the seat is used as an index into the
    // players.
    if (seat < 1 || seat > SeatCount || !game.Players()[seat].Human || game.Round() < 1 ||
        game.Round() > LastRound || game.ThrowsLeft() < 0 || game.ThrowsLeft() > ThrowsPerTurn)
        return false;
    const TScoreSheet& sheet = game.Sheets()[seat];
    for (int c = 1; c <= CategoryCount; ++c)
        if (!IsPossibleCellValue(c, sheet.Category(c)))
            return false;
    if (StandingIn(CategoryCellsOf(sheet), game.Round()) != TurnStanding::Plays)
        return false;
    // Before the turn's first throw every die is blank; after it, none is.
    const bool blank = game.ThrowsLeft() == ThrowsPerTurn;
    // With all 3 throws left each die must read 0; with 2, 1 or 0 left each must read 1 to 6. A
    // mixture is turned down.
    for (int k = 1; k <= DiceCount; ++k) {
        const int face = game.Dice()[k].Value;
        if (blank ? face != 0 : (face < 1 || face > 6))
            return false;
    }
    return true;
}

Advice Adviser::Best(const Game& game) const {
    Q_ASSERT(CanAdvise(game));
    const std::vector<PerfectMove> moves = moves_(SituationOf(game));
    Q_ASSERT(!moves.empty());
    // The moves come best first, so the second is the only rival to look at. If keeping all five
    // is worth 250.004 and the next move 250.000, the next move is taken; at 249.98 the gap
    // exceeds the tolerance and keeping all five stays the advice.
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
        // Bit k stands for die k, as in Hold.Positions, and entry 0 of faces stays unused. With 6,
        // 6, 2, 6, 3 on the table, die 3 held and dice 1, 2 and 4 advised, released becomes 1 <<
        // 3, so the player is told to let the 2 go.
        for (int k = 1; k <= DiceCount; ++k) {
            faces[std::size_t(k)] = game.Dice()[k].Value;
            if (game.Dice()[k].Held && !advice.Move.Hold.Holds(k))
                released |= 1u << k;
        }
        move = HoldAndThrowWords(FaceList(faces, advice.Move.Hold.Positions),
                                 FaceList(faces, released));
        break;
    }
    case TurnMove::Kind::Write: {
        const int category = advice.Move.Write.Category;
        const TScoreSheet& sheet = game.Sheets()[game.CurrPlayer()];
        const FaceCounts counts = game.Counts();
        move = WriteWords(category, WrittenValue(category, counts, sheet),
                          WriteKeepsFifty(category, sheet.Category(category), counts));
        break;
    }
    }
    // The tip is wrapped above the tray: the points stay with their unit.
    return QStringLiteral("Bester Zug: ") + move + QStringLiteral(" – im Mittel ") +
           Unbroken(DecimalPoints(advice.Expected) + QStringLiteral(" Punkte")) +
           QStringLiteral(" am Ende");
}

// Searches the record from its end, passing over the other seats. In round 5 a decision from round
// 4 still counts, while one from round 3 ends the search, as those before it are older still.
std::optional<ReviewedDecision> Adviser::LastDecision(const Game& game) const {
    const std::vector<RecordedDecision>& decisions = game.Record().Decisions;
    for (auto decision = decisions.rbegin(); decision != decisions.rend(); ++decision) {
        if (decision->Seat != game.CurrPlayer())
            continue;
        // This turn's decisions, or the last turn's when none was made in this one yet.
        if (decision->Situation.Round < game.Round() - 1)
            break;
        ReviewedDecision reviewed;
        // A decision that cannot be measured ends the search too: going on would present an
        // earlier decision as the last one.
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
    // A best move that is not a write is worded as a hold, with the faces taken from the recorded
    // dice and not from those now on the table.
    const QString best =
        reviewed.Best.Action == TurnMove::Kind::Write
            ? WriteWords(reviewed.Best.Write.Category)
            : HoldWords(FaceList(reviewed.Decision.Situation.Dice, reviewed.Best.Hold.Positions));
    // Both texts go in through one call of arg, so a percent sign in either is not mistaken for a
    // place to fill.
    return QStringLiteral("Ihr letzter Zug: %1 unter dem besten (%2)")
        .arg(Unbroken(DecimalPoints(reviewed.Loss) + QStringLiteral(" Punkte")), best);
}

QString AdviceNotReadyText() {
    return QStringLiteral("Bester Zug wird berechnet …");
}

QString AdviceNotReadyText(const TableFault& fault) {
    const QString why = StoredTableUnusedText(fault);
    return why.isEmpty() ? AdviceNotReadyText() : AdviceNotReadyText() + QLatin1Char('\n') + why;
}

// Adds the full stop itself, which is why the reasons from TableFaultText come without one.
QString StoredTableUnusedText(const TableFault& fault) {
    const QString why = TableFaultText(fault);
    if (why.isEmpty())
        return QString();
    return QStringLiteral("Die gespeicherte Tabelle des besten Spiels ist nicht verwendbar: ") +
           why + QLatin1Char('.');
}

// The empty text for None is what the callers above test for, so no real fault may return one.
// Other, and a kind without a case here, get the general sentence at the end.
QString TableFaultText(const TableFault& fault) {
    using Kind = TableFault::Kind;
    switch (fault.What) {
    case Kind::None:
        return QString();
    case Kind::CannotOpen:
        // SystemCode is compared with errno values, and only for a file that could not be opened.
        // Codes other than these three get the general wording.
        if (fault.SystemCode == ENOENT)
            return QStringLiteral("Die Datei fehlt");
        if (fault.SystemCode == EACCES || fault.SystemCode == EPERM)
            return QStringLiteral("Der Zugriff auf die Datei ist verwehrt");
        return QStringLiteral("Die Datei lässt sich nicht öffnen");
    case Kind::NotAFile:
        return QStringLiteral("Sie ist keine gewöhnliche Datei");
    case Kind::Truncated:
        return QStringLiteral("Die Datei ist zu kurz");
    case Kind::TooLong:
        return QStringLiteral("Die Datei ist zu lang");
    case Kind::Foreign:
        return QStringLiteral("Die Datei ist keine solche Tabelle");
    case Kind::OtherVersion:
        return QStringLiteral("Sie gehört zu einer anderen Version des Spiels");
    case Kind::OtherRules:
        return QStringLiteral("Sie gilt für andere Regeln");
    case Kind::Damaged:
        return QStringLiteral("Die Datei ist beschädigt");
    case Kind::CannotRead:
        return QStringLiteral("Die Datei lässt sich nicht lesen");
    case Kind::Changed:
        return QStringLiteral("Die Datei wurde während des Spiels verändert");
    case Kind::Implausible:
        return QStringLiteral("Sie enthält einen Wert außerhalb des Möglichen");
    case Kind::Other:
        break;
    }
    return QStringLiteral("Sie lässt sich nicht laden");
}
