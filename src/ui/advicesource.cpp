#include "advicesource.h"

#include <exception>

AdviceSource::~AdviceSource() {
    Wait();
}

const Adviser* AdviceSource::Request() {
    if (ready_.load(std::memory_order_acquire))
        return adviser_.get();
    if (!started_) {
        started_ = true;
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
    return nullptr;
}

void AdviceSource::Wait() {
    if (thread_.joinable())
        thread_.join();
}

AdviceSource& AdviceSource::Shared() {
    static AdviceSource source(&Adviser::Build);
    return source;
}
