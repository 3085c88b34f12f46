#pragma once

#include "history.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>

#include <memory>
#include <vector>

class AdviceSource;
class Adviser;
class RecordShelf;

// Reads every kept record of a shelf and values it against perfect play into a History, off
// the GUI thread: the shelf is listed and each record read and valued on workers of the
// loader's own, several records at once. What the shelf cannot read is skipped, as is what is
// no record of this game; a record kept while the loader runs is in the history or not, as
// the shelf's list had it. The table is the source's: the loader waits for its ready() while
// it is computed, and a stored table that fails under it is left for the computed one, the
// records then valued again from the start.
//
// Signals come on the GUI thread. The shelf and the source must outlive the loader.
class HistoryLoader : public QObject {
    Q_OBJECT

public:
    HistoryLoader(RecordShelf* shelf, AdviceSource& source, QObject* parent = nullptr);
    // Cancels a load under way and waits for its workers: none outlives the loader, its shelf
    // or its table.
    ~HistoryLoader() override;
    HistoryLoader(const HistoryLoader&) = delete;
    HistoryLoader& operator=(const HistoryLoader&) = delete;

    // Starts reading the history; a load under way is cancelled, its answer dropped.
    void Start();
    // Stops a load under way: it emits nothing more, and its workers stop after the question
    // to the table each one is asking.
    void Cancel();
    // A load was started and has neither finished nor been cancelled (waiting for the table
    // included).
    bool Running() const { return awaited_ != 0; }
    // The workers that value records side by side.
    int Threads() const;

signals:
    // `done` of the `total` records listed are read and valued; `done` only grows within a
    // load, and the last progress of a load that finishes is (total, total).
    void progress(int done, int total);
    // The history of every record listed, skipped ones counted.
    void finished(const History& history);
    // There is no table to value records with (the source failed): no history comes.
    void failed();

private:
    struct Run;
    struct Outcome {
        int Run = 0;
        bool Cancelled = false;
        bool TableLeft = false; // the stored table failed: value everything again
        History Read;
    };

    // Values the records once the table is ready; until then the source's ready() brings the
    // loader back here.
    void Continue();
    // The work of one load, on the runner: lists, reads and values every record.
    static Outcome Load(RecordShelf* shelf, const Adviser* adviser, std::shared_ptr<Run> run,
                        QThreadPool* workers, HistoryLoader* loader);
    // Emits the progress of the load under way, if it moved on.
    void ShowProgress();
    void Done(const Outcome& outcome);

    RecordShelf* shelf_;
    AdviceSource* source_;
    int runs_ = 0;
    int awaited_ = 0; // the load whose answer is still to come; 0 for none
    bool waitingForTable_ = false;
    std::shared_ptr<Run> run_; // of the load under way
    int shown_ = -1;           // the last `done` emitted for it
    // Two pools of the loader's own, so that the application's pool never waits on them:
    // the runner of each load, and the workers it hands the records to.
    QThreadPool runner_;
    QThreadPool workers_;
    QFutureWatcher<Outcome> watcher_;
    std::vector<QFuture<Outcome>> cancelled_; // loads cancelled, perhaps still running
};
