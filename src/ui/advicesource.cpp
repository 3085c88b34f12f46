#include "advicesource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <mutex>

AdviceSource::~AdviceSource() {
    Wait();
}

const Adviser* AdviceSource::Request() {
    if (ready_.load(std::memory_order_acquire))
        return adviser_.get();
    if (started_)
        return nullptr;
    started_ = true;
    if (load_) {
        std::string error;
        try {
            adviser_ = load_(error);
        } catch (const std::exception& e) {
            adviser_.reset();
            error = e.what();
        }
        if (adviser_) {
            ready_.store(true, std::memory_order_release);
            return adviser_.get();
        }
        // Once: only the first request gets here.
        std::fprintf(stderr,
                     "quobble: the stored table of perfect play is not used (%s); "
                     "the advice is computed instead\n",
                     error.c_str());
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
    return nullptr;
}

void AdviceSource::Wait() {
    if (thread_.joinable())
        thread_.join();
}

QString AdviceSource::StoredTablePath() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../share/quobble/perfect-play.table"));
}

namespace {

// The stored table's moves, and should its file fail under the game (cut short after it was
// checked), the moves of a table computed there and then: a wait of a second or two once,
// never a wrong answer. Asked from the GUI thread and the review's worker alike.
class StoredMoves {
public:
    explicit StoredMoves(std::shared_ptr<const PerfectPlay> stored)
        : stored_(std::move(stored)) {}

    std::vector<PerfectMove> operator()(const SeatSituation& situation) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (!computed_) {
                try {
                    return stored_->Moves(situation);
                } catch (const PerfectPlay::ReadFailure& failure) {
                    std::fprintf(stderr,
                                 "quobble: the stored table of perfect play failed (%s); "
                                 "the advice is computed instead\n",
                                 failure.what());
                    std::fflush(stderr);
                    computed_ =
                        PerfectPlay::Build(PerfectPlay::Rules::Quobble,
                                           int(std::max(1u, std::thread::hardware_concurrency())));
                }
            }
        }
        return computed_->Moves(situation);
    }

private:
    std::shared_ptr<const PerfectPlay> stored_;
    std::shared_ptr<const PerfectPlay> computed_; // set once, under the lock
    std::mutex mutex_;
};

} // namespace

std::unique_ptr<const Adviser> AdviceSource::Load(const QString& path, std::string& error) {
    std::shared_ptr<const PerfectPlay> table = PerfectPlay::Load(
        QFile::encodeName(path).toStdString(), PerfectPlay::Rules::Quobble, error);
    if (!table)
        return nullptr;
    const std::size_t bytes = table->MemoryBytes();
    auto moves = std::make_shared<StoredMoves>(std::move(table));
    return std::make_unique<const Adviser>(
        [moves](const SeatSituation& situation) { return (*moves)(situation); }, bytes);
}

AdviceSource& AdviceSource::Shared() {
    // Without a stored table the computation takes every core there is.
    static AdviceSource source(
        [] { return Adviser::Build(int(std::max(1u, std::thread::hardware_concurrency()))); },
        [](std::string& error) { return Load(StoredTablePath(), error); });
    return source;
}
