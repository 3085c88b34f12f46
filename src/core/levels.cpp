/*
 * Gives each computer level its texts, its player and its exact value. One table holds the menu
 * name and the id of each level, and the text functions and ParseLevel search it. For the value, a
 * level's way of deciding is wrapped as a TurnPolicy that fills a whole TurnPlan, and PolicyValue
 * works out the expected points from that; Meister alone reads its number from the table of
 * perfect play.
 */
#include "levels.h"

#include "computerplayer.h"
#include "greedyplayer.h"
#include "perfectplayer.h"
#include "planningplayer.h"
#include "policyvalue.h"

#include <vector>

namespace {

struct LevelText {
    ComputerLevel Level;
    const char* Id;
    const char* Name; // UTF-8
};

constexpr LevelText Texts[] = {
    {ComputerLevel::Einsteiger, "einsteiger", "Einsteiger"},
    {ComputerLevel::Normal, "normal", "Normal"},
    {ComputerLevel::Koenner, "koenner", "Könner"},
    {ComputerLevel::Meister, "meister", "Meister"},
};

const LevelText& TextOf(ComputerLevel level) {
    for (const LevelText& text : Texts)
        if (text.Level == level)
            return text;
    Q_ASSERT(false);
    // Index 1 is the entry of Normal, so a new order of the table has to keep this index in step.
    // Only a value without an entry gets here.
    return Texts[1];
}

// Answers every draw of a decision with each of its values in turn, so that a decision is
// taken once for every combination of answers, each with its chance.
class EveryDraw : public RandomSource {
public:
    void Reseed() override {}
    // Replays the answers on the path first and opens a new draw, at 0, only beyond its end. The
    // decision has to be repeatable: given the same answers it must ask for the same bounds again,
    // or the path no longer fits its draws.
    int Below(int bound) override {
        Q_ASSERT(bound >= 1);
        if (at_ < path_.size())
            return path_[at_++].Value;
        path_.push_back({0, bound});
        ++at_;
        return 0;
    }
    // The chance of the answers given since the last Next.
    double Chance() const {
        // The values of a draw are equally likely, so the chance is the product of 1/Bound:
        // answers to Below(2) and Below(3) together have 1/6. Without a draw it stays 1.
        double chance = 1;
        for (const Draw& draw : path_)
            chance /= draw.Bound;
        return chance;
    }
    // On to the next combination of answers; false once every one has been given.
    bool Next() {
        at_ = 0;
        // Counts up like an odometer whose last draw turns fastest. A draw that has used up its
        // values is dropped, since another earlier answer may lead to other draws. If Below(3) is
        // asked only after a 1 from Below(2), the passes are 0 with chance 1/2, then 1,0 and 1,1
        // and 1,2 with 1/6 each, which add up to 1.
        while (!path_.empty()) {
            if (++path_.back().Value < path_.back().Bound)
                return true;
            path_.pop_back();
        }
        return false;
    }

private:
    struct Draw {
        int Value;
        int Bound;
    };
    std::vector<Draw> path_;
    std::size_t at_ = 0;
};

using Decision = TurnMove (*)(const TScoreSheet&, const TDice&, int, RandomSource&);

// A level that decides throw by throw, asked for every throw of a turn start.
class DecisionPolicy : public TurnPolicy {
public:
    explicit DecisionPolicy(Decision decide)
        : decide_(decide) {}

    void Plan(const PolicyStart& start, TurnPlan& plan) const override {
        TScoreSheet sheet;
        for (int c = 1; c <= CategoryCount; ++c)
            sheet.Category(c) = start.Cells[std::size_t(c)];
        CalcTotals(sheet);
        for (int left = 0; left <= 2; ++left) {
            for (int r = 0; r < ThrowKinds; ++r) {
                // The dice from the lowest face to the highest.
                const FaceTally tally = TallyOf(r);
                TDice dice;
                int k = 1;
                for (int f = 1; f <= 6; ++f)
                    for (int n = 0; n < tally[std::size_t(f)]; ++n)
                        dice[k++].Value = f;
                TurnChoice& choice = plan.After[std::size_t(left)][std::size_t(r)];
                // Clears what the caller's plan held here, because the passes below add their
                // holds one by one.
                choice = TurnChoice();
                EveryDraw draws;
                do {
                    const TurnMove move = decide_(sheet, dice, left, draws);
                    if (move.Action == TurnMove::Kind::Write) {
                        // A decision that draws and then writes is not one a plan holds.
                        Q_ASSERT(choice.HoldCount == 0);
                        choice.Write(move.Write.Category);
                        // In a do-while loop this goes on to the condition, so draws.Next() still
                        // runs after a write.
                        continue;
                    }
                    // A plan knows a throw only by its faces, so the held positions become a
                    // tally: holding dice 3 to 5 of 1,1,5,5,5 counts three fives.
                    FaceTally kept{};
                    for (int d = 1; d <= DiceCount; ++d)
                        if (move.Hold.Holds(d))
                            ++kept[std::size_t(dice[d].Value)];
                    choice.AddHold(MultisetOf(kept), draws.Chance());
                } while (draws.Next());
            }
        }
    }

    // Both levels that decide throw by throw never look at the upper total.
    bool ReadsBonusSettled() const override { return false; }

private:
    Decision decide_;
};

// Fills the plan with the same PlanTurn that PlanningPlayer::Decide follows, so the value belongs
// to the moves the player makes.
class PlanningPolicy : public TurnPolicy {
public:
    void Plan(const PolicyStart& start, TurnPlan& plan) const override {
        CategoryCells cells{};
        for (int c = 1; c <= CategoryCount; ++c)
            cells[std::size_t(c)] = start.Cells[std::size_t(c)];
        PlanningPlayer::PlanTurn(cells, start.BonusSettled, plan);
    }
};

// Fits the greedy decision to the Decision signature. It draws nothing, so EveryDraw asks it once
// for each throw.
TurnMove GreedyDecision(const TScoreSheet& sheet, const TDice& dice, int throwsLeft,
                        RandomSource&) {
    return GreedyPlayer::Decide(sheet, dice, throwsLeft);
}

} // namespace

QString LevelMenuName(ComputerLevel level) {
    return QString::fromUtf8(TextOf(level).Name);
}

QString LevelSpokenName(ComputerLevel level) {
    return level == DefaultComputerLevel ? QString() : LevelMenuName(level);
}

QString PaceMenuName(ComputerPace pace) {
    switch (pace) {
    case ComputerPace::Designed:
        break;
    case ComputerPace::Fast:
        return QStringLiteral("schnell");
    case ComputerPace::FinalWriteOnly:
        return QStringLiteral("nur Einträge");
    }
    return QStringLiteral("normal");
}

QString LevelId(ComputerLevel level) {
    return QString::fromLatin1(TextOf(level).Id);
}

// The comparison heeds case: "meister" is found, "Meister" is not.
std::optional<ComputerLevel> ParseLevel(QStringView id) {
    for (const LevelText& text : Texts)
        if (id == QLatin1String(text.Id))
            return text.Level;
    return std::nullopt;
}

std::unique_ptr<SeatPlayer> MakeLevelPlayer(ComputerLevel level, const PerfectPlay* play) {
    switch (level) {
    case ComputerLevel::Einsteiger:
        return std::make_unique<GreedyPlayer>();
    case ComputerLevel::Normal:
        // Leaves the switch for the return at the end, which also serves a value that no case
        // names.
        break;
    case ComputerLevel::Koenner:
        return std::make_unique<PlanningPlayer>();
    case ComputerLevel::Meister:
        Q_ASSERT(play);
        return std::make_unique<PerfectPlayer>(*play);
    }
    return std::make_unique<ComputerPlayer>();
}

double LevelValue(ComputerLevel level, const PerfectPlay* play, int threads) {
    switch (level) {
    case ComputerLevel::Einsteiger:
        return PolicyValue(DecisionPolicy(GreedyDecision), threads);
    case ComputerLevel::Normal:
        break;
    case ComputerLevel::Koenner:
        return PolicyValue(PlanningPolicy(), threads);
    case ComputerLevel::Meister:
        Q_ASSERT(play);
        return play->NewSeatValue();
    }
    // The declared type picks the overload that takes a sheet and dice, not the one that takes a
    // Game.
    const Decision normal = &ComputerPlayer::Decide;
    return PolicyValue(DecisionPolicy(normal), threads);
}
