#pragma once

#include "player.h"
#include "scoring.h"
#include "turnplan.h"

#include <memory>

// The skilled way: each turn is planned whole, every hold of all three throws weighed
// exactly, against a simple value of what the turn writes. That value is the points the
// write makes less what the category is worth kept open on average (so a poor throw is
// given up where it costs least), and, while the bonus is still to be decided, each die of
// an upper category above or below three of its face counts its face once more (three of
// each face reach the 63). A five of a kind into a Quobble cell at 50 counts the 100 it
// adds. It never draws, and never uses a turn on a Quobble cell at 50 without a five of a
// kind.
class PlanningPlayer : public SeatPlayer {
public:
    PlanningPlayer();
    ~PlanningPlayer() override;

    // Plans the turn at its first decision and follows the plan for the turn's others.
    TurnMove Decide(const Game& game, RandomSource& random) override;

    // What writing each throw into each category is worth to the plan, for the category
    // cells of a sheet ([1..13]) and whether its bonus is settled.
    static void ValuesOf(const CategoryCells& cells, bool bonusSettled, WriteValues& values);
    // Whether the sheet's bonus is decided: its upper total has reached 63, or cannot reach
    // it with the upper categories still open.
    static bool BonusSettled(const TScoreSheet& sheet);
    // The plan for a sheet's turn.
    static void PlanTurn(const CategoryCells& cells, bool bonusSettled, TurnPlan& plan);

private:
    std::unique_ptr<TurnPlan> plan_;
    CategoryCells plannedCells_{};
    bool plannedSettled_ = false;
    bool planned_ = false;
};
