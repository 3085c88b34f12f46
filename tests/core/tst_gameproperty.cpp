/*
 * Plays 3000 whole games of four seats on one Game, with throws from one seeded source and holds
 * and categories from another, so a failing game can be repeated. Before each turn the sheets are
 * copied; after the placement each sheet is checked against its copy, and only then does
 * NextPlayer move on.
 */
#include "fakes.h"
#include "game.h"
#include "random.h"
#include "sheetchecks.h"

#include <QTest>

// Thousands of whole games with random holds and random accepted placements, checking
// after every turn what must always hold of a sheet.
class tst_GameProperty : public QObject {
    Q_OBJECT

private slots:
    void randomGamesKeepTheRules() {
        SeededRandomSource dice(20261215);
        SeededRandomSource choices(77);
        SilentPacer pacer;
        RecordingView view;
        Game game(dice, pacer);
        game.SetView(&view);
        SeatPlayers(game, "HHHH");

        const int games = 3000;
        for (int g = 0; g < games; ++g) {
            view.Log.clear();
            game.NewGame();
            int turns = 0;
            while (game.Round() != RoundGameOver) {
                QVERIFY2(game.Round() >= 1 && game.Round() <= LastRound, "round out of range");
                // Four seats with one turn a round make at most 56 turns; the limit also ends a
                // game that would otherwise loop forever.
                QVERIFY2(++turns <= 4 * LastRound, "more turns than 14 rounds allow");
                const auto before = game.Sheets();
                const int seat = game.CurrPlayer();

                const int throws = 1 + choices.Below(3);
                for (int t = 0; t < throws; ++t) {
                    game.ThrowDice();
                    for (int k = 1; k <= DiceCount; ++k)
                        if (choices.Below(2) == 0)
                            game.ToggleHold(k);
                }
                // A random category the sheet accepts; a seat in play always has one.
                bool placed = false;
                for (int tries = 0; tries < 200 && !placed; ++tries)
                    placed = game.PlaceScore(seat, 1 + choices.Below(CategoryCount));
                // Random tries may miss the one category left, so a sweep over the categories in
                // order follows; if that fails too, the sheet accepts none.
                for (int c = 1; c <= CategoryCount && !placed; ++c)
                    placed = game.PlaceScore(seat, c);
                QVERIFY2(placed, "a seat had its turn with nothing to write");

                for (int p = 1; p <= SeatCount; ++p) {
                    const QString fault = SheetFault(game.Sheets()[p], before[p]);
                    QVERIFY2(fault.isEmpty(),
                             qPrintable(QStringLiteral("game %1: %2").arg(g).arg(fault)));
                    if (p != seat)
                        QVERIFY(game.Sheets()[p] == before[p]);
                }
                game.NextPlayer();
            }
            // The log is cleared before each game, so exactly one such entry is expected per game.
            QCOMPARE(view.Only({"return to start"}).size(), 1);
        }
    }
};

QTEST_GUILESS_MAIN(tst_GameProperty)
#include "tst_gameproperty.moc"
