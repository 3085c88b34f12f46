#include "planningplayer.h"

#include "game.h"

namespace {

// What a category kept open is worth on average over a game, by category ([1..13]; the
// upper ones are their face times this count of dice).
constexpr double UpperDiceKept = 2.8;
constexpr double Kept[14] = {0, 0, 0, 0, 0, 0, 0, 20, 12, 22, 28, 30, 18, 22};
// Each die of an upper category above or below three counts its face this often more
// while the bonus is open.
constexpr double TowardsBonus = 1.0;
constexpr int ParDice = 3;

FaceCounts CountsOf(const FaceTally& tally);

// What every throw is, counted once: the rules' values are looked up from here for every
// plan.
struct Throws {
    std::array<FaceCounts, ThrowKinds> Counts;
};

const Throws& TheThrows() {
    static const Throws* throws = [] {
        auto* made = new Throws();
        for (int r = 0; r < ThrowKinds; ++r)
            made->Counts[std::size_t(r)] = CountsOf(TallyOf(r));
        return made;
    }();
    return *throws;
}

FaceCounts CountsOf(const FaceTally& tally) {
    FaceCounts counts;
    for (int f = 1; f <= 6; ++f) {
        const int n = tally[std::size_t(f)];
        counts.N[std::size_t(f)] = n;
        counts.Sum += f * n;
        counts.MaxSame = std::max(counts.MaxSame, n);
        if (n > 0)
            counts.Faces |= 1u << f;
    }
    return counts;
}

} // namespace

PlanningPlayer::PlanningPlayer()
    : plan_(std::make_unique<TurnPlan>()) {
    // A first plan builds the tables every plan shares, so that no decision waits for them.
    CategoryCells open{};
    open.fill(-1);
    PlanTurn(open, false, *plan_);
}

PlanningPlayer::~PlanningPlayer() = default;

void PlanningPlayer::ValuesOf(const CategoryCells& cells, bool bonusSettled, WriteValues& values) {
    const qint32 quobbleCell = cells[Category::Quobble];
    const Throws& throws = TheThrows();
    for (int r = 0; r < ThrowKinds; ++r) {
        const FaceCounts& counts = throws.Counts[std::size_t(r)];
        auto& value = values[std::size_t(r)];
        value[0] = NotAllowed;
        for (int c = 1; c <= CategoryCount; ++c) {
            const qint32 cell = cells[std::size_t(c)];
            if (!CellTakesWrite(c, cell) || WriteKeepsFifty(c, cell, counts)) {
                value[std::size_t(c)] = NotAllowed;
                continue;
            }
            const int points = CategoryValue(c, counts, quobbleCell);
            if (c <= Category::Six) {
                const int dice = counts.N[std::size_t(c)];
                value[std::size_t(c)] = points - c * UpperDiceKept +
                                        (bonusSettled ? 0.0 : TowardsBonus * c * (dice - ParDice));
            } else if (IsQuobbleAtFifty(c, cell)) {
                value[std::size_t(c)] = points - QuobblePoints;
            } else {
                value[std::size_t(c)] = points - Kept[c];
            }
        }
    }
}

bool PlanningPlayer::BonusSettled(const TScoreSheet& sheet) {
    int total = 0;
    int open = 0;
    for (int c = Category::One; c <= Category::Six; ++c) {
        const qint32 cell = sheet.Category(c);
        if (cell == -1)
            open += DiceCount * c;
        else
            total += cell;
    }
    return total >= BonusThreshold || total + open < BonusThreshold;
}

void PlanningPlayer::PlanTurn(const CategoryCells& cells, bool bonusSettled, TurnPlan& plan) {
    static thread_local WriteValues values;
    ValuesOf(cells, bonusSettled, values);
    BestTurnPlan(values, plan);
}

TurnMove PlanningPlayer::Decide(const Game& game, RandomSource&) {
    const TScoreSheet& sheet = game.Sheets()[game.CurrPlayer()];
    const CategoryCells cells = CategoryCellsOf(sheet);
    const bool settled = BonusSettled(sheet);
    // The sheet does not change within a turn: one plan serves all its decisions.
    if (!planned_ || cells != plannedCells_ || settled != plannedSettled_) {
        PlanTurn(cells, settled, *plan_);
        plannedCells_ = cells;
        plannedSettled_ = settled;
        planned_ = true;
    }
    FaceTally tally{};
    for (int k = 1; k <= DiceCount; ++k)
        ++tally[std::size_t(game.Dice()[k].Value)];
    const int throwsLeft = std::clamp(game.ThrowsLeft(), 0, 2);
    const TurnChoice& choice =
        plan_->After[std::size_t(throwsLeft)][std::size_t(MultisetOf(tally))];
    if (choice.Category != 0)
        return TurnMove::Writing(choice.Category);
    // The dice held are the leftmost of each face the hold keeps.
    FaceTally keep = TallyOf(choice.Holds[0]);
    unsigned positions = 0;
    for (int k = 1; k <= DiceCount; ++k) {
        int& left = keep[std::size_t(game.Dice()[k].Value)];
        if (left > 0) {
            --left;
            positions |= 1u << k;
        }
    }
    HoldDecision hold;
    hold.HoldStep(positions);
    return TurnMove::Holding(hold);
}
