// quobble-clickadvice: what a player waits for the first advice. Each run is a fresh
// process that opens the game window, makes a person's first throw and right-clicks a die;
// it measures the time from that click until the tooltip shows the best move (while it
// says "wird berechnet" the click is repeated every 10 ms), and how much the process's
// private memory grew from just before the click to just after. The parent prints every
// run and the medians.
//   quobble-clickadvice [RUNS]      (default 7; QT_QPA_PLATFORM=offscreen works)
#include "adviser.h"
#include "dialogs.h"
#include "fonts.h"
#include "game.h"
#include "gameapplication.h"
#include "gamewindow.h"
#include "nullview.h"
#include "random.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTextStream>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Kilobytes of one field of /proc/self/smaps_rollup.
long Field(const QByteArray& rollup, const char* name) {
    for (const QByteArray& line : rollup.split('\n'))
        if (line.startsWith(name))
            return line.mid(int(qstrlen(name))).trimmed().split(' ').front().toLong();
    return -1;
}

struct Memory {
    long Rss, PrivateClean, PrivateDirty;
};

Memory Now() {
    QFile file(QStringLiteral("/proc/self/smaps_rollup"));
    file.open(QIODevice::ReadOnly);
    const QByteArray rollup = file.readAll();
    return {Field(rollup, "Rss:"), Field(rollup, "Private_Clean:"),
            Field(rollup, "Private_Dirty:")};
}

int Once(int argc, char** argv) {
    GameApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quobble"));
    const QFont font = Fonts::GameFont(11, false, app.devicePixelRatio());
    QApplication::setFont(font);
    QApplication::setFont(font, "QTipLabel");

    ClockRandomSource random;
    NoPause pacer;
    MessageBoxDialogs dialogs;
    Game game(random, pacer);
    for (int p = 1; p <= SeatCount; ++p)
        game.SetPlayer(p, {QStringLiteral("Spieler %1").arg(p), p == 1});
    TfrmGame window(game, dialogs);
    window.SetComputerDelay(0);
    game.SetView(&window);
    window.show();
    game.NewGame();
    QTest::qWait(50);
    QTest::mouseClick(window.findChild<QWidget*>(QStringLiteral("sbtDice")), Qt::LeftButton);
    QTest::qWait(50);
    if (game.CurrPlayer() != 1 || game.ThrowsLeft() != 2) {
        std::fprintf(stderr, "the first throw did not happen\n");
        return 1;
    }
    // The click comes as from the window system: press and release on the window, which
    // makes the context-menu request of the die under the pointer.
    QWidget* die = window.findChild<QWidget*>(QStringLiteral("imgD2"));
    QWindow* handle = window.windowHandle();
    const QPoint at = die->mapTo(&window, die->rect().center());
    const auto rightClick = [&] { QTest::mouseClick(handle, Qt::RightButton, {}, at); };

    const Memory before = Now();
    QElapsedTimer clock;
    clock.start();
    qint64 clicked = 0;
    rightClick();
    for (;;) {
        QCoreApplication::processEvents();
        const bool shown = QToolTip::isVisible() &&
                           QToolTip::text().startsWith(QStringLiteral("Bester Zug:")) &&
                           QToolTip::text() != AdviceNotReadyText();
        if (shown)
            break;
        if (clock.elapsed() > 120000) {
            std::fprintf(stderr, "no advice after two minutes\n");
            return 1;
        }
        if (clock.elapsed() - clicked >= 10) {
            clicked = clock.elapsed();
            rightClick();
        }
    }
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    const Memory after = Now();
    std::printf("%.1f %ld %ld %ld\n", ms,
                after.PrivateClean + after.PrivateDirty - before.PrivateClean - before.PrivateDirty,
                after.PrivateDirty - before.PrivateDirty, after.Rss - before.Rss);
    return 0;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && qstrcmp(argv[1], "--once") == 0)
        return Once(argc, argv);
    const int runs = argc >= 2 ? std::max(1, atoi(argv[1])) : 7;
    QCoreApplication app(argc, argv);
    std::vector<double> ms, priv, dirty, rss;
    std::printf("click to advice (ms)  private (kB)  private dirty (kB)  resident (kB)\n");
    for (int k = 0; k < runs; ++k) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--once")});
        if (!child.waitForFinished(180000) || child.exitCode() != 0) {
            std::fprintf(stderr, "run %d failed\n", k + 1);
            return 1;
        }
        const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
        if (f.size() != 4) {
            std::fprintf(stderr, "run %d printed nothing\n", k + 1);
            return 1;
        }
        ms.push_back(f[0].toDouble());
        priv.push_back(f[1].toDouble());
        dirty.push_back(f[2].toDouble());
        rss.push_back(f[3].toDouble());
        std::printf("%20.1f  %12.0f  %18.0f  %13.0f\n", ms.back(), priv.back(), dirty.back(),
                    rss.back());
    }
    std::printf("median %13.1f  %12.0f  %18.0f  %13.0f\n", Median(ms), Median(priv), Median(dirty),
                Median(rss));
    return 0;
}
