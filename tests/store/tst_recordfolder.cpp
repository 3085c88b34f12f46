#include "faultrig.h"
#include "recordfolder.h"
#include "storageerror.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

// The folder of game records: one file per game, written whole, the newest kept, and every
// fault reported as a StorageError while nothing half-written stays behind.
class tst_RecordFolder : public QObject {
    Q_OBJECT

private:
    static GameRecord Sample(const QDateTime& started) {
        GameRecord record;
        record.Started = started;
        record.Ended = started.addSecs(600);
        record.Finished = true;
        for (int p = 1; p <= SeatCount; ++p)
            record.Players[p] = {QStringLiteral("Spieler %1").arg(p), p == 1};
        RecordedDecision decision;
        decision.Seat = 1;
        for (int c = 1; c <= CategoryCount; ++c)
            decision.Situation.Cells[std::size_t(c)] = -1;
        decision.Situation.Dice = {0, 3, 3, 5, 2, 6};
        decision.Situation.ThrowsLeft = 2;
        decision.Move = TurnMove::Writing(Category::Three);
        record.Decisions.push_back(decision);
        return record;
    }
    static QDateTime At(int minute, int second = 0) {
        return QDateTime(QDate(2026, 12, 16), QTime(13, minute, second), Qt::OffsetFromUTC, 3600);
    }
    static QStringList Names(const QList<QByteArray>& paths) {
        QStringList names;
        for (const QByteArray& path : paths)
            names << QFileInfo(QFile::decodeName(path)).fileName();
        return names;
    }

private slots:
    void keepsTheRecordUnderItsStartTime() {
        QTemporaryDir dir;
        RecordFolder folder(dir.path() + "/Quobble/games"); // made on the way
        const GameRecord record = Sample(At(52, 11));
        folder.Keep(record);
        QCOMPARE(Names(folder.RecordFiles()), QStringList{"2026-12-16T13-52-11.txt"});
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
        QCOMPARE(names.front(), QStringLiteral("2026-12-16T13-52-11-10.txt"));
        QCOMPARE(names.mid(7),
                 QStringList({"2026-12-16T13-52-11-3.txt", "2026-12-16T13-52-11-2.txt",
                              "2026-12-16T13-52-11.txt"}));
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
        QCOMPARE(Names(folder.RecordFiles()),
                 QStringList({"2026-12-16T13-14-00.txt", "2026-12-16T13-13-00.txt",
                              "2026-12-16T13-12-00.txt"}));
        QVERIFY(QFile::exists(dir.path() + "/notes.txt"));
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
            QVERIFY2(error.Message.startsWith(dir.path() + "/full/2026-12-16T13-02-00.txt: "),
                     qPrintable(error.Message));
        }
        QCOMPARE(writes, 1);
        QCOMPARE(QDir(dir.path() + "/full").entryList(QDir::Files | QDir::Hidden), QStringList());
        // The review is told until a record is kept again.
        QVERIFY(full.LostRecord().startsWith(dir.path() + "/full/2026-12-16T13-02-00.txt: "));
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
                                        << "/proc/self/2026-12-16T13-03-00.txt: ";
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
        QCOMPARE(FaultRig::EntryNames(folder), QList<QByteArray>{"2026-12-16T13-52-11.txt"});
        QCOMPARE(FaultRig::EntryNames(parent), QList<QByteArray>{base.mid(parent.size() + 1)});
        QString reason;
        QCOMPARE(records.NewestRecord(reason), RecordText(Sample(At(52, 11))));
        QCOMPARE(reason, QString());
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
