/*
 * Checks the computer seat's play at two levels: its choices alone, as decisions returned for a
 * prepared sheet and dice, and whole turns run through the game. Each test seats the players,
 * edits the game's state directly to reach the position it needs and queues the random steps. The
 * scripted random source, the pacer and the view replace chance, waiting and the screen, and the
 * pacer writes into the view's log, so one list shows the order of throws, repaints and pauses.
 * The random source counts reseeds and draws beyond the script, which tells whether a turn threw
 * or chose holds more often than expected.
 */
#include "computerplayer.h"
#include "fakes.h"
#include "game.h"

#include <QTest>

// The computer's hold decision, its category choice and the order of a whole turn.
class tst_ComputerPlayer : public QObject {
    Q_OBJECT

private:
    // Steps queue up over several Script calls and are used in order. A step is added to the die's
    // old face and wraps past 6: a 3 with step 5 gives 8, which shows as 2. Held dice take no
    // step, so a later throw needs one step for each loose die.
    ScriptedRandom random;
    SilentPacer pacer;
    RecordingView view;
    ComputerPlayer computer;

    // A game in round 1 with seat 2 (a computer seat) to play. Seat kinds: "HCHH".
    void SeatUp(Game& game, const char* kinds) {
        // Seats the players and clears the log last, so that the expected logs begin with the turn
        // itself and not with the set-up of the new game. The current seat is written straight
        // into the state; tests for another seat or round overwrite it after this call.
        SeatPlayers(game, kinds);
        game.SetView(&view);
        game.NewGame();
        Edit(game)->CurrPlayer = 2;
        view.Log.clear();
    }

    // A sheet from thirteen marks, categories 1 to 13 (blanks ignored): 'o' open, 'x'
    // written, '5' the Quobble cell at 50. "oooooo ooooox o" has only Quobble written.
    static void SetSheet(TScoreSheet& sheet, const QString& marks) {
        // Blanks go first, so that the mark at index c - 1 belongs to category c.
        QString cells = marks;
        cells.remove(QLatin1Char(' '));
        Q_ASSERT(cells.size() == CategoryCount);
        for (int c = 1; c <= CategoryCount; ++c) {
            const QChar mark = cells[c - 1];
            // A written mark stores 0 points, so a prepared sheet has points only where it shows a
            // '5'. Any mark other than 'o' and '5' counts as written.
            sheet.Category(c) = mark == QLatin1Char('o') ? -1 : mark == QLatin1Char('5') ? 50 : 0;
        }
        // The cells were set behind the game's back, so the totals are worked out again here;
        // tests compare whole sheets, totals included.
        CalcTotals(sheet);
    }

    static QString HeldPositions(const Game& game) {
        QString held;
        for (int k = 1; k <= DiceCount; ++k)
            if (game.Dice()[k].Held)
                held += QString::number(k);
        return held.isEmpty() ? QStringLiteral("-") : held;
    }

    // The held positions of a recorded repaint of the dice ("dice 6*14*52" gives "14").
    static QString HeldInFrame(const QString& line) {
        // A star follows the face it marks, so the position counts faces only and a star reports
        // the last one counted. "dice 112*2*6" gives "34": the stars come after the third and the
        // fourth face.
        QString held;
        int position = 0;
        for (const QChar ch : line.mid(5)) {
            if (ch == QLatin1Char('*'))
                held += QString::number(position);
            else
                ++position;
        }
        return held.isEmpty() ? QStringLiteral("-") : held;
    }

    // The steps that turn blank dice into the given faces on the first throw.
    static std::vector<int> Faces(const char* faces) {
        // Blank dice stand at 0, so on a first throw each step equals the face it produces. On
        // later throws this no longer holds, and those tests write their steps out.
        std::vector<int> steps;
        for (int k = 0; k < DiceCount; ++k)
            steps.push_back(faces[k] - '0');
        return steps;
    }

private slots:
    // Qt Test runs this before every test function and every data row, so no script, count or log
    // carries over.
    void init() {
        random = ScriptedRandom();
        pacer = SilentPacer();
        view = RecordingView();
        // The log pointer is set after both assignments, because assigning a fresh pacer replaces
        // the pointer too.
        pacer.Log = &view.Log;
    }

    // Sheet marks: upper One..Six | ThreePasch FourPasch FullHouse SmallStreet BigStreet
    // Quobble | Chance.
    void holds_data() {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("dice");
        QTest::addColumn<int>("draw"); // the scripted random die, 0 when none may be drawn
        QTest::addColumn<QString>("held");
        // The held dice at each repaint: the holds appear group by group, as the computer
        // makes them.
        QTest::addColumn<QString>("shown");
        const QString allOpen = QStringLiteral("oooooo oooooo o");
        const QString smallStreetUsed = QStringLiteral("oooooo oooxoo o");

        // The order of the repaints shows the order of the choice: the 6 at position 1, then the 5
        // at position 4, then the 4 at position 3. Street draws below go upwards instead, from the
        // lowest face of the run.
        QTest::newRow("only Chance left: the 6, 5 and 4")
            << "xxxxxx xxxxxx o"
            << "61452" << 0 << "134" << QStringLiteral("1 14 134");
        QTest::newRow("big street draw: spare 3 thrown again")
            << smallStreetUsed << "23345" << 0 << "1245" << QStringLiteral("1 12 124 1245");
        QTest::newRow("big street draw from 1-2-3-4")
            << smallStreetUsed << "64312" << 0 << "2345" << QStringLiteral("4 45 345 2345");
        // Both 1-2-3-4 and 2-3-4-5 are there; the run from the 1 is held and the 5 at position 1
        // stays loose.
        QTest::newRow("big street draw takes the lowest run")
            << smallStreetUsed << "54321" << 0 << "2345" << QStringLiteral("5 45 345 2345");
        // The pair of 3s would be wanted on this sheet, so the row fixes that the street draw is
        // tried before pairs. Only the first 3 is held, as part of 3-4-5-6.
        QTest::newRow("big street draw before a wanted pair")
            << smallStreetUsed << "33456" << 0 << "1345" << QStringLiteral("1 13 134 1345");
        // A wanted group is held in a single repaint, unlike the die by die holds of a street.
        QTest::newRow("wanted five of a kind")
            << "oooooo ooooox o"
            << "33333" << 0 << "12345" << QStringLiteral("12345");
        // In the unwanted rows the face's own upper category, ThreePasch, FourPasch and Quobble
        // are all written. Here the five 3s are not held as a smaller group either, and the
        // highest open upper category, Six, shows no die, so nothing is held.
        QTest::newRow("unwanted five of a kind is no four")
            << "ooxooo xxooox o"
            << "33333" << 0 << "-" << QStringLiteral("-");
        QTest::newRow("wanted four of a kind")
            << allOpen << "25555" << 0 << "2345" << QStringLiteral("2345");
        QTest::newRow("unwanted four of a kind: all five for the full house")
            << "ooooxo xxooox o"
            << "55552" << 0 << "12345" << QStringLiteral("1 12 123 1234 12345");
        QTest::newRow("wanted three of a kind")
            << allOpen << "66623" << 0 << "123" << QStringLiteral("123");
        // The three 4s appear together, then the 6 joins them in a second repaint; the 1 stays
        // loose.
        QTest::newRow("unwanted three of a kind: with the highest single")
            << "oooxoo xxooox o"
            << "44461" << 0 << "1234" << QStringLiteral("123 1234");
        // Same 4s unwanted, but with FullHouse written there is no reason left to keep them, and
        // the pair of 1s is wanted through its open upper category.
        QTest::newRow("unwanted three, FullHouse used: on to the pair")
            << "oooxoo xxxoox o"
            << "44411" << 0 << "45" << QStringLiteral("45");
        QTest::newRow("higher of two wanted pairs")
            << allOpen << "22551" << 0 << "34" << QStringLiteral("34");
        QTest::newRow("unwanted higher pair passed over")
            << "ooooox xxooox o"
            << "66113" << 0 << "34" << QStringLiteral("34");
        // ThreePasch, FourPasch and Quobble are written, so the open One alone makes the pair
        // wanted.
        QTest::newRow("pair wanted through its upper category")
            << "oooooo xxooox o"
            << "11236" << 0 << "12" << QStringLiteral("12");
        QTest::newRow("highest open upper category")
            << allOpen << "12456" << 0 << "5" << QStringLiteral("5");
        // Only Four is open above and no 4 lies there. The choice does not go on to a random die,
        // which needs an upper section without an open category.
        QTest::newRow("highest open upper shows no die: nothing held")
            << "xxxoxx xxooox o"
            << "11236" << 0 << "-" << QStringLiteral("-");
        QTest::newRow("no upper open: one die at random")
            << "xxxxxx xxooox o"
            << "12456" << 3 << "3" << QStringLiteral("3");
    }
    // Calls the hold choice directly, without a turn around it, and lets the game apply the
    // result.
    void holds() {
        QFETCH(QString, sheet);
        QFETCH(QString, dice);
        QFETCH(int, draw);
        QFETCH(QString, held);
        QFETCH(QString, shown);
        Game game(random, pacer);
        SeatUp(game, "HCHH");
        SetSheet(Edit(game)->Sheets[2], sheet);
        SetDice(game, dice.toLatin1().constData());
        Edit(game)->ThrowsLeft = 2;
        if (draw)
            random.Script({draw});

        game.ApplyHold(ComputerPlayer::ChooseHolds(game, random));

        QCOMPARE(HeldPositions(game), held);
        QCOMPARE(DiceString(game), dice); // holding never changes a face
        // Choosing holds reseeds once even when no die is drawn, which the whole-turn tests rely
        // on when they count reseeds.
        QCOMPARE(random.Reseeds, 1);
        QCOMPARE(random.Overruns, 0);
        QVERIFY(random.Steps.empty()); // the random die is drawn exactly when expected
        // The holds are on screen at once: the last thing shown is the dice, repainted.
        QVERIFY(view.Log.last().startsWith(QStringLiteral("dice ")));
        // A decision to hold nothing still repaints the dice once, so its expected frames are "-"
        // and not an empty text.
        QStringList frames;
        for (const QString& line : view.Only({"dice "}))
            frames << HeldInFrame(line);
        QCOMPARE(frames.join(' '), shown);
        for (int k = 1; k <= DiceCount; ++k)
            QCOMPARE(view.DiePictures[k].Held, game.Dice()[k].Held);
    }

    // The decisions only read the game: nothing is held, written or shown until the game
    // applies them; a hold drawn at random names the die it drew.
    void decisionsAreValues() {
        // Sets up a sheet without an open upper category and dice without a pair, the case in
        // which the hold is drawn at random.
        Game game(random, pacer);
        SeatUp(game, "HCHH");
        SetSheet(Edit(game)->Sheets[2], QStringLiteral("xxxxxx xxooox o"));
        SetDice(game, "12456");
        Edit(game)->ThrowsLeft = 1;
        const TScoreSheet before = game.Sheets()[2];
        random.Script({4});

        const HoldDecision hold = ComputerPlayer::ChooseHolds(game, random);
        QCOMPARE(hold.DrawnPosition, 4);
        QVERIFY(hold.Holds(4) && !hold.Holds(3) && !hold.Holds(5));
        QCOMPARE(random.Reseeds, 1);
        QCOMPARE(ComputerPlayer::ChooseCategory(game).Category, int(Category::Chance));
        // The dice are changed so that an immediate write has something to find; 12456 shows none
        // of its combinations.
        SetDice(game, "22255");
        QCOMPARE(ComputerPlayer::ImmediateWrite(game).Category, int(Category::FullHouse));

        QCOMPARE(game.Sheets()[2], before);
        for (int k = 1; k <= DiceCount; ++k)
            QVERIFY(!game.Dice()[k].Held);
        QCOMPARE(view.Log, QStringList());
        QCOMPARE(random.Overruns, 0);
    }

    void category_data() {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("dice");
        QTest::addColumn<int>("category"); // 0: nothing written
        QTest::addColumn<int>("value");
        const QString allOpen = QStringLiteral("oooooo oooooo o");

        // ThreePasch would bring 5+5+5+2+3 = 20, yet three of a kind goes to its open upper
        // category for 15.
        QTest::newRow("three of a kind to its upper category")
            << allOpen << "55523" << int(Category::Five) << 15;
        // Chance would also be worth 20. As equal values go to the later category, it would win
        // here if it took part in the comparison.
        QTest::newRow("upper used: best value, Chance not compared")
            << "ooooxo oooooo o"
            << "55523" << int(Category::ThreePasch) << 20;
        // Three and Six are both worth 6.
        QTest::newRow("equal values go to the later category")
            << allOpen << "33612" << int(Category::Six) << 6;
        QTest::newRow("equal lower values go to the later category")
            << "xxxxxx ooxxxx x"
            << "22226" << int(Category::FourPasch) << 14;
        // ThreePasch and FourPasch would bring 20 as well and come later, so the upper category
        // wins by its own rule and not by the comparison of values.
        QTest::newRow("five of a kind, Quobble used: upper category")
            << "oooooo ooooox o"
            << "44444" << int(Category::Four) << 20;
        // A cell that stands at 50 still accepts a write: the 150 replaces the 50 and is not added
        // to it.
        QTest::newRow("second five of a kind is worth 150")
            << "ooooox ooooo5 o"
            << "66666" << int(Category::Quobble) << 150;
        // Chance would bring 17, but the computer gives up Four for 0 and keeps Chance open.
        QTest::newRow("nothing scores: an upper category before Chance")
            << "xxxoxx xxxxxx o"
            << "12356" << int(Category::Four) << 0;
        QTest::newRow("nothing scores: the lowest open upper category")
            << "xoxoxx xxxxxx x"
            << "11356" << int(Category::Two) << 0;
        QTest::newRow("no upper open: Chance before a lower zero")
            << "xxxxxx xxoxxx o"
            << "12356" << int(Category::Chance) << 17;
        QTest::newRow("no upper open: Chance tried first")
            << "xxxxxx xxooxx o"
            << "11256" << int(Category::Chance) << 15;
        // FullHouse and SmallStreet are both open and worth 0; the search starts at the higher
        // category, so SmallStreet is given up.
        QTest::newRow("no upper open: from the top down")
            << "xxxxxx xxooxx x"
            << "11256" << int(Category::SmallStreet) << 0;
        QTest::newRow("nothing open") << "xxxxxx xxxxxx x"
                                      << "11256" << 0 << 0;
    }
    void category() {
        QFETCH(QString, sheet);
        QFETCH(QString, dice);
        QFETCH(int, category);
        QFETCH(int, value);
        Game game(random, pacer);
        SeatUp(game, "HCHH");
        SetSheet(Edit(game)->Sheets[2], sheet);
        SetDice(game, dice.toLatin1().constData());
        Edit(game)->ThrowsLeft = 0;
        const TScoreSheet before = game.Sheets()[2];

        const WriteDecision write = ComputerPlayer::ChooseCategory(game);
        QCOMPARE(write.Category, category);
        // With a full sheet the decision is empty and nothing may be placed; the sheet must then
        // equal its earlier copy.
        if (!write.None())
            QVERIFY(game.PlaceScore(2, write.Category));

        // The expectation is the old sheet with one cell changed, so a write that touched a second
        // cell would fail the comparison.
        TScoreSheet expected = before;
        if (category != 0)
            expected.Category(category) = value;
        CalcTotals(expected);
        QCOMPARE(game.Sheets()[2], expected);
        QCOMPARE(random.Overruns, 0);
    }

    // Four combinations are written on the throw they show, however many throws remain.
    void immediateWriteOnFirstThrow_data() {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("dice");
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("value");
        const QString allOpen = QStringLiteral("oooooo oooooo o");
        QTest::newRow("small street, big street open too")
            << allOpen << "12346" << int(Category::SmallStreet) << 30;
        QTest::newRow("big street before small street")
            << allOpen << "23456" << int(Category::BigStreet) << 40;
        // 23456 contains a small street as well, so with BigStreet written it still counts for 30
        // at once.
        QTest::newRow("big street into SmallStreet when BigStreet used")
            << "oooooo ooooxo o"
            << "23456" << int(Category::SmallStreet) << 30;
        QTest::newRow("five of a kind") << allOpen << "33333" << int(Category::Quobble) << 50;
        QTest::newRow("second five of a kind") << "oooooo ooooo5 o"
                                               << "33333" << int(Category::Quobble) << 150;
        QTest::newRow("full house") << allOpen << "22255" << int(Category::FullHouse) << 25;
    }
    void immediateWriteOnFirstThrow() {
        QFETCH(QString, sheet);
        QFETCH(QString, dice);
        QFETCH(int, category);
        QFETCH(int, value);
        Game game(random, pacer);
        SeatUp(game, "HCHH");
        SetSheet(Edit(game)->Sheets[2], sheet);
        random.Script(Faces(dice.toLatin1().constData()));

        game.PlayComputerTurn(computer);

        QCOMPARE(game.Sheets()[2].Category(category), value);
        // The single pause follows the throw and comes before the write. The handover then shows
        // the buttons and resets the throws to 3, because seat 3 is a person.
        QCOMPARE(view.Log,
                 QStringList({"disarm computer", "dice " + dice, "throws 2", "repaint throws",
                              "pause 500", "column 2", "repaint window", "buttons shown",
                              "markers 3", "throws 3", "player Spieler 3 round 1"}));
        QCOMPARE(random.Reseeds, 1); // one throw, no hold decision
        QCOMPARE(random.Overruns, 0);
    }

    // Plays a turn through all three throws, with a hold after the first and the second, and a
    // written category only when no throw is left.
    void nothingQualifies() {
        Game game(random, pacer);
        SeatUp(game, "HCHH");
        random.Script({1, 1, 3, 5, 6}); // 11356: the pair of 1s is kept
        // Dice 3 to 5 move on from 3, 5 and 6: 3+5 = 8 shows 2, 5+3 = 8 shows 2, 6+6 = 12 shows 6.
        random.Script({5, 3, 6});       // 11226: the higher pair, the 2s, is kept
        // Now dice 1, 2 and 5 are loose: 1+3 = 4, 1+5 = 6 and 6+6 = 12 shows 6. Six is worth 12,
        // Two and Four 4 each; Chance's 20 is not compared.
        random.Script({3, 5, 6});       // 46226: Six takes the highest value

        game.PlayComputerTurn(computer);

        QCOMPARE(view.Log, QStringList({"disarm computer",
                                        "dice 11356",
                                        "throws 2",
                                        "repaint throws",
                                        "pause 500",
                                        "dice 1*1*356",
                                        "pause 500",
                                        "dice 11226",
                                        "throws 1",
                                        "repaint throws",
                                        "pause 500",
                                        "dice 112*2*6",
                                        "pause 500",
                                        "dice 46226",
                                        "throws 0",
                                        "repaint throws",
                                        "pause 500",
                                        "column 2",
                                        "repaint window",
                                        "buttons shown",
                                        "markers 3",
                                        "throws 3",
                                        "player Spieler 3 round 1"}));
        QCOMPARE(game.Sheets()[2].Category(Category::Six), 12);
        QCOMPARE(random.Reseeds, 5); // three throws and two hold decisions
        QCOMPARE(random.Overruns, 0);
    }

    void fullHouseOnTheSecondThrow() {
        Game game(random, pacer);
        SeatUp(game, "HCHH");
        random.Script({2, 2, 3, 5, 6}); // 22356: the 2s are kept
        // The loose 3, 5 and 6 become 2, 5 and 5, and the full house ends the turn with one throw
        // unused.
        random.Script({5, 6, 5});       // 22255
        game.PlayComputerTurn(computer);
        QCOMPARE(game.Sheets()[2].Category(Category::FullHouse), 25);
        // Two throws and one hold decision, each followed by a pause.
        QCOMPARE(pacer.Pauses, std::vector<int>({500, 500, 500}));
        // The final "throws 3" belongs to the next seat.
        QCOMPARE(view.Only({"throws"}), QStringList({"throws 2", "throws 1", "throws 3"}));
        QCOMPARE(random.Overruns, 0);
    }

    // The first computer turn only arms the second; each runs in its own event.
    void twoComputerSeatsInARow() {
        Game game(random, pacer);
        SeatUp(game, "HCCH");
        random.Script(Faces("12346"));
        game.PlayComputerTurn(computer);

        QCOMPARE(game.CurrPlayer(), 3);
        QCOMPARE(game.ThrowsLeft(), 3);
        // Blank dice and three throws show that seat 3 is set up but has not begun.
        QCOMPARE(DiceString(game), QStringLiteral("00000"));
        QVERIFY(view.ComputerArmed);
        QCOMPARE(view.Log.last(2), QStringList({"buttons hidden", "arm computer"}));
        QCOMPARE(view.Only({"disarm computer"}).size(), 1);
        QCOMPARE(random.Reseeds, 1); // seat 3 has not thrown

        // The second turn is scripted and started by the test itself, in place of the event that
        // the armed computer would bring.
        random.Script(Faces("12346"));
        game.PlayComputerTurn(computer);
        QCOMPARE(game.Sheets()[3].Category(Category::SmallStreet), 30);
        QCOMPARE(game.CurrPlayer(), 4);
        QVERIFY(!view.ComputerArmed); // seat 4 is a person
        QVERIFY(view.ButtonsVisible);
    }

    void lastTurnEndsTheGame() {
        Game game(random, pacer);
        SeatUp(game, "HHHC");
        for (int p = 1; p <= SeatCount; ++p)
            SetSheet(Edit(game)->Sheets[p], "xxxxxx xxxxxx x");
        // Seat 4 keeps one open category, so its write fills the last cell of the game. The other
        // seats stand at 0 points, and the 30 of the small street decide it.
        SetSheet(Edit(game)->Sheets[4], "xxxxxx xxxoxx x");
        Edit(game)->CurrPlayer = 4;
        Edit(game)->Round = 13;
        random.Script(Faces("12346"));

        game.PlayComputerTurn(computer);

        QCOMPARE(game.Round(), RoundGameOver);
        QVERIFY(!view.ComputerArmed);
        QCOMPARE(view.Only({"arm computer"}), QStringList());
        QCOMPARE(view.Log.last(4),
                 QStringList({"winner Spieler 4 hat mit 30 Punkten das Spiel gewonnen.",
                              "repaint window", "pause 2000", "return to start"}));
        // One pause after the throw and a longer one while the winner is shown, before the return
        // to the start.
        QCOMPARE(pacer.Pauses, std::vector<int>({500, 2000}));
    }
};

// A core application without a GUI is enough, since the view is a recording one.
QTEST_GUILESS_MAIN(tst_ComputerPlayer)
#include "tst_computerplayer.moc"
