#include "fakes.h"
#include "memoryrecords.h"
#include "wholegames.h"

#include "game.h"
#include "perfectplay.h"
#include "record.h"
#include "review.h"
#include "wording.h"

#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <memory>

// Luck apart from skill: with perfect play's values, the luck of each throw and the cost of
// each decision add up to a seat's points, and the review's text tells them apart.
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

    // The review's text of a finished game tells every seat's points apart, the person's
    // in place of its points and loss, each computer seat's after the person with its level
    // and the cost of a decision.
    void reviewTextTellsEverySeatsLuck() {
        std::array<TScoreSheet, SeatCount + 1> sheets{};
        GameRecord record = PlayGame(*play, 2, QStringLiteral("HCPC"), 0, sheets);
        record.Players[1].Name = QStringLiteral("Anna");
        const RecordReview review = ReviewRecord(Moves(), record);
        std::array<int, SeatCount + 1> points{};
        for (int p = 1; p <= SeatCount; ++p)
            points[p] = sheets[p][Cell::Points];
        const QStringList lines = ReviewText(record, review, points).split('\n');
        const auto apart = [&](int seat, const QString& name) {
            const SeatReview& sum = review.Seats[std::size_t(seat)];
            return LuckApartWords(name, points[seat], sum.Start, sum.Loss);
        };
        QCOMPARE(lines.value(0), apart(1, "Anna"));
        QVERIFY2(lines.value(0).startsWith("Anna: " + Unbroken(PointsWord(points[1])) + " = " +
                                           Unbroken("255,7 erwartet") + " "),
                 qPrintable(lines.value(0)));
        QVERIFY2(lines.value(1).startsWith("je Entscheidung: "), qPrintable(lines.value(1)));
        const auto computer = [&](int seat, const char* level) {
            return apart(seat, QStringLiteral("Spieler %1 (Computer, %2)").arg(seat).arg(level)) +
                   ", " + PerDecisionWords(review.Seats[std::size_t(seat)].MeanLoss());
        };
        // Seat 3 plays perfectly, at the level Meister, and loses nothing.
        QCOMPARE(review.Seats[3].MeanLoss(), 0.0);
        QCOMPARE(lines.mid(lines.size() - 4),
                 QStringList(
                     {"", computer(2, "Normal"), computer(3, "Meister"), computer(4, "Normal")}));
        QVERIFY2(lines.value(lines.size() - 2).endsWith(" 0,00\u00A0Punkte je Entscheidung"),
                 qPrintable(lines.value(lines.size() - 2)));
        QVERIFY(review.Seats[2].MeanLoss() > 0.005); // the computer player's seats lose
        QVERIFY(!lines.join('\n').contains("Verlust zum besten Spiel"));
        QVERIFY(!lines.join('\n').contains("Abgebrochen"));
    }

    // An abandoned game tells no computer seat's points apart, yet names each with its
    // level, its points and the cost of a decision; a record of version 1 names no level,
    // and its computer seats are Normal.
    void reviewTextNamesEachComputerSeatsLevel_data() {
        QTest::addColumn<bool>("versionOne");
        QTest::newRow("version 2") << false;
        QTest::newRow("version 1") << true;
    }
    void reviewTextNamesEachComputerSeatsLevel() {
        QFETCH(bool, versionOne);
        std::array<TScoreSheet, SeatCount + 1> sheets{};
        GameRecord played = PlayGame(*play, 3, QStringLiteral("HCPC"), 17, sheets);
        played.Players[4].Level = ComputerLevel::Einsteiger;
        QString text = RecordText(played);
        if (versionOne)
            text.replace("# Quobble game record 2\n", "# Quobble game record 1\n")
                .replace(QRegularExpression(" computer [a-z]+ "), " computer ");
        const RecordReading reading = ReadRecord(text);
        QVERIFY2(reading.Errors.isEmpty(), qPrintable(reading.Errors.join('\n')));
        QCOMPARE(reading.Version, versionOne ? 1 : 2);
        const RecordReview review = ReviewRecord(Moves(), reading.Record);
        std::array<int, SeatCount + 1> points{};
        for (int p = 1; p <= SeatCount; ++p)
            points[p] = sheets[p][Cell::Points];
        const QStringList lines = ReviewText(reading.Record, review, points).split('\n');
        const QStringList levels = versionOne ? QStringList{"Normal", "Normal", "Normal"}
                                              : QStringList{"Normal", "Meister", "Einsteiger"};
        QStringList expected{""};
        for (int seat = 2; seat <= SeatCount; ++seat) {
            QVERIFY(review.Seats[std::size_t(seat)].Decisions > 0);
            expected << QStringLiteral("Spieler %1 (Computer, %2): %3, %4")
                            .arg(seat)
                            .arg(levels[seat - 2], Unbroken(PointsWord(points[seat])),
                                 PerDecisionWords(review.Seats[std::size_t(seat)].MeanLoss()));
        }
        QCOMPARE(lines.mid(lines.size() - 4), expected);
        QVERIFY(lines.value(0).startsWith("Abgebrochenes Spiel"));
    }

    // Regression: an abandoned game's review read like a finished one's ("Spieler 1: 0
    // Punkte", "(1 Entscheidungen)"). It is named abandoned, with its start, and tells no
    // seat's points apart.
    void reviewTextNamesAnAbandonedGame() {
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
        const GameRecord record = ReadRecord(RecordText(records.Kept.at(0))).Record;
        QVERIFY(!record.Finished);
        const RecordReview review = ReviewRecord(Moves(), record);
        QCOMPARE(review.Seats[1].Decisions, 1);
        const std::array<int, SeatCount + 1> points{0, game.Sheets()[1][Cell::Points]};
        const QString text = ReviewText(record, review, points);
        QCOMPARE(text.split('\n').mid(0, 4),
                 QStringList({"Abgebrochenes Spiel vom 16.12.2026, 13:52 Uhr",
                              "Spieler 1: " + Unbroken(PointsWord(points[1])),
                              "Verlust zum besten Spiel: " +
                                  Unbroken(DecimalPoints(review.Seats[1].Loss) + " Punkte"),
                              "je Entscheidung: " + DecimalPoints(review.Seats[1].Loss, 2) + " (" +
                                  Unbroken("1 Entscheidung") + ")"}));
        QVERIFY(!text.contains("Würfelglück"));
    }

    // Regression: a pass on a Quobble cell at 50 was reviewed as a write of 50 points
    // ("6er (0 Punkte); besser Quobble (50 Punkte)"); it keeps the 50 and closes nothing.
    void reviewTextTellsAPass_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("played");
        QTest::addColumn<QString>("best");
        // Seat 1 in round 13 with one category left open and a Quobble of 50.
        QTest::newRow("a pass was best")
            << "1 3 6 9 12 15 -1 20 0 25 30 40 50 22 5 4 4 2 4 0 13 W 6"
            << "6er (0 Punkte)"
            << "Quobble bleibt bei 50 Punkten (Zug ohne Eintrag)";
        QTest::newRow("a pass made") << "1 3 6 9 12 15 18 20 0 25 30 40 50 -1 6 6 5 6 6 0 13 W 12"
                                     << "Quobble bleibt bei 50 Punkten (Zug ohne Eintrag)"
                                     << "Chance (29 Punkte)";
        QTest::newRow("a 150") << "1 3 6 9 12 15 18 20 0 25 30 40 50 -1 6 6 6 6 6 0 13 W 13"
                               << "Chance (30 Punkte)"
                               << "Quobble (150 Punkte)";
    }
    void reviewTextTellsAPass() {
        QFETCH(QString, line);
        QFETCH(QString, played);
        QFETCH(QString, best);
        const RecordReading reading = ReadRecord(line);
        QVERIFY2(reading.Errors.isEmpty(), qPrintable(reading.Errors.join('\n')));
        GameRecord record = reading.Record;
        record.Players[1] = {QStringLiteral("Anna"), true};
        const RecordReview review = ReviewRecord(Moves(), record);
        QCOMPARE(review.Decisions.size(), std::size_t(1));
        QVERIFY(review.Decisions[0].Loss >= 0.05); // listed among the costliest
        // The texts wrap where they show: a figure stays with its unit.
        QStringList lines = ReviewText(record, review, std::nullopt).split('\n');
        for (QString& text : lines)
            text.replace(QChar(0x00A0), QLatin1Char(' '));
        const QString playedLine = lines.value(lines.size() - 2);
        const QString bestLine = lines.value(lines.size() - 1);
        QVERIFY2(playedLine.startsWith("  gespielt: " + played + ", im Mittel "),
                 qPrintable(playedLine));
        QVERIFY2(bestLine.startsWith("  besser: " + best + ", im Mittel "), qPrintable(bestLine));
    }
};

QTEST_GUILESS_MAIN(tst_Luck)
#include "tst_luck.moc"
