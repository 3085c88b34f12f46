#pragma once

#include "adviser.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// The table of perfect play behind the advice. On the first request it is read from the
// table installed with the game, which takes a few milliseconds; when that fails (missing,
// unreadable, damaged, from another version) the cause is written once to standard error
// and the table is computed on a worker of the source's own, as a program without the file
// would. A stored table that fails later, under the game (its file written over or cut
// short, a value outside the possible), is left the same way, once: the question that met
// the failure gets PerfectPlay::ReadFailure, every later one the computed table. A program
// whose players never ask reads and computes nothing and holds nothing. Asked on the GUI
// thread only (its advisers may be asked anywhere), and never waits there for the
// computation: ready() says when it is over.
class AdviceSource : public QObject {
    Q_OBJECT

public:
    // Computes the table; may give up, returning null, once `stop` turns true.
    using Builder = std::function<std::unique_ptr<const Adviser>(const std::atomic<bool>& stop)>;
    // Null with the cause in the argument when there is no stored table to use.
    using Loader = std::function<std::unique_ptr<const Adviser>(TableFault&)>;

    explicit AdviceSource(Builder build, Loader load = {}, QObject* parent = nullptr);
    // Stops a computation still running and waits for it to give up: the worker never
    // outlives its source, and the end of the program waits for no table.
    ~AdviceSource() override;
    AdviceSource(const AdviceSource&) = delete;
    AdviceSource& operator=(const AdviceSource&) = delete;

    // The adviser once it is ready. The first call reads the stored table and returns its
    // adviser; without one it starts the computation and returns null until that is done.
    // Once the stored table's adviser has thrown ReadFailure the next call starts the
    // computation the same way. An adviser returned stays valid as long as the source.
    const Adviser* Request();
    bool Started() const { return started_; }
    // Why the stored table is not used: Kind::None while it is, or while none was tried.
    TableFault StoredTableFault() const;
    // The computation ran out of memory or failed otherwise; there will be no advice.
    bool Failed();
    // Blocks until a started computation is over. For tests and measurements, never the GUI.
    void Wait();
    // Asks a running computation to give up; the source then computes nothing more and
    // counts as failed. What the source's destructor does first.
    void Stop();

    // The program's one source: the table installed with the game, else computed. It
    // belongs to the application object and goes with it.
    static AdviceSource& Shared();
    // Where the game's table lies: ../share/quobble beside the program's directory, in the
    // build tree as when installed.
    static QString StoredTablePath();
    // An adviser over the stored table at `path`; null with the cause when it cannot be used.
    static std::unique_ptr<const Adviser> Load(const QString& path, TableFault& fault);

signals:
    // The computation is over, on the GUI thread: Request() gives its adviser, or Failed()
    // says there is none.
    void ready();

private:
    using Result = std::shared_ptr<const Adviser>;
    // The stored table's adviser, which leaves the table for good at its first failure.
    std::unique_ptr<const Adviser> Guarded(std::shared_ptr<const Adviser> stored);
    // Notes the first failure of the stored table; asked on any thread.
    void Leave(const TableFault& fault);
    // Says why the stored table is not used, once, and starts the computation.
    void Compute();
    // Takes the computation's result once it is over; false while it runs.
    bool Take();

    Builder build_;
    Loader load_;
    std::unique_ptr<const Adviser> stored_; // kept while the source lives, even once left
    Result adviser_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> left_{false}; // the stored table failed; fault_ says why
    mutable std::mutex faultLock_;
    TableFault fault_;
    bool started_ = false;
    bool computing_ = false; // a computation was started
    bool taken_ = false;     // and its result taken: adviser_, or null when it failed
    // One worker, the source's own: its end is this source's to wait for, never that of
    // the application's pool, which the application waits on before the source goes.
    QThreadPool pool_;
    QFuture<Result> computation_;
    QFutureWatcher<Result> watcher_;
};
