// A second copy of the game's high-score code, for the store's tests and the fault run.
// Usage:
//   highscorehelper <ini> serve          per stdin line "add <name> <first score> <count>":
//                                        that many results "<name> <k>", then "done"; "busy"
//                                        whenever it finds the table's lock held
//   highscorehelper <ini> hold-lock      takes the table's lock, says "locked", and keeps it
//                                        until killed or stdin closes
//   highscorehelper <ini> kill-save      per stdin number (a seed): one kill round (below),
//                                        then "killed <landed> <last stored>"
//   highscorehelper <ini> run <fault> N  N trials of one fault of the fault run, then one
//                                        line: trials, results lost, tables left damaged.
//                                        Faults: kills, two-copies, damaged-files, full-disk
//                                        (root only; mounts a small tmpfs), same-stamp,
//                                        four-in-a-row, copies
//   highscorehelper <ini> run <fault> N tmpfs
//                                        the same on a tmpfs mounted for it (root only)
//
// A kill round: a forked child adds results over the existing table without end and
// reports each one the store took; the parent kills it with SIGKILL at a random moment,
// half of the time aimed into a save (once a temporary file of the save has appeared).
// The kill landed inside a save when a temporary file of it is left behind.
#include "faultrig.h"
#include "highscores.h"
#include "killinside.h"
#include "settingsstorage.h"
#include "storageerror.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QString>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <tuple>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void Say(const std::string& line) {
    std::cout << line << std::endl;
}

// A store that says when it has to wait for another copy.
class TellingStorage : public SettingsStorage {
public:
    using SettingsStorage::SettingsStorage;

protected:
    void LockBusy() override { Say("busy"); }
};

int Serve(const QString& path) {
    TellingStorage storage(path);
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

int HoldLock(const QString& path) {
    SettingsStorage storage(path);
    const auto lock = storage.LockTable();
    Say("locked");
    std::string rest;
    while (std::getline(std::cin, rest)) {
    }
    return 0;
}

// The name of the k-th result of a kill round: later results sort above earlier ones, so
// the newest stays in the table.
QString KillName(qint64 k) {
    return QStringLiteral("K%1").arg(k, 12, 10, QLatin1Char('0'));
}

[[noreturn]] void SaveUntilKilled(const QString& path, qint64 first, int report) {
    SettingsStorage storage(path);
    HighscoreTable table(storage);
    try {
        for (qint64 k = first;; ++k) {
            table.AddHighscore(999, KillName(k));
            if (::write(report, &k, sizeof k) != sizeof k)
                _exit(4);
        }
    } catch (const StorageError& error) {
        std::cerr << error.what() << std::endl;
    }
    _exit(3);
}

struct KillOutcome {
    bool killed = false;
    bool landed = false;    // inside a save
    qint64 lastStored = -1; // the last result the store took, -1 for none
};

KillOutcome KillRound(const QString& path, quint32 seed) {
    KillOutcome outcome;
    QRandomGenerator random(seed);
    const QStringList before = FaultRig::TemporaryFiles(path);
    int report[2];
    if (::pipe(report) != 0)
        return outcome;
    const qint64 first = qint64(seed) * 1'000'000;
    const pid_t child = fork();
    if (child < 0)
        return outcome;
    if (child == 0) {
        ::close(report[0]);
        SaveUntilKilled(path, first, report[1]);
    }
    ::close(report[1]);

    const auto newTemporary = [&] {
        const QStringList now = FaultRig::TemporaryFiles(path);
        for (const QString& name : now)
            if (!before.contains(name))
                return true;
        return false;
    };
    outcome.killed = KillSomewhereInside(child, random, newTemporary);
    outcome.landed = newTemporary();
    qint64 k = 0;
    while (::read(report[0], &k, sizeof k) == sizeof k)
        outcome.lastStored = k;
    ::close(report[0]);
    return outcome;
}

int KillSave(const QString& path) {
    quint32 seed = 0;
    while (std::cin >> seed) {
        const KillOutcome outcome = KillRound(path, seed);
        Say(std::string(outcome.killed ? "killed " : "survived ") + (outcome.landed ? "1 " : "0 ") +
            std::to_string(outcome.lastStored));
    }
    return 0;
}

// --- The fault run ---

struct Tally {
    int trials = 0;
    int lost = 0;
    int damaged = 0;
    QString extra;
};

// A table as a player's next start reads it: a reading that is not ten entry texts (the
// game itself puts empty texts nowhere) counts as damaged.
bool Damaged(const QString& path) {
    SettingsStorage storage(path);
    HighscoreTable table(storage);
    try {
        table.LoadHighscores();
    } catch (const StorageError& error) {
        if (qEnvironmentVariableIsSet("QUOBBLE_FAULT_DETAILS"))
            std::cerr << error.what() << std::endl;
        return true;
    }
    QStringList best = table.Entries();
    std::reverse(best.begin(), best.end());
    const QString fault = FaultRig::WholeTableFault(best);
    if (!fault.isEmpty() && qEnvironmentVariableIsSet("QUOBBLE_FAULT_DETAILS"))
        std::cerr << qPrintable(fault) << std::endl;
    return !fault.isEmpty();
}

// Ten results "<prefix> k" with 100 + 10 k points, in one save.
void StoreTable(const QString& path, const QString& prefix) {
    SettingsStorage storage(path);
    HighscoreStorage::Values values;
    for (int k = 0; k < HighscorePlaces; ++k)
        values.emplace_back(
            HighscoreTable::ValueName(HighscorePlaces - k),
            HighscoreTable::EntryText(100 + 10 * k, QStringLiteral("%1 %2").arg(prefix).arg(k)));
    const auto lock = storage.LockTable();
    storage.WriteValues(values);
}

Tally RunKills(const QString& path, int trials) {
    Tally tally;
    StoreTable(path, QStringLiteral("Vorher"));
    int landed = 0;
    for (int n = 1; n <= trials; ++n) {
        const KillOutcome outcome = KillRound(path, quint32(n));
        ++tally.trials;
        landed += outcome.landed;
        const QStringList texts = FaultRig::StoredTexts(path);
        if (!FaultRig::WholeTableFault(texts).isEmpty())
            ++tally.damaged;
        if (outcome.lastStored >= 0 &&
            !texts.contains(HighscoreTable::EntryText(999, KillName(outcome.lastStored))))
            ++tally.lost;
    }
    tally.extra = QStringLiteral(", %1 kills inside a save, %2 temporary files left")
                      .arg(landed)
                      .arg(FaultRig::TemporaryFiles(path).size());
    return tally;
}

// A load that finds the table missing or damaged, while a second copy adds a result.
Tally RunTwoCopies(const QString& path, int trials) {
    Tally tally;
    for (int n = 1; n <= trials; ++n) {
        if (n % 2 == 0) {
            QFile::remove(path);
        } else {
            StoreTable(path, QStringLiteral("Alt"));
            QFile file(path);
            file.open(QIODevice::Append);
            file.write("H4=\"1x0,kaputt\"\n"); // a second H4 that spoils the table
        }
        const QString name = QStringLiteral("Zweite %1").arg(n);
        const pid_t child = fork();
        if (child == 0) {
            SettingsStorage storage(path);
            HighscoreTable table(storage);
            try {
                table.AddHighscore(475, name);
            } catch (const StorageError&) {
                _exit(1);
            }
            _exit(0);
        }
        {
            SettingsStorage storage(path);
            HighscoreTable table(storage);
            try {
                table.LoadHighscores();
            } catch (const StorageError&) {
            }
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ++tally.trials;
        const bool stored = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (stored && !FaultRig::StoredTexts(path).contains(HighscoreTable::EntryText(475, name)))
            ++tally.lost;
        if (Damaged(path))
            ++tally.damaged;
    }
    return tally;
}

// A valid table with one to eight random bytes changed: every result either loads or is
// kept in a copy beside the table.
Tally RunDamagedFiles(const QString& path, int trials) {
    Tally tally;
    QRandomGenerator random(2026);
    const QDir folder = QFileInfo(path).dir();
    int copies = 0;
    for (int n = 1; n <= trials; ++n) {
        for (const QString& old : folder.entryList({QStringLiteral("Quobble.ini.damaged-*")}))
            QFile::remove(folder.filePath(old));
        QFile::remove(path);
        StoreTable(path, QStringLiteral("Spieler"));
        QByteArray bytes = FaultRig::FileBytes(path);
        const int changes = 1 + random.bounded(8);
        for (int c = 0; c < changes; ++c)
            bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
        {
            QFile file(path);
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            file.write(bytes);
        }
        SettingsStorage storage(path);
        HighscoreTable table(storage);
        try {
            table.LoadHighscores();
        } catch (const StorageError&) {
        }
        ++tally.trials;
        const QStringList kept = folder.entryList({QStringLiteral("Quobble.ini.damaged-*")});
        const bool copied =
            !kept.isEmpty() && FaultRig::FileBytes(folder.filePath(kept.first())) == bytes;
        copies += copied;
        // A result whose line survived the change must load, or lie in the kept copy.
        const QStringList loaded = table.Entries();
        for (int k = 0; k < HighscorePlaces; ++k) {
            const QString text = QStringLiteral("%1,Spieler %2").arg(100 + 10 * k).arg(k);
            const bool lineIntact = bytes.contains("=\"" + text.toUtf8() + "\"\n");
            if (lineIntact && !loaded.contains(text) && !copied)
                ++tally.lost;
        }
        if (Damaged(path)) {
            ++tally.damaged;
            if (qEnvironmentVariableIsSet("QUOBBLE_FAULT_DETAILS"))
                std::cerr << bytes.toPercentEncoding(" =\n[],\"").constData() << std::endl;
        }
    }
    tally.extra = QStringLiteral(", %1 damaged tables kept").arg(copies);
    return tally;
}

// A save on a 64 kB disk filled to a random few kilobytes: the result is stored, or the
// old table stays byte for byte and the save says it failed.
Tally RunFullDisk(const QString& path, int trials) {
    Tally tally;
    QRandomGenerator random(7);
    const QString disk = QFileInfo(path).absolutePath() + QStringLiteral("/disk");
    int failed = 0;
    for (int n = 1; n <= trials; ++n) {
        const QString why = FaultRig::MountSmallDisk(disk, 64 * 1024);
        if (!why.isEmpty()) {
            tally.extra = QStringLiteral(" (skipped: %1)").arg(why);
            return tally;
        }
        const QString ini = disk + QStringLiteral("/Quobble.ini");
        StoreTable(ini, QStringLiteral("Alt"));
        if (n % 3 == 0) {
            // A table larger than a page: another section of the file holds a long value.
            QFile file(ini);
            file.open(QIODevice::Append);
            file.write("[Fenster]\nNotiz=" + QByteArray(int(random.bounded(3000, 20000)), 'n') +
                       "\n");
        }
        const QByteArray before = FaultRig::FileBytes(ini);
        FaultRig::FillDisk(disk, 1024 * random.bounded(0, 13));
        bool stored = true;
        {
            SettingsStorage storage(ini);
            HighscoreTable table(storage);
            try {
                table.AddHighscore(475, QStringLiteral("Neu"));
            } catch (const StorageError&) {
                stored = false;
            }
        }
        ++tally.trials;
        failed += !stored;
        const QStringList texts = FaultRig::StoredTexts(ini);
        if (stored ? !texts.contains(QStringLiteral("475,Neu"))
                   : FaultRig::FileBytes(ini) != before)
            ++tally.lost;
        if (!FaultRig::WholeTableFault(texts).isEmpty())
            ++tally.damaged;
        FaultRig::Unmount(disk);
    }
    tally.extra = QStringLiteral(", %1 saves refused for want of space").arg(failed);
    return tally;
}

// --- Saves built on what is on disk ---

// A store that notes the size and time stamp of every table it stored, taken while the
// lock is still held, so each note belongs to one save.
class StampingStorage : public SettingsStorage {
public:
    using SettingsStorage::SettingsStorage;
    struct Stamp {
        qint64 size = 0;
        qint64 nanoseconds = 0; // the time of the last change
    };
    std::vector<Stamp> Stamps;
    // Every save leaves the table with one and the same time stamp, under the lock: on a
    // disk whose saves take longer than a millisecond, each save then meets the one before
    // as a reader that trusts size and stamp would.
    static inline bool PinStamps = false;

protected:
    void TableReplaced() override {
        if (PinStamps) {
            const timespec pinned[2] = {{1767225600, 0}, {1767225600, 0}};
            ::utimensat(AT_FDCWD, StorePath().constData(), pinned, 0);
        }
        struct stat info {};
        if (::stat(StorePath().constData(), &info) == 0)
            Stamps.push_back({qint64(info.st_size),
                              qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec});
    }
};

// How many of the saves left a file of the same size, stamped within the same millisecond,
// as another save of the list: the saves that a reader trusting size and stamp misses.
int SameSizeAndMillisecond(std::vector<StampingStorage::Stamp> stamps) {
    std::sort(stamps.begin(), stamps.end(), [](const auto& a, const auto& b) {
        return std::tie(a.size, a.nanoseconds) < std::tie(b.size, b.nanoseconds);
    });
    int same = 0;
    for (size_t i = 1; i < stamps.size(); ++i)
        same += stamps[i].size == stamps[i - 1].size &&
                stamps[i].nanoseconds / 1'000'000 == stamps[i - 1].nanoseconds / 1'000'000;
    return same;
}

// One copy of the game stores a result; then the table is replaced behind its back by one
// of the same size and the time stamp of the table that copy first read (written in place,
// or a new file put there with the old stamp, as "cp -p" does); then the copy stores another
// result. Its results and the replaced table's must be there.
Tally RunSameStamp(const QString& path, int trials) {
    Tally tally;
    int seen = 0;
    for (int n = 1; n <= trials; ++n) {
        QFile::remove(path);
        StoreTable(path, QStringLiteral("Alt"));
        // The stamp and size of the table as the copy reads it first; its first result
        // keeps the size, as a name of the same length does.
        struct stat before {};
        ::stat(QFile::encodeName(path).constData(), &before);
        SettingsStorage storage(path);
        HighscoreTable table(storage);
        table.AddHighscore(150, QStringLiteral("Ers 0"));
        const QByteArray current = FaultRig::FileBytes(path);
        QByteArray replacement = current;
        replacement.replace("Alt ", "Neu ");
        if (n % 2 == 1) {
            QFile file(path);
            file.open(QIODevice::ReadWrite);
            file.write(replacement);
        } else {
            const QString other = path + QStringLiteral(".neu");
            QFile file(other);
            file.open(QIODevice::WriteOnly);
            file.write(replacement);
            file.close();
            ::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData());
        }
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
        struct stat after {};
        ::stat(QFile::encodeName(path).constData(), &after);
        seen += after.st_size == before.st_size && after.st_mtim.tv_sec == before.st_mtim.tv_sec &&
                after.st_mtim.tv_nsec == before.st_mtim.tv_nsec &&
                FaultRig::FileBytes(path) == replacement && replacement != current;

        table.AddHighscore(195, QStringLiteral("Zweit"));
        ++tally.trials;
        const QStringList texts = FaultRig::StoredTexts(path);
        for (const char* wanted : {"195,Zweit", "190,Neu 9", "150,Ers 0", "120,Neu 2"})
            if (!texts.contains(QLatin1String(wanted)))
                ++tally.lost;
        if (!FaultRig::WholeTableFault(texts).isEmpty())
            ++tally.damaged;
    }
    tally.extra = QStringLiteral(", %1 tables replaced with the same size and stamp").arg(seen);
    return tally;
}

// One copy stores four results in a row, each entering the table; each must stay.
Tally RunFourInARow(const QString& path, int trials) {
    Tally tally;
    std::vector<StampingStorage::Stamp> stamps;
    int same = 0;
    for (int n = 1; n <= trials; ++n) {
        // Every result pushes out one of the same length: the file keeps its size.
        QFile::remove(path);
        StoreTable(path, QStringLiteral("Spieler"));
        StampingStorage storage(path);
        HighscoreTable table(storage);
        for (int k = 1; k <= 4; ++k)
            table.AddHighscore(200 + k, QStringLiteral("Spieler %1").arg(k));
        same += SameSizeAndMillisecond(storage.Stamps);
        const QStringList texts = FaultRig::StoredTexts(path);
        for (int k = 1; k <= 4; ++k) {
            ++tally.trials;
            if (!texts.contains(
                    HighscoreTable::EntryText(200 + k, QStringLiteral("Spieler %1").arg(k))))
                ++tally.lost;
        }
        if (!FaultRig::WholeTableFault(texts).isEmpty())
            ++tally.damaged;
    }
    tally.extra = QStringLiteral(" (results), %1 saves of the same size within one millisecond "
                                 "of another")
                      .arg(same);
    return tally;
}

// Copies of the game at once: every round starts from a table of ten low results, and each
// copy stores two higher ones; all of them fit in the table and must be there when the
// round ends.
Tally RunCopies(const QString& path, int rounds) {
    constexpr int Copies = 4;
    constexpr int PerRound = 2;
    Tally tally;
    struct Child {
        pid_t pid;
        int command, answer;
    };
    std::vector<Child> children;
    for (int c = 0; c < Copies; ++c) {
        int command[2], answer[2];
        if (::pipe(command) != 0 || ::pipe(answer) != 0)
            return tally;
        const pid_t pid = fork();
        if (pid == 0) {
            ::close(command[1]);
            ::close(answer[0]);
            for (const Child& earlier : children) { // or they would never see their end
                ::close(earlier.command);
                ::close(earlier.answer);
            }
            StampingStorage storage(path);
            HighscoreTable table(storage);
            qint32 round = 0;
            while (::read(command[0], &round, sizeof round) == sizeof round) {
                storage.Stamps.clear();
                qint32 stored = 0;
                for (int k = 0; k < PerRound; ++k) {
                    try {
                        table.AddHighscore(200 + c * PerRound + k,
                                           QStringLiteral("Kopie %1 %2 %3")
                                               .arg(c)
                                               .arg(round, 5, 10, QLatin1Char('0'))
                                               .arg(k));
                        ++stored;
                    } catch (const StorageError& error) {
                        std::cerr << error.what() << std::endl;
                    }
                }
                const qint32 count = qint32(storage.Stamps.size());
                if (::write(answer[1], &stored, sizeof stored) != sizeof stored ||
                    ::write(answer[1], &count, sizeof count) != sizeof count ||
                    ::write(answer[1], storage.Stamps.data(),
                            count * sizeof(StampingStorage::Stamp)) < 0)
                    _exit(4);
            }
            _exit(0);
        }
        ::close(command[0]);
        ::close(answer[1]);
        children.push_back({pid, command[1], answer[0]});
    }

    int same = 0;
    int refused = 0;
    for (qint32 round = 1; round <= rounds; ++round) {
        // Every result pushes out a place holder of the same length: the file keeps its size.
        StoreTable(path, QStringLiteral("Basis 0 00000"));
        for (const Child& child : children)
            if (::write(child.command, &round, sizeof round) != sizeof round)
                return tally;
        std::vector<StampingStorage::Stamp> stamps;
        std::vector<int> stored(Copies);
        for (int c = 0; c < Copies; ++c) {
            qint32 count = 0, taken = 0;
            if (::read(children[c].answer, &taken, sizeof taken) != sizeof taken ||
                ::read(children[c].answer, &count, sizeof count) != sizeof count)
                return tally;
            stored[c] = taken;
            refused += PerRound - taken;
            std::vector<StampingStorage::Stamp> got(count);
            if (::read(children[c].answer, got.data(), count * sizeof(StampingStorage::Stamp)) !=
                qint64(count * sizeof(StampingStorage::Stamp)))
                return tally;
            stamps.insert(stamps.end(), got.begin(), got.end());
        }
        same += SameSizeAndMillisecond(stamps);
        const QStringList texts = FaultRig::StoredTexts(path);
        for (int c = 0; c < Copies; ++c) {
            for (int k = 0; k < PerRound; ++k) {
                ++tally.trials;
                const QString text = HighscoreTable::EntryText(
                    200 + c * PerRound + k, QStringLiteral("Kopie %1 %2 %3")
                                                .arg(c)
                                                .arg(round, 5, 10, QLatin1Char('0'))
                                                .arg(k));
                if (k < stored[c] && !texts.contains(text))
                    ++tally.lost;
            }
        }
        if (!FaultRig::WholeTableFault(texts).isEmpty())
            ++tally.damaged;
    }
    for (const Child& child : children) {
        ::close(child.command);
        ::close(child.answer);
        ::waitpid(child.pid, nullptr, 0);
    }
    tally.extra = QStringLiteral(" (results of %1 copies), %2 saves of the same size within one "
                                 "millisecond of another, %3 saves refused")
                      .arg(Copies)
                      .arg(same)
                      .arg(refused);
    return tally;
}

int Run(const QString& givenPath, const std::string& fault, int trials, bool onTmpfs) {
    Tally tally;
    // On a tmpfs, where a save takes well under a millisecond, when one can be mounted.
    QString place = givenPath;
    QString disk;
    if (onTmpfs) {
        disk = QFileInfo(givenPath).absolutePath() + QStringLiteral("/tmpfs");
        const QString why = FaultRig::MountSmallDisk(disk, 16 << 20);
        if (!why.isEmpty()) {
            Say(QStringLiteral("%1: skipped on tmpfs (%2)")
                    .arg(QString::fromStdString(fault), -13)
                    .arg(why)
                    .toStdString());
            return 0;
        }
        place = disk + QStringLiteral("/Quobble.ini");
    }
    const auto unmount = qScopeGuard([&] {
        if (!disk.isEmpty())
            FaultRig::Unmount(disk);
    });
    const QString& path = place;
    // On a disk the saves of the quick runs meet each other's stamps only when pinned; a
    // tmpfs is quick enough to meet them by itself.
    StampingStorage::PinStamps = !onTmpfs && (fault == "four-in-a-row" || fault == "copies");
    if (fault == "kills")
        tally = RunKills(path, trials);
    else if (fault == "two-copies")
        tally = RunTwoCopies(path, trials);
    else if (fault == "damaged-files")
        tally = RunDamagedFiles(path, trials);
    else if (fault == "full-disk")
        tally = RunFullDisk(path, trials);
    else if (fault == "same-stamp")
        tally = RunSameStamp(path, trials);
    else if (fault == "four-in-a-row")
        tally = RunFourInARow(path, trials);
    else if (fault == "copies")
        tally = RunCopies(path, trials);
    else
        return 2;
    Say(QStringLiteral("%1: %2 trials, %3 results lost, %4 tables left damaged%5")
            .arg(QString::fromStdString(fault) + (onTmpfs ? QStringLiteral(" (tmpfs)") : QString()),
                 -13)
            .arg(tally.trials)
            .arg(tally.lost)
            .arg(tally.damaged)
            .arg(tally.extra)
            .toStdString());
    return tally.lost == 0 && tally.damaged == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const std::string mode = argv[2];
    try {
        if (mode == "serve")
            return Serve(path);
        if (mode == "hold-lock")
            return HoldLock(path);
        if (mode == "kill-save")
            return KillSave(path);
        if (mode == "run" && (argc == 5 || argc == 6))
            return Run(path, argv[3], std::atoi(argv[4]),
                       argc == 6 && std::string(argv[5]) == "tmpfs");
    } catch (const StorageError& error) {
        std::cerr << error.what() << std::endl;
        return 1;
    }
    return 2;
}
