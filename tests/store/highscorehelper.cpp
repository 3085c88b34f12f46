// A second copy of the game's high-score code, for the store's tests. Usage:
//   highscorehelper <ini> serve            per stdin line "add <name> <first score> <count>":
//                                          that many results "<name> <k>", then "done"
//   highscorehelper <ini> save-and-die     per stdin number (a seed): a child process adds
//                                          results without end, taking no table lock (it
//                                          is the only writer), and a second thread kills
//                                          it with SIGKILL after a random amount of work
//                                          drawn from the seed; then "killed"
//   highscorehelper <ini> hold-lock        takes the table's lock, says "locked", and
//                                          keeps it until killed or stdin closes
#include "highscores.h"
#include "settingsstorage.h"
#include "storageerror.h"

#include <QRandomGenerator>
#include <QString>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

void Say(const char* line) {
    std::cout << line << std::endl;
}

int Serve(SettingsStorage& storage) {
    HighscoreTable table(storage);
    std::string command, name;
    int first = 0, count = 0;
    while (std::cin >> command >> name >> first >> count) {
        for (int k = 0; k < count; ++k)
            table.AddHighscore(first + k, QStringLiteral("%1 %2").arg(name.c_str()).arg(k));
        Say("done");
    }
    return 0;
}

// The store without the table's lock, for a copy that knows it writes alone: every kill
// then lands in a load or a save rather than in waiting for a lock.
class UnlockedStorage : public SettingsStorage {
public:
    using SettingsStorage::SettingsStorage;
    std::unique_ptr<Lock> LockTable() override { return std::make_unique<Lock>(); }
};

[[noreturn]] void SaveUntilKilled(const QString& path, quint32 seed) {
    UnlockedStorage storage(path);
    std::thread killer([seed] {
        // Work, not a clock: the kill lands wherever the saving thread happens to be.
        const quint64 spins = QRandomGenerator(seed).bounded(3'000'000);
        for (volatile quint64 i = 0; i < spins; i = i + 1) {
        }
        std::raise(SIGKILL);
    });
    killer.detach();
    HighscoreTable table(storage);
    for (int k = 0;; ++k)
        table.AddHighscore(100 + k % 800, QStringLiteral("Helfer %1").arg(k % 13));
}

// Forks rather than starts a process for every round, so hundreds of kills take seconds.
int SaveAndDie(const QString& path) {
    quint32 seed = 0;
    while (std::cin >> seed) {
        const pid_t child = fork();
        if (child < 0)
            return 1;
        if (child == 0)
            SaveUntilKilled(path, seed);
        int status = 0;
        if (waitpid(child, &status, 0) != child)
            return 1;
        Say(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? "killed" : "survived");
    }
    return 0;
}

int HoldLock(SettingsStorage& storage) {
    const auto lock = storage.LockTable();
    Say("locked");
    std::string rest;
    while (std::getline(std::cin, rest)) {
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    SettingsStorage storage(path);
    const std::string mode = argv[2];
    try {
        if (mode == "serve")
            return Serve(storage);
        if (mode == "save-and-die")
            return SaveAndDie(path);
        if (mode == "hold-lock")
            return HoldLock(storage);
    } catch (const StorageError& error) {
        std::cerr << error.what() << std::endl;
        return 1;
    }
    return 2;
}
