#include "historyloader.h"

#include "advicesource.h"
#include "adviser.h"
#include "review.h"

#include <QThread>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>

namespace {

// Thrown through the valuing of a record once its load is stopped.
struct Stopped {};

} // namespace

// What the runner, the workers and the GUI thread share of one load.
struct HistoryLoader::Run {
    int Number = 0;
    std::atomic<bool> Stop{false};
    std::atomic<bool> TableLeft{false}; // a question met the stored table's failure
    std::atomic<int> Total{-1};         // records listed; -1 until the list is read
    std::atomic<int> Done{0};
    std::atomic<bool> Posted{false}; // a progress is on its way to the GUI thread
};

HistoryLoader::HistoryLoader(RecordShelf* shelf, AdviceSource& source, QObject* parent)
    : QObject(parent)
    , shelf_(shelf)
    , source_(&source) {
    runner_.setMaxThreadCount(1);
    workers_.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    connect(&watcher_, &QFutureWatcherBase::finished, this, [this] {
        const QFuture<Outcome> future = watcher_.future();
        if (future.resultCount() > 0)
            Done(future.result());
    });
    connect(source_, &AdviceSource::ready, this, [this] {
        if (!waitingForTable_)
            return;
        waitingForTable_ = false;
        Continue();
    });
}

HistoryLoader::~HistoryLoader() {
    Cancel();
    for (QFuture<Outcome>& load : cancelled_)
        load.waitForFinished();
    runner_.waitForDone();
    workers_.waitForDone();
}

int HistoryLoader::Threads() const {
    return workers_.maxThreadCount();
}

void HistoryLoader::Start() {
    Cancel();
    awaited_ = ++runs_;
    shown_ = -1;
    Continue();
}

void HistoryLoader::Cancel() {
    awaited_ = 0;
    waitingForTable_ = false;
    if (run_)
        run_->Stop.store(true);
    run_.reset();
    if (watcher_.future().isValid() && !watcher_.isFinished())
        cancelled_.push_back(watcher_.future());
    cancelled_.erase(std::remove_if(cancelled_.begin(), cancelled_.end(),
                                    [](const QFuture<Outcome>& f) { return f.isFinished(); }),
                     cancelled_.end());
}

void HistoryLoader::Continue() {
    const Adviser* adviser = source_->Request();
    if (!adviser) {
        if (source_->Failed()) {
            awaited_ = 0;
            emit failed();
            return;
        }
        waitingForTable_ = true;
        return;
    }
    run_ = std::make_shared<Run>();
    run_->Number = awaited_;
    // The shelf and the table outlive the load: the destructor waits for it.
    watcher_.setFuture(
        QtConcurrent::run(&runner_, &HistoryLoader::Load, shelf_, adviser, run_, &workers_, this));
}

HistoryLoader::Outcome HistoryLoader::Load(RecordShelf* shelf, const Adviser* adviser,
                                           std::shared_ptr<Run> run, QThreadPool* workers,
                                           HistoryLoader* loader) {
    Outcome outcome;
    outcome.Run = run->Number;
    const QList<QByteArray> keys = shelf ? shelf->Records() : QList<QByteArray>();
    run->Total.store(int(keys.size()));
    // At most one progress waits on the GUI thread at a time; it reads the count itself.
    const auto moved = [run, loader] {
        if (run->Posted.exchange(true))
            return;
        QMetaObject::invokeMethod(loader, &HistoryLoader::ShowProgress, Qt::QueuedConnection);
    };
    moved();
    const MoveTable moves = [adviser, &run = *run](const SeatSituation& situation) {
        if (run.Stop.load(std::memory_order_relaxed) ||
            run.TableLeft.load(std::memory_order_relaxed))
            throw Stopped();
        return adviser->Moves(situation);
    };
    const std::function<RecordGames(const QByteArray&)> value = [&](const QByteArray& key) {
        RecordGames games;
        if (run->Stop.load(std::memory_order_relaxed) ||
            run->TableLeft.load(std::memory_order_relaxed))
            return games;
        QString reason;
        const QString text = shelf->Record(key, reason);
        if (!reason.isEmpty()) {
            games.Why = reason;
        } else {
            try {
                games = GamesOfRecord(moves, text);
            } catch (const PerfectPlay::ReadFailure&) {
                run->TableLeft.store(true); // the source knows why
            } catch (const Stopped&) {
                // Nobody waits for this record.
            }
        }
        run->Done.fetch_add(1);
        moved();
        return games;
    };
    const QList<RecordGames> valued =
        QtConcurrent::blockingMapped<QList<RecordGames>>(workers, keys, value);
    if (run->Stop.load()) {
        outcome.Cancelled = true;
        return outcome;
    }
    if (run->TableLeft.load()) {
        outcome.TableLeft = true;
        return outcome;
    }
    // Oldest first, so that games of the same start keep the shelf's order.
    for (auto games = valued.rbegin(); games != valued.rend(); ++games)
        outcome.Read.Add(*games);
    return outcome;
}

void HistoryLoader::ShowProgress() {
    const std::shared_ptr<Run> run = run_;
    if (!run)
        return;
    run->Posted.store(false);
    const int total = run->Total.load();
    const int done = run->Done.load();
    if (total < 0 || done <= shown_)
        return;
    shown_ = done;
    emit progress(done, total);
}

void HistoryLoader::Done(const Outcome& outcome) {
    if (outcome.Run == 0 || outcome.Run != awaited_ || outcome.Cancelled)
        return; // a load cancelled, or one that another took the place of
    if (outcome.TableLeft) {
        Continue(); // the computed table takes over
        return;
    }
    const std::shared_ptr<Run> run = run_;
    const int total = run ? run->Total.load() : 0;
    if (shown_ < total) {
        shown_ = total;
        emit progress(total, total);
    }
    awaited_ = 0;
    run_.reset();
    emit finished(outcome.Read);
}
