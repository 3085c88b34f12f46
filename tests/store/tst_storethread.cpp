#include "fakes.h"
#include "faultrig.h"
#include "highscores.h"
#include "memoryrecords.h"
#include "secondcopy.h"
#include "settingsstorage.h"
#include "storageerror.h"
#include "storethread.h"

#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <mutex>

namespace {

// A store that notes, from whatever thread it runs on, when it finds the lock held, on
// which thread it takes the lock, and the values of every save.
class WatchedStorage : public BusyCountingStorage {
public:
    using BusyCountingStorage::BusyCountingStorage;
    std::atomic<int> LocksOnThisThread{0}; // LockTable calls on the thread that made it
    std::atomic<int> LocksElsewhere{0};

    std::unique_ptr<Lock> LockTable() override {
        ++(QThread::currentThread() == made_ ? LocksOnThisThread : LocksElsewhere);
        return BusyCountingStorage::LockTable();
    }
    void WriteValues(const Values& values) override {
        BusyCountingStorage::WriteValues(values);
        const std::lock_guard<std::mutex> hold(mutex_);
        saves_.push_back(values);
    }
    // The H1..H10 texts of every save, in the order they were made.
    QList<QStringList> Saves() {
        const std::lock_guard<std::mutex> hold(mutex_);
        QList<QStringList> saves;
        for (const Values& values : saves_) {
            QStringList texts;
            for (const auto& value : values)
                texts << value.second;
            saves << texts;
        }
        return saves;
    }

private:
    QThread* const made_ = QThread::currentThread();
    std::mutex mutex_;
    std::vector<Values> saves_;
};

// A view that ends the test's event loop when the game hands the table back.
class EndingView : public RecordingView {
public:
    QEventLoop* Loop = nullptr;
    void ReturnToStartWindow() override {
        RecordingView::ReturnToStartWindow();
        if (Loop)
            Loop->quit();
    }
};

QStringList Table(const QStringList& best) {
    QStringList texts = best;
    while (texts.size() < HighscorePlaces)
        texts << HighscoreTable::DefaultEntry();
    return texts;
}

} // namespace

// The table's work on a thread of its own: the order of work and continuations, a game's
// end while a second copy of the game holds the table's lock, and the program's end.
class tst_StoreThread : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    QString iniPath;
    ScriptedRandom random;
    SilentPacer pacer;
    EndingView view;
    MemoryRecords records;

    // A game of Anna, a computer seat, Carl and a computer seat at its last turn: the next
    // NextPlayer ends it, Anna with 180 points and Carl with 240.
    void DecidedGame(Game& game) {
        game.SetPlayer(1, {QStringLiteral("Anna"), true});
        game.SetPlayer(2, {QStringLiteral("Bert"), false});
        game.SetPlayer(3, {QStringLiteral("Carl"), true});
        game.SetPlayer(4, {QStringLiteral("Dora"), false});
        game.SetView(&view);
        game.SetRecordSink(&records);
        game.NewGame();
        const int points[] = {0, 180, 120, 240, 100};
        for (int p = 1; p <= SeatCount; ++p) {
            for (int c = 1; c <= CategoryCount; ++c)
                Edit(game)->Sheets[p].Category(c) = 0;
            Edit(game)->Sheets[p].Category(Category::Chance) = points[p];
            game.CalcTotals(p);
        }
        Edit(game)->CurrPlayer = 4;
        Edit(game)->Round = LastRound;
        view.Log.clear();
        records.Log = pacer.Log = &view.Log;
    }

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        iniPath = dir->filePath(QStringLiteral("Quobble/Quobble.ini"));
        random = ScriptedRandom();
        pacer = SilentPacer();
        view = EndingView();
        records = MemoryRecords();
    }

    // Work runs away from the caller's thread in the order it was handed over, and each
    // `then` runs on the caller's thread before the next work begins; work handed over in
    // a `then` (a reload after a clear) comes after the work that was waiting.
    void workAndThenRunInTurn() {
        StoreThread runner;
        QThread* const caller = QThread::currentThread();
        std::mutex mutex;
        QStringList log;
        std::atomic<int> workOnCaller{0};
        int thenElsewhere = 0;
        QEventLoop loop;
        const auto note = [&](const QString& line) {
            const std::lock_guard<std::mutex> hold(mutex);
            log << line;
        };
        std::function<void(int)> hand = [&](int k) {
            runner.Run(
                [&, k] {
                    workOnCaller += QThread::currentThread() == caller;
                    note(QStringLiteral("work %1").arg(k));
                },
                [&, k] {
                    thenElsewhere += QThread::currentThread() != caller;
                    note(QStringLiteral("then %1").arg(k));
                    if (k == 1)
                        hand(4);
                    if (k == 4)
                        loop.quit();
                });
        };
        for (int k = 1; k <= 3; ++k)
            hand(k);
        QVERIFY(runner.Busy());
        QVERIFY(RunUntilQuit(loop));
        QCOMPARE(log, QStringList({"work 1", "then 1", "work 2", "then 2", "work 3", "then 3",
                                   "work 4", "then 4"}));
        QCOMPARE(workOnCaller.load(), 0);
        QCOMPARE(thenElsewhere, 0);
        QVERIFY(!runner.Busy());
    }

    // The game ends while a second copy holds the table's lock. The event loop runs all
    // through the wait (a 10 ms timer keeps firing; its ticks let the lock go), nothing of
    // the end that follows the store comes before the lock is free, and then both results
    // are stored, in seat order, before the record and the winner.
    void gameEndWaitsForASecondCopy() {
        WatchedStorage storage(iniPath);
        storage.SetLockWait(20000);
        SecondCopyLock other(storage.LockPath());
        QVERIFY(other.Held());
        StoreThread runner;
        HighscoreTable table(storage);
        table.SetRunner(&runner);
        Game game(random, pacer);
        game.SetHighscores(&table);
        DecidedGame(game);
        QEventLoop loop;
        view.Loop = &loop;

        int ticksWhileWaiting = 0;
        QStringList seenBeforeRelease;
        bool storedBeforeRelease = true;
        QTimer ticks;
        ticks.setInterval(10);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            if (storage.Busy == 0 || !other.Held())
                return;
            if (++ticksWhileWaiting < 3)
                return;
            seenBeforeRelease = view.Log;
            storedBeforeRelease = QFile::exists(iniPath);
            other.Release();
        });
        ticks.start();
        game.NextPlayer();
        QCOMPARE(game.Round(), RoundGameOver);
        // The store runs elsewhere: the game's end has gone no further.
        QCOMPARE(view.Log, QStringList({"disarm computer", "buttons hidden"}));
        QVERIFY(RunUntilQuit(loop));

        QCOMPARE(storage.Busy.load(), 1);
        QCOMPARE(storage.LocksOnThisThread.load(), 0);
        QCOMPARE(storage.LocksElsewhere.load(), 2);
        QCOMPARE(ticksWhileWaiting, 3);
        QCOMPARE(seenBeforeRelease, QStringList({"disarm computer", "buttons hidden"}));
        QVERIFY(!storedBeforeRelease);
        const QString anna = HighscoreTable::EntryText(180, QStringLiteral("Anna"));
        const QString carl = HighscoreTable::EntryText(240, QStringLiteral("Carl"));
        QCOMPARE(storage.Saves(), QList<QStringList>({Table({anna}), Table({carl, anna})}));
        QCOMPARE(FaultRig::StoredTexts(iniPath), Table({carl, anna}));
        QCOMPARE(view.Log, QStringList({"disarm computer", "buttons hidden", "record kept",
                                        "winner Carl hat mit 240 Punkten das Spiel gewonnen.",
                                        "repaint window", "pause 2000", "return to start"}));
        QVERIFY(records.Kept.front().Finished);
    }

    // The second copy never lets go: once the wait runs out, the players hear of the lock
    // with every result that was not stored, before the winner, in the words the store
    // gives when it cannot have the lock. The loop runs meanwhile, and nothing is written.
    void gameEndTellsOfTheLockOnceTheWaitRunsOut() {
        WatchedStorage storage(iniPath);
        storage.SetLockWait(200);
        SecondCopyLock other(storage.LockPath());
        QVERIFY(other.Held());
        QString refused;
        try {
            SettingsStorage now(iniPath);
            now.SetLockWait(0);
            now.LockTable();
        } catch (const StorageError& error) {
            refused = error.Message;
        }
        QVERIFY2(refused.contains(QStringLiteral("eine andere laufende Kopie des Spiels hält")),
                 qPrintable(refused));

        StoreThread runner;
        HighscoreTable table(storage);
        table.SetRunner(&runner);
        Game game(random, pacer);
        game.SetHighscores(&table);
        DecidedGame(game);
        QEventLoop loop;
        view.Loop = &loop;
        int ticksWhileWaiting = 0;
        QTimer ticks;
        ticks.setInterval(10);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            if (storage.Busy > 0 && view.Only({"winner"}).isEmpty())
                ++ticksWhileWaiting;
        });
        ticks.start();
        game.NextPlayer();
        QCOMPARE(view.Log, QStringList({"disarm computer", "buttons hidden"}));
        QVERIFY(RunUntilQuit(loop));

        QCOMPARE(storage.Busy.load(), 1); // Carl's result is not tried after Anna's failed
        QVERIFY(ticksWhileWaiting >= 1);
        QCOMPARE(view.Log,
                 QStringList({"disarm computer", "buttons hidden",
                              "error " + refused +
                                  "\n\nDiese Ergebnisse wurden nicht gespeichert:\n"
                                  "Anna: 180 Punkte\nCarl: 240 Punkte",
                              "record kept", "winner Carl hat mit 240 Punkten das Spiel gewonnen.",
                              "repaint window", "pause 2000", "return to start"}));
        QVERIFY(storage.Saves().isEmpty());
        QVERIFY(!QFile::exists(iniPath));
    }

    // The program ends while a result waits for a second copy's lock and another waits
    // behind it: the end returns only once both are stored, and no continuation runs any
    // more. The second copy is a process of its own that lets go when it is told.
    void programEndStoresWhatWaits() {
        WatchedStorage storage(iniPath);
        storage.SetLockWait(20000);
        QProcess holder;
        holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        holder.start(QStringLiteral(HIGHSCORE_HELPER), {iniPath, QStringLiteral("hold-lock")});
        QVERIFY(holder.waitForStarted());
        QVERIFY(holder.waitForReadyRead());
        QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));

        auto runner = std::make_unique<StoreThread>();
        HighscoreTable table(storage);
        table.SetRunner(runner.get());
        QEventLoop waiting;
        storage.OnBusy = [&waiting] {
            QMetaObject::invokeMethod(&waiting, &QEventLoop::quit, Qt::QueuedConnection);
        };
        int continued = 0;
        table.Runner().Run([&] { table.AddHighscore(180, QStringLiteral("Anna")); },
                           [&] { ++continued; });
        table.Runner().Run([&] { table.AddHighscore(240, QStringLiteral("Carl")); },
                           [&] { ++continued; });
        QVERIFY(RunUntilQuit(waiting));
        QCOMPARE(storage.Busy.load(), 1);
        QVERIFY(!QFile::exists(iniPath));

        holder.closeWriteChannel(); // the second copy lets go as soon as it reads this
        runner->Finish();
        QVERIFY(!runner->Busy());
        const QString anna = HighscoreTable::EntryText(180, QStringLiteral("Anna"));
        const QString carl = HighscoreTable::EntryText(240, QStringLiteral("Carl"));
        QCOMPARE(FaultRig::StoredTexts(iniPath), Table({carl, anna}));
        QCOMPARE(storage.LocksElsewhere.load(), 2);
        QCoreApplication::sendPostedEvents();
        runner.reset();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(continued, 0);
        QVERIFY(holder.waitForFinished());
    }
};

QTEST_GUILESS_MAIN(tst_StoreThread)
#include "tst_storethread.moc"
