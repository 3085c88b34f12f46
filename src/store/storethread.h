#pragma once

#include "seams.h"

#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// The high-score table's work on a thread of its own, so that the window stays alive while a
// store waits for another copy of the game (up to the store's lock wait) or for the disk.
// Made and used on the window's thread, whose event loop runs each `then`. Work runs in the
// order it was handed over, one piece at a time, and each `then` has run before the next
// piece begins. The thread takes none of the process's signals; they go to the window's.
class StoreThread : public QObject, public StoreRunner {
public:
    StoreThread();
    // Finishes first.
    ~StoreThread() override;
    StoreThread(const StoreThread&) = delete;
    StoreThread& operator=(const StoreThread&) = delete;

    void Run(std::function<void()> work, std::function<void()> then) override;
    // The program ends: waits for the work that runs and then does every piece still
    // waiting, in order, so that no result is lost and no save is cut short. Their `then`s
    // are dropped, the one of the work that ran too: no window is left to tell, and no
    // message box may hold up a logout. Afterwards Run does its work at once on the
    // caller's thread and drops `then` as well.
    void Finish();
    // Whether work runs or waits, or a `then` is still to run.
    bool Busy() const { return running_ || !waiting_.empty(); }

private:
    struct Job {
        std::function<void()> work;
        std::function<void()> then;
    };
    // On the window's thread: hands the first waiting work to the thread.
    void StartNext();
    // On the window's thread, once the work handed over is done: its `then`, then the next.
    void WorkDone();
    // The thread: runs what it is handed until it is stopped and has nothing left.
    void Loop();

    // The window's thread only.
    std::deque<Job> waiting_;
    std::function<void()> then_; // of the work that runs
    bool running_ = false;
    bool finished_ = false;

    // Shared with the thread, under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> handed_;
    bool stopping_ = false;

    std::thread thread_; // last: it starts once everything above is made
};
