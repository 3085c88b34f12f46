// The pauses of computer turns as the players see them: a game window on the real pacer,
// four computer seats from the last round on, played to the winner's hand-back. Each pause
// is timed from the step that asks for it to the step that follows, on the event loop, and
// so is the hand-over from one seat's write to the next seat's first throw (its 100 ms
// delay and the throw). Prints a table of what was asked and what came.
// Usage: quobble-pauses [GAMES]   (QT_QPA_PLATFORM=offscreen is enough)
#include "dialogs.h"
#include "fonts.h"
#include "game.h"
#include "gameapplication.h"
#include "gamewindow.h"
#include "random.h"
#include "screenpacer.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

// The screen's pacer, with a stopwatch on each pause.
class TimedPacer : public Pacer {
public:
    std::map<int, std::vector<double>> Waited; // asked ms -> the waits that came
    std::vector<double> HandOvers;

    // A new game: its first throw follows no other seat's write.
    void NewGame() { sincePass_ = -1; }

    void After(int milliseconds, std::function<void()> next) override {
        const double now = Now();
        if (sincePass_ >= 0) // the first throw of a seat after another seat's write
            HandOvers.push_back(now - sincePass_);
        sincePass_ = -1;
        inner_.After(milliseconds, [this, milliseconds, asked = now, next = std::move(next)] {
            Waited[milliseconds].push_back(Now() - asked);
            next();
            // A step that asks for no pause has passed the turn on.
            if (!inner_.Waiting())
                sincePass_ = Now();
        });
    }

private:
    double Now() const { return double(clock_.nsecsElapsed()) / 1e6; }

    ScreenPacer inner_;
    QElapsedTimer clock_ = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    double sincePass_ = -1;
};

// The winner message is confirmed at once; nothing else is asked.
class ConfirmingDialogs : public Dialogs {
public:
    void ShowWinner(QWidget*, const QString&) override {}
    bool AskAbandon(QWidget*) override { return false; }
    void ShowMissingName(QWidget*) override {}
    void ShowError(QWidget*, const QString&) override {}
};

void PrintRow(const char* what, std::vector<double> waits, double asked) {
    if (waits.empty())
        return;
    std::sort(waits.begin(), waits.end());
    double sum = 0;
    for (double wait : waits)
        sum += wait;
    std::printf("%-44s %6zu %9.1f %9.1f %9.1f %9.1f\n", what, waits.size(), sum / waits.size(),
                waits.front(), waits[waits.size() / 2], waits.back());
    if (asked > 0)
        std::printf("%-44s %6s %+9.1f\n", "  mean beyond the pause asked", "",
                    sum / waits.size() - asked);
}

} // namespace

int main(int argc, char* argv[]) {
    GameApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setFont(Fonts::GameFont(11, false, app.devicePixelRatio()));
    const int games = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    ClockRandomSource random;
    TimedPacer pacer;
    ConfirmingDialogs dialogs;
    Game game(random, pacer);
    for (int p = 1; p <= SeatCount; ++p)
        game.SetPlayer(p, {QStringLiteral("Computer %1").arg(p), false});
    for (int g = 0; g < games; ++g) {
        TfrmGame window(game, dialogs);
        game.SetView(&window);
        QObject::connect(&window, &TfrmGame::returnToStart, &app,
                         [] { QCoreApplication::exit(0); });
        window.show();
        pacer.NewGame();
        game.NewGame();
        // The last round: three categories open on every sheet, so a game lasts a few turns.
        GameState lastRound = game.State();
        for (int p = 1; p <= SeatCount; ++p)
            for (int c = 1; c <= CategoryCount - 3; ++c)
                lastRound.Sheets[p].Category(c) = 0;
        lastRound.Round = 13;
        game.SetUp(lastRound);
        for (int p = 1; p <= SeatCount; ++p)
            game.ShowPlayerColumn(p);
        QApplication::exec();
        game.SetView(nullptr);
    }

    std::printf("%-44s %6s %9s %9s %9s %9s\n", "pause (ms)", "count", "mean", "min", "median",
                "max");
    for (const auto& [asked, waits] : pacer.Waited)
        PrintRow(asked == Game::WinnerPauseMs ? "after the winner message (2000 asked)"
                                              : "in a computer turn (500 asked)",
                 waits, asked);
    PrintRow("hand-over to the next seat (100 ms + throw)", pacer.HandOvers, 100);
    return 0;
}
