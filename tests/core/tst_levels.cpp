/*
 * Tests the computer levels against one table of perfect play and one exact average per level,
 * both computed once before the first test. Single decisions are checked by setting up a sheet,
 * dice and throws left in a game, asking the level's player for its move and comparing that move
 * as a short text. Whole games serve two further checks: the default level against ComputerPlayer
 * with equal seeds, and the exact averages against simulated ones. The simulation spreads its
 * games over threads that share only the constant table and write to separate slots. A last group
 * hands PolicyValue plans that break the rules and expects an exception.
 */
#include "computerplayer.h"
#include "fakes.h"
#include "game.h"
#include "levels.h"
#include "nullview.h"
#include "perfectplay.h"
#include "policyvalue.h"
#include "random.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <thread>

// QTest keeps its column values in QVariant, so the enum must be known to the meta-type system
// before a data function uses it.
Q_DECLARE_METATYPE(ComputerLevel)

// The computer levels: their names and ids, what each decides, that the default plays as
// the computer player does, and that each level's exact average is what its games give.
class tst_Levels : public QObject {
    Q_OBJECT

private:
    // Built in initTestCase and constant from then on, which lets several threads read it at once.
    // Players get the bare pointer, so the table stays owned here for the whole run.
    std::unique_ptr<const PerfectPlay> play;
    // Filled for each entry of ComputerLevels before the tests run; looking up a missing level
    // with [] would quietly insert 0.
    std::map<ComputerLevel, double> exact;

    // hardware_concurrency may return 0 when the number is unknown; the lower bound of 2 also
    // keeps the threaded path in use on a single core.
    static int Threads() { return int(std::max(2u, std::thread::hardware_concurrency())); }

    // Counts the draws a game asks for, passing them on to a seeded source.
    class CountingRandom : public RandomSource {
    public:
        explicit CountingRandom(std::uint64_t seed)
            : source_(seed) {}
        // Counted but not passed on: a real reseed would make the two compared runs draw
        // differently.
        void Reseed() override { ++Reseeds; }
        int Below(int bound) override {
            ++Draws;
            return source_.Below(bound);
        }
        std::int64_t Reseeds = 0;
        std::int64_t Draws = 0;

    private:
        SeededRandomSource source_;
    };

    // The spread of final points of seat-games played with every seat at one level.
    struct Spread {
        // Plain sums instead of a running mean, so that the spreads of several parts can be joined
        // by adding their fields.
        double Sum = 0;
        double Squares = 0;
        std::int64_t Count = 0;
        double Mean() const { return Sum / double(Count); }
        // The standard error of the mean: the variance is the mean square less the squared mean,
        // divided by the count before the root. For points 100 and 200 that is 25000 − 22500 =
        // 2500, then 1250, so about 35.4. Rounding can push a variance near zero below it, hence
        // the max. Count must not be 0.
        double Error() const {
            const double mean = Mean();
            return std::sqrt(std::max(0.0, Squares / double(Count) - mean * mean) / double(Count));
        }
    };

    // Plays `games` games of four seats at the level in eight parts of their own seed, on
    // several threads: the same games whatever the number of threads.
    Spread Simulate(ComputerLevel level, int games) const {
        // The number of parts is fixed and not taken from the thread count, since each part's seed
        // and share of the games decide what is played.
        constexpr int Parts = 8;
        // Each part writes only to its own slot, so the threads need no lock.
        std::array<Spread, Parts> parts{};
        const auto playPart = [&](int part) {
            // The seeded source follows a counter from its seed: parts whose seeds lie far
            // apart draw apart (seeds one apart would play the same games one draw later).
            SeededRandomSource random((std::uint64_t(part) + 1) << 56);
            NoPause pacer;
            NullGameView view;
            Game game(random, pacer);
            game.SetView(&view);
            // Seats count from 1, so index 0 stays empty.
            std::array<std::unique_ptr<SeatPlayer>, SeatCount + 1> players;
            for (int p = 1; p <= SeatCount; ++p) {
                game.SetPlayer(p, {QStringLiteral("Seat %1").arg(p), false});
                players[std::size_t(p)] = MakeLevelPlayer(level, play.get());
            }
            Spread& spread = parts[std::size_t(part)];
            // Deals the games out in turn: of 20 games, part 0 plays numbers 0, 8 and 16, part 4
            // only 4 and 12. A count that does not divide by eight is still played in full.
            for (int g = part; g < games; g += Parts) {
                game.NewGame();
                // The seat to move is looked up again for each turn, because a turn can pass play
                // on to another seat.
                while (game.Round() != RoundGameOver)
                    game.PlayComputerTurn(*players[std::size_t(game.CurrPlayer())]);
                // Each seat's result counts by itself, so one game adds four values.
                for (int p = 1; p <= SeatCount; ++p) {
                    const double points = game.Sheets()[p][Cell::Points];
                    spread.Sum += points;
                    spread.Squares += points * points;
                    ++spread.Count;
                }
            }
        };
        std::vector<std::thread> threads;
        // More threads than parts would have nothing to do. With three threads, the first takes
        // parts 0, 3 and 6, the second 1, 4 and 7, the third 2 and 5.
        const int running = std::min(Parts, Threads());
        for (int t = 0; t < running; ++t)
            threads.emplace_back([&, t] {
                // t is captured by value because the loop that starts the threads goes on changing
                // its own; the rest is captured by reference and outlives the threads, which are
                // joined below.
                for (int part = t; part < Parts; part += running)
                    playPart(part);
            });
        for (std::thread& thread : threads)
            thread.join();
        // Added only after all joins, and in the order of the parts, so the total does not depend
        // on which thread finished first.
        Spread all;
        for (const Spread& part : parts) {
            all.Sum += part.Sum;
            all.Squares += part.Squares;
            all.Count += part.Count;
        }
        return all;
    }

    // A sheet from thirteen marks, categories 1 to 13 (blanks ignored): 'o' open, 'x'
    // written with 0, '5' the Quobble cell at 50.
    static TScoreSheet SheetOf(const char* marks) {
        QString cells = QString::fromLatin1(marks);
        cells.remove(QLatin1Char(' '));
        // The assertion is gone in builds without debug checks, so callers must pass exactly
        // thirteen marks.
        Q_ASSERT(cells.size() == CategoryCount);
        TScoreSheet sheet;
        for (int c = 1; c <= CategoryCount; ++c) {
            const QChar mark = cells[c - 1];
            // -1 stands for an open cell, which keeps it apart from one written with 0. Any mark
            // other than 'o' and '5' counts as written with 0.
            sheet.Category(c) = mark == QLatin1Char('o') ? -1 : mark == QLatin1Char('5') ? 50 : 0;
        }
        // The cells were set directly, so the totals have to be calculated afterwards.
        CalcTotals(sheet);
        return sheet;
    }

    // The move of a level for seat 2 with the sheet, the dice ("66623") and throws left.
    TurnMove Decide(ComputerLevel level, const char* marks, const char* dice, int throwsLeft) {
        // Nothing is scripted, so a draw made during the decision would show up as an overrun.
        ScriptedRandom random;
        NoPause pacer;
        NullGameView view;
        Game game(random, pacer);
        game.SetView(&view);
        SeatPlayers(game, "HCHH");
        game.NewGame();
        {
            // The game is started first and then overwritten. The inner block ends the edit before
            // the level looks at the game.
            Edit edit(game);
            edit->CurrPlayer = 2;
            edit->Sheets[2] = SheetOf(marks);
            edit->ThrowsLeft = throwsLeft;
            for (int k = 1; k <= DiceCount; ++k)
                edit->Dice[k] = {dice[k - 1] - '0', false};
        }
        const TurnMove move = MakeLevelPlayer(level, play.get())->Decide(game, random);
        // Neither level draws.
        if (random.Overruns != 0)
            qFatal("a level drew for its decision");
        return move;
    }

    // "W 11" for a write, "H 134" (or "H -") for the positions held.
    static QString Text(const TurnMove& move) {
        // Hold positions count from 1 in the order of the dice: holding the sixes of "66623" gives
        // "H 123".
        if (move.Action == TurnMove::Kind::Write)
            return QStringLiteral("W %1").arg(move.Write.Category);
        QString held;
        for (int k = 1; k <= DiceCount; ++k)
            if (move.Hold.Holds(k))
                held += QString::number(k);
        return QStringLiteral("H ") + (held.isEmpty() ? QStringLiteral("-") : held);
    }

private slots:
    void initTestCase() {
        // Building the table and valuing the levels is done once here, since QTest calls
        // initTestCase before the first test.
        play = PerfectPlay::Build(PerfectPlay::Rules::Quobble, Threads());
        for (ComputerLevel level : ComputerLevels)
            exact[level] = LevelValue(level, play.get(), Threads());
    }

    void namesAndIds_data() {
        QTest::addColumn<ComputerLevel>("level");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("Einsteiger") << ComputerLevel::Einsteiger << "einsteiger"
                                    << "Einsteiger"
                                    << "Einsteiger";
        QTest::newRow("Normal, the default: the screen reader says only Computer")
            << ComputerLevel::Normal << "normal"
            << "Normal"
            << "";
        QTest::newRow("Könner") << ComputerLevel::Koenner << "koenner" << QStringLiteral("Könner")
                                << QStringLiteral("Könner");
        QTest::newRow("Meister") << ComputerLevel::Meister << "meister"
                                 << "Meister"
                                 << "Meister";
    }
    void namesAndIds() {
        QFETCH(ComputerLevel, level);
        QFETCH(QString, id);
        QFETCH(QString, menu);
        QFETCH(QString, spoken);
        QCOMPARE(LevelId(level), id);
        QCOMPARE(LevelMenuName(level), menu);
        QCOMPARE(LevelSpokenName(level), spoken);
        // Reading the id back must give the same level, so writing and parsing cannot drift apart.
        QCOMPARE(ParseLevel(id), std::optional<ComputerLevel>(level));
        // Ids stay within a to z, which is why Könner has the id "koenner".
        for (const QChar ch : id)
            QVERIFY(ch.unicode() >= 'a' && ch.unicode() <= 'z');
    }

    // Parsing is exact: no trimming, no folding of case, and menu names are not ids. Anything else
    // gives nullopt rather than the default level.
    void unknownIdsAreNoLevel_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << "";
        QTest::newRow("the menu's name") << "Normal";
        QTest::newRow("the German spelling") << QStringLiteral("könner");
        QTest::newRow("upper case") << "MEISTER";
        QTest::newRow("a blank after it") << "koenner ";
        QTest::newRow("a level of a later version") << "grossmeister";
        QTest::newRow("a person") << "mensch";
    }
    void unknownIdsAreNoLevel() {
        QFETCH(QString, id);
        QCOMPARE(ParseLevel(id), std::nullopt);
    }

    void levelsRunWeakestFirstWithNormalTheDefault() {
        QCOMPARE(DefaultComputerLevel, ComputerLevel::Normal);
        QCOMPARE(ComputerLevels.front(), ComputerLevel::Einsteiger);
        QCOMPARE(ComputerLevels.back(), ComputerLevel::Meister);
        // Each level must beat the one before it by more than 5 points on the exact average, so a
        // mere tie or a tiny lead fails.
        for (std::size_t k = 1; k < ComputerLevels.size(); ++k)
            QVERIFY2(exact[ComputerLevels[k - 1]] + 5 < exact[ComputerLevels[k]],
                     qPrintable(QStringLiteral("%1 %2 < %3 %4")
                                    .arg(LevelId(ComputerLevels[k - 1]))
                                    .arg(exact[ComputerLevels[k - 1]])
                                    .arg(LevelId(ComputerLevels[k]))
                                    .arg(exact[ComputerLevels[k]])));
        // The Meister's value, reached by valuing it as a policy, must agree with what the table
        // itself gives for a new seat.
        QCOMPARE(exact[ComputerLevel::Meister], play->NewSeatValue());
    }

    // A seat nobody changes plays the computer player exactly: the same moves from the same
    // draws, so the same games.
    void defaultLevelPlaysAsTheComputerPlayer() {
        std::array<std::vector<TScoreSheet>, 2> sheets;
        std::array<std::int64_t, 2> draws{};
        std::array<std::int64_t, 2> reseeds{};
        for (int run = 0; run < 2; ++run) {
            // Both runs start from the same seed; a single extra or missing draw would shift the
            // dice that follow.
            CountingRandom random(77);
            NoPause pacer;
            NullGameView view;
            Game game(random, pacer);
            game.SetView(&view);
            for (int p = 1; p <= SeatCount; ++p)
                game.SetPlayer(p, {QStringLiteral("Seat %1").arg(p), false});
            ComputerPlayer computer;
            const std::unique_ptr<SeatPlayer> level =
                MakeLevelPlayer(DefaultComputerLevel, play.get());
            // The cast gives both branches the type SeatPlayer&, without which the conditional
            // would not compile. Run 0 plays the computer player, run 1 the default level.
            SeatPlayer& player = run == 0 ? static_cast<SeatPlayer&>(computer) : *level;
            for (int g = 0; g < 300; ++g) {
                game.NewGame();
                while (game.Round() != RoundGameOver)
                    game.PlayComputerTurn(player);
                for (int p = 1; p <= SeatCount; ++p)
                    sheets[std::size_t(run)].push_back(game.Sheets()[p]);
            }
            // Equal sheets alone could hide a draw made after the last throw, so the draws and
            // reseeds are compared too.
            draws[std::size_t(run)] = random.Draws;
            reseeds[std::size_t(run)] = random.Reseeds;
        }
        QVERIFY(sheets[0] == sheets[1]);
        QCOMPARE(draws[1], draws[0]);
        QCOMPARE(reseeds[1], reseeds[0]);
    }

    // Sheet marks: upper One..Six | ThreePasch FourPasch FullHouse SmallStreet BigStreet
    // Quobble | Chance.
    void decisions_data() {
        QTest::addColumn<ComputerLevel>("level");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("dice");
        QTest::addColumn<int>("throwsLeft");
        QTest::addColumn<QString>("move");
        const ComputerLevel greedy = ComputerLevel::Einsteiger;
        const ComputerLevel planner = ComputerLevel::Koenner;
        const char* all = "oooooo oooooo o";
        QTest::newRow("Einsteiger holds the face shown most")
            << greedy << all << "66623" << 2 << "H 123";
        // The fives lie at positions 3 and 4, the twos at 1 and 2.
        QTest::newRow("Einsteiger: of two pairs the higher")
            << greedy << all << "22551" << 2 << "H 34";
        QTest::newRow("Einsteiger: no pair, the highest die")
            << greedy << all << "12456" << 1 << "H 5";
        QTest::newRow("Einsteiger writes a big street at once")
            << greedy << all << "12345" << 2 << "W 11";
        QTest::newRow("Einsteiger writes a full house at once")
            << greedy << all << "33322" << 1 << "W 9";
        QTest::newRow("Einsteiger writes five of a kind at once")
            << greedy << all << "44444" << 2 << "W 12";
        // The cell already holds 50, yet category 12 may be chosen again with another five of a
        // kind.
        QTest::newRow("Einsteiger: the 150 at once") << greedy << "oooooo ooooo5 o"
                                                     << "33333" << 2 << "W 12";
        QTest::newRow("Einsteiger: of equal values the lower category")
            << greedy << all << "66654" << 0 << "W 7";
        // The five dice add up to 21, while the two sixes alone give 12.
        QTest::newRow("Einsteiger takes the Chance for the most points")
            << greedy << all << "66531" << 0 << "W 13";
        // Only categories 1 and 8 are open, and the dice show neither a one nor four alike.
        QTest::newRow("Einsteiger gives up the lowest category worth nothing")
            << greedy << "oxxxxx xoxxxx x"
            << "23456" << 0 << "W 1";
        QTest::newRow("Könner holds three sixes") << planner << all << "66623" << 2 << "H 123";
        QTest::newRow("Könner writes a big street at once")
            << planner << all << "12345" << 2 << "W 11";
        QTest::newRow("Könner writes five of a kind at once")
            << planner << all << "44444" << 2 << "W 12";
        QTest::newRow("Könner: the 150 at once") << planner << "oooooo ooooo5 o"
                                                 << "33333" << 2 << "W 12";
        // The small street is already written. Holding 2, 3, 4 and 5 leaves the big street open at
        // both ends, to a 1 or a 6.
        QTest::newRow("Könner draws to the big street, throwing the second 3")
            << planner << "oooooo oooxoo o"
            << "23345" << 2 << "H 1245";
        QTest::newRow("Könner: three sixes and a five after the last throw, the Dreierpasch")
            << planner << all << "66654" << 0 << "W 7";
        QTest::newRow("Könner gives up the ones rather than the Viererpasch")
            << planner << "oxxxxx xoxxxx x"
            << "23456" << 0 << "W 1";
        // Only the sixes are open and no six was thrown, so all five dice go again.
        QTest::newRow("Könner keeps no die of a written face without a use")
            << planner << "xxxxxo xxxxxx x"
            << "11234" << 1 << "H -";
    }
    void decisions() {
        QFETCH(ComputerLevel, level);
        QFETCH(QString, sheet);
        QFETCH(QString, dice);
        QFETCH(int, throwsLeft);
        QFETCH(QString, move);
        // The temporaries behind qPrintable live to the end of the whole expression, so the
        // pointers stay valid while Decide reads them.
        QCOMPARE(Text(Decide(level, qPrintable(sheet), qPrintable(dice), throwsLeft)), move);
    }

    // A plan the rules do not allow is refused, not valued: a write into a category
    // written before, or a hold of dice the throw does not show.
    void faultyPlansAreRefused_data() {
        // The second column is a part of the expected message, so a plan refused for another
        // reason fails the test.
        QTest::addColumn<bool>("writeTwice");
        QTest::addColumn<QString>("message");
        QTest::newRow("Chance twice") << true << "not open";
        QTest::newRow("a hold of a six not thrown") << false << "does not show";
    }
    void faultyPlansAreRefused() {
        QFETCH(bool, writeTwice);
        QFETCH(QString, message);
        // Makes a legal plan first and then breaks it in one of two ways, so that the intended
        // fault is the one found.
        struct Faulty : TurnPolicy {
            bool WriteTwice = false;
            void Plan(const PolicyStart& start, TurnPlan& plan) const override {
                // The lowest category never written, or Chance when it is written again.
                int category = Category::Chance;
                // Runs downwards, so the last match is the lowest: with 3 and 7 open, category is
                // first 7, then 3. With WriteTwice the loop ends at once and Chance stays, even
                // where it is already written.
                for (int c = CategoryCount; c >= 1 && !WriteTwice; --c)
                    if (start.Cells[std::size_t(c)] == -1)
                        category = c;
                // Every choice gets a write, so no throw is left without a plan.
                for (auto& stage : plan.After)
                    for (TurnChoice& choice : stage)
                        choice.Write(category);
                if (!WriteTwice) {
                    // Holding one six out of five ones.
                    TurnChoice& ones =
                        plan.After[1][std::size_t(MultisetOf({0, 5, 0, 0, 0, 0, 0}))];
                    // Takes back the write given above, as categories start at 1. In the multisets
                    // the index is the face: 5 at index 1 means five ones, 1 at index 6 a single
                    // six.
                    ones.Write(0);
                    ones.AddHold(MultisetOf({0, 0, 0, 0, 0, 0, 1}), 1.0);
                }
            }
        } faulty;
        faulty.WriteTwice = writeTwice;
        try {
            PolicyValue(faulty, 2);
            // Reached only when no exception came; an exception of a type other than logic_error
            // is not caught here.
            QFAIL("the plan was valued");
        } catch (const std::logic_error& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(message), error.what());
        }
    }

    // The exact average of each level is what its games give, within their standard error:
    // the policy valued over every turn start is the policy the seats play.
    void exactAveragesAreWhatGamesGive_data() {
        QTest::addColumn<ComputerLevel>("level");
        QTest::addColumn<int>("games");
        QTest::newRow("Einsteiger") << ComputerLevel::Einsteiger << 5000;
        QTest::newRow("Normal") << ComputerLevel::Normal << 5000;
        QTest::newRow("Könner") << ComputerLevel::Koenner << 5000;
        QTest::newRow("Meister") << ComputerLevel::Meister << 2000;
    }
    void exactAveragesAreWhatGamesGive() {
        QFETCH(ComputerLevel, level);
        QFETCH(int, games);
        const Spread spread = Simulate(level, games);
        // Shows that the split into parts lost or doubled no game: 5000 games make 20000 results.
        QCOMPARE(spread.Count, std::int64_t(games) * SeatCount);
        // Three standard errors leave room for chance, and the fixed seeds make the outcome the
        // same on each run. A change in how a level draws or decides plays other games, so the
        // distance can move as well.
        QVERIFY2(std::abs(spread.Mean() - exact[level]) < 3 * spread.Error(),
                 qPrintable(QStringLiteral("games %1 ± %2, exact %3")
                                .arg(spread.Mean())
                                .arg(spread.Error())
                                .arg(exact[level], 0, 'f', 6)));
    }
};

// No window is needed, so the tests run with a core application. The generated moc code is
// included below because the class with Q_OBJECT is declared in a source file.
QTEST_GUILESS_MAIN(tst_Levels)
#include "tst_levels.moc"
