#include "faultrig.h"
#include "recordfolder.h"
#include "samplerecord.h"
#include "storageerror.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The folder of game records: one file per game, written whole, the newest kept, and every
// fault reported as a StorageError while nothing half-written stays behind.
class tst_RecordFolder : public QObject {
    Q_OBJECT

private:
    static GameRecord Sample(const QDateTime& started) { return SampleRecord(started); }
    static QDateTime At(int minute, int second = 0) {
        return QDateTime(QDate(2026, 12, 16), QTime(13, minute, second), Qt::OffsetFromUTC, 3600);
    }
    static QStringList Names(const QList<QByteArray>& paths) {
        QStringList names;
        for (const QByteArray& path : paths)
            names << QFileInfo(QFile::decodeName(path)).fileName();
        return names;
    }
    static QDateTime Iso(const QString& text) { return QDateTime::fromString(text, Qt::ISODate); }
    // A path given as text, as the system's bytes.
    static QByteArray Bytes(const QString& path) { return QFile::encodeName(path); }
    static bool WriteFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    // The same for a path whose bytes need not be text.
    static bool WriteFile(const QByteArray& path, const QByteArray& bytes) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const bool written =
            ::write(fd, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
        return ::close(fd) == 0 && written;
    }
    static QStringList Entries(const QString& folder) {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // The temporary files of record writes in the folder.
    static QStringList Temporaries(const QString& folder) {
        return QDir(folder).entryList({"*.txt.saving-??????"}, QDir::Files | QDir::Hidden);
    }
    // Record names that hold nothing.
    static QStringList EmptyRecords(const QString& folder) {
        QStringList empty;
        for (const QFileInfo& file : QDir(folder).entryInfoList({"*.txt"}, QDir::Files))
            if (file.size() == 0)
                empty << file.fileName();
        return empty;
    }

private slots:
    void keepsTheRecordUnderItsStartTime() {
        QTemporaryDir dir;
        RecordFolder folder(dir.path() + "/Quobble/games"); // made on the way
        const GameRecord record = Sample(At(52, 11));
        folder.Keep(record);
        // In UTC: the start was 13:52:11 at one hour east of it.
        QCOMPARE(Names(folder.RecordFiles()), QStringList{"2026-12-16T12-52-11Z.txt"});
        QFile file(QFile::decodeName(folder.RecordFiles().front()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), RecordText(record));
        const RecordFile newest = ReadNewestRecord(folder.Folder());
        QCOMPARE(newest.Text, RecordText(record));
        QVERIFY(newest.Reason.isEmpty());
    }

    // Two games that start in the same second (two copies of the game) keep both records,
    // and the later is the newer, also from the tenth on (a name sorts "-10" before "-2").
    void sameSecondKeepsBoth() {
        QTemporaryDir dir;
        RecordFolder first(dir.path());
        RecordFolder second(dir.path());
        for (int game = 1; game <= 10; ++game)
            (game % 2 ? first : second).Keep(Sample(At(52, 11)));
        const QStringList names = Names(first.RecordFiles());
        QCOMPARE(names.size(), 10);
        QCOMPARE(names.front(), QStringLiteral("2026-12-16T12-52-11Z-10.txt"));
        QCOMPARE(names.mid(7),
                 QStringList({"2026-12-16T12-52-11Z-3.txt", "2026-12-16T12-52-11Z-2.txt",
                              "2026-12-16T12-52-11Z.txt"}));
        QVERIFY(ReadNewestRecord(QFile::encodeName(dir.path())).Path.endsWith("-10.txt"));
    }

    // Only the newest are kept; other files in the folder are left alone.
    void keepsOnlyTheNewest() {
        QTemporaryDir dir;
        RecordFolder folder(dir.path(), 3);
        QFile other(dir.path() + "/notes.txt");
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        for (int minute = 10; minute < 15; ++minute)
            folder.Keep(Sample(At(minute)));
        folder.WaitForTidy();
        QCOMPARE(Names(folder.RecordFiles()),
                 QStringList({"2026-12-16T12-14-00Z.txt", "2026-12-16T12-13-00Z.txt",
                              "2026-12-16T12-12-00Z.txt"}));
        QVERIFY(QFile::exists(dir.path() + "/notes.txt"));
    }

    // Games kept faster than the prunes run, as when the first prune is held up: the folder
    // still ends with only the newest.
    void keepsOnlyTheNewestWhenKeptFasterThanPruned() {
        QTemporaryDir dir;
        RecordFolder folder(dir.path(), 3);
        std::promise<void> entered;
        const auto held = std::make_shared<std::promise<void>>();
        std::atomic<int> prunes{0};
        folder.SetTidyHooks({[&prunes, &entered, future = held->get_future().share()] {
                                 if (prunes++ == 0) {
                                     entered.set_value();
                                     future.wait();
                                 }
                             },
                             {}});
        folder.Keep(Sample(At(10)));
        entered.get_future().wait(); // the first prune has begun, and waits
        for (int minute = 11; minute < 15; ++minute)
            folder.Keep(Sample(At(minute)));
        held->set_value();
        folder.WaitForTidy();
        QCOMPARE(Names(folder.RecordFiles()),
                 QStringList({"2026-12-16T12-14-00Z.txt", "2026-12-16T12-13-00Z.txt",
                              "2026-12-16T12-12-00Z.txt"}));
    }

    // A folder that is a file and a full disk: a German reason naming the place, and no
    // file left behind.
    void faults() {
        QTemporaryDir dir;
        QFile blocker(dir.path() + "/games");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        RecordFolder blocked(dir.path() + "/games");
        try {
            blocked.Keep(Sample(At(1)));
            QFAIL("a file where the folder should be was not reported");
        } catch (const StorageError& error) {
            QVERIFY2(error.Message.contains("dort steht eine Datei"), qPrintable(error.Message));
        }
        QCOMPARE(ReadNewestRecord(QFile::encodeName(dir.path() + "/games")).Reason,
                 dir.path() + "/games: dort steht eine Datei, kein Ordner");

        RecordFolder full(dir.path() + "/full");
        int writes = 0;
        full.SetWriteSome([&writes](int, const char*, size_t) -> ssize_t {
            ++writes;
            errno = ENOSPC;
            return -1;
        });
        try {
            full.Keep(Sample(At(2)));
            QFAIL("a full disk was not reported");
        } catch (const StorageError& error) {
            QVERIFY2(error.Message.startsWith(dir.path() + "/full/2026-12-16T12-02-00Z.txt: "),
                     qPrintable(error.Message));
        }
        QCOMPARE(writes, 2); // the record's, and the note's that tries to tell of it
        // No record and no temporary file: the folder's lock and the (empty) note alone.
        QCOMPARE(QDir(dir.path() + "/full").entryList(QDir::Files | QDir::Hidden),
                 QStringList({".lock", ".lost-record"}));
        QVERIFY(RecordFilesIn(Bytes(dir.path() + "/full")).isEmpty());
        // The review is told until a record is kept again.
        QVERIFY(full.LostRecord().startsWith(dir.path() + "/full/2026-12-16T12-02-00Z.txt: "));
        full.SetWriteSome({});
        full.Keep(Sample(At(3)));
        QCOMPARE(full.LostRecord(), QString());
    }

    // A folder the records cannot go to: one that cannot be made, one that takes no files.
    void folderThatTakesNothing_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("reason");
        QTest::newRow("cannot be made") << "/proc/quobble/games"
                                        << "/proc/quobble/games: der Ordner kann nicht angelegt";
        QTest::newRow("takes no files") << "/proc/self"
                                        << "/proc/self/2026-12-16T12-03-00Z.txt: ";
    }
    void folderThatTakesNothing() {
        QFETCH(QString, folder);
        QFETCH(QString, reason);
        RecordFolder records(folder);
        try {
            records.Keep(Sample(At(3)));
            QFAIL("the failure was not reported");
        } catch (const StorageError& error) {
            QVERIFY2(error.Message.startsWith(reason), qPrintable(error.Message));
        }
    }

    // What the review reads: nothing yet, a huge file, an empty one, a folder in a file's
    // place.
    void readingTheNewest() {
        QTemporaryDir dir;
        QCOMPARE(ReadNewestRecord(QFile::encodeName(dir.path() + "/none")).Reason, QString());
        QCOMPARE(ReadNewestRecord(QFile::encodeName(dir.path() + "/none")).Text, QString());

        QFile huge(dir.path() + "/2026-12-16T13-00-00.txt");
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.resize(RecordFolder::LargestRecordBytes + 1));
        huge.close();
        QVERIFY(ReadNewestRecord(QFile::encodeName(dir.path()))
                    .Reason.endsWith("zu groß für einen Verlauf"));

        // An empty one (a game killed while its record was written) is passed over.
        QFile empty(dir.path() + "/2026-12-16T13-01-00.txt");
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        const RecordFile newest = ReadNewestRecord(QFile::encodeName(dir.path()));
        QVERIFY(newest.Path.endsWith("13-00-00.txt"));
        QVERIFY(newest.Reason.endsWith("zu groß für einen Verlauf"));
        QVERIFY(huge.remove());
        QCOMPARE(ReadNewestRecord(QFile::encodeName(dir.path())).Reason, QString());
    }

    // Regression: a folder name that is not UTF-8 came back from QString with U+FFFD for its
    // byte, and the records went to a sibling folder made under the mangled name, or nowhere.
    void folderNameThatIsNotTextIsKept_data() {
        QTest::addColumn<QByteArray>("variable");
        QTest::newRow("XDG_DATA_HOME") << QByteArray("XDG_DATA_HOME");
        QTest::newRow("HOME") << QByteArray("HOME");
    }
    void folderNameThatIsNotTextIsKept() {
        QFETCH(QByteArray, variable);
        QTemporaryDir dir;
        const QByteArray parent = QFile::encodeName(dir.path());
        const QByteArray base = FaultRig::FolderNotText(parent);
        QVERIFY(!FaultRig::SurvivesQString(base));
        QCOMPARE(::mkdir(base.constData(), 0700), 0);
        const QByteArray keptData = qgetenv("XDG_DATA_HOME");
        const QByteArray keptHome = qgetenv("HOME");
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_DATA_HOME", keptData);
            qputenv("HOME", keptHome);
            FaultRig::RemoveTree(base);
        });
        if (variable == "HOME")
            qunsetenv("XDG_DATA_HOME");
        qputenv(variable.constData(), base);
        const QByteArray folder =
            base + (variable == "HOME" ? "/.local/share" : "") + "/Quobble/games";
        QCOMPARE(DefaultRecordFolder(), folder);

        RecordFolder records(DefaultRecordFolder());
        records.Keep(Sample(At(52, 11)));
        QCOMPARE(FaultRig::EntryNames(folder),
                 (QList<QByteArray>{".lock", "2026-12-16T12-52-11Z.txt"}));
        QCOMPARE(FaultRig::EntryNames(parent), QList<QByteArray>{base.mid(parent.size() + 1)});
        QString reason;
        QCOMPARE(records.NewestRecord(reason), RecordText(Sample(At(52, 11))));
        QCOMPARE(reason, QString());
    }

    // The lock, the prune, the tidy of a killed write and the note of a lost record all keep
    // to a folder whose name is not text, and its messages show the name with the byte
    // marked; nothing goes beside it under a mangled name.
    void recordsWorkInAFolderNotText() {
        QTemporaryDir dir;
        const QByteArray parent = Bytes(dir.path());
        const QByteArray base = FaultRig::FolderNotText(parent);
        QVERIFY(!FaultRig::SurvivesQString(base));
        const auto remove = qScopeGuard([&] { FaultRig::RemoveTree(base); });
        const QByteArray folder = base + "/games"; // made on the way
        {
            RecordFolder records(folder, 2);
            for (int minute = 1; minute <= 3; ++minute)
                records.Keep(Sample(At(minute)));
            records.WaitForTidy();
        }
        QCOMPARE(
            FaultRig::EntryNames(folder),
            (QList<QByteArray>{".lock", "2026-12-16T12-02-00Z.txt", "2026-12-16T12-03-00Z.txt"}));

        // A write killed after its last byte: the review's read gives it its name.
        const QByteArray meant = folder + "/2026-12-16T12-04-00Z.txt";
        QVERIFY(WriteFile(meant, QByteArray()));
        QVERIFY(WriteFile(meant + ".saving-Ab12Cd", RecordText(Sample(At(4))).toUtf8()));
        RecordFolder restarted(folder, 2);
        QString reason;
        QCOMPARE(restarted.NewestRecord(reason), RecordText(Sample(At(4))));
        QCOMPARE(reason, QString());
        QCOMPARE(FaultRig::EntryNames(folder),
                 (QList<QByteArray>{".lock", "2026-12-16T12-02-00Z.txt", "2026-12-16T12-03-00Z.txt",
                                    "2026-12-16T12-04-00Z.txt"}));

        // A full disk: the note lies beside the records and a restart tells it.
        int failures = 0;
        restarted.SetWriteSome([&failures](int fd, const char* data, size_t size) -> ssize_t {
            if (failures++ == 0) {
                errno = ENOSPC;
                return -1;
            }
            return ::write(fd, data, size);
        });
        QString lost;
        try {
            restarted.Keep(Sample(At(5)));
            QFAIL("a full disk was not reported");
        } catch (const StorageError& error) {
            lost = error.Message;
        }
        QCOMPARE(failures, 2); // the record's write, and the note's
        QCOMPARE(lost, ShownPath(folder) +
                           "/2026-12-16T12-05-00Z.txt: Kein Platz mehr auf dem Datenträger");
        QVERIFY2(lost.contains(QStringLiteral("caf\uFFFD/games/")), qPrintable(lost));
        QVERIFY(FaultRig::EntryNames(folder).contains(LostNoteName));
        QCOMPARE(RecordFolder(folder).LostRecord(), lost);

        // The next record clears the note, and the prune after it keeps the newest two.
        restarted.SetWriteSome({});
        restarted.Keep(Sample(At(6)));
        restarted.WaitForTidy();
        QCOMPARE(
            FaultRig::EntryNames(folder),
            (QList<QByteArray>{".lock", "2026-12-16T12-04-00Z.txt", "2026-12-16T12-06-00Z.txt"}));
        QCOMPARE(RecordFolder(folder).LostRecord(), QString());

        // Links in a loop inside it are named with the folder as it is shown.
        const QByteArray loop = base + "/loop";
        QCOMPARE(::symlink(loop.constData(), loop.constData()), 0);
        QCOMPARE(FolderProblem(loop),
                 ShownPath(loop) + ": die Verweise auf dem Weg zum Ordner führen im Kreis");
        QCOMPARE(FaultRig::EntryNames(parent), QList<QByteArray>{base.mid(parent.size() + 1)});
    }

    // A write killed at each step of it, in a child process: what it leaves is tidied by
    // the next copy of the game, and a whole record left in the temporary file is kept
    // under its name. A foreign file that only looks alike stays.
    void killedWritesAreTidied_data() {
        QTest::addColumn<int>("written"); // bytes of the record written when the kill lands
        QTest::addColumn<bool>("whole");
        QTest::newRow("before the first byte") << 0 << false;
        QTest::newRow("half of the record") << -2 << false;
        QTest::newRow("all but the end line") << -3 << false;
        QTest::newRow("every byte, before the rename") << -1 << true;
    }
    void killedWritesAreTidied() {
        QFETCH(int, written);
        QFETCH(bool, whole);
        QTemporaryDir dir;
        const GameRecord killed = Sample(At(20));
        const QByteArray text = RecordText(killed).toUtf8();
        const qsizetype cut = written == -1   ? text.size()
                              : written == -2 ? text.size() / 2
                              : written == -3 ? text.size() - qsizetype(sizeof RecordLastLine)
                                              : written;
        const QStringList foreign{"2026-12-16T12-00-00Z.txt.saving-abc",
                                  "Quobble.ini.saving-abcdef", "notes.txt"};
        QVERIFY(QDir().mkpath(dir.path()));
        for (const QString& name : foreign)
            QVERIFY(WriteFile(dir.filePath(name), "not a record"));

        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            RecordFolder folder(dir.path());
            folder.SetWriteSome([cut](int fd, const char* data, size_t) -> ssize_t {
                if (cut > 0 && ::write(fd, data, size_t(cut)) != ssize_t(cut))
                    ::_exit(3);
                ::kill(::getpid(), SIGKILL);
                return -1;
            });
            try {
                folder.Keep(killed);
            } catch (...) {
            }
            ::_exit(2);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, "the kill did not land");
        // It landed inside the write: its temporary file and its empty name are left.
        const QString meant = dir.filePath("2026-12-16T12-20-00Z.txt");
        QCOMPARE(EmptyRecords(dir.path()), QStringList{"2026-12-16T12-20-00Z.txt"});
        QCOMPARE(Temporaries(dir.path()).size(), 1);
        QCOMPARE(QFileInfo(dir.filePath(Temporaries(dir.path()).front())).size(), cut);
        QVERIFY(RecordFilesIn(Bytes(dir.path())).isEmpty()); // neither counts as a game

        // The next copy of the game keeps its record; the tidy after it clears the rest.
        {
            RecordFolder next(dir.path());
            next.Keep(Sample(At(30)));
            next.WaitForTidy();
        }
        QVERIFY(Temporaries(dir.path()).isEmpty());
        QVERIFY(EmptyRecords(dir.path()).isEmpty());
        for (const QString& name : foreign)
            QVERIFY2(QFile::exists(dir.filePath(name)), qPrintable(name));
        QStringList games{"2026-12-16T12-30-00Z.txt"};
        if (whole)
            games << "2026-12-16T12-20-00Z.txt";
        QCOMPARE(Names(RecordFilesIn(Bytes(dir.path()))), games);
        if (whole)
            QCOMPARE(FaultRig::FileBytes(meant), text);
    }

    // The review's read tidies first: the game whose write was killed after its last byte
    // is the newest, without a later game to tidy.
    void reviewFindsAWholeRecordOfAKilledWrite() {
        QTemporaryDir dir;
        const GameRecord earlier = Sample(At(10));
        RecordFolder(dir.path()).Keep(earlier);
        const GameRecord killed = Sample(At(20));
        const QString meant = dir.filePath("2026-12-16T12-20-00Z.txt");
        QVERIFY(WriteFile(meant, QByteArray()));
        QVERIFY(WriteFile(meant + ".saving-Ab12Cd", RecordText(killed).toUtf8()));
        RecordFolder restarted(dir.path());
        QString reason;
        QCOMPARE(restarted.NewestRecord(reason), RecordText(killed));
        QCOMPARE(reason, QString());
        QVERIFY(Temporaries(dir.path()).isEmpty());
    }

    // While a copy of the game writes a record (its lock held), its files are not a
    // killed write's: the tidy touches nothing until the lock is free.
    void liveWritesAreNotTidied() {
        QTemporaryDir dir;
        const QString meant = dir.filePath("2026-12-16T12-20-00Z.txt");
        QVERIFY(WriteFile(meant, QByteArray()));
        QVERIFY(WriteFile(meant + ".saving-Ab12Cd", "# Quobble game record 1\n"));
        {
            const RecordsLock writing(Bytes(dir.path()), RecordsLock::Purpose::Writing);
            QVERIFY(writing.Held());
            const Leftovers busy = TidyLeftovers(Bytes(dir.path()));
            QVERIFY(busy.Busy);
            QCOMPARE(Entries(dir.path()), QStringList({".lock", "2026-12-16T12-20-00Z.txt",
                                                       "2026-12-16T12-20-00Z.txt.saving-Ab12Cd"}));
        }
        const Leftovers tidied = TidyLeftovers(Bytes(dir.path()));
        QVERIFY(!tidied.Busy);
        QCOMPARE(tidied.Removed, 2);
        QCOMPARE(Entries(dir.path()), QStringList{".lock"});
    }

    // A whole record left beside a name that another record holds gets a name of its own;
    // one that is a copy of the record there goes.
    void wholeLeftoverBesideAKeptRecord() {
        QTemporaryDir dir;
        const QString meant = dir.filePath("2026-12-16T12-20-00Z.txt");
        const QByteArray kept = RecordText(Sample(At(20))).toUtf8();
        GameRecord other = Sample(At(20));
        other.Finished = false;
        QVERIFY(WriteFile(meant, kept));
        QVERIFY(WriteFile(meant + ".saving-aaaaaa", kept));
        QVERIFY(WriteFile(meant + ".saving-bbbbbb", RecordText(other).toUtf8()));
        const Leftovers tidied = TidyLeftovers(Bytes(dir.path()));
        QCOMPARE(tidied.Finished, 1);
        QCOMPARE(tidied.Removed, 1);
        QCOMPARE(Names(RecordFilesIn(Bytes(dir.path()))),
                 QStringList({"2026-12-16T12-20-00Z-2.txt", "2026-12-16T12-20-00Z.txt"}));
        QCOMPARE(FaultRig::FileBytes(meant), kept);
        QCOMPARE(FaultRig::FileBytes(dir.filePath("2026-12-16T12-20-00Z-2.txt")),
                 RecordText(other).toUtf8());
    }

    // The order is the records' own starts, not their names: across the end of summer
    // time, a move west and a record named in local time by an earlier version, the game
    // begun later is the newest, whichever was kept first.
    void newestByTheStart_data() {
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<QString>("later");
        QTest::addColumn<bool>("earlierNamedLocally");
        QTest::newRow("summer time ends") << "2026-10-25T02:50:00+02:00"
                                          << "2026-10-25T02:10:00+01:00" << false;
        QTest::newRow("summer time begins") << "2026-03-29T01:59:00+01:00"
                                            << "2026-03-29T03:01:00+02:00" << false;
        QTest::newRow("moved west") << "2026-12-16T18:00:00+09:00"
                                    << "2026-12-16T08:00:00-05:00" << false;
        QTest::newRow("earlier named in local time") << "2026-12-16T13:30:00+01:00"
                                                     << "2026-12-16T12:45:00+00:00" << true;
    }
    void newestByTheStart() {
        QFETCH(QString, earlier);
        QFETCH(QString, later);
        QFETCH(bool, earlierNamedLocally);
        for (const bool laterFirst : {false, true}) {
            QTemporaryDir dir;
            RecordFolder folder(dir.path());
            const GameRecord first = Sample(Iso(earlier));
            const GameRecord second = Sample(Iso(later));
            QVERIFY(first.Started < second.Started);
            const auto keepFirst = [&] {
                if (!earlierNamedLocally)
                    return folder.Keep(first);
                // An earlier version's name: the wall clock of the start, no zone.
                const QString name =
                    Iso(earlier).toString(QStringLiteral("yyyy-MM-ddTHH-mm-ss")) + ".txt";
                QVERIFY(WriteFile(dir.filePath(name), RecordText(first).toUtf8()));
            };
            if (laterFirst)
                folder.Keep(second);
            keepFirst();
            if (!laterFirst)
                folder.Keep(second);
            folder.WaitForTidy();
            const QList<QByteArray> files = RecordFilesIn(Bytes(dir.path()));
            QCOMPARE(files.size(), 2);
            QCOMPARE(FaultRig::FileBytes(QFile::decodeName(files.front())),
                     RecordText(second).toUtf8());
            QCOMPARE(ReadNewestRecord(Bytes(dir.path())).Text, RecordText(second));
            QCOMPARE(RecordFolder(dir.path()).NewestRecord(*std::make_unique<QString>()),
                     RecordText(second));
        }
    }

    // A clock set back: the folder is full of records begun "later" than now. The record
    // just kept stays and is the one the review shows; the oldest of the others goes.
    void clockSetBack() {
        QTemporaryDir dir;
        {
            RecordFolder before(dir.path(), 3);
            for (int minute = 1; minute <= 3; ++minute)
                before.Keep(Sample(QDateTime(QDate(2027, 6, 1), QTime(12, minute), Qt::UTC)));
        }
        RecordFolder folder(dir.path(), 3);
        folder.Keep(Sample(At(50)));
        folder.WaitForTidy();
        QCOMPARE(Names(folder.RecordFiles()),
                 QStringList({"2027-06-01T12-03-00Z.txt", "2027-06-01T12-02-00Z.txt",
                              "2026-12-16T12-50-00Z.txt"}));
        QString reason;
        QCOMPARE(folder.NewestRecord(reason), RecordText(Sample(At(50))));
        // Two games in a row: neither is pruned before the tidy that follows it has run.
        const auto held = std::make_shared<std::promise<void>>();
        folder.SetTidyHooks({[future = held->get_future().share()] { future.wait(); }, {}});
        folder.Keep(Sample(At(55)));
        folder.Keep(Sample(At(56)));
        held->set_value();
        folder.WaitForTidy();
        QCOMPARE(Names(folder.RecordFiles()),
                 QStringList({"2027-06-01T12-03-00Z.txt", "2026-12-16T12-56-00Z.txt",
                              "2026-12-16T12-55-00Z.txt"}));
    }

    // The prune runs on the folder's own thread: Keep returns while it is held, and the
    // folder's end waits for it to finish whole.
    void pruneNeverHoldsTheCaller() {
        QTemporaryDir dir;
        {
            RecordFolder filling(dir.path(), 10);
            for (int minute = 1; minute <= 5; ++minute)
                filling.Keep(Sample(At(minute)));
        }
        auto folder = std::make_unique<RecordFolder>(dir.path(), 2);
        std::promise<void> closing;
        std::shared_future<void> closed = closing.get_future().share();
        std::thread::id pruner;
        const std::thread::id caller = std::this_thread::get_id();
        folder->SetTidyHooks({[&pruner, caller, closed] {
                                  pruner = std::this_thread::get_id();
                                  if (pruner != caller) // held on the caller, it would never end
                                      closed.wait();
                              },
                              [&closing] { closing.set_value(); }});
        folder->Keep(Sample(At(10)));
        // Kept, and nothing pruned yet: the prune waits for the folder's end.
        QCOMPARE(RecordFilesIn(Bytes(dir.path())).size(), 6);
        folder.reset();
        QVERIFY(pruner != std::thread::id());
        QVERIFY(pruner != caller);
        QCOMPARE(Names(RecordFilesIn(Bytes(dir.path()))),
                 QStringList({"2026-12-16T12-10-00Z.txt", "2026-12-16T12-05-00Z.txt"}));
    }

    // A record that could not be kept is told after a restart too, until a later one is
    // kept: from the note beside the records, or, where the disk took not even the note,
    // as a loss whose reason could not be kept.
    void lostRecordOutlivesTheProgram_data() {
        QTest::addColumn<int>("failingWrites"); // writes that meet a full disk
        QTest::addColumn<bool>("reasonNoted");
        QTest::newRow("the note is written") << 1 << true;
        QTest::newRow("nothing fits, not even the note") << 100 << false;
    }
    void lostRecordOutlivesTheProgram() {
        QFETCH(int, failingWrites);
        QFETCH(bool, reasonNoted);
        QTemporaryDir dir;
        RecordFolder(dir.path()).Keep(Sample(At(1)));
        QString lost;
        {
            RecordFolder folder(dir.path());
            int failures = 0;
            folder.SetWriteSome([&](int fd, const char* data, size_t size) -> ssize_t {
                if (failures++ < failingWrites) {
                    errno = ENOSPC;
                    return -1;
                }
                return ::write(fd, data, size);
            });
            try {
                folder.Keep(Sample(At(2)));
                QFAIL("a full disk was not reported");
            } catch (const StorageError& error) {
                lost = error.Message;
            }
            QCOMPARE(failures, 2); // the record's write and the note's
            QCOMPARE(folder.LostRecord(), lost);
        }
        QVERIFY(lost.endsWith(": Kein Platz mehr auf dem Datenträger"));
        QCOMPARE(RecordFilesIn(Bytes(dir.path())).size(), 1);
        QVERIFY(EmptyRecords(dir.path()).isEmpty());
        const QString told = RecordFolder(dir.path()).LostRecord();
        QCOMPARE(told, reasonNoted ? lost : dir.path() + ": der Grund ließ sich nicht festhalten");

        RecordFolder later(dir.path());
        later.Keep(Sample(At(3)));
        QCOMPARE(later.LostRecord(), QString());
        QCOMPARE(RecordFolder(dir.path()).LostRecord(), QString());
        QVERIFY(!QFile::exists(dir.filePath(LostNoteName)));
    }

    // A disk that is really full: the record and its note do not fit; a restart finds the
    // cause again on the disk.
    void fullDiskIsFoundAgain() {
        QTemporaryDir dir;
        const QString disk = dir.filePath("disk");
        if (const QString why = FaultRig::MountSmallDisk(disk, 64 * 1024); !why.isEmpty())
            QSKIP(qPrintable(why));
        const auto unmount = qScopeGuard([&] { FaultRig::Unmount(disk); });
        const QString games = disk + "/games";
        RecordFolder(games).Keep(Sample(At(1)));
        QCOMPARE(FaultRig::FillDisk(disk, 0), qint64(0));
        try {
            RecordFolder(games).Keep(Sample(At(2)));
            QFAIL("a full disk was not reported");
        } catch (const StorageError& error) {
            QVERIFY2(error.Message.endsWith("Kein Platz mehr auf dem Datenträger"),
                     qPrintable(error.Message));
        }
        QCOMPARE(RecordFolder(games).LostRecord(), games + ": Kein Platz mehr auf dem Datenträger");
        QVERIFY(QFile::remove(disk + "/filler"));
        RecordFolder(games).Keep(Sample(At(3)));
        QCOMPARE(RecordFolder(games).LostRecord(), QString());
        QCOMPARE(RecordFilesIn(Bytes(games)).size(), 2);
    }

    // A folder that takes no record, each with its own cause, told by the failed Keep and
    // found again by a later start (where no note can be written).
    void folderThatTakesNoRecord_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("keepSays");
        QTest::addColumn<QString>("restartSays");
        QTest::newRow("links in a loop") << "loop"
                                         << ": die Verweise auf dem Weg zum Ordner führen im Kreis"
                                         << ": die Verweise auf dem Weg zum Ordner führen im Kreis";
        QTest::newRow("a loop above it") << "loop above"
                                         << ": die Verweise auf dem Weg zum Ordner führen im Kreis"
                                         << ": die Verweise auf dem Weg zum Ordner führen im Kreis";
        QTest::newRow("read-only for a player")
            << "read-only"
            << "Keine Berechtigung"
            << ": in den Ordner kann nicht geschrieben werden (Keine Berechtigung)";
        QTest::newRow("under a read-only folder")
            << "read-only above"
            << ": der Ordner kann nicht angelegt werden (Keine Berechtigung)"
            << ": der Ordner kann nicht angelegt werden (Keine Berechtigung)";
        QTest::newRow("a file in its place") << "file"
                                             << ": dort steht eine Datei, kein Ordner"
                                             << ": dort steht eine Datei, kein Ordner";
    }
    void folderThatTakesNoRecord() {
        QFETCH(QString, kind);
        QFETCH(QString, keepSays);
        QFETCH(QString, restartSays);
        QTemporaryDir dir;
        // Open to everyone (the test's group is root's too), and written by its owner alone.
        const QFileDevice::Permissions WriteBits = QFileDevice::WriteOwner | QFileDevice::WriteUser;
        const QFileDevice::Permissions Open =
            WriteBits | QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser |
            QFileDevice::ExeUser | QFileDevice::ReadGroup | QFileDevice::ExeGroup |
            QFileDevice::ReadOther | QFileDevice::ExeOther;
        QVERIFY(QFile::setPermissions(dir.path(), Open));
        QString games = dir.filePath("games");
        if (kind == "loop") {
            QVERIFY(QFile::link(games, games));
        } else if (kind == "loop above") {
            QVERIFY(QFile::link(dir.filePath("data"), dir.filePath("data")));
            games = dir.filePath("data/Quobble/games");
        } else if (kind == "read-only" || kind == "read-only above") {
            QVERIFY(QDir().mkpath(games));
            QVERIFY(QFile::setPermissions(games, Open & ~WriteBits));
            if (kind == "read-only above")
                games += "/inner";
        } else {
            QVERIFY(WriteFile(games, "x"));
        }
        // A player, not root: root writes into any folder.
        const bool root = ::geteuid() == 0;
        if (root)
            QVERIFY(::seteuid(65534) == 0);
        const auto back = qScopeGuard([root] {
            if (root && ::seteuid(0) != 0)
                qFatal("cannot become root again");
        });
        QString kept;
        try {
            RecordFolder(games).Keep(Sample(At(5)));
            QFAIL("the failure was not reported");
        } catch (const StorageError& error) {
            kept = error.Message;
        }
        QVERIFY2(kept.startsWith(games) && kept.endsWith(keepSays), qPrintable(kept));
        QCOMPARE(RecordFolder(games).LostRecord(), games + restartSays);
        QCOMPARE(FolderProblem(Bytes(games)), games + restartSays);
    }

    void defaultFolder() {
        qputenv("XDG_DATA_HOME", "/data/home");
        QCOMPARE(DefaultRecordFolder(), QByteArray("/data/home/Quobble/games"));
        qputenv("XDG_DATA_HOME", "relative");
        QCOMPARE(DefaultRecordFolder(),
                 QFile::encodeName(QDir::homePath() + "/.local/share/Quobble/games"));
    }
};

QTEST_GUILESS_MAIN(tst_RecordFolder)
#include "tst_recordfolder.moc"
