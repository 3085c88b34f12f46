#include "advicesource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <exception>

AdviceSource::~AdviceSource() {
    Wait();
}

const Adviser* AdviceSource::Request() {
    if (ready_.load(std::memory_order_acquire))
        return adviser_.get();
    if (!started_) {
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
    if (left_.load(std::memory_order_relaxed))
        return;
    fault_ = fault;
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
    thread_ = std::thread([this] {
        // Nothing may escape the thread: a failure only means there is no advice.
        try {
            adviser_ = build_();
        } catch (const std::exception&) {
            adviser_.reset();
        }
        if (adviser_)
            ready_.store(true, std::memory_order_release);
        else
            failed_.store(true, std::memory_order_release);
    });
}

void AdviceSource::Wait() {
    if (thread_.joinable())
        thread_.join();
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
    return std::make_unique<const Adviser>(
        [table](const SeatSituation& situation) { return table->Moves(situation); }, bytes);
}

AdviceSource& AdviceSource::Shared() {
    // Without a stored table the computation takes every core there is.
    static AdviceSource source(
        [] { return Adviser::Build(int(std::max(1u, std::thread::hardware_concurrency()))); },
        [](TableFault& fault) { return Load(StoredTablePath(), fault); });
    return source;
}
