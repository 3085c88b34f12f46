#include "computerplayer.h"
#include "fakes.h"
#include "game.h"
#include "memoryrecords.h"
#include "player.h"

#include <QTest>

// A new game, the dice, turn order, the make-up round and the end of a game.
class tst_Game : public QObject {
    Q_OBJECT

private:
    ScriptedRandom random;
    SilentPacer pacer;
    RecordingView view;
    RecordingHighscores highscores;

    // Seat kinds as a string, seat 1 first: "HCCH".
    void SeatUp(Game& game, const char* kinds) {
        SeatPlayers(game, kinds);
        game.SetView(&view);
        game.SetHighscores(&highscores);
    }

    // Writes every category but the listed ones, so the seat has those left.
    static void LeaveOpen(TScoreSheet& sheet, std::initializer_list<int> open) {
        for (int c = 1; c <= CategoryCount; ++c)
            sheet.Category(c) = 0;
        for (int c : open)
            sheet.Category(c) = -1;
    }

private slots:
    void init() {
        random = ScriptedRandom();
        pacer = SilentPacer();
        view = RecordingView();
        highscores = RecordingHighscores();
    }

    void newGameResetsEverything() {
        Game game(random, pacer);
        SeatUp(game, "HCCC");
        game.NewGame();
        // Leave a finished game behind: a bonus, a second five of a kind, round 15.
        Edit(game)->Sheets[3][Cell::Bonus] = 35;
        Edit(game)->Sheets[3].Category(Category::Quobble) = 150;
        Edit(game)->Round = RoundGameOver;
        Edit(game)->Dice[2] = {4, true};
        view.Log.clear();

        game.NewGame();
        QCOMPARE(game.CurrPlayer(), 1);
        QCOMPARE(game.Round(), 1);
        QCOMPARE(game.ThrowsLeft(), 3);
        for (int k = 1; k <= DiceCount; ++k) {
            QCOMPARE(game.Dice()[k].Value, 0);
            QVERIFY(!game.Dice()[k].Held);
        }
        for (int p = 1; p <= SeatCount; ++p) {
            for (int c = 1; c <= CategoryCount; ++c)
                QCOMPARE(game.Sheets()[p].Category(c), -1);
            for (int cell : {Cell::AllT, Cell::Bonus, Cell::AllB, Cell::Points})
                QCOMPARE(game.Sheets()[p][cell], 0);
        }
        QCOMPARE(game.Players()[2].Name, QStringLiteral("Spieler 2"));
        QVERIFY(!view.ComputerArmed); // seat 1 is a person, even with three computer seats
        QCOMPARE(view.Log, QStringList({"column 1", "repaint window", "column 2", "repaint window",
                                        "column 3", "repaint window", "column 4", "repaint window",
                                        "buttons shown", "markers 1", "throws 3",
                                        "player Spieler 1 round 1"}));
    }

    // A die moves on from its face by the drawn step, counting round past 6.
    void throwStepsWrap_data() {
        QTest::addColumn<int>("face");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("result");
        QTest::newRow("5 + 3") << 5 << 3 << 2;
        QTest::newRow("4 + 6 keeps the face") << 4 << 6 << 4;
        QTest::newRow("6 + 1") << 6 << 1 << 1;
        QTest::newRow("0 + 6") << 0 << 6 << 6;
        QTest::newRow("0 + 1") << 0 << 1 << 1;
    }
    void throwStepsWrap() {
        QFETCH(int, face);
        QFETCH(int, step);
        QFETCH(int, result);
        Game game(random, pacer);
        SeatUp(game, "HHHH");
        game.NewGame();
        for (int k = 1; k <= DiceCount; ++k)
            Edit(game)->Dice[k].Value = face;
        Edit(game)->ThrowsLeft = 2;
        random.Script({step, step, step, step, step});
        game.ThrowDice();
        QCOMPARE(DiceString(game), QString(5, QChar('0' + result)));
        QCOMPARE(random.Overruns, 0);
    }

    void firstThrowAndHeldDice() {
        Game game(random, pacer);
        SeatUp(game, "HHHH");
        game.NewGame();
        view.Log.clear();
        random.Script({1, 2, 3, 4, 5});
        game.ThrowDice();
        QCOMPARE(DiceString(game), QStringLiteral("12345"));
        QCOMPARE(game.ThrowsLeft(), 2);
        QCOMPARE(view.Log, QStringList({"dice 12345", "throws 2"}));

        game.ToggleHold(2);
        game.ToggleHold(4);
        QCOMPARE(view.Log.mid(2), QStringList({"repaint die 2", "repaint die 4"}));
        random.Script({1, 1, 1}); // only the three free dice draw
        game.ThrowDice();
        QCOMPARE(DiceString(game), QStringLiteral("22446"));
        QVERIFY(game.Dice()[2].Held && game.Dice()[4].Held); // a person's holds stay
        QCOMPARE(view.Log.last(2), QStringList({"dice 22*44*6", "throws 1"}));

        for (int k = 1; k <= DiceCount; ++k)
            if (!game.Dice()[k].Held)
                game.ToggleHold(k);
        game.ThrowDice(); // all held: a throw is used, no face changes, nothing drawn
        QCOMPARE(DiceString(game), QStringLiteral("22446"));
        QCOMPARE(game.ThrowsLeft(), 0);
        QCOMPARE(random.Overruns, 0);

        const QStringList logBefore = view.Log;
        const int reseedsBefore = random.Reseeds;
        game.ThrowDice(); // no throw left: only the reseed happens
        QCOMPARE(random.Reseeds, reseedsBefore + 1);
        QCOMPARE(view.Log, logBefore);
        QCOMPARE(DiceString(game), QStringLiteral("22446"));
        QCOMPARE(random.Overruns, 0);
    }

    void holdNeedsAThrownDie() {
        Game game(random, pacer);
        SeatUp(game, "HHHH");
        game.NewGame();
        game.ToggleHold(3);
        game.ToggleHold(0);
        game.ToggleHold(6);
        QVERIFY(!game.Dice()[3].Held);
        QCOMPARE(view.Only({"repaint die"}), QStringList());
    }

    // A decided hold is applied as a whole: exactly those dice held, each change shown, the
    // dice repainted once; a blank die is never held.
    void applyHold() {
        Game game(random, pacer);
        SeatUp(game, "HHHH");
        game.NewGame();
        HoldDecision hold;
        hold.Hold(2);
        game.ApplyHold(hold); // before the first throw
        QVERIFY(!game.Dice()[2].Held);

        random.Script({1, 2, 3, 4, 5});
        game.ThrowDice();
        game.ToggleHold(1);
        view.Log.clear();
        hold.Hold(4);
        game.ApplyHold(hold);
        QCOMPARE(view.Log, QStringList({"dice 12*34*5"}));
        for (int k = 1; k <= DiceCount; ++k) {
            QCOMPARE(game.Dice()[k].Held, k == 2 || k == 4);
            QCOMPARE(view.DiePictures[k].Held, game.Dice()[k].Held);
        }
        QCOMPARE(DiceString(game), QStringLiteral("12345"));
    }

    // A move the turn has no room for is refused and changes nothing: a hold before the
    // first throw or after the last, a second first throw, a write into a closed cell.
    // "Würfeln" with no throw left only reseeds.
    void refusedMovesChangeNothing() {
        Game game(random, pacer);
        SeatUp(game, "HHHH");
        game.NewGame();
        HoldDecision hold;
        hold.Hold(1);
        QVERIFY(!game.Apply(TurnMove::Holding(hold))); // nothing thrown yet
        QCOMPARE(game.ThrowsLeft(), 3);
        QCOMPARE(DiceString(game), QStringLiteral("00000"));
        QVERIFY(!game.Apply(TurnMove::Writing(Category::Chance)));

        random.Script({1, 2, 3, 4, 5, 1, 1, 1, 1, 1, 1, 1, 1});
        QVERIFY(game.Apply(TurnMove::FirstThrow()));
        QVERIFY(!game.Apply(TurnMove::FirstThrow()));
        QVERIFY(game.Apply(TurnMove::Holding(hold)));
        QVERIFY(game.Apply(TurnMove::Holding(hold)));
        QCOMPARE(game.ThrowsLeft(), 0);
        const QString dice = DiceString(game);
        const int reseeds = random.Reseeds;
        QVERIFY(!game.Apply(TurnMove::Holding(hold))); // no throw left
        game.PersonThrows();
        QCOMPARE(random.Reseeds, reseeds + 1);
        QCOMPARE(DiceString(game), dice);
        Edit(game)->Sheets[1].Category(Category::Five) = 10;
        QVERIFY(!game.Apply(TurnMove::Writing(Category::Five)));
        QCOMPARE(game.Sheets()[1].Category(Category::Five), 10);
        QVERIFY(!game.Apply(TurnMove::Writing(0))); // no pass while a category takes the dice
        QCOMPARE(game.CurrPlayer(), 1);
        QVERIFY(random.Steps.empty());
    }

    // A hold names only dice that show a face: not a die outside the five, and not a die
    // of a turn not yet thrown. A refused move leaves no trace in the record.
    void holdOfNoThrownDieIsRefused() {
        Game game(random, pacer);
        MemoryRecords records;
        SeatUp(game, "HHHH");
        game.SetRecordSink(&records);
        game.NewGame();
        random.Script({1, 2, 3, 4, 5});
        QVERIFY(game.Apply(TurnMove::FirstThrow()));
        for (int position : {0, 6}) {
            HoldDecision hold;
            hold.Hold(1);
            hold.Hold(position);
            QVERIFY(!game.Apply(TurnMove::Holding(hold)));
        }
        QCOMPARE(game.ThrowsLeft(), 2);
        QCOMPARE(game.HeldNow().Positions, 0u);
        QVERIFY(game.Record().Decisions.empty());
    }

    // A computer seat's move goes the one way every move goes: a move the game does not
    // allow (a player's fault) is not made; the turn ends with the first write the dice
    // allow, noted in the record as every write is, and passes on.
    void computerMoveNotAllowedEndsTheTurnInOrder() {
        struct Stubborn : SeatPlayer {
            TurnMove Decide(const Game&, RandomSource&) override {
                return TurnMove::Writing(Category::One); // already written
            }
        } stubborn;
        Game game(random, pacer);
        MemoryRecords records;
        SeatUp(game, "HCHH");
        game.SetRecordSink(&records);
        game.NewGame();
        Edit(game)->CurrPlayer = 2;
        Edit(game)->Sheets[2].Category(Category::One) = 3;
        random.Script({2, 2, 3, 5, 6});
        game.PlayComputerTurn(stubborn);
        QCOMPARE(game.Sheets()[2].Category(Category::One), 3);
        QCOMPARE(game.Sheets()[2].Category(Category::Two), 4);
        QCOMPARE(game.CurrPlayer(), 3);
        QVERIFY(!game.ComputerTurnRunning());
        QCOMPARE(game.Record().Decisions.size(), std::size_t(1));
        QCOMPARE(game.Record().Decisions[0].Move.Write.Category, int(Category::Two));
    }

    void computerHoldsLastOneThrow() {
        Game game(random, pacer);
        SeatUp(game, "CCCC"); // seat kinds are only read, so seat 1 may play the computer here
        game.NewGame();
        view.Log.clear();
        random.Script({6, 6, 6, 6, 6});
        game.ThrowDice();
        {
            Edit edit(game);
            edit.Dice[1].Held = edit.Dice[3].Held = true;
        }
        random.Script({1, 1, 1});
        game.ThrowDice();
        QCOMPARE(DiceString(game), QStringLiteral("61611"));
        for (int k = 1; k <= DiceCount; ++k) {
            QVERIFY(!game.Dice()[k].Held);
            QVERIFY(!view.DiePictures[k].Held);
        }
    }

    void clearDiceMidTurn() {
        Game game(random, pacer);
        SeatUp(game, "HHHH");
        game.NewGame();
        random.Script({3, 3, 3, 3, 3});
        game.ThrowDice();
        game.ToggleHold(1);
        game.ClearDice();
        QCOMPARE(DiceString(game), QStringLiteral("00000"));
        QCOMPARE(game.ThrowsLeft(), 3);
        QCOMPARE(view.ThrowsLeftShown, 3);
        for (int k = 1; k <= DiceCount; ++k)
            QVERIFY(!game.Dice()[k].Held && view.DiePictures[k].Value == 0);
    }

    void seatsAndRounds() {
        Game game(random, pacer);
        SeatUp(game, "HHHH");
        game.NewGame();
        for (int turn = 0; turn < 4 * 3; ++turn)
            game.NextPlayer();
        QCOMPARE(game.CurrPlayer(), 1);
        QCOMPARE(game.Round(), 4);
        QCOMPARE(view.MarkersAt, 1);
        QCOMPARE(view.PlayerShown, QStringLiteral("Spieler 1"));
        QCOMPARE(view.RoundShown, 4);
        game.NextPlayer();
        game.NextPlayer();
        QCOMPARE(game.CurrPlayer(), 3);
        QCOMPARE(view.MarkersAt, 3);
    }

    void computerSeatIsArmedNotPlayed() {
        Game game(random, pacer);
        SeatUp(game, "HCHH");
        game.NewGame();
        view.Log.clear();
        game.NextPlayer();
        QCOMPARE(view.Log.last(2), QStringList({"buttons hidden", "arm computer"}));
        QCOMPARE(game.CurrPlayer(), 2);
        QCOMPARE(random.Reseeds, 0); // nothing was thrown inside NextPlayer
        view.ComputerArmed = false;
        game.NextPlayer();
        QVERIFY(view.ButtonsVisible);
        QVERIFY(!view.ComputerArmed);
    }

    // Round 14 is played only by seats with a category never written.
    void makeUpRound_data() {
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QList<int>>("openSeats");  // seats with one category left at -1
        QTest::addColumn<QList<int>>("fiftySeats"); // seats whose Quobble holds 50, else closed
        QTest::addColumn<int>("playedSeat");        // 0: the game ends at once
        QTest::newRow("nobody has a category open") << "HHHH" << QList<int>{} << QList<int>{} << 0;
        QTest::newRow("only seat 3") << "HHHH" << QList<int>{3} << QList<int>{} << 3;
        QTest::newRow("Quobble at 50 is skipped")
            << "HHHH" << QList<int>{} << QList<int>{1, 2, 3, 4} << 0;
        QTest::newRow("computer seat 2 skipped, person 3 plays")
            << "HCHH" << QList<int>{3} << QList<int>{2} << 3;
    }
    void makeUpRound() {
        QFETCH(QString, kinds);
        QFETCH(QList<int>, openSeats);
        QFETCH(QList<int>, fiftySeats);
        QFETCH(int, playedSeat);
        Game game(random, pacer);
        SeatUp(game, kinds.toLatin1().constData());
        game.NewGame();
        for (int p = 1; p <= SeatCount; ++p) {
            LeaveOpen(Edit(game)->Sheets[p], openSeats.contains(p)
                                                 ? std::initializer_list<int>{Category::Five}
                                                 : std::initializer_list<int>{});
            if (fiftySeats.contains(p))
                Edit(game)->Sheets[p].Category(Category::Quobble) = 50;
        }
        Edit(game)->CurrPlayer = 4;
        Edit(game)->Round = 13;
        view.Log.clear();
        game.NextPlayer();
        // Regression: the skipped seats of round 14 used to show "Runde: 14", their names,
        // their markers and both buttons under the winner message. A skipped seat shows
        // nothing; the end hides the buttons.
        const QStringList theEnd = {"disarm computer", "buttons hidden"};
        if (playedSeat == 0) {
            QCOMPARE(game.Round(), RoundGameOver);
            QCOMPARE(view.Log.mid(0, 2), theEnd);
            QVERIFY(view.Log.at(2).startsWith("winner "));
            QVERIFY(!view.ButtonsVisible);
            QCOMPARE(view.Only({"return to start"}).size(), 1);
            return;
        }
        QCOMPARE(game.Round(), LastRound);
        QCOMPARE(game.CurrPlayer(), playedSeat);
        QVERIFY(view.ButtonsVisible);
        QCOMPARE(view.Only({"arm computer"}), QStringList());
        QCOMPARE(view.Only({"markers", "player"}),
                 QStringList({QStringLiteral("markers %1").arg(playedSeat),
                              QStringLiteral("player Spieler %1 round 14").arg(playedSeat)}));

        random.Script({1, 2, 3, 4, 5});
        game.ThrowDice();
        QVERIFY(game.PlaceScore(playedSeat, Category::Five));
        view.Log.clear();
        game.NextPlayer(); // the seats after it have nothing open: the game ends
        QCOMPARE(game.Round(), RoundGameOver);
        QCOMPARE(view.Log.mid(0, 2), theEnd);
        QCOMPARE(view.DiePictures[1].Value, 1); // the last turn's dice stay on the table
    }

    // The end of a game, as the players see it, in this order. Regression: the results and
    // the record were kept only after the winner message and its pause, so a logout or a
    // kill while the message stood lost them.
    void endOfGameSequence() {
        Game game(random, pacer);
        MemoryRecords records;
        DecidedGame(game, records, {0, 180, 240, 240, 100});
        game.NextPlayer();
        QCOMPARE(view.Log, QStringList({"disarm computer", "buttons hidden", "store 180,Spieler 1",
                                        "store 240,Spieler 3", "record kept",
                                        "winner Spieler 2 hat mit 240 Punkten das Spiel gewonnen.",
                                        "repaint window", "pause 2000", "return to start"}));
        // Only the persons' results, in seat order, the computer winner's not.
        QCOMPARE(highscores.Entries, QStringList({"180,Spieler 1", "240,Spieler 3"}));
        QCOMPARE(records.Kept.size(), std::size_t(1));
        QVERIFY(records.Kept.front().Finished);
    }

    // Seats "HCHC" at the last turn of a game whose last seat has nothing left: the next
    // NextPlayer ends it, each seat with its `points` (by default seat 1 with 180, seat 3
    // with 240).
    void DecidedGame(Game& game, MemoryRecords& records,
                     const std::array<int, SeatCount + 1>& points = {0, 180, 120, 240, 100}) {
        SeatUp(game, "HCHC");
        game.SetRecordSink(&records);
        game.NewGame();
        for (int p = 1; p <= SeatCount; ++p) {
            LeaveOpen(Edit(game)->Sheets[p], {});
            Edit(game)->Sheets[p].Category(Category::Chance) = points[p];
            game.CalcTotals(p);
        }
        Edit(game)->CurrPlayer = 4;
        Edit(game)->Round = 14;
        view.Log.clear();
        highscores.Log = records.Log = pacer.Log = &view.Log;
    }

    // A store that waits (for another copy of the game) holds the end where it is: the
    // results are handed over as one piece of work, and the record, the winner and the
    // hand-back all wait for it; then the end goes on in its order.
    void endWaitsForTheStore() {
        Game game(random, pacer);
        MemoryRecords records;
        HoldingRunner runner;
        highscores.RunOn = &runner;
        DecidedGame(game, records);
        game.NextPlayer();
        QCOMPARE(game.Round(), RoundGameOver);
        QCOMPARE(runner.Waiting(), 1);
        QCOMPARE(view.Log, QStringList({"disarm computer", "buttons hidden"}));
        QVERIFY(!view.ButtonsVisible);

        runner.Continue();
        QCOMPARE(runner.Waiting(), 0);
        QCOMPARE(view.Log, QStringList({"disarm computer", "buttons hidden", "store 180,Spieler 1",
                                        "store 240,Spieler 3", "record kept",
                                        "winner Spieler 3 hat mit 240 Punkten das Spiel gewonnen.",
                                        "repaint window", "pause 2000", "return to start"}));
        QCOMPARE(records.Kept.size(), std::size_t(1));
        QVERIFY(records.Kept.front().Finished);
    }

    // The program ends while the store waits: the work is done without its continuation
    // (no winner message holds up a logout), and the record of the decided game is kept as
    // finished, after the results.
    void programEndDuringTheStoreKeepsTheGameFinished() {
        Game game(random, pacer);
        MemoryRecords records;
        HoldingRunner runner;
        highscores.RunOn = &runner;
        DecidedGame(game, records);
        game.NextPlayer();
        QCOMPARE(runner.Waiting(), 1);

        runner.FinishWork();
        game.Abandon();
        QCOMPARE(view.Log, QStringList({"disarm computer", "buttons hidden", "store 180,Spieler 1",
                                        "store 240,Spieler 3", "record kept"}));
        QCOMPARE(records.Kept.size(), std::size_t(1));
        QVERIFY(records.Kept.front().Finished);
    }

    void winnerIndex_data() {
        QTest::addColumn<QList<int>>("points");
        QTest::addColumn<int>("winner");
        QTest::newRow("tie goes to the lower seat") << QList<int>{180, 240, 240, 100} << 2;
        QTest::newRow("all equal") << QList<int>{50, 50, 50, 50} << 1;
        QTest::newRow("last seat best") << QList<int>{1, 2, 3, 475} << 4;
    }
    void winnerIndex() {
        QFETCH(QList<int>, points);
        QFETCH(int, winner);
        Game game(random, pacer);
        for (int p = 1; p <= SeatCount; ++p)
            Edit(game)->Sheets[p][Cell::Points] = points[p - 1];
        QCOMPARE(game.WinnerIndex(), winner);
    }

    void winnerTextForDefaultName() {
        Game game(random, pacer);
        Edit(game)->Players[2].Name = QStringLiteral("Spieler 2");
        Edit(game)->Sheets[2][Cell::Points] = 312;
        QCOMPARE(game.WinnerText(),
                 QStringLiteral("Spieler 2 hat mit 312 Punkten das Spiel gewonnen."));
    }

    // Regression: a store that cannot be written must not leave the players stuck on a
    // finished game, nor lose their results unseen. The first failure is reported once,
    // with every result that was not stored, and the table is handed back.
    void failingHighscoreStillReturns() {
        Game game(random, pacer);
        SeatUp(game, "HHHH");
        game.NewGame();
        highscores.FailFromCall = 2;
        Edit(game)->CurrPlayer = 4;
        Edit(game)->Round = 14;
        view.Log.clear();
        game.NextPlayer();
        QCOMPARE(highscores.Calls, 2); // seats 3 and 4 are not tried after the failure
        QCOMPARE(highscores.Entries, QStringList({"0,Spieler 1"}));
        QCOMPARE(view.Only({"error", "return to start"}),
                 QStringList({"error Quobble.ini: kein Speicherplatz\n\nDiese Ergebnisse wurden "
                              "nicht gespeichert:\nSpieler 2: 0 Punkte\nSpieler 3: 0 Punkte\n"
                              "Spieler 4: 0 Punkte",
                              "return to start"}));
        // The failure is told before the winner message, which follows all the same.
        const QStringList order = view.Only({"error", "winner"});
        QCOMPARE(order.size(), 2);
        QVERIFY(order.at(0).startsWith("error ") && order.at(1).startsWith("winner "));
    }
    // The pace of computer turns: each step watched for 500 ms, for 150 ms, or none at all
    // (the turn runs on to its write). The moves, the dice and what the window is told are
    // the same at every pace; only the pauses differ, and the winner's pause never does.
    void pace_data() {
        QTest::addColumn<int>("pace");  // ComputerPace
        QTest::addColumn<int>("pause"); // each step's pause; 0: no pause at all
        QTest::newRow("designed") << int(ComputerPace::Designed) << 500;
        QTest::newRow("fast") << int(ComputerPace::Fast) << 150;
        QTest::newRow("final write only") << int(ComputerPace::FinalWriteOnly) << 0;
    }
    void pace() {
        QFETCH(int, pace);
        QFETCH(int, pause);
        // Seat 2 throws 11356, keeps the 1s, throws 11226, keeps the 2s, throws 46226 and
        // writes 12 into Six: three throws and two holds, five steps.
        struct Turn {
            ScriptedRandom random;
            SilentPacer pacer;
            RecordingView view;
            Game game{random, pacer};
            ComputerPlayer computer;
            explicit Turn(ComputerPace pace) {
                SeatPlayers(game, "HCCH");
                game.SetView(&view);
                game.SetPace(pace);
                game.NewGame();
                Edit(game)->CurrPlayer = 2;
                view.Log.clear();
                pacer.Log = &view.Log;
                pacer.Hold = true; // a pause waits until the test ends it
                random.Script({1, 1, 3, 5, 6, 5, 3, 6, 3, 5, 6});
            }
        };
        Turn designed(ComputerPace::Designed);
        designed.game.PlayComputerTurn(designed.computer);
        designed.pacer.Finish();
        Turn paced{ComputerPace(pace)};
        QCOMPARE(paced.game.Pace(), ComputerPace(pace));
        paced.game.PlayComputerTurn(paced.computer);
        // Without pauses the turn is over as soon as it began; with them it waits on the first.
        QCOMPARE(paced.game.ComputerTurnRunning(), pause != 0);
        QCOMPARE(paced.pacer.Waiting(), pause != 0);
        paced.pacer.Finish();

        QCOMPARE(paced.pacer.Pauses, pause ? std::vector<int>(5, pause) : std::vector<int>());
        QCOMPARE(paced.game.Sheets()[2].Category(Category::Six), 12);
        QCOMPARE(paced.game.CurrPlayer(), 3);
        QVERIFY(paced.view.ComputerArmed); // seat 3 follows after the hand-over's wait
        QCOMPARE(paced.random.Overruns, 0);
        QStringList shown = paced.view.Log, designedShown = designed.view.Log;
        shown.removeIf([](const QString& line) { return line.startsWith("pause "); });
        designedShown.removeIf([](const QString& line) { return line.startsWith("pause "); });
        QCOMPARE(shown, designedShown);
        QCOMPARE(designed.pacer.Pauses, std::vector<int>(5, Game::ComputerPauseMs));
    }

    void winnerPauseIsTheSameAtEveryPace_data() { pace_data(); }
    void winnerPauseIsTheSameAtEveryPace() {
        QFETCH(int, pace);
        QFETCH(int, pause);
        Game game(random, pacer);
        SeatUp(game, "HHHC");
        game.SetPace(ComputerPace(pace));
        game.NewGame();
        for (int p = 1; p <= SeatCount; ++p)
            LeaveOpen(Edit(game)->Sheets[p], {});
        LeaveOpen(Edit(game)->Sheets[4], {Category::SmallStreet});
        Edit(game)->CurrPlayer = 4;
        Edit(game)->Round = 13;
        random.Script({1, 2, 3, 4, 6}); // a small street, written at once
        ComputerPlayer computer;
        game.PlayComputerTurn(computer);
        QCOMPARE(game.Round(), RoundGameOver);
        QCOMPARE(game.Sheets()[4].Category(Category::SmallStreet), 30);
        std::vector<int> expected{Game::WinnerPauseMs};
        if (pause)
            expected.insert(expected.begin(), pause);
        QCOMPARE(pacer.Pauses, expected);
        QCOMPARE(view.Log.last(2), QStringList({"repaint window", "return to start"}));
    }
};

QTEST_GUILESS_MAIN(tst_Game)
#include "tst_game.moc"
