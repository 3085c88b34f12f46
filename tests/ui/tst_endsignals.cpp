#include "endsignals.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

// Real signals, raised in this process: an ending signal quits every running event loop
// once whatever runs has finished, and leaves the program killable by the next one.
class tst_EndSignals : public QObject {
    Q_OBJECT

    static void (*HandlerOf(int signal))(int) {
        struct sigaction now = {};
        ::sigaction(signal, nullptr, &now);
        return now.sa_handler;
    }
    static void Custom(int) {}

    // Runs the application's loop until it ends; fails instead of hanging when it does not.
    static bool RunsUntilQuit() {
        bool timedOut = false;
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [&timedOut] {
            timedOut = true;
            QCoreApplication::exit(1);
        });
        guard.start(5000);
        QCoreApplication::exec();
        return !timedOut;
    }

private slots:
    void init() {
        for (int signal : {SIGTERM, SIGINT, SIGHUP})
            ::signal(signal, SIG_DFL);
    }

    void signalEndsTheLoopsInOrder_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM: logout or shutdown") << int(SIGTERM);
        QTest::newRow("SIGINT: Ctrl+C") << int(SIGINT);
        QTest::newRow("SIGHUP: terminal closed") << int(SIGHUP);
    }
    // The signal lands while a message box's loop runs inside the main loop: both end, the
    // code after the inner loop still runs, and every ending signal is back at its default
    // so that a second one ends a stuck program at once.
    void signalEndsTheLoopsInOrder() {
        QFETCH(int, signal);
        EndSignals endSignals;
        QVERIFY(HandlerOf(signal) != SIG_DFL);
        bool innerEnded = false;
        QTimer::singleShot(0, [&] {
            QEventLoop message;
            QTimer::singleShot(0, [signal] { ::raise(signal); });
            message.exec();
            innerEnded = true;
        });
        QVERIFY(RunsUntilQuit());
        QVERIFY(innerEnded);
        QCOMPARE(endSignals.Received(), signal);
        for (int other : {SIGTERM, SIGINT, SIGHUP})
            QVERIFY(HandlerOf(other) == SIG_DFL);
    }

    // nohup: an ignored signal stays ignored and ends nothing; the handlers from before come
    // back when the program stops listening.
    void keepsWhatItFound() {
        ::signal(SIGHUP, SIG_IGN);
        ::signal(SIGINT, Custom);
        {
            EndSignals endSignals;
            QVERIFY(HandlerOf(SIGHUP) == SIG_IGN);
            QTimer::singleShot(0, [] { ::raise(SIGHUP); });
            QTimer::singleShot(50, [] { QCoreApplication::exit(0); });
            QVERIFY(RunsUntilQuit());
            QCOMPARE(endSignals.Received(), 0);
        }
        QVERIFY(HandlerOf(SIGHUP) == SIG_IGN);
        QVERIFY(HandlerOf(SIGINT) == &Custom);
        QVERIFY(HandlerOf(SIGTERM) == SIG_DFL);
    }

    // After the orderly end the process ends by the signal itself, whatever handler it had,
    // so the shell or session that sent it sees it obeyed.
    void endByReportsTheSignal() {
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::signal(SIGTERM, Custom);
            EndSignals::EndBy(SIGTERM);
            ::_exit(0); // reached only when the signal did not end the process
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGTERM);
    }
};

QTEST_GUILESS_MAIN(tst_EndSignals)
#include "tst_endsignals.moc"
