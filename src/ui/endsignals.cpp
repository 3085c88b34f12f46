#include "endsignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> EndingSignals{SIGTERM, SIGINT, SIGHUP};

// The pipe from the handler to the event loop: the handler may only write a byte.
int pipeEnds[2] = {-1, -1};
struct sigaction before[std::size(EndingSignals)];

extern "C" void NoteSignal(int signal) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a signal to end by: this one may be lost.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

} // namespace

EndSignals::EndSignals(QObject* parent)
    : QObject(parent) {
    Q_ASSERT(pipeEnds[0] == -1);
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeEnds[0] = pipeEnds[1] = -1;
        return; // the signals keep their default: they end the program at once
    }
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &EndSignals::Read);
    struct sigaction action = {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    // The handler is taken down as it runs: a second signal acts as if there were none.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (std::size_t k = 0; k < EndingSignals.size(); ++k) {
        ::sigaction(EndingSignals[k], nullptr, &before[k]);
        // A signal ignored by whoever started the program (nohup) stays ignored.
        if (before[k].sa_handler != SIG_IGN)
            ::sigaction(EndingSignals[k], &action, nullptr);
    }
}

EndSignals::~EndSignals() {
    if (pipeEnds[0] == -1)
        return;
    for (std::size_t k = 0; k < EndingSignals.size(); ++k)
        ::sigaction(EndingSignals[k], &before[k], nullptr);
    delete notifier_;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void EndSignals::Read() {
    unsigned char byte = 0;
    while (::read(pipeEnds[0], &byte, 1) == 1) {
        if (received_ == 0)
            received_ = byte;
    }
    if (received_ != 0) {
        // Every other ending signal now ends the program at once, too.
        for (std::size_t k = 0; k < EndingSignals.size(); ++k)
            if (EndingSignals[k] != received_ && before[k].sa_handler != SIG_IGN)
                ::signal(EndingSignals[k], SIG_DFL);
        QCoreApplication::exit(0);
    }
}

void EndSignals::EndBy(int signal) {
    if (signal == 0)
        return;
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}
