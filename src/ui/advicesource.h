#pragma once

#include "adviser.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// The table of perfect play behind the advice, computed once, on a thread of its own, when
// a player first asks; a program whose players never ask computes nothing and holds nothing.
// Asked on the GUI thread only, and never waits there.
class AdviceSource {
public:
    using Builder = std::function<std::unique_ptr<const Adviser>()>;

    explicit AdviceSource(Builder build)
        : build_(std::move(build)) {}
    // Waits for a computation still running: the thread never outlives its table.
    ~AdviceSource();
    AdviceSource(const AdviceSource&) = delete;
    AdviceSource& operator=(const AdviceSource&) = delete;

    // The adviser once it is ready. Before that null, and the first call starts the
    // computation.
    const Adviser* Request();
    bool Started() const { return started_; }
    // The computation ran out of memory or failed otherwise; there will be no advice.
    bool Failed() const { return failed_.load(std::memory_order_acquire); }
    // Blocks until a started computation is over. For tests and measurements, never the GUI.
    void Wait();

    // The program's one source, computing the real table.
    static AdviceSource& Shared();

private:
    Builder build_;
    std::thread thread_;
    std::unique_ptr<const Adviser> adviser_; // written by the thread before ready_ is set
    std::atomic<bool> ready_{false};
    std::atomic<bool> failed_{false};
    bool started_ = false;
};
