#include "adviser.h"
#include "fakes.h"
#include "game.h"

#include <QTest>

// The adviser: when it may answer, what it asks the table, which move it picks and how the
// player reads it. A scripted table stands for perfect play here; the real one is asked at
// the end.
class tst_Adviser : public QObject {
    Q_OBJECT

private:
    ScriptedRandom random;
    SilentPacer pacer;

    // A game in round `round` with seat 2 (a person, "HHCH") to play, dice as given
    // ("00000" before the first throw).
    void SeatUp(Game& game, int round, const char* dice, int throwsLeft) {
        SeatPlayers(game, "HHCH");
        game.NewGame();
        Edit(game)->CurrPlayer = 2;
        Edit(game)->Round = round;
        SetDice(game, dice);
        Edit(game)->ThrowsLeft = throwsLeft;
    }

    static PerfectMove Hold(std::initializer_list<int> positions, double expected) {
        PerfectMove move;
        move.Action = PerfectMove::HoldAndThrow;
        for (int k : positions)
            move.Held[k] = true;
        move.Expected = expected;
        return move;
    }
    static PerfectMove Write(int category, double expected) {
        PerfectMove move;
        move.Action = PerfectMove::Write;
        move.Category = category;
        move.Expected = expected;
        return move;
    }

private slots:
    void canAdvise_data() {
        QTest::addColumn<int>("seat");
        QTest::addColumn<int>("round");
        QTest::addColumn<QString>("dice");
        QTest::addColumn<int>("throwsLeft");
        QTest::addColumn<int>("written"); // categories written on the seat's sheet, from One
        QTest::addColumn<bool>("advice");
        QTest::newRow("before the first throw") << 2 << 1 << "00000" << 3 << 0 << true;
        QTest::newRow("between throws") << 2 << 5 << "12345" << 1 << 4 << true;
        QTest::newRow("after the last throw") << 2 << 13 << "66666" << 0 << 12 << true;
        QTest::newRow("make-up round") << 2 << 14 << "11111" << 2 << 12 << true;
        QTest::newRow("a computer seat's turn") << 3 << 1 << "12345" << 2 << 0 << false;
        QTest::newRow("no turn yet") << 0 << 1 << "00000" << 3 << 0 << false;
        QTest::newRow("game over") << 1 << RoundGameOver << "00000" << 3 << 0 << false;
        QTest::newRow("more writes than turns") << 2 << 3 << "12345" << 2 << 3 << false;
        QTest::newRow("nothing left to write") << 2 << 14 << "12345" << 2 << 13 << false;
        QTest::newRow("blank dice after a throw") << 2 << 1 << "00000" << 2 << 0 << false;
        QTest::newRow("thrown dice before a throw") << 2 << 1 << "12345" << 3 << 0 << false;
    }
    void canAdvise() {
        QFETCH(int, seat);
        QFETCH(int, round);
        QFETCH(QString, dice);
        QFETCH(int, throwsLeft);
        QFETCH(int, written);
        QFETCH(bool, advice);
        Game game(random, pacer);
        SeatUp(game, round, dice.toLatin1().constData(), throwsLeft);
        Edit(game)->CurrPlayer = seat;
        for (int c = 1; c <= written && seat >= 1; ++c)
            Edit(game)->Sheets[seat].Category(c) = 0;
        if (seat >= 1 && written >= Category::Chance)
            Edit(game)->Sheets[seat].Category(Category::Chance) = 5;
        QCOMPARE(Adviser::CanAdvise(game), advice);
    }

    // A cell no game can produce would be a programming error for the table: no advice.
    void impossibleCellsGetNoAdvice() {
        Game game(random, pacer);
        SeatUp(game, 3, "12345", 2);
        Edit(game)->Sheets[2].Category(Category::Three) = 7;
        QVERIFY(!Adviser::CanAdvise(game));
        Edit(game)->Sheets[2].Category(Category::Three) = 6;
        QVERIFY(Adviser::CanAdvise(game));
        // A 150 took two turns: in round 3 the seat has had only two.
        Edit(game)->Sheets[2].Category(Category::Quobble) = 150;
        QVERIFY(!Adviser::CanAdvise(game));
    }

    // The table is asked about the current seat in the game's own numbers, and its best
    // move comes back as the game's move.
    void asksTheCurrentSeat() {
        Game game(random, pacer);
        SeatUp(game, 7, "62636", 1);
        Edit(game)->Sheets[2].Category(Category::FullHouse) = 25;
        Edit(game)->Sheets[2].Category(Category::Quobble) = 50;
        Edit(game)->Sheets[1].Category(Category::One) = 3; // another seat's sheet is not asked
        SeatSituation asked;
        int calls = 0;
        const Adviser adviser(
            [&](const SeatSituation& situation) {
                asked = situation;
                ++calls;
                return std::vector<PerfectMove>{Hold({1, 3, 5}, 251.34), Write(6, 240)};
            },
            0);

        const Advice advice = adviser.Best(game);

        QCOMPARE(calls, 1);
        std::array<int, 14> cells;
        cells.fill(-1);
        cells[0] = asked.Cells[0];
        cells[Category::FullHouse] = 25;
        cells[Category::Quobble] = 50;
        QCOMPARE(asked.Cells, cells);
        QCOMPARE(asked.Dice, (std::array<int, 6>{asked.Dice[0], 6, 2, 6, 3, 6}));
        QCOMPARE(asked.ThrowsLeft, 1);
        QCOMPARE(asked.Round, 7);
        QCOMPARE(int(advice.Move.Action), int(TurnMove::Kind::HoldAndThrow));
        HoldDecision sixes;
        for (int k : {1, 3, 5})
            sixes.Hold(k);
        QCOMPARE(advice.Move.Hold, sixes);
        QCOMPARE(advice.Expected, 251.34);
        QCOMPARE(AdviceText(advice, game),
                 QStringLiteral("Bester Zug: 6, 6, 6 halten und würfeln – im Mittel 251,3\u00A0"
                                "Punkte am Ende"));
    }

    // Keeping all five dice for another throw changes nothing; when the next move is worth
    // as much (the table rounds its values), that move is the advice. One worth less is not.
    void aWriteBeforeKeepingEverything_data() {
        QTest::addColumn<double>("writeWorth");
        QTest::addColumn<int>("action");
        QTest::newRow("worth the same") << 243.0 << int(TurnMove::Kind::Write);
        QTest::newRow("the same but for rounding") << 242.9996 << int(TurnMove::Kind::Write);
        QTest::newRow("worth less") << 242.9 << int(TurnMove::Kind::HoldAndThrow);
    }
    void aWriteBeforeKeepingEverything() {
        QFETCH(double, writeWorth);
        QFETCH(int, action);
        Game game(random, pacer);
        SeatUp(game, 2, "22255", 2);
        const Adviser adviser(
            [&](const SeatSituation&) {
                return std::vector<PerfectMove>{Hold({1, 2, 3, 4, 5}, 243.0),
                                                Write(Category::FullHouse, writeWorth),
                                                Hold({1, 2, 3}, 240)};
            },
            0);
        const Advice advice = adviser.Best(game);
        QCOMPARE(int(advice.Move.Action), action);
        if (action == int(TurnMove::Kind::Write))
            QCOMPARE(advice.Move.Write.Category, int(Category::FullHouse));
    }

    void text_data() {
        QTest::addColumn<QString>("dice");
        QTest::addColumn<int>("quobbleCell");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("category"); // Write: the category; HoldAndThrow: held positions
        QTest::addColumn<double>("expected");
        QTest::addColumn<QString>("text");
        const int throwFirst = int(TurnMove::Kind::Throw);
        const int hold = int(TurnMove::Kind::HoldAndThrow);
        const int write = int(TurnMove::Kind::Write);
        QTest::newRow("first throw") << "00000" << -1 << throwFirst << 0 << 245.871
                                     << "Bester Zug: würfeln – im Mittel 245,9\u00A0Punkte am Ende";
        QTest::newRow("hold, left to right")
            << "52151" << -1 << hold << 1245 << 230.04
            << "Bester Zug: 5, 2, 5, 1 halten und würfeln – im Mittel 230,0\u00A0Punkte am Ende";
        QTest::newRow("hold nothing")
            << "12346" << -1 << hold << 0 << 199.96
            << "Bester Zug: alle Würfel neu würfeln – im Mittel 200,0\u00A0Punkte am Ende";
        QTest::newRow("full house") << "22255" << -1 << write << int(Category::FullHouse) << 243.0
                                    << "Bester Zug: Full-House eintragen (25\u00A0Punkte) – im "
                                       "Mittel 243,0\u00A0Punkte am Ende";
        QTest::newRow("one point")
            << "13456" << -1 << write << int(Category::One) << 101.5
            << "Bester Zug: 1er eintragen (1\u00A0Punkt) – im Mittel 101,5\u00A0Punkte am Ende";
        QTest::newRow("nothing scored")
            << "13456" << -1 << write << int(Category::FullHouse) << 88.0
            << "Bester Zug: Full-House eintragen (0\u00A0Punkte) – im Mittel 88,0\u00A0Punkte am "
               "Ende";
        QTest::newRow("street") << "13456" << -1 << write << int(Category::SmallStreet) << 88.0
                                << "Bester Zug: kleine\u00A0Straße eintragen (30\u00A0Punkte) – im "
                                   "Mittel 88,0\u00A0Punkte am Ende";
        QTest::newRow("second five of a kind")
            << "44444" << 50 << write << int(Category::Quobble) << 400.26
            << "Bester Zug: Quobble eintragen (150\u00A0Punkte) – im Mittel 400,3\u00A0Punkte am "
               "Ende";
        QTest::newRow("Quobble at 50 takes other dice")
            << "44441" << 50 << write << int(Category::Quobble) << 150.0
            << "Bester Zug: Quobble eintragen (bleibt bei 50\u00A0Punkten) – im Mittel "
               "150,0\u00A0Punkte "
               "am Ende";
    }
    void text() {
        QFETCH(QString, dice);
        QFETCH(int, quobbleCell);
        QFETCH(int, action);
        QFETCH(int, category);
        QFETCH(double, expected);
        QFETCH(QString, text);
        Game game(random, pacer);
        SeatUp(game, 2, dice.toLatin1().constData(), dice == "00000" ? 3 : 1);
        Edit(game)->Sheets[2].Category(Category::Quobble) = quobbleCell;
        Advice advice;
        advice.Expected = expected;
        advice.Move.Action = TurnMove::Kind(action);
        if (action == int(TurnMove::Kind::Write))
            advice.Move.Write.Category = category;
        for (int positions = category; action == int(TurnMove::Kind::HoldAndThrow) && positions;
             positions /= 10)
            advice.Move.Hold.Hold(positions % 10);
        QCOMPARE(AdviceText(advice, game), text);
    }

    // The real table: a new seat is advised to throw, worth what perfect play expects of a
    // new seat; a first five of a kind goes into Quobble; the advice never promises less
    // than the points already written.
    void theRealTable() {
        const std::shared_ptr<const PerfectPlay> table = PerfectPlay::Build();
        const auto adviser = std::make_unique<const Adviser>(
            [table](const SeatSituation& situation) { return table->Moves(situation); },
            table->MemoryBytes());
        Game game(random, pacer);
        SeatUp(game, 1, "00000", 3);
        const Advice first = adviser->Best(game);
        QCOMPARE(int(first.Move.Action), int(TurnMove::Kind::Throw));
        QCOMPARE(first.Expected, table->NewSeatValue());

        SetDice(game, "66666");
        Edit(game)->ThrowsLeft = 2;
        const Advice fives = adviser->Best(game);
        QCOMPARE(int(fives.Move.Action), int(TurnMove::Kind::Write));
        QCOMPARE(fives.Move.Write.Category, int(Category::Quobble));
        QVERIFY(fives.Expected > first.Expected + 40);

        // A big street on the first throw: keeping all five ties with writing it, in the
        // table's rounding; the advice is the move that does something.
        SetDice(game, "24536");
        const Advice street = adviser->Best(game);
        QVERIFY(street.Move.Action != TurnMove::Kind::HoldAndThrow ||
                street.Move.Hold.Positions != 0b111110u);

        Edit(game)->Round = 13;
        for (int c = Category::One; c <= Category::Chance; ++c)
            Edit(game)->Sheets[2].Category(c) = c == Category::Chance ? 30
                                                : c == Category::Six  ? -1
                                                                      : 0;
        Edit(game)->Sheets[2].Category(Category::FullHouse) = 25;
        CalcTotals(Edit(game)->Sheets[2]);
        SetDice(game, "66612");
        QVERIFY(Adviser::CanAdvise(game));
        const Advice late = adviser->Best(game);
        QVERIFY(late.Expected >= game.Sheets()[2][Cell::Points]);
        QCOMPARE(AdviceText(late, game).left(30), QStringLiteral("Bester Zug: 6, 6, 6 halten und"));
    }
};

QTEST_GUILESS_MAIN(tst_Adviser)
#include "tst_adviser.moc"
