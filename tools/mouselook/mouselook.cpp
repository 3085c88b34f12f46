// A mouse player's session, window by window, saved as pictures: the start window, a
// button under the pointer, both panels, names typed after a click, a whole game of one
// person against three computer seats, and the high-score table after it. Built against
// two versions of the game (tools/samelook.sh), the pictures show whether a change is seen
// by a player who never touches the keyboard's keys of the key map.
// Usage: quobble-mouselook OUT-DIR (with QT_QPA_PLATFORM=offscreen)
#include "memorystorage.h"
#include "uifakes.h"

#include "fakes.h"
#include "fonts.h"
#include "game.h"
#include "gamewindow.h"
#include "highscores.h"
#include "random.h"
#include "startwindow.h"

#include <QApplication>
#include <QDir>
#include <QTest>

namespace {

QString outDir;
int shots = 0;

void Shot(QWidget* window, const char* what) {
    QCoreApplication::processEvents();
    const QString name = QStringLiteral("%1/%2-%3.png")
                             .arg(outDir)
                             .arg(++shots, 2, 10, QLatin1Char('0'))
                             .arg(QLatin1String(what));
    window->grab().toImage().save(name);
}

void Click(QWidget* control) {
    QTest::mousePress(control, Qt::LeftButton);
    QTest::mouseRelease(control, Qt::LeftButton);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QFont font = Fonts::GameFont(11, false, app.devicePixelRatio());
    QApplication::setFont(font);
    outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(outDir);

    SeededRandomSource random{7};
    SilentPacer pacer;
    ScriptedDialogs dialogs;
    MemoryStorage storage;
    HighscoreTable table{storage};
    Game game{random, pacer};
    game.SetHighscores(&table);
    TfrmStart start(game, table, dialogs);
    start.SetComputerDelay(0);
    start.show();
    QCoreApplication::processEvents();
    auto find = [&](const char* name) { return start.findChild<QWidget*>(name); };

    Shot(&start, "start");
    QTest::mouseMove(start.windowHandle(), QPoint(150, 102)); // over "Neues Spiel"
    Shot(&start, "start-hover");
    Click(find("sbtNew"));
    Shot(&start, "newgame");
    Click(find("shpP3"));
    QTest::mouseClick(find("edtName3"), Qt::LeftButton);
    QTest::keyClicks(find("edtName3"), QStringLiteral("Anna"));
    Shot(&start, "newgame-typed");
    Click(find("shpP3"));
    Click(find("sbtOK"));

    TfrmGame* window = start.frmGame();
    Shot(window, "game");
    QTest::mouseClick(window->findChild<QWidget*>("sbtDice"), Qt::LeftButton);
    QTest::mouseClick(window->findChild<QWidget*>("imgD2"), Qt::LeftButton);
    Shot(window, "game-thrown-held");
    const char* const rows[] = {"Chance",      "One",       "Two",        "Three",     "Four",
                                "Five",        "Six",       "ThreePasch", "FourPasch", "FullHouse",
                                "SmallStreet", "BigStreet", "Quobble"};
    for (int turn = 0; start.frmGame() && turn < 20; ++turn) {
        while (start.frmGame() && start.frmGame()->ComputerTurnPending())
            QCoreApplication::processEvents();
        window = start.frmGame();
        if (!window)
            break;
        if (turn == 1)
            Shot(window, "game-after-computers");
        if (turn > 0)
            QTest::mouseClick(window->findChild<QWidget*>("sbtDice"), Qt::LeftButton);
        for (const char* row : rows) {
            const int seat = game.CurrPlayer();
            QTest::mouseClick(window->findChild<QWidget*>(
                                  QStringLiteral("lblP%1%2").arg(seat).arg(QLatin1String(row))),
                              Qt::LeftButton);
            if (game.CurrPlayer() != seat || !start.frmGame())
                break;
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Shot(&start, "back");
    Click(find("sbtHighscore"));
    Shot(&start, "highscores");
    return 0;
}
