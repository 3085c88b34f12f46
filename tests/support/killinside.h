#pragma once

#include <QDeadlineTimer>
#include <QRandomGenerator>

#include <csignal>
#include <functional>
#include <sys/types.h>
#include <sys/wait.h>

// Kills `child` with SIGKILL at a moment chosen by work, not by a clock, so that the kill
// lands wherever the child happens to be: half of the time aimed into a write (once `begun`
// says the child's write has begun, or after two seconds, a little later still), else after
// a random stretch of work. Reaps the child; true when SIGKILL ended it.
inline bool KillSomewhereInside(pid_t child, QRandomGenerator& random,
                                const std::function<bool()>& begun) {
    if (random.bounded(2) == 0) {
        const QDeadlineTimer limit(2000);
        while (!begun() && !limit.hasExpired()) {
        }
        for (volatile quint32 i = 0, n = random.bounded(20'000u); i < n; i = i + 1) {
        }
    } else {
        for (volatile quint32 i = 0, n = random.bounded(3'000'000u); i < n; i = i + 1) {
        }
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}
