#pragma once

#include "player.h"

#include <QString>
#include <QStringView>

#include <array>
#include <memory>
#include <optional>

constexpr std::array<ComputerLevel, 4> ComputerLevels{ComputerLevel::Einsteiger,
                                                      ComputerLevel::Normal, ComputerLevel::Koenner,
                                                      ComputerLevel::Meister};
constexpr ComputerLevel DefaultComputerLevel = ComputerLevel::Normal;

// The level as a menu lists it: "Einsteiger", "Normal", "Könner", "Meister".
QString LevelMenuName(ComputerLevel level);
// What a screen reader adds to a computer seat's name ("Computer, Meister"): the menu's
// name, and empty for the default level, whose seat is plainly "Computer".
QString LevelSpokenName(ComputerLevel level);
// The pace as a menu lists it: "normal", "schnell", "nur Einträge".
QString PaceMenuName(ComputerPace pace);
// The level's id in files and on the command line, plain ASCII that never changes:
// "einsteiger", "normal", "koenner", "meister".
QString LevelId(ComputerLevel level);
// The level with this id, exactly as LevelId writes it; none for any other text (also an
// id of a level this version does not know).
std::optional<ComputerLevel> ParseLevel(QStringView id);

// The player of a computer seat of the level. Meister plays by `play`, which must be given
// and outlive the player; the other levels do not use it.
std::unique_ptr<SeatPlayer> MakeLevelPlayer(ComputerLevel level, const PerfectPlay* play);

// The exact expected final points of a new seat of the level: its policy valued over every
// turn start as the table of perfect play is computed (a draw enters with its chance), on
// `threads` threads; about 1.5 s on one. Meister's is the table's own value of a new
// seat, read from `play` (which must be given for it).
double LevelValue(ComputerLevel level, const PerfectPlay* play, int threads = 1);
