#pragma once

#include <functional>
#include <iosfwd>
#include <string>

// Answers each line of `in` that is not blank: `answer` returns false with `error` set for a
// malformed line, which is reported on `err` as "quobble-sim <mode>: line <n>: <error>" and
// skipped. Returns the exit code: 1 when any line was malformed, else 0. The lines are
// situation lines (situationline.h), read there.
int AnswerLines(std::istream& in, std::ostream& out, std::ostream& err, const char* mode,
                const std::function<bool(const std::string& line, std::string& answer,
                                         std::string& error)>& answer);
