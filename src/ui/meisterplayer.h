#pragma once

#include "computerplayer.h"
#include "player.h"

class AdviceSource;

// Plays a Meister seat by the table of perfect play behind the advice: after every throw the
// move the table values highest, as the level's average is measured. Its window begins the
// turn only once the table is ready (CanPlay). A table that fails during the turn (a stored
// file written over) leaves that decision to the default level, and the next turn waits for
// the table computed in its place; a table that can never come (the computation failed)
// leaves the whole seat to the default level.
class MeisterPlayer : public SeatPlayer {
public:
    explicit MeisterPlayer(AdviceSource& source)
        : source_(source) {}

    // Whether a turn may begin now. Asks the source for its table, which starts reading or
    // computing it; false while it is not there yet and its ready() is still to come.
    bool CanPlay();
    TurnMove Decide(const Game& game, RandomSource& random) override;

private:
    AdviceSource& source_;
    ComputerPlayer standIn_;
};
