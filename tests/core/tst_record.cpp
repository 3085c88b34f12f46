#include "computerplayer.h"
#include "fakes.h"
#include "game.h"
#include "memoryrecords.h"
#include "nullview.h"
#include "perfectplayer.h"
#include "random.h"
#include "record.h"
#include "review.h"
#include "wholegames.h"

#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(ComputerLevel)

// The game's record: its text, what counts as a decision, and that a record played again
// ends with the sheets of the game it came from.
class tst_Record : public QObject {
    Q_OBJECT

private:
    std::shared_ptr<const PerfectPlay> play;

    static std::vector<int> Steps(const char* faces) {
        std::vector<int> steps;
        for (const char* f = faces; *f; ++f)
            steps.push_back(*f - '0');
        return steps;
    }

private slots:
    void initTestCase() { play = PerfectPlay::Build(); }

    // The header, the seats and one line per decision, exactly as tools read them.
    void textOfAPersonsTurn() {
        ScriptedRandom random;
        SilentPacer pacer;
        MemoryRecords records;
        Game game(random, pacer);
        SeatPlayers(game, "HCCC");
        Edit(game)->Players[2].Name = QStringLiteral("Rechner");
        game.SetRecordSink(&records);
        game.NewGame();

        random.Script(Steps("33526")); // the first throw: no decision, no line
        game.PersonThrows();
        game.ToggleHold(3); // toggles are not decisions; the set held at "Würfeln" is
        game.ToggleHold(1);
        game.ToggleHold(2);
        game.ToggleHold(3);
        random.Script(Steps("354")); // dice 3, 4 and 5 go on to 2, 1 and 4
        game.PersonThrows();
        QVERIFY(game.Apply(TurnMove::Writing(Category::Three)));
        game.Abandon();

        QCOMPARE(records.Kept.size(), std::size_t(1));
        const QString text = RecordText(records.Kept.front());
        QCOMPARE(text.split(QLatin1Char('\n')),
                 QStringList(
                     {"# Quobble game record 2", "# started 2026-12-16T13:52:11+01:00",
                      "# ended 2026-12-16T13:52:11+01:00 abandoned", "seat 1 person Spieler 1",
                      "seat 2 computer normal Rechner", "seat 3 computer normal Spieler 3",
                      "seat 4 computer normal Spieler 4",
                      "1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 3 3 5 2 6 2 1 H 1,2",
                      "1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 3 3 2 1 4 1 1 W 3", "# end", ""}));
        // Read back, the record is the same.
        const RecordReading reading = ReadRecord(text);
        QVERIFY2(reading.Errors.isEmpty(), qPrintable(reading.Errors.join('\n')));
        QVERIFY(reading.HasHeader);
        QVERIFY(reading.HasEnd);
        QCOMPARE(RecordText(reading.Record), text);
    }

    // A computer seat's holds and writes are lines too, with the hold as a set.
    void computerDecisionsAreLines() {
        ScriptedRandom random;
        SilentPacer pacer;
        MemoryRecords records;
        Game game(random, pacer);
        SeatPlayers(game, "HCHH");
        game.SetRecordSink(&records);
        game.NewGame();
        Edit(game)->CurrPlayer = 2;
        random.Script(Steps("11356")); // the pair of 1s is kept
        random.Script(Steps("536"));   // 1 1 2 2 6: the 2s
        random.Script(Steps("356"));   // 4 6 2 2 6: Six
        ComputerPlayer computer;
        game.PlayComputerTurn(computer);
        QStringList lines;
        for (const RecordedDecision& decision : game.Record().Decisions)
            lines << DecisionLine(decision);
        const QString open = QStringLiteral("-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1");
        QCOMPARE(lines, QStringList({"2 " + open + " 1 1 3 5 6 2 1 H 1,2",
                                     "2 " + open + " 1 1 2 2 6 1 1 H 3,4",
                                     "2 " + open + " 4 6 2 2 6 0 1 W 6"}));
    }

    // Whole games of every kind of seat: a person, the computer player and
    // perfect play; finished and abandoned. Read back from its text and played again, each
    // record ends with the sheets the game ended with.
    void replayEndsWithTheSameSheets_data() {
        QTest::addColumn<int>("seed");
        QTest::addColumn<int>("abandonAfter"); // turns; 0 plays the game to its end
        for (int seed = 1; seed <= 12; ++seed)
            QTest::addRow("finished %d", seed) << seed << 0;
        QTest::newRow("abandoned in round 5") << 99 << 17;
    }
    void replayEndsWithTheSameSheets() {
        QFETCH(int, seed);
        QFETCH(int, abandonAfter);
        SeededRandomSource random{std::uint64_t(seed)};
        SeededRandomSource person(std::uint64_t(seed) * 7919u);
        NoPause pacer;
        MemoryRecords records;
        RecordingHighscores highscores;
        Game game(random, pacer);
        SeatPlayers(game, "HCCC"); // seat 3 is played perfectly
        game.SetRecordSink(&records);
        game.SetHighscores(&highscores);
        ComputerPlayer computer;
        PerfectPlayer perfect(*play);
        game.NewGame();
        for (int turns = 0; game.Round() != RoundGameOver; ++turns) {
            if (turns == abandonAfter && abandonAfter > 0) {
                game.PersonThrows(); // abandoned in the middle of a turn
                game.Abandon();
                break;
            }
            if (game.CurrPlayer() == 1)
                PlayPersonTurn(game, person);
            else
                game.PlayComputerTurn(game.CurrPlayer() == 3 ? static_cast<SeatPlayer&>(perfect)
                                                             : computer);
        }
        QCOMPARE(records.Kept.size(), std::size_t(1));
        QCOMPARE(records.Kept.front().Finished, abandonAfter == 0);

        const RecordReading reading = ReadRecord(RecordText(records.Kept.front()));
        QVERIFY2(reading.Errors.isEmpty(), qPrintable(reading.Errors.join('\n')));
        std::array<TScoreSheet, SeatCount + 1> sheets{};
        QString error;
        QVERIFY2(ReplayRecord(reading.Record, sheets, error), qPrintable(error));
        for (int p = 1; p <= SeatCount; ++p)
            QCOMPARE(sheets[p], game.Sheets()[p]);
        // Every seat decided something, and the perfect seat holds and writes like the rest.
        for (int p = 1; p <= SeatCount; ++p) {
            int count = 0;
            for (const RecordedDecision& decision : reading.Record.Decisions)
                count += decision.Seat == p;
            QVERIFY(count >= (abandonAfter ? 4 : 13));
        }
    }

    // A record that does not follow from itself is caught at the line that breaks it.
    void replayFindsATamperedRecord_data() {
        QTest::addColumn<int>("line");     // the decision changed, from 0
        QTest::addColumn<QString>("edit"); // "field=value" pairs, fields from 0
        QTest::addColumn<QString>("error");
        QTest::newRow("a held die changes") << 1 << "14=6"
                                            << "decision 2: the dice differ";
        QTest::newRow("a seat out of turn") << 2 << "0=3"
                                            << "decision 3: seat 3 out of turn";
        QTest::newRow("throws left that were not") << 1 << "19=2"
                                                   << "decision 2: 2 throws left, the game had 1";
        QTest::newRow("a sheet that was not reached") << 2 << "1=0 20=2"
                                                      << "decision 3: the sheet differs";
    }
    void replayFindsATamperedRecord() {
        QFETCH(int, line);
        QFETCH(QString, edit);
        QFETCH(QString, error);
        ScriptedRandom random;
        SilentPacer pacer;
        MemoryRecords records;
        Game game(random, pacer);
        SeatPlayers(game, "HCCC");
        game.SetRecordSink(&records);
        game.NewGame();
        random.Script(Steps("33526"));
        game.PersonThrows();
        game.ToggleHold(1);
        game.ToggleHold(2);
        random.Script(Steps("354"));
        game.PersonThrows();
        QVERIFY(game.Apply(TurnMove::Writing(Category::Three)));
        random.Script(Steps("12346")); // seat 2 writes its small street at once
        ComputerPlayer computer;
        game.PlayComputerTurn(computer);
        game.Abandon();

        QStringList lines;
        for (const RecordedDecision& decision : records.Kept.front().Decisions)
            lines << DecisionLine(decision);
        QCOMPARE(lines.size(), 3);
        QStringList fields = lines[line].split(QLatin1Char(' '));
        for (const QString& change : edit.split(QLatin1Char(' '))) {
            const QStringList parts = change.split(QLatin1Char('='));
            fields[parts[0].toInt()] = parts[1];
        }
        lines[line] = fields.join(QLatin1Char(' '));
        const RecordReading reading = ReadRecord(lines.join(QLatin1Char('\n')));
        QVERIFY2(reading.Errors.isEmpty(), qPrintable(reading.Errors.join('\n')));
        GameRecord record = reading.Record;
        record.Players = records.Kept.front().Players;
        std::array<TScoreSheet, SeatCount + 1> sheets{};
        QString found;
        QVERIFY(!ReplayRecord(record, sheets, found));
        QVERIFY2(found.startsWith(error), qPrintable(found));
    }

    // Lines that are not decisions are named by number with what is wrong; the rest is read.
    void malformedLines_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("error");
        const QString open = QStringLiteral("1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 ");
        QTest::newRow("short") << "1 2 3"
                               << "expected 23 fields";
        QTest::newRow("not a number") << open + "3 3 x 2 6 2 1 H 1"
                                      << "'x' is not an integer";
        QTest::newRow("seat 5") << "5" + open.mid(1) + "3 3 5 2 6 2 1 H 1"
                                << "seat 5";
        QTest::newRow("face 7") << open + "3 3 7 2 6 2 1 H 1"
                                << "die 3 shows 7";
        QTest::newRow("three throws left") << open + "3 3 5 2 6 3 1 H 1"
                                           << "throws left is 3";
        QTest::newRow("round 15") << open + "3 3 5 2 6 2 15 H 1"
                                  << "round is 15";
        QTest::newRow("impossible cell")
            << "1 7 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 3 3 5 2 6 2 2 W 2"
            << "category 1 cannot hold 7";
        QTest::newRow("more writes than turns")
            << "1 1 2 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 3 3 5 2 6 2 2 W 3"
            << "a seat has had 1 turns before round 2, not 2";
        QTest::newRow("nothing left in the make-up round")
            << "1 3 6 9 12 15 18 20 0 25 30 0 50 22 3 3 5 2 6 0 14 W 12"
            << "no category was left unwritten, so the seat has no turn in round 14";
        QTest::newRow("hold without a throw") << open + "3 3 5 2 6 0 1 H 1"
                                              << "a hold with no";
        QTest::newRow("positions out of order") << open + "3 3 5 2 6 2 1 H 2,1"
                                                << "'2,1' is not";
        QTest::newRow("position 6") << open + "3 3 5 2 6 2 1 H 6"
                                    << "'6' is not";
        QTest::newRow("written category")
            << "1 2 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 3 3 5 2 6 0 2 W 1"
            << "category 1 is already written";
        QTest::newRow("unknown action") << open + "3 3 5 2 6 2 1 X 1"
                                        << "'X' is not an action";
        QTest::newRow("later version") << "# Quobble game record 3"
                                       << "a record of a version";
        QTest::newRow("bad seat line") << "seat 9 person Anna"
                                       << "expected 'seat <1-4>";
        // Regression: a NUL byte ended a number, so "W 7<NUL>9" was read as "W 7".
        const QString nul(QChar(0));
        QTest::newRow("NUL inside a number")
            << open + "3 3 5 2 6 2 1 W 7" + nul + "9" << NulByteError;
        QTest::newRow("NUL after a number")
            << open + "3 3 5 2 6 2" + nul + " 1 H 1" << NulByteError;
        QTest::newRow("NUL in a name") << "seat 2 person An" + nul + "na" << NulByteError;
        QTest::newRow("NUL in a comment") << "# started " + nul << NulByteError;
    }
    void malformedLines() {
        QFETCH(QString, line);
        QFETCH(QString, error);
        const QString good =
            QStringLiteral("1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 3 3 5 2 6 2 1 H 1,2");
        const RecordReading reading = ReadRecord(good + "\n\n" + line + "\n" + good + "\n");
        QCOMPARE(reading.Errors.size(), 1);
        QVERIFY2(reading.Errors.front().startsWith("line 3: " + error),
                 qPrintable(reading.Errors.front()));
        QCOMPARE(reading.Record.Decisions.size(), std::size_t(2));
    }

    // Only a record whose last line is the end line is whole: one cut short at a line's end
    // reads without a fault and must still be told apart.
    void wholeOnlyWithItsEndLine_data() {
        QTest::addColumn<QString>("tail");
        QTest::addColumn<bool>("whole");
        const QString decision =
            QStringLiteral("1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 3 3 5 2 6 2 1 H 1,2\n");
        QTest::newRow("end line") << decision + "# end\n" << true;
        QTest::newRow("end line, blank lines after") << decision + "# end\n\n \n" << true;
        QTest::newRow("end line without a line feed") << decision + "# end" << true;
        QTest::newRow("cut after a decision") << decision << false;
        QTest::newRow("cut inside the end line") << decision + "# en" << false;
        QTest::newRow("decision after the end line") << "# end\n" + decision << false;
        QTest::newRow("a line of a NUL byte after the end line")
            << decision + "# end\n" + QString(QChar(0)) + "\n"
            << false;
    }
    void wholeOnlyWithItsEndLine() {
        QFETCH(QString, tail);
        QFETCH(bool, whole);
        const RecordReading reading =
            ReadRecord(QStringLiteral("# Quobble game record 1\nseat 1 person Anna\n") + tail);
        QCOMPARE(reading.HasEnd, whole);
        QVERIFY(reading.HasHeader);
    }

    // A record names each computer seat's level and reads back with it; a person's seat
    // names none: the level it keeps for when it is the computer's again is no part of
    // this game.
    void levelsReadBack() {
        ScriptedRandom random;
        SilentPacer pacer;
        MemoryRecords records;
        Game game(random, pacer);
        const std::array<ComputerLevel, SeatCount + 1> levels{
            ComputerLevel::Normal, ComputerLevel::Meister, ComputerLevel::Einsteiger,
            ComputerLevel::Koenner, ComputerLevel::Meister};
        for (int p = 1; p <= SeatCount; ++p)
            game.SetPlayer(p, {QStringLiteral("Spieler %1").arg(p), p == 1, levels[p]});
        game.SetRecordSink(&records);
        game.NewGame();
        random.Script(Steps("33526"));
        game.PersonThrows();
        QVERIFY(game.Apply(TurnMove::Writing(Category::Chance)));
        game.Abandon();

        const QString text = RecordText(records.Kept.at(0));
        QVERIFY2(text.startsWith("# Quobble game record 2\n"), qPrintable(text));
        QVERIFY2(text.contains("\nseat 1 person Spieler 1\nseat 2 computer einsteiger Spieler 2\n"
                               "seat 3 computer koenner Spieler 3\n"
                               "seat 4 computer meister Spieler 4\n"),
                 qPrintable(text));
        const RecordReading reading = ReadRecord(text);
        QVERIFY2(reading.Errors.isEmpty(), qPrintable(reading.Errors.join('\n')));
        QCOMPARE(reading.Version, 2);
        for (int p = 1; p <= SeatCount; ++p) {
            const TPlayer& player = reading.Record.Players[p];
            QCOMPARE(player.Human, p == 1);
            QCOMPARE(player.Name, QStringLiteral("Spieler %1").arg(p));
            QCOMPARE(player.Level, p == 1 ? ComputerLevel::Normal : levels[p]);
        }
        QCOMPARE(RecordText(reading.Record), text);
    }

    // A seat line is read by the version its record's header names; without a header, as
    // version 1, whose computer seats played as Normal plays.
    void seatLines_data() {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("human");
        QTest::addColumn<ComputerLevel>("level");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error"); // empty: the line reads without one
        const QString one = QStringLiteral("# Quobble game record 1");
        const QString two = QStringLiteral("# Quobble game record 2");
        QTest::newRow("2: a computer") << two << "seat 3 computer koenner Rechner Drei" << false
                                       << ComputerLevel::Koenner << "Rechner Drei"
                                       << "";
        QTest::newRow("2: a person")
            << two << "seat 3 person Anna Maria" << true << ComputerLevel::Normal << "Anna Maria"
            << "";
        QTest::newRow("2: a name like a level") << two << "seat 3 computer einsteiger meister"
                                                << false << ComputerLevel::Einsteiger << "meister"
                                                << "";
        QTest::newRow("1: a computer")
            << one << "seat 3 computer Rechner" << false << ComputerLevel::Normal << "Rechner"
            << "";
        QTest::newRow("1: a name like a level") << one << "seat 3 computer meister Bob" << false
                                                << ComputerLevel::Normal << "meister Bob"
                                                << "";
        QTest::newRow("no header")
            << ""
            << "seat 3 computer meister Bob" << false << ComputerLevel::Normal << "meister Bob"
            << "";
        QTest::newRow("2: a level of a later version")
            << two << "seat 3 computer grossmeister Rechner" << false << ComputerLevel::Normal
            << "Rechner"
            << "'grossmeister' is not a level this program knows";
        QTest::newRow("2: a level in capitals") << two << "seat 3 computer Meister Rechner" << false
                                                << ComputerLevel::Normal << "Rechner"
                                                << "'Meister' is not a level";
        QTest::newRow("2: a computer without its level")
            << two << "seat 3 computer Rechner" << false << ComputerLevel::Normal << ""
            << "expected 'seat <1-4> person <name>' or 'seat <1-4> computer <level> <name>'";
    }
    void seatLines() {
        QFETCH(QString, header);
        QFETCH(QString, line);
        QFETCH(bool, human);
        QFETCH(ComputerLevel, level);
        QFETCH(QString, name);
        QFETCH(QString, error);
        const QString text = (header.isEmpty() ? QString() : header + "\n") +
                             "seat 2 person Anna\n" + line + "\n# end\n";
        const RecordReading reading = ReadRecord(text);
        QCOMPARE(reading.Version, header.isEmpty() ? 0 : header.back().digitValue());
        if (error.isEmpty()) {
            QVERIFY2(reading.Errors.isEmpty(), qPrintable(reading.Errors.join('\n')));
        } else {
            QCOMPARE(reading.Errors.size(), 1);
            const QString at = QStringLiteral("line %1: ").arg(header.isEmpty() ? 2 : 3);
            QVERIFY2(reading.Errors.front().startsWith(at + error),
                     qPrintable(reading.Errors.front()));
        }
        const TPlayer& player = reading.Record.Players[3];
        QCOMPARE(player.Human, human);
        QCOMPARE(player.Level, level);
        QCOMPARE(player.Name, name);
        QCOMPARE(reading.Record.Players[2].Name, QStringLiteral("Anna")); // the line before
    }

    // A whole record of version 1, as games before the levels wrote them, still reads and
    // plays through: its computer seats are Normal, and written again it is of version 2.
    void versionOneRecordStillReads() {
        std::array<TScoreSheet, SeatCount + 1> sheets{};
        const GameRecord played = PlayGame(*play, 5, QStringLiteral("HCCC"), 0, sheets);
        const QString text = RecordText(played);
        QString old = text;
        old.replace("# Quobble game record 2\n", "# Quobble game record 1\n")
            .replace(" computer normal ", " computer ");
        QVERIFY(old != text && !old.contains("normal"));
        const RecordReading reading = ReadRecord(old);
        QVERIFY2(reading.Errors.isEmpty(), qPrintable(reading.Errors.join('\n')));
        QVERIFY(reading.HasHeader && reading.HasEnd);
        QCOMPARE(reading.Version, 1);
        for (int p = 2; p <= SeatCount; ++p) {
            QVERIFY(!reading.Record.Players[p].Human);
            QCOMPARE(reading.Record.Players[p].Level, ComputerLevel::Normal);
            QCOMPARE(reading.Record.Players[p].Name, QStringLiteral("Spieler %1").arg(p));
        }
        std::array<TScoreSheet, SeatCount + 1> replayed{};
        QString error;
        bool ended = false;
        QVERIFY2(ReplayRecord(reading.Record, replayed, error, &ended), qPrintable(error));
        QVERIFY(ended);
        QCOMPARE(replayed, sheets);
        QCOMPARE(RecordText(reading.Record), text);
    }

    // The end of a game stores the high scores first; the record comes after, and one that
    // cannot be kept stops nothing: every result is stored.
    void recordAfterTheHighScores() {
        ScriptedRandom random;
        SilentPacer pacer;
        RecordingView view;
        RecordingHighscores highscores;
        MemoryRecords records;
        records.Fail = true;
        records.Log = &view.Log;
        pacer.Log = &view.Log;
        Game game(random, pacer);
        SeatPlayers(game, "HHHH");
        game.SetView(&view);
        game.SetHighscores(&highscores);
        game.SetRecordSink(&records);
        for (int round = 0; round < 2; ++round) {
            game.NewGame();
            for (int p = 1; p <= SeatCount; ++p)
                for (int c = 1; c <= CategoryCount; ++c)
                    Edit(game)->Sheets[p].Category(c) = c == Category::Chance ? -1 : 0;
            Edit(game)->Round = 13;
            while (game.Round() != RoundGameOver) {
                random.Script(Steps("12345"));
                game.PersonThrows();
                QVERIFY(game.Apply(TurnMove::Writing(Category::Chance)));
            }
        }
        QCOMPARE(highscores.Entries.size(), 8);
        QCOMPARE(records.Failures, 2);
        // In each game: the record, the pause after the winner, then the hand-back; a lost
        // record stops no one at the game's end (the review tells of it).
        const QStringList order = view.Only({"pause 2000", "record kept", "error", "return"});
        QCOMPARE(order, QStringList({"record kept", "pause 2000", "return to start", "record kept",
                                     "pause 2000", "return to start"}));
    }

    // Measured against perfect play, perfect play loses nothing and the computer player
    // loses something; a hold is the faces it keeps, wherever they lie; a move worth as
    // much as the best is no loss and is named as the best.
    void review() {
        const MoveTable moves = [this](const SeatSituation& situation) {
            return play->Moves(situation);
        };
        SeededRandomSource random{5};
        NoPause pacer;
        MemoryRecords records;
        Game game(random, pacer);
        SeatPlayers(game, "CCCC");
        game.SetRecordSink(&records);
        ComputerPlayer computer;
        PerfectPlayer perfect(*play);
        game.NewGame();
        while (game.Round() != RoundGameOver)
            game.PlayComputerTurn(game.CurrPlayer() == 2 ? static_cast<SeatPlayer&>(perfect)
                                                         : computer);
        const RecordReview review = ReviewRecord(moves, records.Kept.front());
        QCOMPARE(review.Decisions.size(), records.Kept.front().Decisions.size());
        QCOMPARE(review.Seats[2].Loss, 0.0);
        QVERIFY(review.Seats[2].Decisions >= 13);
        for (int seat : {1, 3, 4})
            QVERIFY(review.Seats[std::size_t(seat)].Loss > 0);
        int asPerfect = 0;
        for (const ReviewedDecision& decision : review.Decisions) {
            QVERIFY(decision.Loss >= 0);
            // The move perfect play makes costs nothing.
            const TurnMove& made = decision.Decision.Move;
            if (made.Action == decision.Best.Action && made.Write == decision.Best.Write &&
                made.Hold == decision.Best.Hold) {
                QCOMPARE(decision.Loss, 0.0);
                ++asPerfect;
            }
        }
        QVERIFY(asPerfect >= review.Seats[2].Decisions);

        RecordedDecision left;
        QString error;
        const QString open = QStringLiteral("1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 ");
        QVERIFY(ParseDecisionLine(open + "6 6 6 1 2 2 1 H 1,2,3", left, error));
        RecordedDecision right;
        QVERIFY(ParseDecisionLine(open + "1 2 6 6 6 2 1 H 3,4,5", right, error));
        ReviewedDecision leftReview;
        ReviewedDecision rightReview;
        QVERIFY(ReviewDecision(moves, left, leftReview));
        QVERIFY(ReviewDecision(moves, right, rightReview));
        QCOMPARE(leftReview.Value, rightReview.Value);
        QCOMPARE(leftReview.Loss, 0.0);
        QCOMPARE(ActionText(leftReview.Best), QStringLiteral("H 1,2,3"));
        RecordedDecision poor;
        QVERIFY(ParseDecisionLine(open + "6 6 6 1 2 2 1 H 4,5", poor, error));
        ReviewedDecision poorReview;
        QVERIFY(ReviewDecision(moves, poor, poorReview));
        QVERIFY(poorReview.Loss > 10);
        QCOMPARE(poorReview.BestValue, leftReview.Value);
    }

    // A game played without a sink keeps no record and costs nothing.
    void noSinkNoRecord() {
        ScriptedRandom random;
        SilentPacer pacer;
        Game game(random, pacer);
        SeatPlayers(game, "HCCC");
        game.NewGame();
        random.Script(Steps("33526"));
        game.PersonThrows();
        random.Script(Steps("11111"));
        game.PersonThrows();
        QVERIFY(game.Record().Decisions.empty());
    }
};

QTEST_GUILESS_MAIN(tst_Record)
#include "tst_record.moc"
