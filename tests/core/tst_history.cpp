/*
 * Follows a game from its record to the figures of a person: PlayGame plays it, RecordText writes
 * it, GamesOfRecord reads the text back and values it with a move table, and a History files the
 * result under the exact name. One PerfectPlay, built before the first test, both plays the games
 * and values them. Several tests wrap that table in a counter, to show when a record is turned
 * away or passed over without being valued.
 */
#include "wholegames.h"

#include "history.h"
#include "perfectplay.h"
#include "record.h"
#include "review.h"

#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <memory>
#include <stdexcept>

// A player's history: every kept record valued against perfect play, per person name.
class tst_History : public QObject {
    Q_OBJECT

    std::shared_ptr<const PerfectPlay> play;

    // The returned function holds this object by pointer and reads play only when it is called, so
    // it must not outlive the test object.
    MoveTable Moves() const {
        return [this](const SeatSituation& situation) { return play->Moves(situation); };
    }

    // At(2) is 12:00 UTC on that day. With UTC the times do not shift with the time zone of the
    // machine that runs the tests.
    static QDateTime At(int hours) {
        return QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC).addSecs(hours * 3600);
    }

    // A whole game of the seats `kinds` (as PlayGame takes them) begun at `started`, each
    // person seat named by `names` in seat order; `sheets` are the game's own.
    GameRecord Played(int seed, const QString& kinds, const QStringList& names,
                      const QDateTime& started, std::array<TScoreSheet, SeatCount + 1>& sheets,
                      int abandonAfter = 0) const {
        // The game is played first and named afterwards, since only the finished record tells
        // which seats are persons. With "HCHC" and two names, the first goes to seat 1 and the
        // second to seat 3; a list that is too short gives empty names through value().
        GameRecord record = PlayGame(*play, seed, kinds, abandonAfter, sheets);
        int named = 0;
        for (int p = 1; p <= SeatCount; ++p)
            if (record.Players[p].Human)
                record.Players[p].Name = names.value(named++);
        record.Started = started;
        record.Ended = started.addSecs(900);
        return record;
    }

    // Goes through the text on purpose: what the tests then see is what survives writing and
    // reading, not the record in memory.
    RecordGames Valued(const GameRecord& record) const {
        return GamesOfRecord(Moves(), RecordText(record));
    }

    // The result points into history.Persons, so look it up again after another Add. Names are
    // compared exactly, and a missing person gives nullptr, which callers check first.
    static const PersonHistory* Person(const History& history, const QString& name) {
        for (const PersonHistory& person : history.Persons)
            if (person.Name == name)
                return &person;
        return nullptr;
    }

private slots:
    // Runs before the first test and also before the data functions, which matters because
    // notRead_data already plays a game with it.
    void initTestCase() { play = PerfectPlay::Build(); }

    // Each person's games, oldest first whatever order the records come in; names that
    // differ in case or in a blank are different persons, and computer seats are none.
    void gamesOfEveryPerson() {
        std::array<TScoreSheet, SeatCount + 1> late{}, early{}, middle{};
        const GameRecord lateGame = Played(1, "HCHC", {"Anna", "anna"}, At(2), late);
        const GameRecord earlyGame = Played(4, "HHCC", {"Anna ", "Anna"}, At(0), early);
        const GameRecord middleGame = Played(5, "CHCC", {"Anna"}, At(1), middle);
        History history;
        // Added as latest, earliest, middle, so the order expected below cannot come from the
        // order of adding.
        for (const GameRecord* record : {&lateGame, &earlyGame, &middleGame})
            history.Add(Valued(*record));
        QCOMPARE(history.Records, 3);
        QCOMPARE(history.Skipped, 0);
        QStringList names;
        for (const PersonHistory& person : history.Persons)
            names << person.Name;
        // Sorted by character code: the shorter "Anna" comes before "Anna " with its blank, and
        // capitals come before small letters.
        QCOMPARE(names, QStringList({"Anna", "Anna ", "anna"}));

        const PersonHistory* anna = Person(history, "Anna");
        QVERIFY(anna);
        QCOMPARE(anna->Count(), 3);
        // Where Anna sits from the oldest game to the latest: second in "HHCC" behind "Anna ",
        // second in "CHCC", first in "HCHC".
        const std::array<int, 3> seats{2, 2, 1};
        const std::array<int, 3> points{early[2][Cell::Points], middle[2][Cell::Points],
                                        late[1][Cell::Points]};
        for (int g = 0; g < 3; ++g) {
            const PersonGame& game = anna->Games[std::size_t(g)];
            QCOMPARE(game.Started, At(g));
            QCOMPARE(game.Seat, seats[std::size_t(g)]);
            QCOMPARE(game.Points, points[std::size_t(g)]);
            QVERIFY(game.Decisions > 0);
            QVERIFY(game.Loss > 0); // the rule of thumb is no perfect play
            // An empty sheet is worth the same at the start of each game, whichever seat it
            // belongs to.
            QVERIFY(qAbs(game.Start - play->NewSeatValue()) < 1e-9);
            // The points must be fully explained by start value, luck and loss. With a start of,
            // say, 250, luck of -2 and a loss of 8, the game has to end at 240.
            const double apart = game.Start + game.Luck - game.Loss - game.Points;
            QVERIFY2(qAbs(apart) < 1e-3, qPrintable(QString::number(apart)));
        }
        QCOMPARE(anna->Best(), *std::max_element(points.begin(), points.end()));
        QCOMPARE(anna->Abandoned, 0);
        QCOMPARE(anna->Unfinished, 0);
        // The small "anna" is the second person of the late game "HCHC", and so sits in seat 3.
        QCOMPARE(Person(history, "anna")->Games.at(0).Points, late[3][Cell::Points]);
        QCOMPARE(Person(history, "Anna ")->Games.at(0).Points, early[1][Cell::Points]);
        QCOMPARE(Person(history, "Anna ")->Games.at(0).Seat, 1);
    }

    // The figures over a person's games, worked out by hand.
    void figures_data() {
        QTest::addColumn<QList<int>>("points");
        QTest::addColumn<QList<int>>("decisions");
        QTest::addColumn<QList<double>>("loss");
        QTest::addColumn<QList<double>>("luck");
        QTest::addColumn<double>("mean");
        // Standard error of the mean, with n - 1 in the spread. For 200, 210 and 230 the squared
        // distances from 640 / 3 add up to 1400 / 3; over 2 and then over 3 that is about 77.8,
        // and its root about 8.8.
        QTest::addColumn<double>("pointsError");
        QTest::addColumn<int>("best");
        // The whole loss over all decisions, so a game with more decisions weighs more: 39 / 140
        // is about 0.279, while the plain mean of 0.2, 0.1 and 0.5 would be 0.267.
        QTest::addColumn<double>("lossPerDecision");
        // Unlike the figure before it, this one takes one rate per game and gives the standard
        // error of their mean; the distances from 0.267 are 0.2 / 3, 0.5 / 3 and 0.7 / 3.
        QTest::addColumn<double>("lossError");
        QTest::addColumn<double>("meanLuck");
        // Without games each figure is 0, so none of them may divide by the number of games or
        // decisions unchecked.
        QTest::newRow("no game") << QList<int>() << QList<int>() << QList<double>()
                                 << QList<double>() << 0.0 << 0.0 << 0 << 0.0 << 0.0 << 0.0;
        // 8 lost over 40 decisions is 0.2. A single game has no spread, so both errors are 0 and n
        // - 1 must not become a divisor.
        QTest::newRow("one game") << QList<int>{240} << QList<int>{40} << QList<double>{8}
                                  << QList<double>{-7.5} << 240.0 << 0.0 << 240 << 0.2 << 0.0
                                  << -7.5;
        // Means per decision 0.2, 0.1 and 0.5; over all decisions 39 / 140.
        QTest::newRow("three games")
            << QList<int>{200, 210, 230} << QList<int>{50, 40, 50} << QList<double>{10, 4, 25}
            << QList<double>{-10, 5, 20} << 640.0 / 3 << std::sqrt(700.0 / 3 / 3) << 230
            << 39.0 / 140 << std::sqrt((0.04 / 9 + 0.25 / 9 + 0.49 / 9) / 2 / 3) << 5.0;
        // The empty game adds nothing to 3 / 10, yet it counts as a game with rate 0: the rates 0
        // and 0.3 lie 0.15 from their mean, which gives an error of 0.15. Left out, it would leave
        // one game and an error of 0.
        QTest::newRow("a game of no decision")
            << QList<int>{0, 100} << QList<int>{0, 10} << QList<double>{0, 3} << QList<double>{0, 0}
            << 50.0 << 50.0 << 100 << 0.3 << 0.15 << 0.0;
    }
    void figures() {
        QFETCH(QList<int>, points);
        QFETCH(QList<int>, decisions);
        QFETCH(QList<double>, loss);
        QFETCH(QList<double>, luck);
        // Filled by hand, without a record or the table, so that only the arithmetic of
        // PersonHistory is tested.
        PersonHistory person;
        for (int g = 0; g < points.size(); ++g) {
            PersonGame game;
            game.Points = points[g];
            game.Decisions = decisions[g];
            game.Loss = loss[g];
            game.Luck = luck[g];
            person.Games.push_back(game);
        }
        // An absolute tolerance, because the relative comparison of QCOMPARE is of no use for
        // doubles where 0 is expected.
        const auto near = [](double a, double b) { return qAbs(a - b) < 1e-9; };
        QFETCH(double, mean);
        QFETCH(double, pointsError);
        QFETCH(int, best);
        QFETCH(double, lossPerDecision);
        QFETCH(double, lossError);
        QFETCH(double, meanLuck);
        QVERIFY2(near(person.MeanPoints(), mean), qPrintable(QString::number(person.MeanPoints())));
        QVERIFY2(near(person.PointsError(), pointsError),
                 qPrintable(QString::number(person.PointsError())));
        QCOMPARE(person.Best(), best);
        QVERIFY2(near(person.MeanLossPerDecision(), lossPerDecision),
                 qPrintable(QString::number(person.MeanLossPerDecision())));
        QVERIFY2(near(person.LossPerDecisionError(), lossError),
                 qPrintable(QString::number(person.LossPerDecisionError())));
        QVERIFY2(near(person.MeanLuck(), meanLuck), qPrintable(QString::number(person.MeanLuck())));
    }

    // Ten games of perfect play: no decision costs anything, and the mean of ten games is
    // known to about 17 points either way (perfect play's spread is about 54 points).
    void tenGamesOfPerfectPlay() {
        History history;
        for (int g = 0; g < 10; ++g) {
            std::array<TScoreSheet, SeatCount + 1> sheets{};
            GameRecord record = PlayGame(*play, 100 + g, "PCCC", 0, sheets);
            // A seat played as 'P' is not a person and would give no history, so it is turned into
            // one after the game.
            record.Players[1] = {QStringLiteral("Meisterin"), true};
            record.Started = At(g);
            history.Add(Valued(record));
        }
        QCOMPARE(history.Persons.size(), std::size_t(1));
        const PersonHistory& person = history.Persons.front();
        QCOMPARE(person.Count(), 10);
        // Compared with 0.0, QCOMPARE accepts no rounding remainder: each chosen move must cost
        // exactly nothing.
        QCOMPARE(person.MeanLossPerDecision(), 0.0);
        QCOMPARE(person.LossPerDecisionError(), 0.0);
        // The spread of ten games, which the error is over the root of ten.
        const double spread = person.PointsError() * std::sqrt(10.0);
        // Wide bounds around the expected 54, since ten games give only a rough estimate of the
        // spread.
        QVERIFY2(spread > 20 && spread < 90, qPrintable(QString::number(spread)));
        // Three standard errors, about 51 points at the expected spread; the seeds are fixed, so
        // the outcome does not vary between runs.
        QVERIFY(qAbs(person.MeanPoints() - play->NewSeatValue()) < 3 * person.PointsError());
        // Without a cost, the points are the start's value and the luck alone.
        QVERIFY(qAbs(person.MeanPoints() - play->NewSeatValue() - person.MeanLuck()) < 1e-3);
    }

    // An abandoned game counts as abandoned; a game named finished whose record of a person
    // does not play through to its end counts as unfinished; neither gives a game.
    void abandonedAndUnfinished_data() {
        // Four seats make 16 turns in four rounds, so stopping after 17 ends the game with the
        // first turn of round 5.
        QTest::addColumn<int>("abandonAfter"); // turns; 0 plays the game to its end
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("abandoned");
        QTest::newRow("abandoned in round 5") << 17 << "" << true;
        QTest::newRow("a whole game named abandoned") << 0 << "named abandoned" << true;
        QTest::newRow("the last write missing") << 0 << "cut the last" << false;
        // Seat 2 is a computer seat in "HCHC", yet both persons are expected to count as
        // unfinished: a gap in one seat spoils the game for the whole table.
        QTest::newRow("a seat that could not finish") << 0 << "seat 2 stops" << false;
        QTest::newRow("a person who never decided") << 0 << "seat 3 never" << false;
    }
    void abandonedAndUnfinished() {
        QFETCH(int, abandonAfter);
        QFETCH(QString, change);
        QFETCH(bool, abandoned);
        std::array<TScoreSheet, SeatCount + 1> sheets{};
        GameRecord record = Played(3, "HCHC", {"Anna", "Bert"}, At(0), sheets, abandonAfter);
        std::vector<RecordedDecision>& decisions = record.Decisions;
        if (change == "named abandoned")
            record.Finished = false;
        if (change == "cut the last")
            decisions.pop_back();
        if (change == "seat 2 stops") // its decisions end in round 10, the others go on
            decisions.erase(std::remove_if(decisions.begin(), decisions.end(),
                                           [](const RecordedDecision& d) {
                                               // Rounds count from 1, so nine rounds of seat 2
                                               // remain.
                                               return d.Seat == 2 && d.Situation.Round >= 10;
                                           }),
                            decisions.end());
        if (change == "seat 3 never")
            decisions.erase(std::remove_if(decisions.begin(), decisions.end(),
                                           [](const RecordedDecision& d) { return d.Seat == 3; }),
                            decisions.end());
        // Guards the test data: the cuts leave the record named finished, so those rows reach the
        // valuing instead of passing as abandoned games.
        QCOMPARE(record.Finished, !abandoned);
        int asked = 0;
        const MoveTable moves = [this, &asked](const SeatSituation& situation) {
            ++asked;
            return play->Moves(situation);
        };
        const RecordGames games = GamesOfRecord(moves, RecordText(record));
        // Checks both directions: no call at all for an abandoned game, at least one for a game
        // named finished, even if it turns out incomplete.
        QCOMPARE(asked == 0, abandoned); // an abandoned game is not valued
        QVERIFY2(games.Read, qPrintable(games.Why));
        QCOMPARE(games.Finished, !abandoned);
        // Both persons are reported although neither gets a game, even Bert in the row where his
        // seat has no decision left.
        QCOMPARE(games.Persons.size(), std::size_t(2));
        History history;
        history.Add(games);
        QCOMPARE(history.Records, 1);
        QCOMPARE(history.Skipped, 0);
        for (const QString& name : {QStringLiteral("Anna"), QStringLiteral("Bert")}) {
            const PersonHistory* person = Person(history, name);
            QVERIFY(person);
            QCOMPARE(person->Count(), 0);
            QCOMPARE(person->Abandoned, abandoned ? 1 : 0);
            QCOMPARE(person->Unfinished, abandoned ? 0 : 1);
        }
    }

    // What is not a record of this game, or is damaged past reading, is not read and is
    // counted as skipped.
    void notRead_data() {
        std::array<TScoreSheet, SeatCount + 1> sheets{};
        const QString text = RecordText(Played(1, "HCCC", {"Anna"}, At(0), sheets));
        QStringList lines = text.split('\n');
        QString junk;
        // Since 7 and 256 share no factor, the 255 characters are all different and run from 2 to
        // 256. None is NUL, which would be turned down for another reason.
        for (int byte = 1; byte < 256; ++byte)
            junk += QChar(byte * 7 % 256 + 1);
        QString cut = lines.mid(0, 40).join('\n') + '\n' + lines[40].left(lines[40].size() / 2);
        QString otherVersion = text;
        otherVersion.replace("# Quobble game record 2", "# Quobble game record 3");
        QString nul = text;
        nul.insert(text.indexOf("\nseat 2"), QChar(0));
        QString noStart = text;
        // The line goes together with its line break, so no blank line is left that could cause a
        // different error.
        noStart.remove(QRegularExpression("# started [^\n]*\n"));
        QString badLine = text;
        // Replaces the first such field by one of the same length, so the number of fields stays
        // right and only the action is wrong.
        badLine.replace(text.indexOf(" W "), 3, " X ");

        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("why"); // a part of what Why says
        QTest::newRow("empty") << QString() << "no record header";
        QTest::newRow("junk") << junk << "not a record";
        QTest::newRow("a choices file") << "[Choices]\nLevel2=meister\n"
                                        << "not a record";
        QTest::newRow("another version") << otherVersion << "version";
        QTest::newRow("cut inside a line") << cut << "line 41: expected 23 fields";
        QTest::newRow("a NUL byte") << nul << NulByteError;
        QTest::newRow("no start") << noStart << "no start";
        QTest::newRow("an unknown action") << badLine << "not an action";
    }
    void notRead() {
        QFETCH(QString, text);
        QFETCH(QString, why);
        int asked = 0;
        const MoveTable moves = [this, &asked](const SeatSituation& situation) {
            ++asked;
            return play->Moves(situation);
        };
        const RecordGames games = GamesOfRecord(moves, text);
        QVERIFY(!games.Read);
        QVERIFY2(games.Why.contains(why), qPrintable(games.Why));
        QVERIFY(games.Persons.empty());
        QCOMPARE(asked, 0);
        History history;
        history.Add(games);
        QCOMPARE(history.Skipped, 1);
        QCOMPARE(history.Records, 0);
        QVERIFY(history.Persons.empty());
    }

    // A record cut short after a whole line is read: its persons are unfinished.
    void cutAfterALine() {
        std::array<TScoreSheet, SeatCount + 1> sheets{};
        const QString text = RecordText(Played(1, "HCCC", {"Anna"}, At(0), sheets));
        // Cuts behind the first line break at or after position 2000, so the last line stays
        // whole. If there were none, indexOf would give -1 and the text would be empty, which the
        // check of Read below would catch.
        const RecordGames games = GamesOfRecord(Moves(), text.left(text.indexOf('\n', 2000) + 1));
        QVERIFY2(games.Read, qPrintable(games.Why));
        History history;
        history.Add(games);
        QCOMPARE(history.Persons.at(0).Unfinished, 1);
        QCOMPARE(history.Persons.at(0).Count(), 0);
    }

    // Names of 29 characters in any script, emoji among them, stay exactly as recorded.
    void namesOfAnyScript() {
        // Each cut to 29 code points: an emoji is two UTF-16 units and still one character.
        QStringList names;
        for (const char* text :
             {"Ἀριστοτέλης Νικομάχου Σταγιρίτης",
              "山田花子と鈴木一郎と佐藤次郎と高橋三郎と伊藤四郎と渡辺五郎と",
              "😀🎲🎲🎲🎲🎲🎲🎲🎲🎲🎲🎲🎲🎲🎲🎲🎲🎲🎲🎲🎲🎲🎲🎲🎲🎲🎲🎲👍👍👍", "محمد بن عبد الله بن عبد المطلب"}) {
            // Counted and cut in code points, because cutting the QString itself at 29 could split
            // an emoji between its two units.
            const QList<uint> characters = QString::fromUtf8(text).toUcs4();
            QVERIFY(characters.size() >= 29);
            names << QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()),
                                       29);
        }
        // Makes sure the emoji name really has more units than characters; otherwise it would not
        // test the difference.
        QVERIFY(names[2].size() > 29);
        std::array<TScoreSheet, SeatCount + 1> sheets{};
        const RecordGames games = Valued(Played(6, "HHHH", names, At(0), sheets));
        QVERIFY2(games.Read, qPrintable(games.Why));
        History history;
        history.Add(games);
        QCOMPARE(history.Persons.size(), std::size_t(4));
        for (int p = 1; p <= SeatCount; ++p) {
            const PersonHistory* person = Person(history, names[p - 1]);
            QVERIFY(person);
            QCOMPARE(person->Count(), 1);
            QCOMPARE(person->Games[0].Points, sheets[p][Cell::Points]);
        }
        // Strictly smaller also rules out two entries with the same name. The comparison goes by
        // character code, not by locale.
        for (std::size_t i = 1; i < history.Persons.size(); ++i)
            QVERIFY(QString::compare(history.Persons[i - 1].Name, history.Persons[i].Name) < 0);
    }

    // Games begun at the same time keep the order they were added in.
    void tiesKeepTheirOrder() {
        std::array<TScoreSheet, SeatCount + 1> sheets{};
        History history;
        // Anna sits in a different seat each time, so the seat tells which game is which; the
        // sheets are overwritten and not looked at.
        history.Add(Valued(Played(1, "HCCC", {"Anna"}, At(5), sheets)));
        history.Add(Valued(Played(2, "CHCC", {"Anna"}, At(5), sheets)));
        history.Add(Valued(Played(3, "CCHC", {"Anna"}, At(1), sheets)));
        history.Add(Valued(Played(4, "CCCH", {"Anna"}, At(5), sheets)));
        QList<int> seats;
        for (const PersonGame& game : history.Persons.at(0).Games)
            seats << game.Seat;
        // Only the game from At(1) moves to the front; the three from At(5) follow as added,
        // although an older game came in between them.
        QCOMPARE(seats, QList<int>({3, 1, 2, 4}));
    }

    // A record of computer seats alone is read and asks the table nothing.
    void computerSeatsAreNoPersons() {
        std::array<TScoreSheet, SeatCount + 1> sheets{};
        int asked = 0;
        const MoveTable moves = [this, &asked](const SeatSituation& situation) {
            ++asked;
            return play->Moves(situation);
        };
        // The seat that plays perfectly is no person either, so the empty list of names is enough.
        const RecordGames games =
            GamesOfRecord(moves, RecordText(Played(1, "CCPC", {}, At(0), sheets)));
        QVERIFY(games.Read);
        QVERIFY(games.Persons.empty());
        QCOMPARE(asked, 0);
        History history;
        history.Add(games);
        QCOMPARE(history.Records, 1);
        QVERIFY(history.Persons.empty());
    }

    // What the table throws passes through to the caller.
    void tableFailurePassesThrough() {
        std::array<TScoreSheet, SeatCount + 1> sheets{};
        const QString text = RecordText(Played(1, "HCCC", {"Anna"}, At(0), sheets));
        int asked = 0;
        const MoveTable failing = [this, &asked](const SeatSituation& situation) {
            // The 30th call comes in the middle of the valuing, when part of the game has already
            // been worked out.
            if (++asked == 30)
                throw std::runtime_error("the table failed");
            return play->Moves(situation);
        };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, GamesOfRecord(failing, text));
        // Exactly 30 calls: after the failure the table is neither asked again nor asked about the
        // remaining decisions.
        QCOMPARE(asked, 30);
    }
};

// The guiless main sets up a QCoreApplication, so the test needs no display. The moc file is
// included below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(tst_History)
#include "tst_history.moc"
