/*
 * Feeds a stream to a callback line by line, so that one bad line costs a message and the exit
 * code but not the answers after it.
 */
#include "answerlines.h"

#include "record.h"

#include <istream>
#include <ostream>

int AnswerLines(std::istream& in, std::ostream& out, std::ostream& err, const char* mode,
                const std::function<bool(const std::string& line, std::string& answer,
                                         std::string& error)>& answer) {
    int exitCode = 0;
    std::string line;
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
