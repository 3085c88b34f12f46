// quobble-historybench: what opening a player's history costs the player. It fills a fresh
// folder with RECORDS records of whole games (default 200; four seats, two or three of them
// persons, the rest computer seats of the levels Einsteiger, Normal and Koenner, seeded), then
// times the history's loader from Start() to finished() on the event loop, RUNS times each
// (default 7), and prints every run and the median:
//   - with the stored table beside the program, a source made for each run (so each run
//     pays the table's check) and one source for all runs;
//   - with the computed table once it is ready, and once including its computation.
//   quobble-historybench [RECORDS] [RUNS]
// It lies beside the game so that it finds the game's stored table as the game does.
#include "advicesource.h"
#include "adviser.h"
#include "game.h"
#include "history.h"
#include "historyloader.h"
#include "levels.h"
#include "nullview.h"
#include "random.h"
#include "recordfolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// Keeps the record of the game that ended, at a clock of the bench's own.
class LastRecord : public RecordSink {
public:
    GameRecord Record;
    QDateTime Clock = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
    QDateTime Now() override { return Clock; }
    void Keep(const GameRecord& record) override { Record = record; }
};

// Plays `games` whole games and keeps each record in `folder`, an hour apart.
void Fill(RecordFolder& folder, int games) {
    SeededRandomSource random(24);
    NoPause pacer;
    NullGameView view;
    LastRecord last;
    Game game(random, pacer);
    game.SetView(&view);
    game.SetRecordSink(&last);
    const ComputerLevel levels[] = {ComputerLevel::Einsteiger, ComputerLevel::Normal,
                                    ComputerLevel::Koenner};
    std::vector<std::unique_ptr<SeatPlayer>> players;
    for (ComputerLevel level : levels)
        players.push_back(MakeLevelPlayer(level, nullptr));
    const QStringList persons{"Anna", "Bert", "Carla", "Dieter", "Emil"};
    for (int g = 0; g < games; ++g) {
        std::array<int, SeatCount + 1> level{};
        for (int p = 1; p <= SeatCount; ++p) {
            level[std::size_t(p)] = (g + p) % 3;
            game.SetPlayer(
                p, {QStringLiteral("Spieler %1").arg(p), false, levels[level[std::size_t(p)]]});
        }
        last.Clock = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC).addSecs(3600 * g);
        game.NewGame();
        while (game.Round() != RoundGameOver)
            game.PlayComputerTurn(*players[std::size_t(level[std::size_t(game.CurrPlayer())])]);
        // Seats 1 and 3 are persons, and seat 2 in every other game.
        GameRecord record = last.Record;
        for (int p : {1, 2, 3}) {
            if (p == 2 && g % 2 == 1)
                continue;
            record.Players[p].Human = true;
            record.Players[p].Name = persons[(g + p) % persons.size()];
        }
        folder.Keep(record);
    }
    folder.WaitForTidy();
}

// One load from Start() to finished(), in milliseconds; the history it read in `history`.
double TimeLoad(RecordFolder& folder, AdviceSource& source, History& history, int& threads) {
    HistoryLoader loader(&folder, source);
    threads = loader.Threads();
    QEventLoop loop;
    bool failed = false;
    QObject::connect(&loader, &HistoryLoader::finished, &loop, [&](const History& read) {
        history = read;
        loop.quit();
    });
    QObject::connect(&loader, &HistoryLoader::failed, &loop, [&] {
        failed = true;
        loop.quit();
    });
    QElapsedTimer timer;
    timer.start();
    loader.Start();
    if (loader.Running())
        loop.exec();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (failed) {
        std::fprintf(stderr, "quobble-historybench: no table to value the records with\n");
        std::exit(1);
    }
    return ms;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::unique_ptr<const Adviser> Computed(const std::atomic<bool>& stop) {
    return Adviser::Build(int(std::max(1u, std::thread::hardware_concurrency())), &stop);
}

std::unique_ptr<AdviceSource> StoredSource() {
    return std::make_unique<AdviceSource>(Computed, [](TableFault& fault) {
        return AdviceSource::Load(AdviceSource::StoredTablePath(), fault);
    });
}

void PrintRuns(const char* what, const std::vector<double>& runs) {
    std::printf("%-44s median %8.1f ms (", what, Median(runs));
    for (std::size_t i = 0; i < runs.size(); ++i)
        std::printf(i ? " %.1f" : "%.1f", runs[i]);
    std::printf(")\n");
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int records = argc > 1 ? std::atoi(argv[1]) : 200;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
    if (records < 1 || runs < 1) {
        std::fprintf(stderr, "usage: quobble-historybench [RECORDS] [RUNS] [FOLDER]\n");
        return 2;
    }
    // FOLDER, when given, is filled and kept: a game started with its data folder there
    // shows these records.
    QTemporaryDir dir;
    const QString path = argc > 3 ? QString::fromLocal8Bit(argv[3]) : dir.path();
    RecordFolder folder(path, records);
    QElapsedTimer filling;
    filling.start();
    Fill(folder, records);
    std::printf("records        %d in %s, made in %.1f s\n", int(folder.Records().size()),
                qPrintable(path), double(filling.elapsed()) / 1000);

    History history;
    int threads = 0;
    const bool stored = QFileInfo::exists(AdviceSource::StoredTablePath());
    if (stored) {
        std::vector<double> fresh;
        for (int r = 0; r < runs; ++r) {
            const std::unique_ptr<AdviceSource> source = StoredSource();
            fresh.push_back(TimeLoad(folder, *source, history, threads));
            if (source->StoredTableFault().What != TableFault::Kind::None) {
                std::printf("the stored table is not used: %s\n",
                            source->StoredTableFault().Text.c_str());
                break;
            }
        }
        std::printf("cores          %d (the loader's workers: %d)\n", QThread::idealThreadCount(),
                    threads);
        PrintRuns("stored table, a source made for each run", fresh);
        const std::unique_ptr<AdviceSource> source = StoredSource();
        std::vector<double> open;
        TimeLoad(folder, *source, history, threads); // opens the table
        for (int r = 0; r < runs; ++r)
            open.push_back(TimeLoad(folder, *source, history, threads));
        PrintRuns("stored table, one source already open", open);
    } else {
        std::printf("no stored table at %s\n", qPrintable(AdviceSource::StoredTablePath()));
    }
    {
        std::vector<double> cold;
        const int coldRuns = std::min(runs, 3);
        for (int r = 0; r < coldRuns; ++r) {
            AdviceSource source(Computed);
            cold.push_back(TimeLoad(folder, source, history, threads));
        }
        AdviceSource source(Computed);
        TimeLoad(folder, source, history, threads); // computes the table
        std::vector<double> ready;
        for (int r = 0; r < runs; ++r)
            ready.push_back(TimeLoad(folder, source, history, threads));
        if (!stored)
            std::printf("cores          %d (the loader's workers: %d)\n",
                        QThread::idealThreadCount(), threads);
        PrintRuns("computed table, ready", ready);
        PrintRuns("computed table, its computation included", cold);
    }
    int games = 0;
    for (const PersonHistory& person : history.Persons)
        games += person.Count();
    std::printf("history        %d records read, %d skipped, %zu persons, %d games of persons\n",
                history.Records, history.Skipped, history.Persons.size(), games);
    return 0;
}
