#pragma once

#include "turnplan.h"

#include <array>

// A turn start as a policy is told it: what the exact value of a policy can tell apart.
// The value is kept for the same turn starts as the table of perfect play keeps, so a
// policy's choices may depend on the categories never written, the Quobble cell and
// whether the bonus is settled (the upper total 63 or more, or too low to reach 63 with
// the upper categories left), but not on the upper total beyond that, the round or the
// turns left.
struct PolicyStart {
    // [1..13]: -1 never written; a written category holds 0, the Quobble cell 0 (closed:
    // also for a 150) or 50.
    std::array<int, 14> Cells{};
    bool BonusSettled = false;
};

// A way to play a seat whose choices the exact value follows turn by turn.
class TurnPolicy {
public:
    virtual ~TurnPolicy() = default;
    // The plan of a turn from `start`: after every throw, the write or the hold (with the
    // chance of each when the policy draws). Called from several threads at once when the
    // value is computed on several.
    virtual void Plan(const PolicyStart& start, TurnPlan& plan) const = 0;
    // Whether the plans look at PolicyStart::BonusSettled; a policy that does not is
    // planned once for both and valued for all upper totals at once.
    virtual bool ReadsBonusSettled() const { return true; }
};

// The exact expected final points of a new seat that plays by the policy, by the backward
// induction of perfect play with each maximum replaced by the policy's choice: about 1.5 s
// on one core. A write into a category that does not take the throw, or a hold of dice
// the throw does not show, is a fault of the policy.
// @throws std::logic_error for such a plan.
double PolicyValue(const TurnPolicy& policy, int threads = 1);
