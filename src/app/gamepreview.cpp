// A development entry: opens a game window directly, seat 1 a person and the others the
// computer, so the table can be looked at without going through the start window.
// --people makes all four seats persons; --near-end starts in round 13 with only Chance
// left open on every sheet, so the game's end can be looked at after a few turns.
#include "dialogs.h"
#include "fonts.h"
#include "game.h"
#include "gameapplication.h"
#include "gamewindow.h"
#include "random.h"
#include "screenpacer.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    GameApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quobble"));
    // Every text in the game font, the score preview's tooltip included.
    const QFont font = Fonts::GameFont(11, false, app.devicePixelRatio());
    QApplication::setFont(font);
    QApplication::setFont(font, "QTipLabel"); // over a font that a desktop theme gives tooltips

    ClockRandomSource random;
    ScreenPacer pacer;
    MessageBoxDialogs dialogs;
    Game game(random, pacer);
    const QStringList args = QApplication::arguments();
    for (int p = 1; p <= SeatCount; ++p)
        game.SetPlayer(p,
                       {QStringLiteral("Spieler %1").arg(p), p == 1 || args.contains("--people")});

    TfrmGame window(game, dialogs);
    game.SetView(&window);
    QObject::connect(&window, &TfrmGame::returnToStart, &app, &QApplication::quit);
    window.show();
    game.NewGame();
    if (args.contains("--near-end")) {
        GameState nearTheEnd = game.State();
        for (int p = 1; p <= SeatCount; ++p)
            for (int c = 1; c < Category::Chance; ++c)
                nearTheEnd.Sheets[p].Category(c) = c <= 6 ? 3 * c : 0;
        nearTheEnd.Round = 13;
        game.SetUp(nearTheEnd);
        for (int p = 1; p <= SeatCount; ++p)
            game.ShowPlayerColumn(p);
        window.ShowPlayerAndRound(game.Players()[1].Name, game.Round());
    }
    return app.exec();
}
