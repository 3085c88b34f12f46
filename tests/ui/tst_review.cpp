#include "fakes.h"
#include "gametestmain.h"
#include "memoryrecords.h"
#include "memorystorage.h"
#include "uifakes.h"

#include "advicesource.h"
#include "computerplayer.h"
#include "game.h"
#include "gamewindow.h"
#include "highscores.h"
#include "nullview.h"
#include "random.h"
#include "record.h"
#include "review.h"
#include "startwindow.h"
#include "wording.h"

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>
#include <QThreadPool>
#include <QWheelEvent>
#include <QWindow>

#include <atomic>
#include <future>

// The review of the newest game on the start window: asked by a right click on the picture
// only, worked out off the GUI thread, and saying what it could not read.
class tst_Review : public QObject {
    Q_OBJECT

    struct Shelf : RecordShelf {
        QString Text;
        QString Reason;
        QString Lost;
        QString NewestRecord(QString& reason) override {
            reason = Reason;
            return Text;
        }
        QString LostRecord() override { return Lost; }
        QList<QByteArray> Records() override { return {}; }
        QString Record(const QByteArray&, QString& reason) override {
            reason = Reason;
            return Text;
        }
    };

    // The real table of perfect play, handed out only once the test lets it.
    std::shared_ptr<const PerfectPlay> play;

    struct Start {
        ScriptedDialogs dialogs;
        MemoryStorage storage;
        HighscoreTable table{storage};
        SeededRandomSource random{1};
        NoPause pacer;
        Game game{random, pacer};
        Shelf shelf;
        std::promise<void> finish;
        std::shared_future<void> finished = finish.get_future().share();
        std::unique_ptr<AdviceSource> source;
        std::unique_ptr<TfrmStart> start;

        explicit Start(std::shared_ptr<const PerfectPlay> play, AdviceSource::Loader load = {}) {
            source = std::make_unique<AdviceSource>(
                [this, play](const std::atomic<bool>&) {
                    finished.wait();
                    return std::make_unique<const Adviser>(
                        [play](const SeatSituation& situation) { return play->Moves(situation); },
                        0);
                },
                std::move(load));
            start = std::make_unique<TfrmStart>(game, table, dialogs);
            start->SetRecordShelf(&shelf);
            start->SetAdviceSource(*source);
            start->show();
        }
        ~Start() {
            finish.set_value();
            start.reset();
        }
        QWidget* Find(const char* name) const {
            return start->findChild<QWidget*>(QLatin1String(name));
        }
        QString Text() const {
            auto* label = start->findChild<QLabel*>(QStringLiteral("lblReview"));
            return label ? label->text() : QString();
        }
    };

    // The record of a whole game of one person (played by the computer player's rules, the same
    // decisions a careless person might make) against three computer seats.
    static QString GameRecordText() {
        SeededRandomSource random{7};
        NoPause pacer;
        MemoryRecords records;
        Game game(random, pacer);
        SeatPlayers(game, "HCCC");
        Edit(game)->Players[1].Name = QStringLiteral("Anna");
        game.SetRecordSink(&records);
        ComputerPlayer computer;
        game.NewGame();
        while (game.Round() != RoundGameOver)
            game.PlayComputerTurn(computer);
        return RecordText(records.Kept.front());
    }

private slots:
    void initTestCase() { play = PerfectPlay::Build(); }

    void noRecordYet() {
        Start start(play);
        QVERIFY(!start.Find("pnlReview")); // nothing made before it is asked for
        QTest::mousePress(start.Find("imgBack"), Qt::RightButton, {}, QPoint(20, 300));
        QWidget* panel = start.Find("pnlReview");
        QVERIFY(panel && panel->isVisible());
        QTRY_VERIFY(start.Text().startsWith("Noch kein Spiel aufgezeichnet"));
        QTest::mousePress(start.Find("sbtReviewOK"), Qt::LeftButton);
        QTest::mouseRelease(start.Find("sbtReviewOK"), Qt::LeftButton);
        QVERIFY(!panel->isVisible());
    }

    // Only a right click on the picture asks; the buttons keep acting on any button's
    // release, and a left click on the picture does nothing.
    void onlyTheRightClickOnThePicture() {
        Start start(play);
        QTest::mousePress(start.Find("imgBack"), Qt::LeftButton, {}, QPoint(20, 300));
        QVERIFY(!start.Find("pnlReview"));
        QTest::mousePress(start.Find("sbtHighscore"), Qt::RightButton);
        QTest::mouseRelease(start.Find("sbtHighscore"), Qt::RightButton);
        QVERIFY(start.Find("pnlHighscore")->isVisible());
        QVERIFY(!start.Find("pnlReview"));
        // While a panel covers the middle, the picture asks for nothing.
        QTest::mousePress(start.Find("imgBack"), Qt::RightButton, {}, QPoint(5, 5));
        QVERIFY(!start.Find("pnlReview"));
    }

    // How many lines of `text`, laid out at `width` in `font`, end inside a category's name of
    // two words or between a number and the word that counts it.
    static int BreaksInside(const QString& text, const QFont& font, int width) {
        static const QRegularExpression phrase(
            QStringLiteral("(kleine|große)[ \u00A0]Straße|\\d+(,\\d+)?[ \u00A0](Punkte?n?|"
                           "Entscheidungen)|Runde[ \u00A0]\\d+|\\d+\\.[ \u00A0]Wurf|"
                           "im[ \u00A0]Mittel[ \u00A0]\\d"));
        int inside = 0;
        for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
            QTextLayout layout(paragraph, font);
            QTextOption option;
            option.setWrapMode(QTextOption::WordWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            QList<int> ends;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                ends << line.textStart() + line.textLength();
            }
            layout.endLayout();
            for (auto match = phrase.globalMatch(paragraph); match.hasNext();) {
                const QRegularExpressionMatch m = match.next();
                for (int end : ends)
                    inside += end > m.capturedStart() && end < m.capturedEnd();
            }
        }
        return inside;
    }

    // Anna's points in the game GameRecordText gives, as the game counted them.
    static QString AnnasPoints() {
        std::array<TScoreSheet, SeatCount + 1> sheets{};
        QString error;
        if (!ReplayRecord(ReadRecord(GameRecordText()).Record, sheets, error))
            qFatal("the record does not play through: %s", qPrintable(error));
        return QStringLiteral("Anna: ") + Unbroken(PointsWord(sheets[1][Cell::Points]));
    }

    // "wird berechnet …" until the table is ready, then the review in its place.
    void reviewOfTheNewestGame() {
        Start start(play);
        start.shelf.Text = GameRecordText();
        start.start->ShowReview();
        QCOMPARE(start.Text(), QStringLiteral("Die Analyse wird berechnet …"));
        // The record is read, and the table still computed: the panel says so, in place.
        QTRY_VERIFY(start.source->Started());
        QCOMPARE(start.Text(), QStringLiteral("Die Analyse wird berechnet …"));
        start.finish.set_value();
        start.finish = std::promise<void>(); // the destructor's set_value goes here
        QTRY_VERIFY(start.Text().startsWith("Anna: "));
        const QStringList lines = start.Text().split('\n');
        QVERIFY(lines.size() >= 3);
        // A finished game: the points told apart, for the person and each computer seat, which
        // is named with its level.
        const QString expected =
            " = " + Unbroken(DecimalPoints(play->NewSeatValue()) + " erwartet") + " ";
        QVERIFY2(lines[0].startsWith(AnnasPoints() + expected), qPrintable(lines[0]));
        QVERIFY2(lines[0].endsWith(Unbroken(" durch Entscheidungen")), qPrintable(lines[0]));
        QVERIFY2(lines[1].startsWith("je Entscheidung: "), qPrintable(lines[1]));
        QVERIFY2(lines[2].startsWith("Entscheidungen ab 0,1\u00A0Punkten Verlust, die teuerste "
                                     "zuerst"),
                 qPrintable(lines[2]));
        // Every costly decision, the costliest first, each in three lines: the dice as the
        // game writes dice, what was played, what was best, both with their worth.
        const RecordReading reading = ReadRecord(GameRecordText());
        const RecordReview review =
            ReviewRecord([this](const SeatSituation& situation) { return play->Moves(situation); },
                         reading.Record);
        std::vector<const ReviewedDecision*> costly;
        for (const ReviewedDecision& decision : review.Decisions)
            if (decision.Decision.Seat == 1 && decision.Loss >= 0.05)
                costly.push_back(&decision);
        QVERIFY(costly.size() > 3); // more than the panel has room for at once
        std::stable_sort(costly.begin(), costly.end(),
                         [](auto* a, auto* b) { return a->Loss > b->Loss; });
        // The person's three lines and the decisions, a blank line, the computer seats'.
        QCOMPARE(lines.size(), 3 + 3 * int(costly.size()) + 1 + (SeatCount - 1));
        for (std::size_t i = 0; i < costly.size(); ++i) {
            const ReviewedDecision& decision = *costly[i];
            const SeatSituation& situation = decision.Decision.Situation;
            const QString dice = FaceList(situation.Dice, AllDice);
            QCOMPARE(lines[3 + 3 * int(i)], QStringLiteral("Runde\u00A0%1, %2.\u00A0Wurf: %3 (−%4)")
                                                .arg(situation.Round)
                                                .arg(ThrowsPerTurn - situation.ThrowsLeft)
                                                .arg(dice, DecimalPoints(decision.Loss)));
            const QString played = lines[4 + 3 * int(i)];
            const QString best = lines[5 + 3 * int(i)];
            QVERIFY2(played.startsWith("  gespielt: ") &&
                         played.endsWith(", im\u00A0Mittel\u00A0" + DecimalPoints(decision.Value)),
                     qPrintable(played));
            QVERIFY2(
                best.startsWith("  besser: ") &&
                    best.endsWith(", im\u00A0Mittel\u00A0" + DecimalPoints(decision.BestValue)),
                qPrintable(best));
        }
        for (int seat = 2; seat <= SeatCount; ++seat) {
            const QString line = lines.value(lines.size() - 1 - SeatCount + seat);
            QVERIFY2(line.startsWith(QStringLiteral("Spieler %1 (Computer, Normal): ").arg(seat)) &&
                         line.contains("\u00A0Punkte" + expected) &&
                         line.endsWith("\u00A0Punkte je Entscheidung"),
                     qPrintable(start.Text()));
        }
    }

    // A stored table that fails under the review: the panel says that the analysis is
    // computed and why, and the review follows from the computed table, which alone is
    // asked from then on.
    void storedTableFailingUnderTheReview() {
        int storedAsked = 0;
        Start start(play, [&storedAsked](TableFault&) {
            return std::make_unique<const Adviser>(
                [&storedAsked](const SeatSituation&) -> std::vector<PerfectMove> {
                    ++storedAsked;
                    TableFault changed;
                    changed.What = TableFault::Kind::Changed;
                    // No text: the panel takes the cause from the source, not from the failure.
                    throw PerfectPlay::ReadFailure(changed);
                },
                0);
        });
        start.shelf.Text = GameRecordText();
        start.start->ShowReview();
        QTRY_COMPARE(start.Text(),
                     QStringLiteral("Die Analyse wird berechnet …\n\nDie gespeicherte Tabelle des "
                                    "besten Spiels ist nicht verwendbar: Die Datei wurde während "
                                    "des Spiels verändert."));
        QCOMPARE(storedAsked, 1);
        start.finish.set_value();
        start.finish = std::promise<void>(); // the destructor's set_value goes here
        QTRY_VERIFY(start.Text().startsWith("Anna: "));
        QVERIFY(
            start.Text().startsWith(AnnasPoints() + " = " + DecimalPoints(play->NewSeatValue())));
        QCOMPARE(storedAsked, 1);
    }

    // The start window closed (the program ends) while the record is valued: the window
    // waits for its worker, whose question under way is answered before the window is gone,
    // and which asks the table nothing more.
    void closedWhileTheReviewIsValued() {
        std::promise<void> answer; // the table's first answer waits for the test
        std::shared_future<void> answered = answer.get_future().share();
        std::atomic<int> questions{0};
        std::atomic<bool> firstAnswered{false};
        std::atomic<bool> gone{false};
        std::atomic<int> askedWhenGone{0};
        const auto table = [&](TableFault&) {
            return std::make_unique<const Adviser>(
                [&, play = play](const SeatSituation& situation) {
                    if (gone)
                        ++askedWhenGone;
                    const bool first = questions++ == 0;
                    if (first)
                        answered.wait();
                    std::vector<PerfectMove> moves = play->Moves(situation);
                    if (first)
                        firstAnswered = true;
                    return moves;
                },
                0);
        };
        auto start = std::make_unique<Start>(play, table);
        start->shelf.Text = GameRecordText();
        start->start->ShowReview();
        QTRY_VERIFY(questions > 0); // the record is read, and its valuing has begun
        QCOMPARE(start->Text(), QStringLiteral("Die Analyse wird berechnet …"));
        answer.set_value();
        start.reset();
        QVERIFY(firstAnswered);
        gone = true;
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(askedWhenGone.load(), 0);
    }

    // The panel closed and asked again while the record is valued: the valuing under way
    // stops at its next question to the table, and the review that follows answers the second
    // request.
    void askedAgainWhileTheReviewIsValued() {
        std::promise<void> answer;
        std::shared_future<void> answered = answer.get_future().share();
        std::atomic<int> questions{0};
        Start start(play, [&](TableFault&) {
            return std::make_unique<const Adviser>(
                [&, play = play](const SeatSituation& situation) {
                    if (questions++ == 0)
                        answered.wait();
                    return play->Moves(situation);
                },
                0);
        });
        start.shelf.Text = GameRecordText();
        start.start->ShowReview();
        QTRY_VERIFY(questions > 0);
        QTest::mousePress(start.Find("sbtReviewOK"), Qt::LeftButton);
        QTest::mouseRelease(start.Find("sbtReviewOK"), Qt::LeftButton);
        start.start->ShowReview();
        QCOMPARE(start.Text(), QStringLiteral("Die Analyse wird berechnet …"));
        answer.set_value();
        // The first valuing and the second reading of the record end without the event
        // loop; the second valuing waits for it.
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(questions.load(), 1);
        QTRY_VERIFY(start.Text().startsWith("Anna: "));
        QVERIFY(start.Text().split('\n').value(0).startsWith(AnnasPoints() + " = "));
        QVERIFY(questions > 1);
    }

    // Through the real windows: a person's clicks on the dice decide nothing, "Würfeln"
    // decides the hold, a click on a cell is the write, the computer seats' turns are
    // lines too, and "Spiel beenden" keeps the record as abandoned.
    void windowsRecordThePersonsDecisions() {
        Start start(play);
        MemoryRecords records;
        start.game.SetRecordSink(&records);
        start.start->SetComputerDelay(0);
        const auto release = [&start](QWidget* widget) {
            QTest::mousePress(widget, Qt::LeftButton);
            QTest::mouseRelease(widget, Qt::LeftButton);
        };
        release(start.Find("sbtNew"));
        release(start.Find("sbtOK"));
        TfrmGame* window = start.start->frmGame();
        QVERIFY(window);
        const auto click = [window](const char* name) {
            QTest::mouseClick(window->findChild<QWidget*>(QLatin1String(name)), Qt::LeftButton);
        };
        click("sbtDice");
        click("imgD1");
        click("imgD2");
        click("imgD1"); // freed again: only die 2 is held when "Würfeln" is pressed
        click("sbtDice");
        click("lblP1Chance");
        while (window->ComputerTurnPending())
            QCoreApplication::processEvents();
        QCOMPARE(start.game.CurrPlayer(), 1);
        start.dialogs.AbandonAnswer = true;
        click("sbtEnd");

        QCOMPARE(records.Kept.size(), std::size_t(1));
        const GameRecord& record = records.Kept.front();
        QVERIFY(!record.Finished);
        QVERIFY(record.Players[1].Human && !record.Players[2].Human);
        QVERIFY(record.Decisions.size() >= 5); // the person's two, a write for each computer
        QCOMPARE(ActionText(record.Decisions[0].Move), QStringLiteral("H 2"));
        QCOMPARE(record.Decisions[0].Situation.ThrowsLeft, 2);
        QCOMPARE(ActionText(record.Decisions[1].Move), QStringLiteral("W 13"));
        QCOMPARE(record.Decisions[1].Situation.Dice[2], record.Decisions[0].Situation.Dice[2]);
        for (int seat = 2; seat <= SeatCount; ++seat) {
            int writes = 0;
            for (const RecordedDecision& decision : record.Decisions)
                writes += decision.Seat == seat && decision.Move.Action == TurnMove::Kind::Write;
            QCOMPARE(writes, 1);
        }
        std::array<TScoreSheet, SeatCount + 1> sheets{};
        QString error;
        QVERIFY2(ReplayRecord(record, sheets, error), qPrintable(error));
        for (int p = 1; p <= SeatCount; ++p)
            QCOMPARE(sheets[p], start.game.Sheets()[p]);
    }

    void whatCannotBeRead_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("shown");
        QTest::newRow("unreadable") << ""
                                    << "games/x.txt: Keine Berechtigung"
                                    << "Der letzte Spielverlauf ist unlesbar:\ngames/x.txt: "
                                       "Keine Berechtigung";
        QTest::newRow("the last game's record lost")
            << ""
            << ""
            << "Das letzte Spiel konnte nicht aufgezeichnet werden:\ngames/x.txt: "
               "Kein Platz mehr auf dem Datenträger";
        QTest::newRow("foreign") << "PK\x03\x04 not a record"
                                 << ""
                                 << "Der letzte Spielverlauf ist unlesbar: Es ist kein "
                                    "Verlauf dieses Spiels.";
    }
    void whatCannotBeRead() {
        QFETCH(QString, text);
        QFETCH(QString, reason);
        QFETCH(QString, shown);
        Start start(play);
        start.shelf.Text = text;
        start.shelf.Reason = reason;
        if (QTest::currentDataTag() == QByteArray("the last game's record lost")) {
            start.shelf.Text = GameRecordText(); // an older game's, not to be shown as the last
            start.shelf.Lost = "games/x.txt: Kein Platz mehr auf dem Datenträger";
        }
        start.finish.set_value();
        start.finish = std::promise<void>();
        start.start->ShowReview();
        QTRY_COMPARE(start.Text(), shown);
    }

    // A damaged record: the lines that can be read are reviewed, the rest are counted; the
    // game cannot be played through, so no points are named (it said "0 Punkte").
    void damagedRecord() {
        Start start(play);
        QString text = GameRecordText();
        text.replace(text.indexOf("\n1 -1"), 5, "\n1 -7"); // the person's first decision
        start.shelf.Text = text;
        start.finish.set_value();
        start.finish = std::promise<void>();
        start.start->ShowReview();
        QTRY_VERIFY(start.Text().startsWith("Anna\nVerlust zum besten Spiel: "));
        QVERIFY2(start.Text().endsWith("Eine Zeile des Verlaufs war unlesbar."),
                 qPrintable(start.Text()));
    }
};

QUOBBLE_TEST_MAIN(tst_Review)
#include "tst_review.moc"
