#include "wholegames.h"

#include "advicesource.h"
#include "adviser.h"
#include "history.h"
#include "historyloader.h"
#include "perfectplay.h"
#include "record.h"
#include "recordfolder.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

Q_DECLARE_METATYPE(History)

// The history read from a real folder of records on the loader's workers: every record
// valued, what is no record skipped and counted, progress told, and a load that can be
// cancelled and never outlives its loader.
class tst_HistoryLoader : public QObject {
    Q_OBJECT

    std::shared_ptr<const PerfectPlay> play;

    // Questions to the table that wait, once the gate is closed, until it opens; the first
    // one that waits says so.
    struct Gate {
        std::mutex lock;
        std::condition_variable changed;
        bool open = true;
        bool reached = false;
        void Close() {
            const std::lock_guard<std::mutex> hold(lock);
            open = false;
            reached = false;
        }
        void Open() {
            {
                const std::lock_guard<std::mutex> hold(lock);
                open = true;
            }
            changed.notify_all();
        }
        void Pass() {
            std::unique_lock<std::mutex> hold(lock);
            if (!open) {
                reached = true;
                changed.notify_all();
            }
            changed.wait(hold, [this] { return open; });
        }
        void WaitUntilReached() {
            std::unique_lock<std::mutex> hold(lock);
            changed.wait(hold, [this] { return reached; });
        }
    };

    // The stored table as the loader sees it: the real values behind a gate, counted, and
    // failing from the `failAt`-th question on when that is set.
    struct Table {
        explicit Table(std::shared_ptr<const PerfectPlay> values)
            : play(std::move(values)) {}
        std::shared_ptr<const PerfectPlay> play;
        Gate gate;
        std::atomic<int> asked{0};
        std::atomic<int> answered{0};
        std::atomic<int> failed{0};
        int failAt = 0;
        std::unique_ptr<const Adviser> MakeAdviser() {
            return std::make_unique<const Adviser>(
                [this](const SeatSituation& situation) {
                    const int question = ++asked;
                    gate.Pass();
                    if (failAt > 0 && question >= failAt) {
                        ++failed;
                        TableFault fault;
                        fault.What = TableFault::Kind::Changed;
                        fault.Text = "the table's file changed";
                        throw PerfectPlay::ReadFailure(fault);
                    }
                    std::vector<PerfectMove> moves = play->Moves(situation);
                    ++answered;
                    return moves;
                },
                0);
        }
    };

    // A source whose stored table is `table`, and whose computed one is the real table.
    std::unique_ptr<AdviceSource> Source(Table& table) const {
        return std::make_unique<AdviceSource>(
            [play = play](const std::atomic<bool>&) {
                return std::make_unique<const Adviser>(
                    [play](const SeatSituation& situation) { return play->Moves(situation); }, 0);
            },
            [&table](TableFault&) { return table.MakeAdviser(); });
    }

    static QDateTime At(int hours) {
        return QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC).addSecs(hours * 3600);
    }

    // A folder of real records of whole games (and one abandoned), persons and computer seats
    // mixed, names differing only in case or a blank, one of 29 characters with emoji.
    struct Folder {
        QTemporaryDir dir;
        std::unique_ptr<RecordFolder> records;
        std::vector<GameRecord> kept; // oldest first
    };
    void Fill(Folder& folder, int games) const {
        QVERIFY(folder.dir.isValid());
        folder.records = std::make_unique<RecordFolder>(folder.dir.path());
        const QStringList names{"Anna", "anna", "Anna ",
                                QString::fromUtf8("Ярослава Александровна 🎲🎲🎲🎲🎲🎲")};
        const QStringList kinds{"HCHC", "CHHC", "HHCC", "CCCH"};
        for (int g = 0; g < games; ++g) {
            std::array<TScoreSheet, SeatCount + 1> sheets{};
            const QString seats = kinds[g % kinds.size()];
            GameRecord record = PlayGame(*play, 30 + g, seats, g == 3 ? 25 : 0, sheets);
            int named = g;
            for (int p = 1; p <= SeatCount; ++p)
                if (record.Players[p].Human)
                    record.Players[p].Name = names[named++ % names.size()];
            record.Started = At(g);
            record.Ended = At(g).addSecs(600);
            folder.records->Keep(record);
            folder.kept.push_back(record);
        }
        folder.records->WaitForTidy();
    }

    // The history as the core reads the records kept, oldest first.
    History Expected(const Folder& folder, int& questions) const {
        questions = 0;
        const MoveTable moves = [this, &questions](const SeatSituation& situation) {
            ++questions;
            return play->Moves(situation);
        };
        History history;
        for (const GameRecord& record : folder.kept)
            history.Add(GamesOfRecord(moves, RecordText(record)));
        return history;
    }

    static void CompareHistories(const History& got, const History& expected) {
        QCOMPARE(got.Records, expected.Records);
        QCOMPARE(got.Skipped, expected.Skipped);
        QCOMPARE(got.Persons.size(), expected.Persons.size());
        for (std::size_t i = 0; i < got.Persons.size(); ++i) {
            const PersonHistory& person = got.Persons[i];
            const PersonHistory& other = expected.Persons[i];
            QCOMPARE(person.Name, other.Name);
            QCOMPARE(person.Abandoned, other.Abandoned);
            QCOMPARE(person.Unfinished, other.Unfinished);
            QCOMPARE(person.Count(), other.Count());
            for (int g = 0; g < person.Count(); ++g) {
                const PersonGame& game = person.Games[std::size_t(g)];
                const PersonGame& same = other.Games[std::size_t(g)];
                QCOMPARE(game.Started, same.Started);
                QCOMPARE(game.Seat, same.Seat);
                QCOMPARE(game.Points, same.Points);
                QCOMPARE(game.Decisions, same.Decisions);
                QCOMPARE(game.Loss, same.Loss);
                QCOMPARE(game.Luck, same.Luck);
            }
        }
    }

    static History Result(const QSignalSpy& finished) {
        return finished.at(0).at(0).value<History>();
    }

    // Progress only grows and ends at (total, total).
    static void CheckProgress(const QSignalSpy& progress, int total) {
        QVERIFY(progress.count() > 0);
        int last = -1;
        for (const QList<QVariant>& step : progress) {
            QVERIFY(step.at(0).toInt() > last);
            last = step.at(0).toInt();
            QCOMPARE(step.at(1).toInt(), total);
        }
        QCOMPARE(last, total);
    }

    static void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

private slots:
    void initTestCase() {
        qRegisterMetaType<History>();
        play = PerfectPlay::Build();
    }

    // Every record is valued as the core values it; damaged and foreign files among them are
    // skipped and counted, and what the folder does not list as a record is no record.
    void loadsEveryRecord() {
        Folder folder;
        Fill(folder, 12);
        const QString dir = folder.dir.path() + '/';
        QString text = RecordText(folder.kept[5]);
        QByteArray junk;
        for (int i = 0; i < 4096; ++i)
            junk += char((i * 131 + 7) % 256);
        Write(dir + "2027-01-01T00-00-00Z.txt", junk);
        Write(dir + "2027-01-02T00-00-00Z.txt", text.left(text.size() / 2).toUtf8());
        Write(dir + "2027-01-03T00-00-00Z.txt",
              QString(text).replace("# Quobble game record 2", "# Quobble game record 7").toUtf8());
        Write(dir + "2027-01-04T00-00-00Z.txt", QByteArray(2 << 20, 'x'));
        Write(dir + "2027-01-05T00-00-00Z.txt", QByteArray());
        QVERIFY(QDir(dir).mkdir("2027-01-06T00-00-00Z.txt"));
        QVERIFY(QDir(dir).mkdir("x.txt"));
        // The half record ends inside a line, so that it cannot be read.
        QVERIFY(!ReadRecord(text.left(text.size() / 2)).Errors.isEmpty());
        const int listed = int(folder.records->Records().size());
        QCOMPARE(listed, 12 + 4); // the empty file and the folders are no record

        Table table(play);
        const std::unique_ptr<AdviceSource> source = Source(table);
        HistoryLoader loader(folder.records.get(), *source);
        QSignalSpy progress(&loader, &HistoryLoader::progress);
        QSignalSpy finished(&loader, &HistoryLoader::finished);
        loader.Start();
        QVERIFY(loader.Running());
        QVERIFY(finished.wait(60000));
        QVERIFY(!loader.Running());
        QCOMPARE(finished.count(), 1);
        int questions = 0;
        History expected = Expected(folder, questions);
        expected.Skipped += 4;
        const History got = Result(finished);
        CompareHistories(got, expected);
        QCOMPARE(table.asked.load(), questions);
        CheckProgress(progress, listed);

        // The persons and their games, seen from the games themselves.
        QStringList names;
        for (const PersonHistory& person : got.Persons)
            names << person.Name;
        QCOMPARE(names, QStringList({"Anna", "Anna ", "anna",
                                     QString::fromUtf8("Ярослава Александровна 🎲🎲🎲🎲🎲🎲")}));
        int abandoned = 0;
        for (const PersonHistory& person : got.Persons) {
            abandoned += person.Abandoned;
            for (const PersonGame& game : person.Games)
                QVERIFY(qAbs(game.Start + game.Luck - game.Loss - game.Points) < 1e-3);
        }
        QCOMPARE(abandoned, 1); // the abandoned game's one person
        QCOMPARE(got.Records, 12);
        QCOMPARE(got.Skipped, 4);
    }

    // A folder of thousands of records, damaged and foreign files among them: each one is
    // read or skipped and counted.
    void thousandsOfRecords() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        RecordFolder records(dir.path());
        // Five games, each kept many times at other starts.
        const QStringList kinds{"HCHC", "CHHC", "HHHH", "CCCH", "HCCC"};
        const QStringList names{"Anna", "anna", "Anna ", QString::fromUtf8("🎲 Zoë Ω 山田 محمد ✨")};
        std::vector<GameRecord> games;
        std::vector<RecordGames> valued;
        for (int k = 0; k < kinds.size(); ++k) {
            std::array<TScoreSheet, SeatCount + 1> sheets{};
            GameRecord record = PlayGame(*play, 50 + k, kinds[k], k == 3 ? 30 : 0, sheets);
            int named = k;
            for (int p = 1; p <= SeatCount; ++p)
                if (record.Players[p].Human)
                    record.Players[p].Name = names[named++ % names.size()];
            games.push_back(record);
            valued.push_back(GamesOfRecord(
                [this](const SeatSituation& situation) { return play->Moves(situation); },
                RecordText(record)));
            QVERIFY(valued.back().Read);
        }
        const int count = 3000;
        const QStringList damage{"junk", "cut", "version", "nul", "large"};
        History expected;
        int damaged = 0;
        for (int i = 0; i < count; ++i) {
            GameRecord record = games[std::size_t(i % games.size())];
            record.Started = At(0).addSecs(60 * i);
            record.Ended = record.Started.addSecs(30);
            const QString name = record.Started.toString("yyyy-MM-ddTHH-mm-ss") + "Z.txt";
            QString text = RecordText(record);
            if (i % 97 == 13) {
                const QString how = damage[damaged++ % damage.size()];
                QByteArray bytes;
                if (how == "junk")
                    for (int b = 0; b < 3000; ++b)
                        bytes += char((b * 37 + i) % 256);
                else if (how == "cut")
                    bytes = text.left(text.indexOf('\n', text.size() / 2) + 9).toUtf8();
                else if (how == "version")
                    bytes = text.replace("record 2", "record 9").toUtf8();
                else if (how == "nul")
                    bytes = text.replace("\nseat 2 ", QStringLiteral("\nseat 2\0 ")).toUtf8();
                else
                    bytes = QByteArray(3 << 20, 'x') + text.toUtf8();
                Write(dir.path() + '/' + name, bytes);
                expected.Add(RecordGames());
                continue;
            }
            Write(dir.path() + '/' + name, text.toUtf8());
            RecordGames added = valued[std::size_t(i % games.size())];
            added.Started = record.Started;
            for (RecordGames::Seat& seat : added.Persons)
                seat.Game.Started = record.Started;
            expected.Add(added);
        }
        QVERIFY(damaged > 20);
        QCOMPARE(int(records.Records().size()), count);

        Table table(play);
        const std::unique_ptr<AdviceSource> source = Source(table);
        HistoryLoader loader(&records, *source);
        QSignalSpy progress(&loader, &HistoryLoader::progress);
        QSignalSpy finished(&loader, &HistoryLoader::finished);
        loader.Start();
        QVERIFY(finished.wait(300000));
        const History got = Result(finished);
        QCOMPARE(got.Skipped, damaged);
        QCOMPARE(got.Records, count - damaged);
        CompareHistories(got, expected);
        CheckProgress(progress, count);
    }

    // A shelf without a record gives an empty history.
    void emptyShelf() {
        QTemporaryDir dir;
        RecordFolder records(dir.path());
        Table table(play);
        const std::unique_ptr<AdviceSource> source = Source(table);
        HistoryLoader loader(&records, *source);
        QSignalSpy progress(&loader, &HistoryLoader::progress);
        QSignalSpy finished(&loader, &HistoryLoader::finished);
        loader.Start();
        QVERIFY(finished.wait(60000));
        const History got = Result(finished);
        QCOMPARE(got.Records, 0);
        QCOMPARE(got.Skipped, 0);
        QVERIFY(got.Persons.empty());
        CheckProgress(progress, 0);
    }

    // While the table is computed the loader waits for it, and then reads the history.
    void waitsForTheComputedTable() {
        Folder folder;
        Fill(folder, 2);
        std::promise<void> let;
        std::shared_future<void> computed = let.get_future().share();
        AdviceSource source([play = play, computed](const std::atomic<bool>&) {
            computed.wait();
            return std::make_unique<const Adviser>(
                [play](const SeatSituation& situation) { return play->Moves(situation); }, 0);
        });
        HistoryLoader loader(folder.records.get(), source);
        QSignalSpy finished(&loader, &HistoryLoader::finished);
        loader.Start();
        QVERIFY(source.Started());
        QVERIFY(loader.Running());
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 0);
        let.set_value();
        QVERIFY(finished.wait(60000));
        int questions = 0;
        CompareHistories(Result(finished), Expected(folder, questions));
    }

    // A stored table that fails under the load is left for the computed one, and the records
    // are valued again with it: the history is whole.
    void storedTableThatFailsIsLeft() {
        Folder folder;
        Fill(folder, 6);
        Table table(play);
        table.failAt = 500;
        const std::unique_ptr<AdviceSource> source = Source(table);
        HistoryLoader loader(folder.records.get(), *source);
        QSignalSpy progress(&loader, &HistoryLoader::progress);
        QSignalSpy finished(&loader, &HistoryLoader::finished);
        loader.Start();
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.count(), 1);
        QVERIFY(table.failed > 0); // the stored table did fail under it
        QCOMPARE(source->StoredTableFault().What, TableFault::Kind::Changed);
        int questions = 0;
        CompareHistories(Result(finished), Expected(folder, questions));
        QVERIFY(questions > 500);
        CheckProgress(progress, 6);
    }

    // A load cancelled while its workers wait on the table emits nothing more; its workers
    // stop at their next question, and a load started again gives the whole history.
    void cancelStopsTheLoad() {
        Folder folder;
        Fill(folder, 8);
        Table table(play);
        const std::unique_ptr<AdviceSource> source = Source(table);
        HistoryLoader loader(folder.records.get(), *source);
        QSignalSpy progress(&loader, &HistoryLoader::progress);
        QSignalSpy finished(&loader, &HistoryLoader::finished);
        table.gate.Close();
        loader.Start();
        table.gate.WaitUntilReached();
        loader.Cancel();
        QVERIFY(!loader.Running());
        const int askedAtCancel = table.asked;
        table.gate.Open();
        const int progressAtCancel = progress.count();
        loader.Start();
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.count(), 1);
        int questions = 0;
        CompareHistories(Result(finished), Expected(folder, questions));
        // The cancelled load asked at most one more question a worker.
        QVERIFY2(table.asked <= questions + askedAtCancel + loader.Threads() + 1,
                 qPrintable(QString("%1 questions, %2 a load, %3 by the cancelled one")
                                .arg(table.asked.load())
                                .arg(questions)
                                .arg(askedAtCancel)));
        QVERIFY(askedAtCancel < questions);
        // What came after the cancel is the second load's progress alone.
        const QSignalSpy& all = progress;
        int last = -1;
        for (int i = progressAtCancel; i < all.count(); ++i) {
            QVERIFY(all.at(i).at(0).toInt() > last);
            last = all.at(i).at(0).toInt();
        }
        QCOMPARE(last, 8);
    }

    // The loader destroyed while its workers wait on the table: the destructor waits for
    // them, and every question asked was answered before it returned.
    void destroyedWhileLoading() {
        Folder folder;
        Fill(folder, 8);
        Table table(play);
        const std::unique_ptr<AdviceSource> source = Source(table);
        auto loader = std::make_unique<HistoryLoader>(folder.records.get(), *source);
        QSignalSpy finished(loader.get(), &HistoryLoader::finished);
        table.gate.Close();
        loader->Start();
        table.gate.WaitUntilReached();
        QVERIFY(table.asked > 0);
        QCOMPARE(table.answered.load(), 0); // every worker waits at its first question
        std::thread opener([&table] { table.gate.Open(); });
        loader.reset();
        opener.join();
        QCOMPARE(table.answered.load(), table.asked.load());
        QVERIFY(table.asked < 100); // it stopped long before a record's questions were asked
        QCOMPARE(finished.count(), 0);
    }

    // A record kept while the load runs is not in it (the list was taken before); a record
    // removed while it runs is skipped or read, never a crash; the next load has the one kept.
    void recordsChangedWhileLoading() {
        Folder folder;
        Fill(folder, 6);
        Table table(play);
        const std::unique_ptr<AdviceSource> source = Source(table);
        HistoryLoader loader(folder.records.get(), *source);
        QSignalSpy finished(&loader, &HistoryLoader::finished);
        table.gate.Close();
        loader.Start();
        table.gate.WaitUntilReached();
        std::array<TScoreSheet, SeatCount + 1> sheets{};
        GameRecord later = PlayGame(*play, 99, "HCCC", 0, sheets);
        later.Players[1].Name = QStringLiteral("Neu");
        later.Started = At(100);
        folder.records->Keep(later);
        const QList<QByteArray> keys = folder.records->Records();
        QCOMPARE(keys.size(), 7);
        QVERIFY(QFile::remove(QFile::decodeName(keys.last()))); // the oldest
        table.gate.Open();
        QVERIFY(finished.wait(60000));
        const History first = Result(finished);
        QCOMPARE(first.Records + first.Skipped, 6);
        for (const PersonHistory& person : first.Persons)
            QVERIFY(person.Name != "Neu");

        loader.Start();
        QVERIFY(finished.wait(60000));
        const History second = finished.at(1).at(0).value<History>();
        QCOMPARE(second.Records, 6);
        QCOMPARE(second.Skipped, 0);
        QCOMPARE(second.Persons.size(), first.Persons.size() + 1);
    }
};

QTEST_GUILESS_MAIN(tst_HistoryLoader)
#include "tst_historyloader.moc"
