#pragma once

#include "seams.h"

#include <QTimer>

// The real pauses, on the event loop: a step of a computer turn is shown, and the one
// after it runs when its timer fires. Meanwhile the window repaints what is uncovered and
// takes what it is sent, so nothing of the pause piles up for later.
class ScreenPacer : public Pacer {
public:
    ScreenPacer();

    void After(int milliseconds, std::function<void()> next) override;
    // Whether a step waits for its pause to end.
    bool Waiting() const { return timer_.isActive(); }

private:
    void Continue();

    QTimer timer_;
    std::function<void()> next_;
};
