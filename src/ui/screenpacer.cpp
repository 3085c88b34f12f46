#include "screenpacer.h"

ScreenPacer::ScreenPacer() {
    timer_.setSingleShot(true);
    // The pauses are what the players watch: to the millisecond, not coalesced.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Continue(); });
}

void ScreenPacer::After(int milliseconds, std::function<void()> next) {
    next_ = std::move(next);
    timer_.start(milliseconds);
}

void ScreenPacer::Continue() {
    // The step may ask for the next pause at once.
    if (auto step = std::exchange(next_, nullptr))
        step();
}
