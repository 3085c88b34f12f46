#pragma once

#include <QObject>

class QSocketNotifier;

// Ends the program in order on SIGTERM, SIGINT and SIGHUP (a logout or shutdown, Ctrl+C in
// a terminal, a terminal closed): the handler only notes the signal, and the event loop
// then quits as "Beenden" does. Whatever runs finishes first, so a save is never cut
// short, and what is connected to aboutToQuit is done. A second such signal while the
// program ends kills it at once, as a stuck program must be killable.
//
// One instance at a time, made on the GUI thread once the application object exists.
class EndSignals : public QObject {
public:
    explicit EndSignals(QObject* parent = nullptr);
    // Puts back the handlers there were before.
    ~EndSignals() override;
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // The signal that ended the event loop; 0 while none has.
    int Received() const { return received_; }

    // Ends the process by the signal, now that everything is in order: whoever started the
    // program sees it ended by that signal, as it would have been without the handler.
    // Returns at once for 0.
    static void EndBy(int signal);

private:
    void Read();

    QSocketNotifier* notifier_ = nullptr;
    int received_ = 0;
};
