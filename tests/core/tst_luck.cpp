#include "wholegames.h"

#include "perfectplay.h"
#include "record.h"
#include "review.h"

#include <QTest>

#include <cmath>
#include <memory>

// Luck apart from skill: with perfect play's values, the luck of each throw and the cost of
// each decision add up to a seat's points.
class tst_Luck : public QObject {
    Q_OBJECT

    std::shared_ptr<const PerfectPlay> play;

    MoveTable Moves() const {
        return [this](const SeatSituation& situation) { return play->Moves(situation); };
    }

private slots:
    void initTestCase() { play = PerfectPlay::Build(); }

    // With perfect play's values a seat's final points are the start's value plus the luck
    // of its throws less the cost of its decisions, for every kind of seat, through passes
    // on a Quobble cell at 50 and the make-up round; perfect play costs nothing, so its
    // points are the start's value and its luck.
    void luckApartFromSkill_data() {
        QTest::addColumn<int>("seed");
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<int>("passing"); // a seat that passes and plays the make-up round
        QTest::newRow("HCPC 1") << 1 << "HCPC" << 0;
        QTest::newRow("HCPC 4") << 4 << "HCPC" << 0;
        QTest::newRow("HCPC 5") << 5 << "HCPC" << 0;
        QTest::newRow("the person passes") << 2 << "HCPC" << 1;
        QTest::newRow("perfect play passes") << 22 << "HCPC" << 3;
        QTest::newRow("four perfect seats") << 7 << "PPPP" << 4;
        QTest::newRow("four computer seats") << 1 << "CCCC" << 0;
        QTest::newRow("two persons") << 4 << "HHCC" << 0;
    }
    void luckApartFromSkill() {
        QFETCH(int, seed);
        QFETCH(QString, kinds);
        QFETCH(int, passing);
        std::array<TScoreSheet, SeatCount + 1> sheets{};
        const GameRecord record = PlayGame(*play, seed, kinds, 0, sheets);
        if (passing > 0) {
            QVERIFY(Passed(record, passing));
            QVERIFY(MadeUp(record, passing));
        }
        const RecordReview review = ReviewRecord(Moves(), ReadRecord(RecordText(record)).Record);
        for (int p = 1; p <= SeatCount; ++p) {
            const SeatReview& seat = review.Seats[std::size_t(p)];
            QVERIFY(seat.Whole);
            QCOMPARE(seat.Points, sheets[p][Cell::Points]);
            QVERIFY(qAbs(seat.Start - play->NewSeatValue()) < 1e-9);
            const double identity = seat.Start + seat.Luck - seat.Loss - seat.Points;
            QVERIFY2(qAbs(identity) < 1e-3, qPrintable(QString::number(identity)));
            // The seat's luck is the luck of the throws its lines show.
            double luck = 0;
            for (const ReviewedDecision& decision : review.Decisions) {
                if (decision.Decision.Seat != p)
                    continue;
                QVERIFY(decision.LuckKnown);
                luck += decision.Luck;
            }
            QCOMPARE(seat.Luck, luck);
            if (kinds[p - 1] == 'P') {
                QCOMPARE(seat.Loss, 0.0);
                QVERIFY(qAbs(seat.Start + seat.Luck - seat.Points) < 1e-3);
            } else {
                QVERIFY(seat.Loss > 0);
            }
        }
    }

    // Luck is fair: over every way a throw can fall, its luck averages to nothing, for the
    // turn's first throw (from the turn's start) as for a throw after a hold.
    void luckAveragesToNothing_data() {
        QTest::addColumn<QString>("hold"); // the line before the throw; empty for the first
        QTest::addColumn<QString>("kept"); // the faces the hold keeps, as the next line shows
        // Seat 1 in round 4 with its ones, twos and a Quobble of 50 written.
        const QString cells = QStringLiteral("1 1 2 -1 -1 -1 -1 -1 -1 -1 -1 -1 50 -1 ");
        QTest::newRow("the first throw") << QString() << cells;
        QTest::newRow("after holding three sixes")
            << cells + "6 6 6 1 2 2 4 H 1,2,3" << cells + "6 6 6";
        QTest::newRow("after holding all but one")
            << cells + "2 3 4 5 5 2 4 H 1,2,3,4" << cells + "2 3 4 5";
    }
    void luckAveragesToNothing() {
        QFETCH(QString, hold);
        QFETCH(QString, kept);
        const int thrown =
            DiceCount - (int(kept.split(' ', Qt::SkipEmptyParts).size()) - 1 - CategoryCount);
        const QString throwsLeft =
            hold.isEmpty() ? QStringLiteral(" 2 4 H -") : QStringLiteral(" 1 4 H -");
        double sum = 0;
        int outcomes = 0;
        std::vector<int> faces(std::size_t(thrown), 1);
        for (;;) {
            QString line = kept.trimmed();
            for (int face : faces)
                line += ' ' + QString::number(face);
            line += throwsLeft;
            const RecordReading reading = ReadRecord(hold.isEmpty() ? line : hold + '\n' + line);
            QVERIFY2(reading.Errors.isEmpty(), qPrintable(reading.Errors.join('\n')));
            const RecordReview review = ReviewRecord(Moves(), reading.Record);
            QCOMPARE(review.Decisions.size(), reading.Record.Decisions.size());
            QVERIFY(review.Decisions.back().LuckKnown);
            sum += review.Decisions.back().Luck;
            ++outcomes;
            std::size_t k = 0;
            while (k < faces.size() && faces[k] == 6)
                faces[k++] = 1;
            if (k == faces.size())
                break;
            ++faces[k];
        }
        QCOMPARE(outcomes, int(std::pow(6, thrown)));
        QVERIFY2(qAbs(sum / outcomes) < 1e-4, qPrintable(QString::number(sum / outcomes)));
    }

    // A game named finished whose record does not reach its end, and an abandoned game,
    // tell no seat's points apart; each throw the record shows still has its luck.
    void noWholeSeat_data() {
        QTest::addColumn<int>("abandonAfter"); // turns; 0 plays the game to its end
        QTest::addColumn<int>("cut");          // decision lines taken off the end
        QTest::addColumn<bool>("lucksKnown");  // every line's luck is known
        QTest::newRow("abandoned in round 5") << 17 << 0 << true;
        QTest::newRow("a whole game named abandoned") << 0 << -1 << true;
        QTest::newRow("finished, the last write missing") << 0 << 1 << true;
        QTest::newRow("finished, the first line missing") << 0 << 0 << false;
    }
    void noWholeSeat() {
        QFETCH(int, abandonAfter);
        QFETCH(int, cut);
        QFETCH(bool, lucksKnown);
        std::array<TScoreSheet, SeatCount + 1> sheets{};
        GameRecord record = PlayGame(*play, 3, QStringLiteral("HCPC"), abandonAfter, sheets);
        if (cut > 0)
            record.Decisions.resize(record.Decisions.size() - std::size_t(cut));
        if (cut < 0) // the whole game, named abandoned
            record.Finished = false;
        if (abandonAfter == 0 && cut == 0)
            record.Decisions.erase(record.Decisions.begin());
        QCOMPARE(record.Finished, abandonAfter == 0 && cut >= 0);
        const RecordReview review = ReviewRecord(Moves(), record);
        for (int p = 1; p <= SeatCount; ++p) {
            const SeatReview& seat = review.Seats[std::size_t(p)];
            QVERIFY(seat.Decisions > 0);
            QVERIFY(!seat.Whole);
            QCOMPARE(seat.Luck, 0.0);
            QCOMPARE(seat.Start, 0.0);
        }
        int unknown = 0;
        for (const ReviewedDecision& decision : review.Decisions)
            unknown += !decision.LuckKnown;
        QCOMPARE(unknown == 0, lucksKnown);
    }
};

QTEST_GUILESS_MAIN(tst_Luck)
#include "tst_luck.moc"
