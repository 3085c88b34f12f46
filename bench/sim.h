#pragma once

#include <cstdint>
#include <iosfwd>

#include "levels.h"
#include "perfectplay.h"
#include "types.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <string>

// Plays the games with four computer seats, one seed, nothing shown and no pauses, and
// prints the speed and the spread of the results. Returns the exit code.
int RunGames(std::int64_t games, std::uint64_t seed, std::ostream& out);

// Answers one situation a line from `in` with the computer's three decisions for it; a
// malformed line is reported on `err` by its number and skipped. Returns the exit code:
// 1 when any line was malformed, else 0.
int RunDecide(std::istream& in, std::ostream& out, std::ostream& err);

// Computes the perfect-play table and prints the expected final points of a new seat and
// the seconds the table took. Returns the exit code.
int RunValue(PerfectPlay::Rules rules, int threads, std::ostream& out);

// Answers one situation a line from `in` (the 19 integers `decide` reads, throws left 0 to
// 2, and perhaps the round 1 to 14) with the best move by perfect play and the runner-up;
// a malformed line is reported on `err` by its number and skipped. Returns the exit code:
// 1 when any line was malformed, else 0.
int RunBest(std::istream& in, std::ostream& out, std::ostream& err);

// Plays the games with the seats in `perfectSeats` (bit p for seat p) by perfect play and
// the others by the computer player, and prints per kind of seat the spread of the final
// points and the share of games won. Returns the exit code.
int RunPerfectGames(std::int64_t games, std::uint64_t seed, unsigned perfectSeats,
                    std::ostream& out);

// Reviews a game record (or bare decision lines) from `in` against perfect play: for each
// decision the value of the move made, the best move and its value, and the loss; then per
// seat the decisions, the total loss and the mean loss per decision. A malformed line is
// reported on `err` by its number and skipped. Returns the exit code: 1 when any line was
// malformed, else 0.
int RunReview(std::istream& in, std::ostream& out, std::ostream& err);

// Plays the games as RunPerfectGames does, records each and reviews it against perfect
// play, and prints per kind of seat the decisions and the mean loss per decision. With
// `recordPath`, the last game's record is written there. Returns the exit code.
int RunReviewedGames(std::int64_t games, std::uint64_t seed, unsigned perfectSeats,
                     const char* recordPath, std::ostream& out);

// Computes the level's exact expected final points of a new seat and prints them as
// `value` does, with the seconds they took. Returns the exit code.
int RunLevelValue(ComputerLevel level, int threads, std::ostream& out);

// Plays the games with each seat (levels[1..4]) at its level, and prints per level its
// seats, the spread of their final points and the share of games they won, then the time
// a decision of each level took. Returns the exit code.
int RunLevelGames(std::int64_t games, std::uint64_t seed,
                  const std::array<ComputerLevel, SeatCount + 1>& levels, std::ostream& out);

// Reads every record file of `folder`, values each person's games against perfect play and
// prints one line per game of a person, one per person and a count of the records read and
// skipped (the formats are the README's). A record that cannot be read is named on `err`
// with the reason and counted as skipped. Returns the exit code: 1 when `folder` is not a
// folder, else 0.
int RunStats(const QByteArray& folder, std::ostream& out, std::ostream& err);

// A figure as `review` and `stats` print it: six decimals, and a value that rounds to zero
// without a sign.
std::string SixDecimals(double value);

// A name as a line of `stats` holds it: a backslash doubled, and each control character and
// each separator of lines or paragraphs written as \u and four hexadecimal digits.
std::string EscapedName(const QString& name);
