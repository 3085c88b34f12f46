#include "fakes.h"
#include "game.h"
#include "random.h"

#include <QTest>

// Thousands of whole games with random holds and random accepted placements, checking
// after every turn what must always hold of a sheet.
class tst_GameProperty : public QObject {
    Q_OBJECT

    static bool LegalCategoryValue(int category, int value) {
        if (value == -1)
            return true;
        switch (category) {
        case Category::ThreePasch:
        case Category::FourPasch:
            return value == 0 || (value >= 5 && value <= 30);
        case Category::FullHouse:
            return value == 0 || value == 25;
        case Category::SmallStreet:
            return value == 0 || value == 30;
        case Category::BigStreet:
            return value == 0 || value == 40;
        case Category::Quobble:
            return value == 0 || value == 50 || value == 150;
        case Category::Chance:
            return value >= 5 && value <= 30;
        default: // the upper categories: a multiple of the face, at most five dice of it
            return value >= 0 && value <= 5 * category && value % category == 0;
        }
    }

    static QString CheckSheet(const TScoreSheet& sheet, const TScoreSheet& before) {
        for (int c = 1; c <= CategoryCount; ++c) {
            const int value = sheet.Category(c);
            const int was = before.Category(c);
            if (!LegalCategoryValue(c, value))
                return QStringLiteral("category %1 holds %2").arg(c).arg(value);
            const bool quobbleRaise = c == Category::Quobble && was == 50 && value == 150;
            if (was != -1 && value != was && !quobbleRaise)
                return QStringLiteral("category %1 changed from %2 to %3")
                    .arg(c)
                    .arg(was)
                    .arg(value);
        }
        if (sheet[Cell::AllT] < 0 || sheet[Cell::AllT] > 105)
            return QStringLiteral("upper total %1").arg(sheet[Cell::AllT]);
        if (sheet[Cell::Bonus] != 0 && sheet[Cell::Bonus] != 35)
            return QStringLiteral("bonus %1").arg(sheet[Cell::Bonus]);
        if (sheet[Cell::Points] != sheet[Cell::AllT] + sheet[Cell::Bonus] + sheet[Cell::AllB])
            return QStringLiteral("points do not add up");
        if (sheet[Cell::Points] > 475)
            return QStringLiteral("points %1 over 475").arg(sheet[Cell::Points]);
        return {};
    }

private slots:
    void randomGamesKeepTheRules() {
        SeededRandomSource dice(20261215);
        SeededRandomSource choices(77);
        SilentPacer pacer;
        RecordingView view;
        Game game(dice, pacer);
        game.SetView(&view);
        for (int p = 1; p <= SeatCount; ++p)
            game.Players[p] = {QStringLiteral("Spieler %1").arg(p), true};

        const int games = 3000;
        for (int g = 0; g < games; ++g) {
            view.Log.clear();
            game.NewGame();
            int turns = 0;
            while (game.Round != RoundGameOver) {
                QVERIFY2(game.Round >= 1 && game.Round <= LastRound, "round out of range");
                QVERIFY2(++turns <= 4 * LastRound, "more turns than 14 rounds allow");
                const auto before = game.Sheets;
                const int seat = game.CurrPlayer;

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
                for (int c = 1; c <= CategoryCount && !placed; ++c)
                    placed = game.PlaceScore(seat, c);
                QVERIFY2(placed, "a seat had its turn with nothing to write");

                for (int p = 1; p <= SeatCount; ++p) {
                    const QString fault = CheckSheet(game.Sheets[p], before[p]);
                    QVERIFY2(fault.isEmpty(),
                             qPrintable(QStringLiteral("game %1: %2").arg(g).arg(fault)));
                    if (p != seat)
                        QVERIFY(game.Sheets[p] == before[p]);
                }
                game.NextPlayer();
            }
            QCOMPARE(view.Only({"return to start"}).size(), 1);
        }
    }
};

QTEST_GUILESS_MAIN(tst_GameProperty)
#include "tst_gameproperty.moc"
