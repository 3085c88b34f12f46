#pragma once

#include "types.h"

#include <array>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

// The situation lines that `decide` and `best` read: blank-separated integers, the 13
// category cells of the current seat, then the 5 dice, then what each mode adds.

// Reads every field of the line as an integer; false, with `error` saying which field,
// when one is not.
bool ReadIntegers(const std::string& line, std::vector<long>& numbers, std::string& error);

// Checks and copies the cells ([1..13], -1 open, else a value the category can hold) and
// the dice ([1..5], faces 1 to 6) from the first 18 numbers; false, with `error`, at the
// first that is out of place. Expects at least 18 numbers.
bool ReadCellsAndDice(const std::vector<long>& numbers, std::array<int, CategoryCount + 1>& cells,
                      std::array<int, DiceCount + 1>& dice, std::string& error);

// Answers each line of `in` that is not blank: `answer` returns false with `error` set for a
// malformed line, which is reported on `err` as "quobble-sim <mode>: line <n>: <error>" and
// skipped. Returns the exit code: 1 when any line was malformed, else 0.
int AnswerLines(std::istream& in, std::ostream& out, std::ostream& err, const char* mode,
                const std::function<bool(const std::string& line, std::string& answer,
                                         std::string& error)>& answer);
