/*
 * Checks the scoring rules without playing turns: dice and cells are put straight into a game,
 * then the values, the open rule, the writes and the totals are read back. Most tests build their
 * own game and bring it into seat 1's first turn with StartWith. Further edits to its sheets or
 * dice come after that call. Functions ending in _data supply the rows that the function of the
 * same name fetches by column name. The tests of turn standing and of the kept bonus work on a
 * bare score sheet and need no game.
 */
#include "fakes.h"
#include "game.h"

#include <QTest>

// Category values, the open rule, writing a category and the totals.
class tst_Scoring : public QObject {
    Q_OBJECT

private:
    // Qt Test runs all functions and rows on one object of this class, so both fakes outlive the
    // single test. They are handed to each new game, and no dice are scripted here because SetDice
    // lays them out.
    ScriptedRandom random;
    SilentPacer pacer;

    // A game in seat 1's first turn with the given dice on the table.
    void StartWith(Game& game, const char* dice) {
        // The two values are the seat's name and that a person plays it.
        Edit(game)->Players[1] = {QStringLiteral("Anna"), true};
        game.NewGame();
        SetDice(game, dice);
    }

private slots:
    void categoryValues_data() {
        // Thirteen values per row, in category order from 1, so category c is found at index c -
        // 1.
        QTest::addColumn<QString>("dice");
        // 1er 2er 3er 4er 5er 6er Dreierpasch Viererpasch Full-House kl.Str gr.Str Quobble Chance
        QTest::addColumn<QList<int>>("values");
        // Three 2s make 6 and two 5s make 10. The three of a kind and the chance both take the sum
        // of all dice, 16, while the full house is a fixed 25.
        QTest::newRow("full house 22255")
            << "22255" << QList<int>{0, 6, 0, 0, 10, 0, 16, 0, 25, 0, 0, 0, 16};
        QTest::newRow("full house unordered 56565")
            << "56565" << QList<int>{0, 0, 0, 0, 15, 12, 27, 0, 25, 0, 0, 0, 27};
        // Five equal dice also count as three and four of a kind, 15 each, but not as a full
        // house. The 50 is the value for a Quobble cell that is still unwritten.
        QTest::newRow("five of a kind 33333")
            << "33333" << QList<int>{0, 0, 15, 0, 0, 0, 15, 15, 0, 0, 0, 50, 15};
        QTest::newRow("four of a kind 44441")
            << "44441" << QList<int>{1, 0, 0, 16, 0, 0, 17, 17, 0, 0, 0, 0, 17};
        QTest::newRow("two pairs 11223")
            << "11223" << QList<int>{2, 4, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9};
        QTest::newRow("small street with pair 12344")
            << "12344" << QList<int>{1, 2, 3, 8, 0, 0, 0, 0, 0, 30, 0, 0, 14};
        QTest::newRow("small street 3456 13456")
            << "13456" << QList<int>{1, 0, 3, 4, 5, 6, 0, 0, 0, 30, 0, 0, 19};
        QTest::newRow("small street 2345 52343")
            << "52343" << QList<int>{0, 2, 6, 4, 5, 0, 0, 0, 0, 30, 0, 0, 17};
        QTest::newRow("gap, no street 12356")
            << "12356" << QList<int>{1, 2, 3, 0, 5, 6, 0, 0, 0, 0, 0, 0, 17};
        // A big street contains a small one, so both categories give their points, 30 and 40.
        QTest::newRow("big street 23456")
            << "23456" << QList<int>{0, 2, 3, 4, 5, 6, 0, 0, 0, 30, 40, 0, 20};
        QTest::newRow("big street unordered 51342")
            << "51342" << QList<int>{1, 2, 3, 4, 5, 0, 0, 0, 0, 30, 40, 0, 15};
        // A three without a pair is no full house, also when the other dice are blank.
        QTest::newRow("three of a kind 66614")
            << "66614" << QList<int>{1, 0, 0, 4, 0, 18, 23, 0, 0, 0, 0, 0, 23};
        QTest::newRow("three, one and a blank 33320")
            << "33320" << QList<int>{0, 2, 9, 0, 0, 0, 11, 0, 0, 0, 0, 0, 11};
        // A blank is 0 and no face. Counted as a face, the two blanks would form a pair and turn
        // this throw into a full house.
        QTest::newRow("three and two blanks 22200")
            << "22200" << QList<int>{0, 6, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0, 6};
        // Five blanks are equal to each other and still give no 50.
        QTest::newRow("not thrown 00000")
            << "00000" << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    }
    void categoryValues() {
        QFETCH(QString, dice);
        QFETCH(QList<int>, values);
        Game game(random, pacer);
        StartWith(game, dice.toLatin1().constData());
        for (int c = 1; c <= CategoryCount; ++c)
            QVERIFY2(game.CategoryValue(c) == values[c - 1],
                     qPrintable(
                         QStringLiteral("category %1 gives %2").arg(c).arg(game.CategoryValue(c))));
        // The numbers just outside 1 to 13 give 0 instead of reading past the categories.
        QCOMPARE(game.CategoryValue(0), 0);
        QCOMPARE(game.CategoryValue(14), 0);
    }

    void faceQuestions() {
        Game game(random, pacer);
        StartWith(game, "00000");
        // Five blanks count as no equal dice at all, not as five.
        QCOMPARE(game.MaxSameCount(), 0);
        QVERIFY(!game.HasFace(1));
        SetDice(game, "62666");
        QCOMPARE(game.CountFace(6), 4);
        QCOMPARE(game.CountFace(1), 0);
        QVERIFY(game.HasFace(2));
        QCOMPARE(game.MaxSameCount(), 4);
    }

    // The five of a kind: 50 into an open cell, 150 over a 50, and a 50 that accepts
    // other dice without changing.
    void quobbleCell_data() {
        QTest::addColumn<int>("cell");
        QTest::addColumn<QString>("dice");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("after");
        // The column "value" is what the dice would score on top of this cell, "open" is the
        // answer of CategoryOpen, and "accepted" is whether PlaceScore takes the write.
        QTest::newRow("open, five of a kind") << -1 << "33333" << 50 << true << true << 50;
        QTest::newRow("open, no five of a kind") << -1 << "66665" << 0 << true << true << 0;
        QTest::newRow("50, five of a kind") << 50 << "66666" << 150 << true << true << 150;
        // Open and accepted differ here: the category is not reported as open, yet the write is
        // taken and the 50 stays.
        QTest::newRow("50, no five: accepted but unchanged")
            << 50 << "66665" << 0 << false << true << 50;
        QTest::newRow("0, five of a kind") << 0 << "66666" << 0 << false << false << 0;
        QTest::newRow("150, five of a kind") << 150 << "22222" << 0 << false << false << 150;
    }
    void quobbleCell() {
        QFETCH(int, cell);
        QFETCH(QString, dice);
        QFETCH(int, value);
        QFETCH(bool, open);
        QFETCH(bool, accepted);
        QFETCH(int, after);
        Game game(random, pacer);
        StartWith(game, dice.toLatin1().constData());
        Edit(game)->Sheets[1].Category(Category::Quobble) = cell;
        QCOMPARE(game.CategoryValue(Category::Quobble), value);
        QCOMPARE(game.CategoryOpen(Category::Quobble), open);
        // Asked before the write, from the old cell and the dice. A 0 under five of a kind also
        // stays as it was, but there the write is refused, so the answer must be false.
        const bool keeps = WriteKeepsFifty(Category::Quobble, cell, game.Counts());
        QCOMPARE(game.PlaceScore(1, Category::Quobble), accepted);
        QCOMPARE(game.Sheets()[1].Category(Category::Quobble), after);
        // Only a taken write that leaves the cell as it was keeps the 50.
        QCOMPARE(keeps, accepted && after == cell);
    }

    // Whether a seat with the sheet can be at the start of a turn of the round: every write
    // took a turn and a 150 one more, and something must be left to write.
    void turnStanding_data() {
        QTest::addColumn<QString>("cells");
        QTest::addColumn<int>("round");
        QTest::addColumn<int>("turns");
        QTest::addColumn<int>("standing");
        // The enum travels as an int, a type that data columns already know.
        const int plays = int(TurnStanding::Plays);
        const int nothing = int(TurnStanding::NothingLeft);
        const int tooMany = int(TurnStanding::TooManyTurns);
        QTest::newRow("an empty sheet")
            << "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1" << 1 << 0 << plays;
        QTest::newRow("a write a round")
            << "3 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1" << 2 << 1 << plays;
        // Before round 2 a seat has had one turn, so two written cells are one too many.
        QTest::newRow("a write more than the rounds")
            << "3 6 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1" << 2 << 2 << tooMany;
        // One cell, but two turns: the first wrote the 50, the second raised it to 150. Round 2
        // leaves room for one, round 3 for both.
        QTest::newRow("the 150 took a turn of its own")
            << "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 150 -1" << 2 << 2 << tooMany;
        QTest::newRow("the 150 a round later")
            << "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 150 -1" << 3 << 2 << plays;
        // Fewer turns than rounds are allowed. Five turns came before round 6 and the sheet shows
        // one; the others may have been writes onto the 50 that changed nothing.
        QTest::newRow("a kept 50 leaves no trace")
            << "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 50 -1" << 6 << 1 << plays;
        // Twelve written cells and one more turn for the 150 make 13, and the open last cell gives
        // the seat something to write.
        QTest::newRow("one left in the make-up round")
            << "3 6 9 12 15 18 20 0 25 30 0 150 -1" << LastRound << 13 << plays;
        QTest::newRow("all written, a 50, make-up round")
            << "3 6 9 12 15 18 20 0 25 30 0 50 22" << LastRound << 13 << nothing;
        // Nothing left is the first reason, even where the turns are too many as well.
        QTest::newRow("all written, a 150, round 12")
            << "3 6 9 12 15 18 20 0 25 30 0 150 22" << 12 << 14 << nothing;
        // Round 0 stands for no particular round: the 13 turns are not held against it, and what
        // decides is whether a category is left.
        QTest::newRow("whichever round, one left")
            << "3 6 9 12 15 18 20 0 25 30 0 150 -1" << 0 << 13 << plays;
        QTest::newRow("whichever round, all written")
            << "3 6 9 12 15 18 20 0 25 30 0 0 22" << 0 << 13 << nothing;
    }
    void turnStanding() {
        QFETCH(QString, cells);
        QFETCH(int, round);
        QFETCH(int, turns);
        QFETCH(int, standing);
        TScoreSheet sheet;
        const QStringList numbers = cells.split(QLatin1Char(' '));
        for (int c = 1; c <= CategoryCount; ++c)
            sheet.Category(c) = numbers[c - 1].toInt();
        // The cells are indexed from 1 like the categories, so the same c reads both.
        const CategoryCells read = CategoryCellsOf(sheet);
        for (int c = 1; c <= CategoryCount; ++c)
            QCOMPARE(read[std::size_t(c)], sheet.Category(c));
        QCOMPARE(TurnsTaken(read), turns);
        // The list is searched for a whole entry, so -1 matches an unwritten cell and nothing
        // else. A 50 that could still become 150 does not count as left.
        QCOMPARE(HasCategoryLeft(read), numbers.contains(QStringLiteral("-1")));
        QCOMPARE(int(StandingIn(read, round)), standing);
    }

    void placeScoreWritesTotalsAndShows() {
        Game game(random, pacer);
        RecordingView view;
        game.SetView(&view);
        StartWith(game, "12346");
        // Starting the game may have reached the view too; the log is emptied so that it holds
        // just what PlaceScore causes.
        view.Log.clear();
        QVERIFY(game.PlaceScore(1, Category::FullHouse)); // scores nothing, still closes
        QCOMPARE(game.Sheets()[1].Category(Category::FullHouse), 0);
        QVERIFY(!game.CategoryOpen(Category::FullHouse));
        QCOMPARE(view.Log, QStringList({"column 1", "repaint window"}));
        QCOMPARE(view.Columns[1].Category(Category::FullHouse), 0);

        // New dice are laid out in the same turn, so a second write needs no further throw. Three
        // 6s give 18, and the closed full house adds 0 to the points.
        SetDice(game, "66614");
        QVERIFY(game.PlaceScore(1, Category::Six));
        QCOMPARE(game.Sheets()[1][Cell::AllT], 18);
        QCOMPARE(game.Sheets()[1][Cell::Points], 18);
    }

    void placeScoreRefusals_data() {
        QTest::addColumn<QString>("dice");
        QTest::addColumn<int>("player");
        QTest::addColumn<int>("category");
        // Chance is unwritten here, so the blank dice are the reason for the refusal.
        QTest::newRow("before the first throw") << "00000" << 1 << int(Category::Chance);
        // The cell of the 2s is filled with 4 in the test itself, after the game has started.
        QTest::newRow("category already used") << "12345" << 1 << int(Category::Two);
        QTest::newRow("seat 0") << "12345" << 0 << int(Category::One);
        QTest::newRow("seat 5") << "12345" << 5 << int(Category::One);
        QTest::newRow("category 0") << "12345" << 1 << 0;
        QTest::newRow("category 14") << "12345" << 1 << 14;
    }
    void placeScoreRefusals() {
        QFETCH(QString, dice);
        QFETCH(int, player);
        QFETCH(int, category);
        Game game(random, pacer);
        RecordingView view;
        game.SetView(&view);
        StartWith(game, dice.toLatin1().constData());
        Edit(game)->Sheets[1].Category(Category::Two) = 4;
        // Taken after the cell is edited, so a difference later can come from PlaceScore alone.
        const auto before = game.Sheets();
        view.Log.clear();
        QVERIFY(!game.PlaceScore(player, category));
        QVERIFY(game.Sheets() == before);
        QVERIFY(view.Log.isEmpty());
    }

    void totals_data() {
        QTest::addColumn<QList<int>>("upper");
        QTest::addColumn<int>("allT");
        QTest::addColumn<int>("bonus");
        // 3 + 8 + 12 + 16 is 39. Adding the -1 of the unwritten cell would give 38.
        QTest::newRow("open and zero count nothing") << QList<int>{3, 8, 12, 16, 0, -1} << 39 << 0;
        QTest::newRow("62 gives no bonus") << QList<int>{2, 6, 9, 12, 15, 18} << 62 << 0;
        // One point more than the row before, in the 1s, reaches the limit of 63 and earns 35.
        QTest::newRow("63 gives the bonus") << QList<int>{3, 6, 9, 12, 15, 18} << 63 << 35;
        QTest::newRow("all open") << QList<int>{-1, -1, -1, -1, -1, -1} << 0 << 0;
    }
    void totals() {
        QFETCH(QList<int>, upper);
        QFETCH(int, allT);
        QFETCH(int, bonus);
        Game game(random, pacer);
        StartWith(game, "00000");
        // Seat 2 is filled while seat 1 has the turn: the totals follow the seat number passed in,
        // not the current player.
        for (int c = 1; c <= 6; ++c)
            Edit(game)->Sheets[2].Category(c) = upper[c - 1];
        Edit(game)->Sheets[2].Category(Category::Quobble) = 150;
        // An unwritten cell beside the 150 shows that the lower sum skips -1 as well; otherwise it
        // would be 149.
        Edit(game)->Sheets[2].Category(Category::Chance) = -1;
        game.CalcTotals(2);
        QCOMPARE(game.Sheets()[2][Cell::AllT], allT);
        QCOMPARE(game.Sheets()[2][Cell::Bonus], bonus);
        QCOMPARE(game.Sheets()[2][Cell::AllB], 150);
        QCOMPARE(game.Sheets()[2][Cell::Points], allT + bonus + 150);
    }

    void bonusIsNeverTakenBack() {
        TScoreSheet sheet;
        // The upper cells of this new sheet come nowhere near 63, so a bonus worked out afresh
        // would be 0. The 35 already there stays and goes into the points.
        sheet[Cell::Bonus] = 35;
        CalcTotals(sheet);
        QCOMPARE(sheet[Cell::Bonus], 35);
        QCOMPARE(sheet[Cell::Points], 35);
    }

    // A seat number outside 1..4 must never index the sheets.
    void seatOutsideTheTableIsHarmless() {
        Game game(random, pacer);
        RecordingView view;
        game.SetView(&view);
        StartWith(game, "12345");
        const auto before = game.Sheets();
        view.Log.clear();
        // The values lie on both sides of the range, two of them directly next to it and one far
        // beyond.
        for (int seat : {-1, 0, 5, 1000}) {
            game.CalcTotals(seat);
            game.ShowPlayerColumn(seat);
        }
        QVERIFY(game.Sheets() == before);
        QCOMPARE(view.Only({"column"}), QStringList());
    }
};

QTEST_GUILESS_MAIN(tst_Scoring)
#include "tst_scoring.moc"
