/*
 * Runs jobs one at a time on a second thread and their follow-ups on the thread this object lives
 * in. Run queues a job, StartNext hands it to Loop, and Loop posts WorkDone, which calls the
 * follow-up and starts the next. Only handed_ and stopping_ cross threads, under mutex_.
 */
#include "storethread.h"

#include <QMetaObject>

#include <csignal>
#include <pthread.h>
#include <utility>

StoreThread::StoreThread()
    : thread_([this] { Loop(); }) {}

StoreThread::~StoreThread() {
    Finish();
}

void StoreThread::Run(std::function<void()> work, std::function<void()> then) {
    // After Finish no thread is left, so work runs in the caller and `then` is dropped.
    if (finished_) {
        work();
        return;
    }
    waiting_.push_back({std::move(work), std::move(then)});
    if (!running_)
        StartNext();
}

void StoreThread::StartNext() {
    Job job = std::move(waiting_.front());
    waiting_.pop_front();
    then_ = std::move(job.then);
    running_ = true;
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        handed_.push_back(std::move(job.work));
    }
    wake_.notify_one();
}

void StoreThread::WorkDone() {
    if (finished_)
        return;
    // Work handed over while `then` runs (a reload after a clear) waits for it to return.
    if (const std::function<void()> then = std::exchange(then_, nullptr))
        then();
    running_ = false;
    // Checked again because `then` may itself have called Finish.
    if (!finished_ && !waiting_.empty())
        StartNext();
}

void StoreThread::Finish() {
    if (finished_)
        return;
    finished_ = true;
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        // Waiting jobs still run, in order, before join returns; only their follow-ups are lost.
        for (Job& job : waiting_)
            handed_.push_back(std::move(job.work));
        stopping_ = true;
    }
    waiting_.clear();
    then_ = nullptr;
    running_ = false;
    wake_.notify_one();
    thread_.join();
}

void StoreThread::Loop() {
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock<std::mutex> hold(mutex_);
            wake_.wait(hold, [this] { return stopping_ || !handed_.empty(); });
            // stopping_ alone does not end the loop: handed_ is emptied first.
            if (handed_.empty())
                return;
            work = std::move(handed_.front());
            handed_.pop_front();
        }
        // Run without mutex_, so handing over or finishing never waits for it there.
        work();
        bool tell = false;
        {
            const std::lock_guard<std::mutex> hold(mutex_);
            tell = !stopping_;
        }
        // Dropped with this object when it is gone; ignored once it has finished.
        if (tell)
            QMetaObject::invokeMethod(
                this, [this] { WorkDone(); }, Qt::QueuedConnection);
    }
}
