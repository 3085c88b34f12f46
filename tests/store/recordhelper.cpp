// A copy of the game's record keeping, for the fault run and for trying a folder by hand.
// Usage:
//   recordhelper <folder> keep       keeps the record of one game begun now, then says
//                                    "kept <file>" (or "kept nothing" when no new record is
//                                    left once the folder is closed) and "newest <file>
//                                    <start>" as the review would pick it
//   recordhelper <folder> fill N [S] keeps N games, one second apart, the last begun now or,
//                                    for a clock that is set back later, S seconds from now
//   recordhelper <folder> kills N    N kill rounds (below), then one line: kills, kills
//                                    inside a write, what they left (temporary files, empty
//                                    records), games lost; and a second line with what is
//                                    left after one more game is kept by a fresh copy;
//                                    fails when a game was lost or anything is left then
//
// A kill round: a forked child keeps records without end; the parent kills it with SIGKILL
// at a random moment, half of the time aimed into a write (once its temporary file has
// appeared). The kill landed inside a write when something of it is left behind. A game
// is lost when the last record the child reported kept is not in the folder.
#include "killinside.h"
#include "recordfolder.h"
#include "samplerecord.h"
#include "storageerror.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <csignal>
#include <iostream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

void Say(const QString& line) {
    std::cout << qPrintable(line) << std::endl;
}

// A game of 150 decisions, about the length of a whole game's record.
GameRecord LongGame(const QDateTime& started) {
    HoldDecision hold;
    hold.Hold(1);
    hold.Hold(2);
    return SampleRecord(started, 150, 900, TurnMove::Holding(hold));
}

// What a folder holds, by the names the game gives its records and their writes.
// Names are the system's bytes, as the folder holds them.
struct Census {
    QSet<QByteArray> games;     // records that hold something
    QSet<QByteArray> empty;     // record names that hold nothing
    QSet<QByteArray> temporary; // temporary files of record writes
};

Census Count(const QByteArray& folder) {
    static const QRegularExpression record(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\dZ?(-\\d+)?\\.txt$"));
    static const QRegularExpression temporary(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\dZ?(-\\d+)?\\.txt\\.saving-"
                       "[A-Za-z0-9]{6}$"));
    Census census;
    for (const QByteArray& name : FileNames(folder)) {
        struct stat info {};
        if (temporary.match(NameForMatching(name)).hasMatch())
            census.temporary << name;
        else if (record.match(NameForMatching(name)).hasMatch() &&
                 ::stat((folder + '/' + name).constData(), &info) == 0)
            (info.st_size > 0 ? census.games : census.empty) << name;
    }
    return census;
}

int Keep(const QByteArray& folder) {
    const Census before = Count(folder);
    {
        RecordFolder records(folder);
        records.Keep(LongGame(records.Now()));
    } // closed: every prune done
    const Census after = Count(folder);
    QString kept = QStringLiteral("nothing");
    for (const QByteArray& name : after.games)
        if (!before.games.contains(name))
            kept = ShownPath(name);
    Say(QStringLiteral("kept ") + kept);
    const RecordFile newest = ReadNewestRecord(folder);
    const QString start = ReadRecord(newest.Text).Record.Started.toString(Qt::ISODate);
    Say(QStringLiteral("newest %1 %2").arg(ShownPath(FileNameOf(newest.Path)), start));
    return 0;
}

int Fill(const QByteArray& folder, int count, int ahead) {
    RecordFolder records(folder);
    const QDateTime last = records.Now().addSecs(ahead);
    for (int n = count - 1; n >= 0; --n)
        records.Keep(LongGame(last.addSecs(-n)));
    return 0;
}

// The start of the k-th game of a kill round: a second of its own for each, later ones
// later, so that no second runs out of names.
QDateTime KillStart(qint64 k) {
    return QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC).addSecs(k);
}

[[noreturn]] void KeepUntilKilled(const QByteArray& folder, qint64 first, int report) {
    RecordFolder records(folder);
    try {
        for (qint64 k = first;; ++k) {
            records.Keep(LongGame(KillStart(k)));
            const QByteArray name = FileNameOf(ReadNewestRecord(folder).Path);
            const quint32 size = quint32(name.size());
            if (::write(report, &size, sizeof size) != sizeof size ||
                ::write(report, name.constData(), size) != ssize_t(size))
                _exit(4);
        }
    } catch (const StorageError& error) {
        std::cerr << error.what() << std::endl;
    }
    _exit(3);
}

struct KillOutcome {
    bool killed = false;
    bool landed = false; // inside a write
    QByteArray lastKept; // the last record the child reported kept
};

KillOutcome KillRound(const QByteArray& folder, quint32 seed) {
    KillOutcome outcome;
    QRandomGenerator random(seed);
    const Census before = Count(folder);
    int report[2];
    if (::pipe(report) != 0)
        return outcome;
    const pid_t child = fork();
    if (child < 0)
        return outcome;
    if (child == 0) {
        ::close(report[0]);
        KeepUntilKilled(folder, qint64(seed) * 100'000, report[1]);
    }
    ::close(report[1]);
    const auto leftOver = [&] {
        const Census now = Count(folder);
        for (const QByteArray& name : now.temporary)
            if (!before.temporary.contains(name))
                return true;
        for (const QByteArray& name : now.empty)
            if (!before.empty.contains(name))
                return true;
        return false;
    };
    outcome.killed = KillSomewhereInside(
        child, random, [&] { return Count(folder).temporary.size() > before.temporary.size(); });
    outcome.landed = leftOver();
    quint32 size = 0;
    while (::read(report[0], &size, sizeof size) == sizeof size) {
        QByteArray name(int(size), '\0');
        if (::read(report[0], name.data(), size) != ssize_t(size))
            break;
        outcome.lastKept = name;
    }
    ::close(report[0]);
    return outcome;
}

int Kills(const QByteArray& folder, int rounds) {
    MakeFolders(folder);
    int killed = 0, landed = 0, lost = 0;
    for (int n = 1; n <= rounds; ++n) {
        const KillOutcome outcome = KillRound(folder, quint32(n));
        killed += outcome.killed;
        landed += outcome.landed;
        if (!outcome.lastKept.isEmpty() && !Count(folder).games.contains(outcome.lastKept))
            ++lost;
    }
    const auto left = [&folder](const QString& when) {
        const Census census = Count(folder);
        return QStringLiteral("%1: %2 temporary files, %3 empty records, %4 games in the folder")
            .arg(when)
            .arg(census.temporary.size())
            .arg(census.empty.size())
            .arg(census.games.size());
    };
    Say(QStringLiteral("record-kills: %1 killed, %2 inside a write, %3 games lost; %4")
            .arg(killed)
            .arg(landed)
            .arg(lost)
            .arg(left(QStringLiteral("left"))));
    {
        RecordFolder next(folder);
        next.Keep(LongGame(KillStart(qint64(rounds + 1) * 100'000)));
    }
    Say(left(QStringLiteral("record-kills after one more game")));
    const Census after = Count(folder);
    return lost == 0 && after.temporary.isEmpty() && after.empty.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 3)
        return 2;
    const QByteArray folder(argv[1]); // as the system's bytes, whatever they are
    const std::string mode = argv[2];
    try {
        if (mode == "keep")
            return Keep(folder);
        if (mode == "fill" && (argc == 4 || argc == 5))
            return Fill(folder, std::atoi(argv[3]), argc == 5 ? std::atoi(argv[4]) : 0);
        if (mode == "kills" && argc == 4)
            return Kills(folder, std::atoi(argv[3]));
    } catch (const StorageError& error) {
        std::cerr << error.what() << std::endl;
        return 1;
    }
    return 2;
}
