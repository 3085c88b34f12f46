// A second copy of the game as far as the choices file goes: it saves one set of choices and
// ends. Usage:
//   choiceshelper <file> <levels> <pace>
// levels: one letter for each seat 1 to 4, E Einsteiger, N Normal, K Könner, M Meister; pace:
// its id in the file. Exit code 0 when the save succeeded, else 1 with the reason on
// standard error.
#include "choicesfile.h"
#include "storageerror.h"

#include <QByteArray>

#include <cstring>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 4 || std::strlen(argv[2]) != SeatCount) {
        std::cerr << "usage: choiceshelper <file> <levels> <pace>\n";
        return 2;
    }
    GameChoices choices;
    for (int seat = 1; seat <= SeatCount; ++seat) {
        switch (argv[2][seat - 1]) {
        case 'E':
            choices.Levels[std::size_t(seat)] = ComputerLevel::Einsteiger;
            break;
        case 'N':
            choices.Levels[std::size_t(seat)] = ComputerLevel::Normal;
            break;
        case 'K':
            choices.Levels[std::size_t(seat)] = ComputerLevel::Koenner;
            break;
        case 'M':
            choices.Levels[std::size_t(seat)] = ComputerLevel::Meister;
            break;
        default:
            std::cerr << "choiceshelper: no level " << argv[2][seat - 1] << '\n';
            return 2;
        }
    }
    bool known = false;
    for (const ComputerPace pace :
         {ComputerPace::Designed, ComputerPace::Fast, ComputerPace::FinalWriteOnly})
        if (PaceId(pace) == QLatin1String(argv[3])) {
            choices.Pace = pace;
            known = true;
        }
    if (!known) {
        std::cerr << "choiceshelper: no pace " << argv[3] << '\n';
        return 2;
    }
    try {
        ChoicesFile(QByteArray(argv[1])).Save(choices);
    } catch (const StorageError& error) {
        std::cerr << error.Message.toStdString() << '\n';
        return 1;
    }
    return 0;
}
