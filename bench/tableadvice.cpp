// quobble-tableadvice: the advice a player reads, asked again and again from one running
// program while its table of perfect play may change underneath. Like the game it reads
// the table at ../share/quobble/perfect-play.table beside its own directory (copy it next
// to a copied table to try faults on that copy). Each line on standard input asks for two
// tips of a fresh game's first turn, seat 1 a person: before the first throw, and after
// the throw 3 4 3 6 3. It prints each tip on a line of its own ("⏎" where the tip breaks
// its line); while the tip says the table is being computed it waits for that and prints
// the tip again, marked "then:". A line "." ends each answer.
//   quobble-tableadvice < requests      (QT_QPA_PLATFORM=offscreen works)
#include "advicesource.h"
#include "advicetip.h"
#include "dialogs.h"
#include "game.h"
#include "gamewindow.h"
#include "nullview.h"
#include "random.h"

#include <QApplication>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

void Print(const char* mark, const QString& text) {
    QString line = text;
    line.replace(QLatin1Char('\n'), QStringLiteral(" ⏎ "));
    std::printf("%s%s\n", mark, line.toUtf8().constData());
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ClockRandomSource random;
    NoPause pacer;
    MessageBoxDialogs dialogs;
    Game game(random, pacer);
    for (int p = 1; p <= SeatCount; ++p)
        game.SetPlayer(p, {QStringLiteral("Spieler %1").arg(p), true});
    TfrmGame window(game, dialogs);
    game.SetView(&window);
    window.show();
    game.NewGame();
    auto* tip = window.findChild<AdviceTip*>();
    const QPoint at = window.mapToGlobal(QPoint(10, 10));
    const int thrown[DiceCount] = {3, 4, 3, 6, 3};

    for (std::string request; std::getline(std::cin, request);) {
        for (const bool beforeTheThrow : {true, false}) {
            GameState state = game.State();
            for (int k = 1; k <= DiceCount; ++k)
                state.Dice[k] = {beforeTheThrow ? 0 : thrown[k - 1], false};
            state.ThrowsLeft = beforeTheThrow ? ThrowsPerTurn : ThrowsPerTurn - 1;
            game.SetUp(state);
            tip->ShowAt(at);
            Print("", tip->Shown());
            if (tip->Shown().startsWith(AdviceNotReadyText())) {
                AdviceSource::Shared().Wait();
                tip->ShowAt(at);
                Print("then: ", tip->Shown());
            }
        }
        std::printf(".\n");
        std::fflush(stdout);
    }
    return 0;
}
