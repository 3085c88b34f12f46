#include "wholegames.h"

#include "analysis.h"
#include "perfectplay.h"
#include "record.h"
#include "review.h"
#include "wording.h"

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
