// How long the window's event loop is held while the high-score table waits for a second
// copy of the game that holds the table's lock, and what a save costs, on the window's
// thread and through the store's own thread.
//
//   quobble-lockwait [--hold MS] [--saves N]
//
// A forked child holds the lock for MS ms (2000) from the moment the store is asked; a
// 10 ms timer on the event loop notes the largest gap between its ticks meanwhile. Then N
// saves (200) of one result each, with nobody holding the lock: each on the window's thread
// as one call, and each through the store's thread from the hand-over to its continuation.
#include "highscores.h"
#include "settingsstorage.h"
#include "storethread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A child that takes the lock, says so through the pipe, holds it for `ms` and exits.
pid_t HoldLock(const QByteArray& lockPath, int ms) {
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
            _exit(1);
        const char byte = 'L';
        if (::write(ready[1], &byte, 1) != 1)
            _exit(1);
        ::usleep(useconds_t(ms) * 1000); // the second copy's save, drawn out
        _exit(0);
    }
    char byte = 0;
    ::close(ready[1]);
    if (::read(ready[0], &byte, 1) != 1)
        return -1;
    ::close(ready[0]);
    return child;
}

struct Wait {
    double blockedMs = 0; // the largest gap between two ticks of the 10 ms timer
    double storedMs = 0;  // from the request until the result was stored
    int ticks = 0;
    bool stored = false;
};

// One result stored while a child holds the lock for `holdMs`. `request` starts the store
// and calls `done` once it is over, at once or later on the event loop.
Wait WaitOnce(const QString& iniPath, int holdMs,
              const std::function<void(HighscoreTable&, std::function<void(bool)>)>& request) {
    SettingsStorage storage(iniPath);
    HighscoreTable table(storage);
    const pid_t holder = HoldLock(storage.LockPath(), holdMs);
    Wait wait;
    QEventLoop loop;
    QElapsedTimer clock, sinceTick;
    QTimer ticks;
    ticks.setInterval(10);
    ticks.setTimerType(Qt::PreciseTimer);
    bool over = false;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        wait.blockedMs = std::max(wait.blockedMs, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
        ++wait.ticks;
        if (over)
            loop.quit();
    });
    QTimer::singleShot(0, [&] {
        clock.start();
        sinceTick.start();
        ticks.start();
        request(table, [&](bool stored) {
            wait.storedMs = clock.nsecsElapsed() / 1e6;
            wait.stored = stored;
            over = true;
        });
    });
    loop.exec();
    ::waitpid(holder, nullptr, 0);
    return wait;
}

struct Spread {
    double median = 0, mean = 0, worst = 0;
};

Spread SpreadOf(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    Spread spread;
    spread.median = ms[ms.size() / 2];
    for (double value : ms)
        spread.mean += value / double(ms.size());
    spread.worst = ms.back();
    return spread;
}

void Print(const char* what, const Wait& wait) {
    std::printf("%-37s loop held %7.1f ms at most, stored after %7.1f ms (%s), %d ticks\n", what,
                wait.blockedMs, wait.storedMs, wait.stored ? "stored" : "not stored", wait.ticks);
}

void Print(const char* what, const Spread& spread) {
    std::printf("%-37s median %6.3f ms, mean %6.3f ms, worst %6.3f ms\n", what, spread.median,
                spread.mean, spread.worst);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    int holdMs = 2000, saves = 200;
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--hold") == 0 && k + 1 < argc)
            holdMs = std::atoi(argv[++k]);
        else if (std::strcmp(argv[k], "--saves") == 0 && k + 1 < argc)
            saves = std::atoi(argv[++k]);
        else {
            std::fprintf(stderr, "usage: quobble-lockwait [--hold MS] [--saves N]\n");
            return 2;
        }
    }
    QTemporaryDir dir;
    const QString iniPath = dir.filePath(QStringLiteral("Quobble/Quobble.ini"));
    {
        SettingsStorage storage(iniPath);
        HighscoreTable table(storage);
        table.LoadHighscores(); // the folder, the lock file and the defaults
    }

    std::printf("second copy holds the lock for %d ms\n", holdMs);
    Print("on the window's thread:",
          WaitOnce(iniPath, holdMs, [](HighscoreTable& table, auto done) {
              table.AddHighscore(100, QStringLiteral("Fenster"));
              done(true);
          }));
    StoreThread thread;
    Print("through the store's thread:",
          WaitOnce(iniPath, holdMs, [&thread](HighscoreTable& table, auto done) {
              thread.Run([&table] { table.AddHighscore(100, QStringLiteral("Faden")); },
                         [done] { done(true); });
          }));

    SettingsStorage storage(iniPath);
    HighscoreTable table(storage);
    std::vector<double> direct, handed;
    QElapsedTimer clock;
    for (int k = 0; k < saves; ++k) {
        clock.start();
        table.AddHighscore(200 + k % 100, QStringLiteral("Direkt %1").arg(k));
        direct.push_back(clock.nsecsElapsed() / 1e6);
    }
    QEventLoop loop;
    std::function<void(int)> next = [&](int k) {
        if (k == saves) {
            loop.quit();
            return;
        }
        clock.start();
        thread.Run(
            [&table, k] { table.AddHighscore(200 + k % 100, QStringLiteral("Faden %1").arg(k)); },
            [&, k] {
                handed.push_back(clock.nsecsElapsed() / 1e6);
                next(k + 1);
            });
    };
    QTimer::singleShot(0, [&] { next(0); });
    loop.exec();
    std::printf("%d saves, nobody holding the lock\n", saves);
    Print("one save on the window's thread:", SpreadOf(direct));
    Print("one save through the store's thread:", SpreadOf(handed));
    return 0;
}
