/*
 * Turns lines of integers into checked category cells and dice, and runs the loop that answers
 * such lines one at a time. AnswerLines passes each line to a callback; ReadIntegers and
 * ReadCellsAndDice are steps for such a callback, in that order, because the second indexes the
 * numbers without checking how many there are. Errors travel back as plain text, and AnswerLines
 * adds the mode and line number.
 */
#include "situationline.h"

#include "record.h"
#include "scoring.h"

#include <cerrno>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <sstream>

bool ReadIntegers(const std::string& line, std::vector<long>& numbers, std::string& error) {
    std::istringstream fields(line);
    std::string field;
    while (fields >> field) {
        char* end = nullptr;
        // strtol reports overflow through errno but never clears it, so a value left from an
        // earlier call would reject a good field.
        errno = 0;
        const long number = std::strtol(field.c_str(), &end, 10);
        // The whole field is the number: strtol stops at a NUL byte inside it.
        if (errno != 0 || end != field.c_str() + field.size() || end == field.c_str()) {
            error = "'" + field + "' is not an integer";
            return false;
        }
        numbers.push_back(number);
    }
    return true;
}

bool ReadCellsAndDice(const std::vector<long>& numbers, std::array<int, CategoryCount + 1>& cells,
                      std::array<int, DiceCount + 1>& dice, std::string& error) {
    for (int c = 1; c <= CategoryCount; ++c) {
        const long value = numbers[std::size_t(c - 1)];
        // The range is checked while the value is still a long: with a 32-bit int, 4294967297
        // would narrow to 1 and could pass as a cell.
        if (value < -1 || value > SecondQuobblePoints || !IsPossibleCellValue(c, int(value))) {
            error = "category " + std::to_string(c) + " cannot hold " + std::to_string(value);
            return false;
        }
        cells[std::size_t(c)] = int(value);
    }
    for (int k = 1; k <= DiceCount; ++k) {
        // The dice follow the cells: with 13 categories, die 1 is numbers[13] and die 5 is
        // numbers[17].
        const long face = numbers[std::size_t(CategoryCount + k - 1)];
        if (face < 1 || face > 6) {
            error = "die " + std::to_string(k) + " shows " + std::to_string(face) +
                    ", a face is 1 to 6";
            return false;
        }
        dice[std::size_t(k)] = int(face);
    }
    return true;
}

int AnswerLines(std::istream& in, std::ostream& out, std::ostream& err, const char* mode,
                const std::function<bool(const std::string& line, std::string& answer,
                                         std::string& error)>& answer) {
    int exitCode = 0;
    std::string line;
    // The count goes up for blank and rejected lines too, so a reported number matches the line's
    // place in the input.
    for (long number = 1; std::getline(in, line); ++number) {
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue; // blank lines separate groups of situations
        std::string text;
        std::string error;
        if (line.find('\0') != std::string::npos) {
            err << "quobble-sim " << mode << ": line " << number << ": " << NulByteError << '\n';
            exitCode = 1;
            continue;
        }
        if (!answer(line, text, error)) {
            err << "quobble-sim " << mode << ": line " << number << ": " << error << '\n';
            exitCode = 1;
            continue;
        }
        out << text << '\n';
    }
    return exitCode;
}
