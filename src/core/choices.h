#pragma once

#include "types.h"

#include <QString>

#include <array>

// What the players chose beyond the designed game, kept for the next game and between
// runs: the level of each seat when the computer plays it, and the pace of computer turns.
// A player who never chooses has the defaults, and sees the designed game.
struct GameChoices {
    std::array<ComputerLevel, SeatCount + 1> Levels{ComputerLevel::Normal, ComputerLevel::Normal,
                                                    ComputerLevel::Normal, ComputerLevel::Normal,
                                                    ComputerLevel::Normal}; // [1..4]
    ComputerPace Pace = ComputerPace::Designed;
    bool operator==(const GameChoices& other) const {
        return Levels == other.Levels && Pace == other.Pace;
    }
    bool operator!=(const GameChoices& other) const { return !(*this == other); }
};

// Where the choices are kept (a small file beside the high-score table).
class ChoicesStore {
public:
    virtual ~ChoicesStore() = default;
    // The choices kept; the defaults when there are none. A file that cannot be used (damaged,
    // foreign, too large, not a file, a level this version does not know) gives the
    // defaults for what it cannot give, is left as it is, and its cause is put in `notice`
    // for the players (empty when there is nothing to tell).
    virtual GameChoices Load(QString& notice) = 0;
    // Keeps the choices. @throws StorageError when they cannot be kept.
    virtual void Save(const GameChoices& choices) = 0;
};
