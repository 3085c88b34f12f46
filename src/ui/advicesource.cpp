/*
 * Hands out an adviser from one of two sources: a table that is loaded, or one computed on a
 * worker when loading fails or a later read does. Request drives it all, as it loads once, falls
 * back to Compute and picks up the finished result through Take. Questions to the loaded adviser
 * may come from other threads, so they report a failure only through Leave, and the next Request
 * acts on it.
 */
#include "advicesource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtConcurrent>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <thread>

AdviceSource::AdviceSource(Builder build, Loader load, QObject* parent)
    : QObject(parent)
    , build_(std::move(build))
    , load_(std::move(load)) {
    pool_.setMaxThreadCount(1);
    // The result is taken before ready() goes out, so a slot that calls Request or Failed finds
    // the outcome settled.
    connect(&watcher_, &QFutureWatcherBase::finished, this, [this] {
        Take();
        emit ready();
    });
}

AdviceSource::~AdviceSource() {
    // The worker reads stop_ by reference, so it must be over before the members go; asking it to
    // stop first keeps the wait short.
    Stop();
    Wait();
}

void AdviceSource::Stop() {
    stop_.store(true, std::memory_order_relaxed);
}

bool AdviceSource::Take() {
    if (taken_)
        return true;
    // computing_ is tested first because a default-constructed QFuture already counts as finished,
    // though it has no result to take.
    if (!computing_ || !computation_.isFinished())
        return false;
    adviser_ = computation_.result();
    taken_ = true;
    return true;
}

bool AdviceSource::Failed() {
    return Take() && !adviser_;
}

const Adviser* AdviceSource::Request() {
    // Take polls the future itself, so a finished table is served even before the watcher's signal
    // has been delivered.
    if (Take() && adviser_)
        return adviser_.get();
    if (!started_) {
        // Set before the load, so that a failed load is never tried again.
        started_ = true;
        if (load_) {
            TableFault fault;
            std::unique_ptr<const Adviser> loaded;
            try {
                loaded = load_(fault);
            } catch (const std::exception& e) {
                loaded.reset();
                fault.What = TableFault::Kind::Other;
                fault.SystemCode = 0;
                fault.Text = e.what();
            }
            if (loaded) {
                stored_ = Guarded(std::move(loaded));
                return stored_.get();
            }
            Leave(fault);
        }
        Compute();
        return nullptr;
    }
    // With no stored table, stored_ is null: calls during the computation fall through to null,
    // and computing_ keeps them from starting a second one.
    if (stored_ && !left_.load(std::memory_order_acquire))
        return stored_.get();
    if (!computing_)
        Compute();
    return nullptr;
}

TableFault AdviceSource::StoredTableFault() const {
    const std::lock_guard<std::mutex> lock(faultLock_);
    return fault_;
}

void AdviceSource::Leave(const TableFault& fault) {
    const std::lock_guard<std::mutex> lock(faultLock_);
    // The first fault wins; threads that fail at the same time leave it as it is.
    if (left_.load(std::memory_order_relaxed))
        return;
    fault_ = fault;
    // Released after fault_ is written, so whoever reads true with acquire also sees the fault.
    left_.store(true, std::memory_order_release);
}

std::unique_ptr<const Adviser> AdviceSource::Guarded(std::shared_ptr<const Adviser> stored) {
    const std::size_t bytes = stored->MemoryBytes();
    return std::make_unique<const Adviser>(
        [this, stored](const SeatSituation& situation) {
            // After its first failure the file is not read again: every answer from it
            // might be wrong, and the computed table is on its way.
            if (left_.load(std::memory_order_acquire))
                throw PerfectPlay::ReadFailure(StoredTableFault());
            try {
                return stored->Moves(situation);
            } catch (const PerfectPlay::ReadFailure& failure) {
                Leave(failure.Fault());
                throw;
            }
        },
        bytes);
}

void AdviceSource::Compute() {
    computing_ = true;
    // Without a loader nothing has failed, and the computation starts without a message.
    if (left_.load(std::memory_order_acquire)) {
        const TableFault fault = StoredTableFault();
        std::fprintf(stderr,
                     stored_ ? "quobble: the stored table of perfect play failed (%s); "
                               "the advice is computed instead\n"
                             : "quobble: the stored table of perfect play is not used (%s); "
                               "the advice is computed instead\n",
                     fault.Text.c_str());
        std::fflush(stderr);
    }
    computation_ = QtConcurrent::run(&pool_, [build = build_, &stop = stop_]() -> Result {
        // Nothing may escape the worker: a failure only means there is no advice.
        try {
            // The unique pointer becomes a shared one here, since QFuture::result() hands out
            // copies.
            return build(stop);
        } catch (const std::exception&) {
            return nullptr;
        }
    });
    watcher_.setFuture(computation_);
}

void AdviceSource::Wait() {
    computation_.waitForFinished();
}

QString AdviceSource::StoredTablePath() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../share/quobble/perfect-play.table"));
}

std::unique_ptr<const Adviser> AdviceSource::Load(const QString& path, TableFault& fault) {
    std::shared_ptr<const PerfectPlay> table = PerfectPlay::Load(
        QFile::encodeName(path).toStdString(), PerfectPlay::Rules::Quobble, fault);
    if (!table)
        return nullptr;
    const std::size_t bytes = table->MemoryBytes();
    // The lambda shares the table and so keeps it alive after this function returns.
    return std::make_unique<const Adviser>(
        [table](const SeatSituation& situation) { return table->Moves(situation); }, bytes);
}

AdviceSource& AdviceSource::Shared() {
    Q_ASSERT(QCoreApplication::instance());
    // Without a stored table the computation takes every core there is. The source goes
    // with the application, which stops its computation: the program's end waits for no
    // table.
    static AdviceSource* source = new AdviceSource(
        [](const std::atomic<bool>& stop) {
            // hardware_concurrency() may return 0 when the count is unknown; max then gives one
            // thread.
            return Adviser::Build(int(std::max(1u, std::thread::hardware_concurrency())), &stop);
        },
        [](TableFault& fault) { return Load(StoredTablePath(), fault); },
        QCoreApplication::instance());
    return *source;
}
