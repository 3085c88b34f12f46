#include "fakes.h"
#include "memoryrecords.h"
#include "wholegames.h"

#include "analysis.h"
#include "game.h"
#include "perfectplay.h"
#include "record.h"
#include "review.h"
#include "wording.h"

#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <memory>

// The analysis of one game: each seat's course of expected final points, step by step the
// luck of its throws and the cost of its decisions, and the words that tell them.
class tst_Analysis : public QObject {
    Q_OBJECT

    std::shared_ptr<const PerfectPlay> play;

    MoveTable Moves() const {
        return [this](const SeatSituation& situation) { return play->Moves(situation); };
    }

    GameAnalysis Analysed(int seed, const QString& kinds, int abandonAfter = 0) const {
        std::array<TScoreSheet, SeatCount + 1> sheets{};
        return AnalyseRecord(Moves(),
                             RecordText(PlayGame(*play, seed, kinds, abandonAfter, sheets)));
    }

    // Every joined step of the course is the luck of its throw or minus the loss of its
    // decision; each decision shows twice, its throw first. A turn's first throw steps from
    // the write before, which the table holds as a float apart from the turn's start: to
    // that float's rounding.
    static void CheckSteps(const GameAnalysis& analysis, int seat) {
        const std::vector<CoursePoint>& points = analysis.Seats[std::size_t(seat)].Points;
        QVERIFY(!points.empty());
        QCOMPARE(points.front().What, CoursePoint::Kind::Start);
        for (std::size_t i = 1; i < points.size(); ++i) {
            const CoursePoint& point = points[i];
            if (point.What == CoursePoint::Kind::Start || !point.Joined)
                continue;
            const ReviewedDecision& decision =
                analysis.Review.Decisions.at(std::size_t(point.Decision));
            QCOMPARE(decision.Decision.Seat, seat);
            const double step = point.Value - points[i - 1].Value;
            if (point.What == CoursePoint::Kind::Throw) {
                QVERIFY(decision.LuckKnown);
                const double rounding = decision.Decision.Situation.ThrowsLeft == 2 ? 1e-4 : 1e-9;
                QVERIFY2(std::abs(step - decision.Luck) < rounding,
                         qPrintable(QString::number(step - decision.Luck)));
            } else {
                QCOMPARE(points[i - 1].Decision, point.Decision);
                QVERIFY2(std::abs(step + decision.Loss) < 1e-9, qPrintable(QString::number(step)));
            }
        }
    }

    // The summary wraps where it shows: no figure parts from its unit or its word, no sign
    // from its figure.
    static void CheckUnbroken(const QStringList& lines) {
        static const QRegularExpression broken(
            QStringLiteral("\\d (Punkt|erwartet|Würfelglück|durch)|[−+] \\d"));
        for (const QString& line : lines)
            QVERIFY2(!broken.match(line).hasMatch(), qPrintable(line));
    }

private slots:
    void initTestCase() { play = PerfectPlay::Build(); }

    // From the start's value to the seat's points, for persons, computer seats and perfect
    // play, through a pass on a Quobble cell at 50 and the make-up round.
    void courseOfAFinishedGame_data() {
        QTest::addColumn<int>("seed");
        QTest::addColumn<QString>("kinds");
        QTest::newRow("HCPC 1") << 1 << "HCPC";
        QTest::newRow("the person passes") << 2 << "HCPC";
        QTest::newRow("perfect play passes") << 22 << "HCPC";
        QTest::newRow("two persons") << 4 << "HHCC";
    }
    void courseOfAFinishedGame() {
        QFETCH(int, seed);
        QFETCH(QString, kinds);
        const GameAnalysis analysis = Analysed(seed, kinds);
        QVERIFY(analysis.Readable && analysis.Points);
        for (int p = 1; p <= SeatCount; ++p) {
            const SeatCourse& course = analysis.Seats[std::size_t(p)];
            QVERIFY(course.Whole);
            QCOMPARE(course.FinalPoints, (*analysis.Points)[std::size_t(p)]);
            QVERIFY(std::abs(course.Points.front().Value - play->NewSeatValue()) < 1e-9);
            QVERIFY2(std::abs(course.Points.back().Value - course.FinalPoints) < 1e-6,
                     qPrintable(QString::number(course.Points.back().Value)));
            // One start only: every throw of a whole game follows from the step before.
            int starts = 0;
            for (const CoursePoint& point : course.Points)
                starts += point.What == CoursePoint::Kind::Start;
            QCOMPARE(starts, 1);
            QCOMPARE(int(course.Points.size()),
                     1 + 2 * analysis.Review.Seats[std::size_t(p)].Decisions);
            CheckSteps(analysis, p);
            if (kinds[p - 1] == 'P')
                for (const CoursePoint& point : course.Points)
                    if (point.What == CoursePoint::Kind::Decision)
                        QCOMPARE(point.Value, analysis.Review.Decisions[point.Decision].BestValue);
        }
    }

    // A record with the lines of one turn cut out: the line starts afresh where the luck is
    // unknown, and the steps that are known still chain.
    void courseWithLinesLeftOut() {
        std::array<TScoreSheet, SeatCount + 1> sheets{};
        GameRecord record = PlayGame(*play, 1, "HCCC", 0, sheets);
        // The person's second hold of round 3 or, without one, the turn's write after a hold.
        auto cut = std::find_if(
            record.Decisions.begin(), record.Decisions.end(), [](const RecordedDecision& d) {
                return d.Seat == 1 && d.Situation.Round >= 3 && d.Situation.ThrowsLeft == 1;
            });
        QVERIFY(cut != record.Decisions.end());
        record.Decisions.erase(cut);
        const GameAnalysis analysis = AnalyseRecord(Moves(), RecordText(record));
        const SeatCourse& course = analysis.Seats[1];
        QVERIFY(!course.Whole);
        int breaks = 0;
        for (const CoursePoint& point : course.Points)
            breaks += !point.Joined && &point != &course.Points.front();
        QCOMPARE(breaks, 1);
        CheckSteps(analysis, 1);
        QVERIFY2(CourseWords("Anna", course).endsWith(", nicht zu Ende gespielt"),
                 qPrintable(CourseWords("Anna", course)));
        QVERIFY(SummaryLines(analysis).front().endsWith("nicht zu Ende gespielt"));
    }

    // The course read out: the start, the value after each round, the end.
    void courseWords() {
        SeatCourse course;
        course.Points = {{CoursePoint::Kind::Start, 1, 0, 255.67, -1, false},
                         {CoursePoint::Kind::Throw, 1, 1, 260.04, 0, true},
                         {CoursePoint::Kind::Decision, 1, 1, 259.0, 0, true},
                         {CoursePoint::Kind::Throw, 2, 1, 248.25, 1, true},
                         {CoursePoint::Kind::Decision, 2, 1, 231.0, 1, true}};
        QCOMPARE(
            CourseWords("Anna", course),
            QStringLiteral("Anna: Start 255,7, nach Runde 1 259,0, zuletzt nach Runde 2 231,0, "
                           "nicht zu Ende gespielt"));
        course.Whole = true;
        course.FinalPoints = 231;
        QCOMPARE(CourseWords("Anna", course),
                 QStringLiteral("Anna: Start 255,7, nach Runde 1 259,0, Ende 231 Punkte"));
        QCOMPARE(CourseWords("Anna", SeatCourse{}), QStringLiteral("Anna: keine Entscheidung"));
    }

    // An abandoned game: marked in its title, no seat whole, every seat's course from the
    // start to where it stopped.
    void abandonedGame() {
        const GameAnalysis analysis = Analysed(3, "HCCC", 9);
        QVERIFY(!analysis.Record.Finished);
        QVERIFY(RecordTitle(analysis.Record).endsWith(", abgebrochen"));
        for (int p = 1; p <= SeatCount; ++p) {
            const SeatCourse& course = analysis.Seats[std::size_t(p)];
            if (analysis.Review.Seats[std::size_t(p)].Decisions == 0)
                continue;
            QVERIFY(!course.Whole);
            QVERIFY(std::abs(course.Points.front().Value - play->NewSeatValue()) < 1e-9);
            CheckSteps(analysis, p);
        }
        QVERIFY(!RecordTitle(Analysed(3, "HCCC").Record).contains("abgebrochen"));
    }

    // Both orders list every decision of the persons once; the costliest first is sorted by
    // the loss, ties in game order.
    void decisionOrders() {
        const GameAnalysis analysis = Analysed(4, "HHCC");
        const std::vector<int> game = PersonDecisions(analysis, DecisionOrder::Game);
        std::vector<int> costliest = PersonDecisions(analysis, DecisionOrder::Costliest);
        QVERIFY(std::is_sorted(game.begin(), game.end()));
        for (int i : game)
            QVERIFY(analysis.Record.Players[analysis.Review.Decisions[i].Decision.Seat].Human);
        QCOMPARE(int(game.size()),
                 analysis.Review.Seats[1].Decisions + analysis.Review.Seats[2].Decisions);
        for (std::size_t i = 1; i < costliest.size(); ++i) {
            const double before = analysis.Review.Decisions[costliest[i - 1]].Loss;
            const double after = analysis.Review.Decisions[costliest[i]].Loss;
            QVERIFY(before > after || (before == after && costliest[i - 1] < costliest[i]));
        }
        QVERIFY(costliest != game);
        std::sort(costliest.begin(), costliest.end());
        QCOMPARE(costliest, game);
    }

    // The yardstick: each person's mean cost, the game's computer seats pooled, the default
    // level's measured figure and perfect play's nothing.
    void yardsticks() {
        const GameAnalysis analysis = Analysed(4, "HHCC");
        const std::vector<Yardstick> sticks = Yardsticks(analysis);
        QCOMPARE(int(sticks.size()), 5);
        QCOMPARE(sticks[0].Label, analysis.Record.Players[1].Name);
        QCOMPARE(sticks[0].MeanLoss, analysis.Review.Seats[1].MeanLoss());
        QVERIFY(sticks[0].Person && sticks[1].Person && !sticks[2].Person);
        const SeatReview& c3 = analysis.Review.Seats[3];
        const SeatReview& c4 = analysis.Review.Seats[4];
        QVERIFY(std::abs(sticks[2].MeanLoss - (c3.Loss + c4.Loss) / (c3.Decisions + c4.Decisions)) <
                1e-12);
        QCOMPARE(sticks[3].MeanLoss, MeasuredNormalLossPerDecision);
        QCOMPARE(sticks[4].Label, QStringLiteral("perfektes Spiel"));
        QCOMPARE(sticks[4].MeanLoss, 0.0);
    }

    // A decision told whole: place, dice, the held ones, both moves with their worth, the cost
    // and the luck; the best move made says so.
    void decisionWords() {
        const GameAnalysis analysis = Analysed(1, "HCCC");
        bool costly = false;
        bool best = false;
        for (int i : PersonDecisions(analysis, DecisionOrder::Game)) {
            const ReviewedDecision& decision = analysis.Review.Decisions[std::size_t(i)];
            const QString words = DecisionWords(analysis, decision);
            const SeatSituation& s = decision.Decision.Situation;
            QVERIFY2(words.startsWith(QStringLiteral("Spieler 1, Runde %1, %2. Wurf: %3")
                                          .arg(s.Round)
                                          .arg(ThrowsPerTurn - s.ThrowsLeft)
                                          .arg(FaceList(s.Dice, AllDice))),
                     qPrintable(words));
            QVERIFY(words.contains(". Gespielt: " + MoveWords(decision.Decision.Move, s) +
                                   ", im Mittel " + DecimalPoints(decision.Value)));
            QVERIFY(words.endsWith(LuckWords(decision) + "."));
            if (decision.Loss > 0) {
                costly = true;
                QVERIFY2(words.contains("Besser: " + MoveWords(decision.Best, s) + ", im Mittel " +
                                        DecimalPoints(decision.BestValue) + ". Kostete " +
                                        DecimalPoints(decision.Loss, 2) + " Punkte."),
                         qPrintable(words));
            } else {
                best = true;
                QVERIFY(words.contains("Das war der beste Zug."));
            }
        }
        QVERIFY(costly && best);
    }

    // --- The summary's words ---

    // A finished game tells every seat's points apart, a computer seat named with its level;
    // perfect play, at the level Meister, loses nothing.
    void summaryTellsEverySeatApart() {
        std::array<TScoreSheet, SeatCount + 1> sheets{};
        GameRecord record = PlayGame(*play, 2, QStringLiteral("HCPC"), 0, sheets);
        record.Players[1].Name = QStringLiteral("Anna");
        const GameAnalysis analysis = AnalyseRecord(Moves(), RecordText(record));
        for (int p = 1; p <= SeatCount; ++p)
            QVERIFY(analysis.Review.Seats[std::size_t(p)].Whole);
        const QStringList lines = SummaryLines(analysis);
        const auto apart = [&](int seat, const QString& name) {
            const SeatReview& sum = analysis.Review.Seats[std::size_t(seat)];
            return LuckApartWords(name, sheets[seat][Cell::Points], sum.Start, sum.Loss);
        };
        QCOMPARE(lines, QStringList({apart(1, "Anna"), apart(2, "Spieler 2 (Computer, Normal)"),
                                     apart(3, "Spieler 3 (Computer, Meister)"),
                                     apart(4, "Spieler 4 (Computer, Normal)")}));
        QVERIFY2(lines[0].startsWith("Anna: " + Unbroken(PointsWord(sheets[1][Cell::Points])) +
                                     " = " + Unbroken("255,7 erwartet") + " "),
                 qPrintable(lines[0]));
        QCOMPARE(analysis.Review.Seats[3].Loss, 0.0);
        QVERIFY2(lines[2].endsWith(" " + Unbroken("− 0,0 durch Entscheidungen")),
                 qPrintable(lines[2]));
        QVERIFY(analysis.Review.Seats[2].Loss > 0.05); // the computer player's seats lose
        CheckUnbroken(lines);
    }

    // An abandoned game is named so and tells no seat's points apart, yet names each computer
    // seat with its level; a record of version 1 names no level, and its computer seats are
    // Normal.
    void abandonedSummaryNamesEachLevel_data() {
        QTest::addColumn<bool>("versionOne");
        QTest::newRow("version 2") << false;
        QTest::newRow("version 1") << true;
    }
    void abandonedSummaryNamesEachLevel() {
        QFETCH(bool, versionOne);
        std::array<TScoreSheet, SeatCount + 1> sheets{};
        GameRecord played = PlayGame(*play, 3, QStringLiteral("HCPC"), 17, sheets);
        played.Players[4].Level = ComputerLevel::Einsteiger;
        QString text = RecordText(played);
        if (versionOne)
            text.replace("# Quobble game record 2\n", "# Quobble game record 1\n")
                .replace(QRegularExpression(" computer [a-z]+ "), " computer ");
        QCOMPARE(ReadRecord(text).Version, versionOne ? 1 : 2);
        const GameAnalysis analysis = AnalyseRecord(Moves(), text);
        QCOMPARE(analysis.UnreadLines, 0);
        QVERIFY(analysis.Points);
        QVERIFY2(RecordTitle(analysis.Record).endsWith(", abgebrochen"),
                 qPrintable(RecordTitle(analysis.Record)));
        const QStringList names =
            versionOne
                ? QStringList{"Spieler 1", "Spieler 2 (Computer, Normal)",
                              "Spieler 3 (Computer, Normal)", "Spieler 4 (Computer, Normal)"}
                : QStringList{"Spieler 1", "Spieler 2 (Computer, Normal)",
                              "Spieler 3 (Computer, Meister)", "Spieler 4 (Computer, Einsteiger)"};
        QStringList expected;
        for (int seat = 1; seat <= SeatCount; ++seat) {
            const SeatReview& sum = analysis.Review.Seats[std::size_t(seat)];
            QVERIFY(sum.Decisions > 0 && !sum.Whole);
            expected << names[seat - 1] + ": " + Unbroken(PointsWord(sheets[seat][Cell::Points])) +
                            ", " +
                            Unbroken("−" + DecimalPoints(sum.Loss) + " durch Entscheidungen") +
                            ", nicht zu Ende gespielt";
        }
        const QStringList lines = SummaryLines(analysis);
        QCOMPARE(lines, expected);
        QVERIFY(!lines.join('\n').contains("Würfelglück"));
        CheckUnbroken(lines);
    }

    // Regression: an abandoned game read like a finished one ("Spieler 1: 0 Punkte"). A game
    // abandoned after one write is named abandoned with its start, and tells the points the
    // seat has, not apart.
    void abandonedAfterOneWrite() {
        ScriptedRandom random;
        SilentPacer pacer;
        MemoryRecords records;
        Game game(random, pacer);
        SeatPlayers(game, "HCCC");
        game.SetRecordSink(&records);
        game.NewGame();
        random.Script({3, 3, 5, 2, 6});
        game.PersonThrows();
        QVERIFY(game.Apply(TurnMove::Writing(Category::Chance)));
        game.Abandon();
        QCOMPARE(int(records.Kept.size()), 1);
        const GameAnalysis analysis = AnalyseRecord(Moves(), RecordText(records.Kept.at(0)));
        QVERIFY(!analysis.Record.Finished);
        QCOMPARE(RecordTitle(analysis.Record),
                 QStringLiteral("Spiel vom 16.12.2026, 13:52 Uhr, abgebrochen"));
        QCOMPARE(AbandonedGameWords(analysis.Record.Started),
                 QStringLiteral("Abgebrochenes Spiel vom 16.12.2026, 13:52 Uhr"));
        const SeatReview& seat = analysis.Review.Seats[1];
        QCOMPARE(seat.Decisions, 1);
        const int points = game.Sheets()[1][Cell::Points];
        QCOMPARE(points, 19);
        const QStringList lines = SummaryLines(analysis);
        QCOMPARE(lines,
                 QStringList({"Spieler 1: " + Unbroken(PointsWord(points)) + ", " +
                              Unbroken("−" + DecimalPoints(seat.Loss) + " durch Entscheidungen") +
                              ", nicht zu Ende gespielt"}));
        CheckUnbroken(lines);
    }

    // Regression: a pass on a Quobble cell at 50 was told as a write of 50 points ("6er (0
    // Punkte); besser Quobble (50 Punkte)"); it keeps the 50 and closes nothing. A write of
    // points keeps them with their unit.
    void decisionWordsTellAPass_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("played");
        QTest::addColumn<QString>("best");
        // Seat 1 in round 13 with one category left open and a Quobble of 50.
        QTest::newRow("a pass was best")
            << "1 3 6 9 12 15 -1 20 0 25 30 40 50 22 5 4 4 2 4 0 13 W 6"
            << "6er (0\u00A0Punkte)"
            << "Quobble bleibt bei 50 Punkten (Zug ohne Eintrag)";
        QTest::newRow("a pass made") << "1 3 6 9 12 15 18 20 0 25 30 40 50 -1 6 6 5 6 6 0 13 W 12"
                                     << "Quobble bleibt bei 50 Punkten (Zug ohne Eintrag)"
                                     << "Chance (29\u00A0Punkte)";
        QTest::newRow("a 150") << "1 3 6 9 12 15 18 20 0 25 30 40 50 -1 6 6 6 6 6 0 13 W 13"
                               << "Chance (30\u00A0Punkte)"
                               << "Quobble (150\u00A0Punkte)";
    }
    void decisionWordsTellAPass() {
        QFETCH(QString, line);
        QFETCH(QString, played);
        QFETCH(QString, best);
        const RecordReading reading = ReadRecord(line);
        QVERIFY2(reading.Errors.isEmpty(), qPrintable(reading.Errors.join('\n')));
        GameAnalysis analysis;
        analysis.Readable = true;
        analysis.Record = reading.Record;
        analysis.Record.Players[1] = {QStringLiteral("Anna"), true};
        analysis.Review = ReviewRecord(Moves(), analysis.Record);
        QCOMPARE(analysis.Review.Decisions.size(), std::size_t(1));
        const ReviewedDecision& decision = analysis.Review.Decisions[0];
        QVERIFY(decision.Loss >= 0.05);
        const SeatSituation& situation = decision.Decision.Situation;
        QCOMPARE(MoveWords(decision.Decision.Move, situation), played);
        QCOMPARE(MoveWords(decision.Best, situation), best);
        const QString words = DecisionWords(analysis, decision);
        QVERIFY2(words.contains(". Gespielt: " + played + ", im Mittel ") &&
                     words.contains(". Besser: " + best + ", im Mittel "),
                 qPrintable(words));
    }

    void luckWords_data() {
        QTest::addColumn<double>("luck");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("words");
        QTest::newRow("good") << 3.44 << true << "Glück +3,4";
        QTest::newRow("bad") << -2.0 << true << "Glück −2,0";
        QTest::newRow("rounds to none") << -0.04 << true << "Glück 0,0";
        QTest::newRow("unknown") << 0.0 << false << "Glück unbekannt";
    }
    void luckWords() {
        QFETCH(double, luck);
        QFETCH(bool, known);
        QFETCH(QString, words);
        ReviewedDecision decision;
        decision.Luck = luck;
        decision.LuckKnown = known;
        QCOMPARE(LuckWords(decision), words);
    }

    // Not a record of this game: nothing is valued.
    void foreignText() {
        const GameAnalysis analysis = AnalyseRecord(Moves(), "PK\x03\x04 not a record");
        QVERIFY(!analysis.Readable);
        QVERIFY(analysis.Review.Decisions.empty());
    }
};

QTEST_GUILESS_MAIN(tst_Analysis)
#include "tst_analysis.moc"
