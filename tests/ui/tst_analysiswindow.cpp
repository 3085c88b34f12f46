#include "fakes.h"
#include "gametestmain.h"
#include "memoryrecords.h"
#include "memorystorage.h"
#include "uifakes.h"

#include "accessibility.h"
#include "advicesource.h"
#include "analysis.h"
#include "analysiswindow.h"
#include "computerplayer.h"
#include "coursechart.h"
#include "decisionlist.h"
#include "game.h"
#include "gamewindow.h"
#include "highscores.h"
#include "historyview.h"
#include "nullview.h"
#include "random.h"
#include "record.h"
#include "review.h"
#include "ruleswindow.h"
#include "situationline.h"
#include "startwindow.h"
#include "wording.h"
#include "yardstickchart.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QThreadPool>
#include <QWindow>

#include <atomic>
#include <future>
#include <map>

// The analysis of a recorded game, in a window of its own over the start window: asked by a
// right click on the picture or by A on the menu, worked out off the GUI thread, choosing
// among the kept records, and saying what it could not read.
class tst_AnalysisWindow : public QObject {
    Q_OBJECT

    // Kept records, newest first, each under its place as key.
    struct Shelf : RecordShelf {
        QStringList Texts;
        std::map<int, QString> Reasons; // by place: the record cannot be read
        QString Lost;
        QString NewestRecord(QString& reason) override {
            reason = Reasons.count(0) ? Reasons[0] : QString();
            return Texts.value(0);
        }
        QString LostRecord() override { return Lost; }
        QList<QByteArray> Records() override {
            QList<QByteArray> keys;
            for (int i = 0; i < Texts.size(); ++i)
                keys << QByteArray::number(i);
            return keys;
        }
        QString Record(const QByteArray& key, QString& reason) override {
            const int at = key.toInt();
            reason = Reasons.count(at) ? Reasons[at] : QString();
            return reason.isEmpty() ? Texts.value(at) : QString();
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
            Ready();
            start.reset();
        }
        // The table is ready.
        void Ready() {
            if (!ready) {
                finish.set_value();
                ready = true;
            }
        }
        bool ready = false;
        QWidget* Find(const char* name) const {
            return start->findChild<QWidget*>(QLatin1String(name));
        }
        template <class T>
        T* Find(const char* name) const {
            return start->findChild<T*>(QLatin1String(name));
        }
        AnalysisWindow* Window() const { return start->frmAnalysis(); }
        QString Summary() const {
            auto* label = Find<QLabel>("lblSummary");
            return label ? label->text() : QString();
        }
        QString GameTitle() const { return Find<QLabel>("lblGame")->text(); }
        DecisionList* List() const { return Find<DecisionList>("lstDecisions"); }
        CourseChart* Chart() const { return Find<CourseChart>("chtCourse"); }
        void Release(const char* name) const {
            QTest::mousePress(Find(name), Qt::LeftButton);
            QTest::mouseRelease(Find(name), Qt::LeftButton);
        }
        // Opens the analysis and waits until it shows what it found.
        void OpenAndWait() {
            start->ShowAnalysis();
            QSignalSpy shown(Window(), &AnalysisWindow::shown);
            QTRY_VERIFY(shown.count() > 0);
        }
        // A key pressed and let go, through the window system's handle of `window`, as a
        // keyboard sends it: the window gives it to its focused control.
        static void KeyTo(QWidget* window, int key) {
            const QString text = key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde
                                     ? QString(QChar(key)).toLower()
                                     : QString();
            for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent event(type, key, Qt::NoModifier, text);
                QCoreApplication::sendEvent(window->windowHandle(), &event);
            }
        }
        void Key(int key) const { KeyTo(Window(), key); }
        void StartKey(int key) const { KeyTo(start.get(), key); }
    };

    // The record of a whole game of one person (played by the computer player's rules, the same
    // decisions a careless person might make) against three computer seats, `abandonAfter`
    // turns long where it is not 0.
    static QString GameRecordText(int seed = 7, int abandonAfter = 0,
                                  const QString& name = QStringLiteral("Anna")) {
        SeededRandomSource random{std::uint64_t(seed)};
        NoPause pacer;
        MemoryRecords records;
        Game game(random, pacer);
        SeatPlayers(game, "HCCC");
        Edit(game)->Players[1].Name = name;
        game.SetRecordSink(&records);
        ComputerPlayer computer;
        game.NewGame();
        for (int turns = 0; game.Round() != RoundGameOver; ++turns) {
            if (abandonAfter > 0 && turns == abandonAfter) {
                game.Abandon();
                break;
            }
            game.PlayComputerTurn(computer);
        }
        return RecordText(records.Kept.front());
    }

    MoveTable Moves() const {
        return [this](const SeatSituation& situation) { return play->Moves(situation); };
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

private slots:
    void initTestCase() { play = PerfectPlay::Build(); }

    void noRecordYet() {
        Start start(play);
        QVERIFY(!start.Window()); // nothing made before it is asked for
        QTest::mousePress(start.Find("imgBack"), Qt::RightButton, {}, QPoint(20, 300));
        QVERIFY(start.Window() && start.Window()->isVisible());
        QVERIFY(start.Window()->isWindow());
        QTRY_VERIFY(start.Summary().startsWith("Noch kein Spiel aufgezeichnet"));
        QCOMPARE(start.Window()->RecordCount(), 0);
        start.Release("sbtAnalysisOK");
        QVERIFY(!start.Window()->isVisible());
    }

    // Only a right click on the picture asks; the buttons keep acting on any button's
    // release, and a left click on the picture does nothing.
    void onlyTheRightClickOnThePicture() {
        Start start(play);
        QTest::mousePress(start.Find("imgBack"), Qt::LeftButton, {}, QPoint(20, 300));
        QVERIFY(!start.Window());
        QTest::mousePress(start.Find("sbtHighscore"), Qt::RightButton);
        QTest::mouseRelease(start.Find("sbtHighscore"), Qt::RightButton);
        QVERIFY(start.Find("pnlHighscore")->isVisible());
        QVERIFY(!start.Window());
        // While a panel covers the middle, the picture asks for nothing, nor does A.
        QTest::mousePress(start.Find("imgBack"), Qt::RightButton, {}, QPoint(5, 5));
        start.StartKey(Qt::Key_A);
        QVERIFY(!start.Window());
    }

    // A on the menu opens the analysis as the right click does; in a name field it is a letter.
    void openedByTheKeyA() {
        Start start(play);
        start.shelf.Texts = {GameRecordText()};
        start.Ready();
        start.Release("sbtNew");
        auto* name = start.Find<QLineEdit>("edtName1");
        name->setFocus();
        start.StartKey(Qt::Key_A);
        QVERIFY2(name->text().endsWith('a'), qPrintable(name->text()));
        QVERIFY(!start.Window());
        start.Release("sbtCancel");
        start.StartKey(Qt::Key_A);
        QVERIFY(start.Window() && start.Window()->isVisible());
        QTRY_VERIFY(start.Summary().startsWith("Anna: "));
    }

    // While it stands, the analysis takes every key: the menu under it never acts, and Escape
    // or Return closes it; the window's own "OK" too.
    void keysStayInTheWindow_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("closer");
        QTest::newRow("Down, Down, Escape")
            << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Space} << int(Qt::Key_Escape);
        QTest::newRow("Tab, Down three times, Return")
            << QList<int>{Qt::Key_Tab, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}
            << int(Qt::Key_Return);
        QTest::newRow("letters, Enter")
            << QList<int>{Qt::Key_A, Qt::Key_N, Qt::Key_H} << int(Qt::Key_Enter);
    }
    void keysStayInTheWindow() {
        QFETCH(QList<int>, keys);
        QFETCH(int, closer);
        Start start(play);
        start.shelf.Texts = {GameRecordText()};
        start.Ready();
        QSignalSpy end(start.start.get(), &TfrmStart::endRequested);
        start.OpenAndWait();
        for (int key : keys) {
            start.Key(key);
            QVERIFY(start.Window()->isVisible());
        }
        QVERIFY(!start.Find("pnlHighscore")->isVisible());
        QVERIFY(!start.Find("pnlNewGame")->isVisible());
        QCOMPARE(end.count(), 0);
        start.Key(closer);
        QVERIFY(!start.Window()->isVisible());
        QVERIFY(!start.Find("pnlHighscore")->isVisible());
        QVERIFY(!start.Find("pnlNewGame")->isVisible());
        QCOMPARE(end.count(), 0);
        start.start->ShowAnalysis();
        QVERIFY(start.Window()->isVisible());
        start.Release("sbtAnalysisOK");
        QVERIFY(!start.Window()->isVisible());
    }

    // While it stands, a click on the start window under it does nothing: not on the menu,
    // not on the picture.
    void clicksDoNotReachTheStartWindow() {
        Start start(play);
        start.shelf.Texts = {GameRecordText()};
        start.Ready();
        QSignalSpy end(start.start.get(), &TfrmStart::endRequested);
        start.OpenAndWait();
        QSignalSpy shown(start.Window(), &AnalysisWindow::shown);
        QWindow* under = start.start->windowHandle();
        for (const char* name : {"sbtHighscore", "sbtNew", "sbtEnd"}) {
            const QPoint at = start.Find(name)->geometry().center();
            QTest::mousePress(under, Qt::LeftButton, {}, at);
            QTest::mouseRelease(under, Qt::LeftButton, {}, at);
        }
        QTest::mousePress(under, Qt::RightButton, {}, QPoint(20, 300));
        QTest::mouseRelease(under, Qt::RightButton, {}, QPoint(20, 300));
        QVERIFY(!start.Find("pnlHighscore")->isVisible());
        QVERIFY(!start.Find("pnlNewGame")->isVisible());
        QCOMPARE(end.count(), 0);
        QCOMPARE(shown.count(), 0); // the right click asked for nothing again
        QVERIFY(start.Window()->isVisible());
        // Once it is closed, the same click acts.
        start.Key(Qt::Key_Escape);
        const QPoint at = start.Find("sbtHighscore")->geometry().center();
        QTest::mousePress(under, Qt::LeftButton, {}, at);
        QTest::mouseRelease(under, Qt::LeftButton, {}, at);
        QVERIFY(start.Find("pnlHighscore")->isVisible());
    }

    // "wird berechnet …" until the table is ready, then the analysis in its place: every
    // seat's points told apart, the course, the yardstick and the person's decisions.
    void analysisOfTheNewestGame() {
        Start start(play);
        start.shelf.Texts = {GameRecordText()};
        start.start->ShowAnalysis();
        QCOMPARE(start.Summary(), QStringLiteral("Die Analyse wird berechnet …"));
        // The record is read, and the table still computed: the window says so, in place.
        QTRY_VERIFY(start.source->Started());
        QCOMPARE(start.Summary(), QStringLiteral("Die Analyse wird berechnet …"));
        start.Ready();
        QTRY_VERIFY(start.Summary().startsWith("Anna: "));
        const QStringList lines = start.Summary().split("\n\n");
        QCOMPARE(lines.size(), SeatCount);
        const QString expected =
            " = " + Unbroken(DecimalPoints(play->NewSeatValue()) + " erwartet") + " ";
        QVERIFY2(lines[0].startsWith(AnnasPoints() + expected), qPrintable(lines[0]));
        for (int seat = 2; seat <= SeatCount; ++seat)
            QVERIFY2(lines[seat - 1].startsWith(
                         QStringLiteral("Spieler %1 (Computer, Normal): ").arg(seat)) &&
                         lines[seat - 1].contains(expected) &&
                         lines[seat - 1].endsWith(Unbroken(" durch Entscheidungen")),
                     qPrintable(lines[seat - 1]));
        // Wrapped in its box, no line parts a number from its unit.
        auto* summary = start.Find<QLabel>("lblSummary");
        QCOMPARE(BreaksInside(summary->text(), summary->font(), summary->width()), 0);
        QVERIFY(start.GameTitle().startsWith("Spiel vom 16.12.2026, 13:52 Uhr (1 von 1)"));

        // The course of each seat, read as text: from the start's value to its points.
        const GameAnalysis analysis = AnalyseRecord(Moves(), GameRecordText());
        const QStringList figures = start.Chart()->Figures().split('\n');
        QCOMPARE(figures.size(), SeatCount);
        QCOMPARE(start.Chart()->accessibleDescription(), start.Chart()->Figures());
        for (int seat = 1; seat <= SeatCount; ++seat) {
            const QString name = analysis.Record.Players[seat].Name;
            QCOMPARE(figures[seat - 1], CourseWords(name, analysis.Seats[std::size_t(seat)]));
            QVERIFY2(figures[seat - 1].startsWith(name + ": Start " +
                                                  DecimalPoints(play->NewSeatValue()) +
                                                  ", nach Runde 1 "),
                     qPrintable(figures[seat - 1]));
            QVERIFY(figures[seat - 1].endsWith(", Ende " +
                                               PointsWord((*analysis.Points)[std::size_t(seat)])));
        }
        // Every decision of the person, in game order, the first selected and marked.
        const std::vector<int> order = PersonDecisions(analysis, DecisionOrder::Game);
        QCOMPARE(start.List()->Count(), int(order.size()));
        QCOMPARE(start.List()->SelectedDecision(), order.front());
        QCOMPARE(start.Chart()->MarkedDecision(), order.front());
        const QString first = DecisionWords(analysis, analysis.Review.Decisions[order.front()]);
        QCOMPARE(start.Find<QLabel>("lblDecision")->text(), first);
        QCOMPARE(start.List()->accessibleName(),
                 QStringLiteral("Entscheidungen, 1 von %1: %2").arg(order.size()).arg(first));
        // The yardstick: the person beside the computer seats and perfect play.
        const QStringList sticks =
            start.Find<YardstickChart>("chtYardstick")->Figures().split('\n');
        QCOMPARE(sticks.size(), 4);
        QCOMPARE(sticks[0], "Anna: " + PerDecisionWords(analysis.Review.Seats[1].MeanLoss()));
        QVERIFY(sticks[1].startsWith("Computer in diesem Spiel: "));
        QCOMPARE(sticks[2], QStringLiteral("Computer (Normal) im Mittel: 1,22\u00A0Punkte "
                                           "je Entscheidung"));
        QCOMPARE(sticks[3], QStringLiteral("perfektes Spiel: 0,00\u00A0Punkte je Entscheidung"));
        QVERIFY(start.Window()->LastShownMilliseconds() >= 0);
        // What a screen reader gets through the accessibility interfaces.
        QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(start.Chart());
        QCOMPARE(chart->text(QAccessible::Description), start.Chart()->Figures());
        QVERIFY(!chart->text(QAccessible::Name).isEmpty());
        QAccessibleInterface* listed = QAccessible::queryAccessibleInterface(start.List());
        QCOMPARE(listed->role(), QAccessible::List);
        QCOMPARE(listed->text(QAccessible::Description), first);
    }

    // The keys and the mouse move over the decisions; the chart marks the one selected; S and
    // the order's button switch between game order and the costliest first.
    void browsingTheDecisions() {
        Start start(play);
        start.shelf.Texts = {GameRecordText()};
        start.Ready();
        start.OpenAndWait();
        const GameAnalysis analysis = AnalyseRecord(Moves(), GameRecordText());
        const std::vector<int> game = PersonDecisions(analysis, DecisionOrder::Game);
        const std::vector<int> costliest = PersonDecisions(analysis, DecisionOrder::Costliest);
        DecisionList* list = start.List();
        const auto selected = [&] {
            QCOMPARE(start.Chart()->MarkedDecision(), list->SelectedDecision());
            QCOMPARE(start.Find<QLabel>("lblDecision")->text(),
                     DecisionWords(analysis, analysis.Review.Decisions[list->SelectedDecision()]));
        };
        start.Key(Qt::Key_Down);
        start.Key(Qt::Key_Down);
        QCOMPARE(list->SelectedDecision(), game[2]);
        selected();
        start.Key(Qt::Key_Up);
        QCOMPARE(list->SelectedDecision(), game[1]);
        start.Key(Qt::Key_End);
        QCOMPARE(list->SelectedDecision(), game.back());
        selected();
        start.Key(Qt::Key_Down); // the last stays selected
        QCOMPARE(list->SelectedDecision(), game.back());
        start.Key(Qt::Key_Home);
        QCOMPARE(list->SelectedDecision(), game.front());
        // A click on the third row.
        QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(200, 2 * DecisionList::RowHeight + 5));
        QCOMPARE(list->SelectedDecision(), game[2]);
        selected();
        // The costliest first, by the key and back by the button.
        start.Key(Qt::Key_S);
        QCOMPARE(start.Window()->Order(), DecisionOrder::Costliest);
        QCOMPARE(list->Count(), int(costliest.size()));
        QCOMPARE(list->SelectedDecision(), costliest.front());
        QVERIFY(analysis.Review.Decisions[costliest.front()].Loss > 0);
        selected();
        start.Key(Qt::Key_Down);
        QCOMPARE(list->SelectedDecision(), costliest[1]);
        QVERIFY(
            qobject_cast<QAbstractButton*>(start.Find("sbtOrder"))->text().contains("teuerste"));
        start.Release("sbtOrder");
        QCOMPARE(start.Window()->Order(), DecisionOrder::Game);
        QCOMPARE(list->SelectedDecision(), game.front());
    }

    // The newest finished game shows first; Page Down and "Älteres Spiel" go to older records,
    // Page Up and "Neueres Spiel" to newer ones; an abandoned game is marked so.
    void choosingAmongTheRecords() {
        Start start(play);
        const QString abandoned = GameRecordText(11, 9);
        QVERIFY(!ReadRecord(abandoned).Record.Finished);
        QString older = GameRecordText(5);
        older.replace("started 2026-12-16T13:52:11", "started 2026-12-15T09:05:00");
        start.shelf.Texts = {abandoned, GameRecordText(), older};
        start.Ready();
        start.OpenAndWait();
        QCOMPARE(start.Window()->RecordShown(), 1);
        QCOMPARE(start.Window()->RecordCount(), 3);
        QCOMPARE(start.GameTitle(), QStringLiteral("Spiel vom 16.12.2026, 13:52 Uhr (2 von 3)"));
        QVERIFY(start.Summary().startsWith(AnnasPoints()));

        QSignalSpy shown(start.Window(), &AnalysisWindow::shown);
        start.Key(Qt::Key_PageUp);
        QTRY_COMPARE(shown.count(), 1);
        QCOMPARE(start.Window()->RecordShown(), 0);
        QCOMPARE(start.GameTitle(),
                 QStringLiteral("Spiel vom 16.12.2026, 13:52 Uhr, abgebrochen (1 von 3)"));
        QVERIFY2(start.Summary().startsWith("Abgebrochenes Spiel vom 16.12.2026, 13:52 Uhr."),
                 qPrintable(start.Summary()));
        QVERIFY(start.Summary().contains("nicht zu Ende gespielt"));
        QVERIFY(start.Chart()->Figures().contains(", nicht zu Ende gespielt"));
        QVERIFY(!start.Find("sbtNewer")->isVisible() && start.Find("sbtOlder")->isVisible());
        start.Key(Qt::Key_PageUp); // there is no newer one
        QCOMPARE(start.Window()->RecordShown(), 0);

        start.Release("sbtOlder");
        QTRY_COMPARE(shown.count(), 2);
        start.Key(Qt::Key_PageDown);
        QTRY_COMPARE(shown.count(), 3);
        QCOMPARE(start.Window()->RecordShown(), 2);
        QCOMPARE(start.GameTitle(), QStringLiteral("Spiel vom 15.12.2026, 09:05 Uhr (3 von 3)"));
        QVERIFY(!start.Find("sbtOlder")->isVisible() && start.Find("sbtNewer")->isVisible());
        start.Release("sbtNewer");
        QTRY_COMPARE(shown.count(), 4);
        QCOMPARE(start.Window()->RecordShown(), 1);
    }

    // A record kept while the window stands shows when it is opened again.
    void recordKeptWhileOpen() {
        Start start(play);
        start.shelf.Texts = {GameRecordText()};
        start.Ready();
        start.OpenAndWait();
        QCOMPARE(start.Window()->RecordCount(), 1);
        QString newer = GameRecordText(5, 0, "Bert");
        newer.replace("started 2026-12-16T13:52:11", "started 2026-12-17T10:00:00");
        start.shelf.Texts.prepend(newer);
        start.Key(Qt::Key_Escape);
        start.OpenAndWait();
        QCOMPARE(start.Window()->RecordCount(), 2);
        QCOMPARE(start.Window()->RecordShown(), 0);
        QVERIFY(start.Summary().startsWith("Bert: "));
    }

    // Names of the longest length in any script, with emoji: whole for the screen reader, cut
    // to their room in the legend and the list, which draw them.
    void longNames() {
        const QString name = QStringLiteral("Ἀλέξανδρος 🎲🎲 Мария-Лёвенш 李王");
        QCOMPARE(FitName(name), name);
        Start start(play);
        start.shelf.Texts = {GameRecordText(7, 0, name)};
        start.Ready();
        start.OpenAndWait();
        QVERIFY2(start.Summary().startsWith(name + ": "), qPrintable(start.Summary()));
        QVERIFY(start.Chart()->Figures().startsWith(name + ": Start "));
        QVERIFY(start.List()->accessibleName().contains(": " + name + ", Runde 1, 1. Wurf"));
        QVERIFY(start.Find<YardstickChart>("chtYardstick")->Figures().startsWith(name + ": "));
        // Drawn, the legend's name is cut before the next seat's entry: the last pixels of
        // its room stay black.
        CourseChart* chart = start.Chart();
        QVERIFY(chart->fontMetrics().horizontalAdvance(name) > (chart->width() - 30) / SeatCount);
        const QImage image = chart->grab().toImage();
        const int room = (chart->width() - 30) / SeatCount;
        int lit = 0;
        for (int y = chart->height() - 18; y < chart->height(); ++y)
            for (int x = 30 + room - 3; x < 30 + room; ++x)
                lit += image.pixelColor(x * image.width() / chart->width(),
                                        y * image.height() / chart->height()) != QColor(Qt::black);
        QCOMPARE(lit, 0);
        // The same legend row does show the name's beginning.
        int shown = 0;
        for (int y = chart->height() - 18; y < chart->height(); ++y)
            for (int x = 30 + 18; x < 30 + 60; ++x)
                shown +=
                    image.pixelColor(x * image.width() / chart->width(),
                                     y * image.height() / chart->height()) != QColor(Qt::black);
        QVERIFY(shown > 0);
    }

    // A stored table that fails under the valuing: the window says that the analysis is
    // computed and why, and the analysis follows from the computed table, which alone is
    // asked from then on.
    void storedTableFailingUnderTheAnalysis() {
        int storedAsked = 0;
        Start start(play, [&storedAsked](TableFault&) {
            return std::make_unique<const Adviser>(
                [&storedAsked](const SeatSituation&) -> std::vector<PerfectMove> {
                    ++storedAsked;
                    TableFault changed;
                    changed.What = TableFault::Kind::Changed;
                    // No text: the window takes the cause from the source, not from the failure.
                    throw PerfectPlay::ReadFailure(changed);
                },
                0);
        });
        start.shelf.Texts = {GameRecordText()};
        start.start->ShowAnalysis();
        QTRY_COMPARE(start.Summary(),
                     QStringLiteral("Die Analyse wird berechnet …\n\nDie gespeicherte Tabelle des "
                                    "besten Spiels ist nicht verwendbar: Die Datei wurde während "
                                    "des Spiels verändert."));
        QCOMPARE(storedAsked, 1);
        start.Ready();
        QTRY_VERIFY(start.Summary().startsWith("Anna: "));
        QVERIFY(start.Summary().startsWith(AnnasPoints() + " = " +
                                           DecimalPoints(play->NewSeatValue())));
        QCOMPARE(storedAsked, 1);
    }

    // The start window closed (the program ends) while the record is valued: the window
    // waits for its worker, whose question under way is answered before the window is gone,
    // and which asks the table nothing more.
    void closedWhileTheRecordIsValued() {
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
        start->shelf.Texts = {GameRecordText()};
        start->start->ShowAnalysis();
        QTRY_VERIFY(questions > 0); // the record is read, and its valuing has begun
        QCOMPARE(start->Summary(), QStringLiteral("Die Analyse wird berechnet …"));
        answer.set_value();
        start.reset();
        QVERIFY(firstAnswered);
        gone = true;
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(askedWhenGone.load(), 0);
    }

    // The window closed and asked again while the record is valued: the valuing under way
    // stops at its next question to the table, and the analysis that follows answers the
    // second request.
    void askedAgainWhileTheRecordIsValued() {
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
        start.shelf.Texts = {GameRecordText()};
        start.start->ShowAnalysis();
        QTRY_VERIFY(questions > 0);
        start.Release("sbtAnalysisOK");
        start.start->ShowAnalysis();
        QCOMPARE(start.Summary(), QStringLiteral("Die Analyse wird berechnet …"));
        answer.set_value();
        // The first valuing and the second reading of the record end without the event
        // loop; the second valuing waits for it.
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(questions.load(), 1);
        QTRY_VERIFY(start.Summary().startsWith("Anna: "));
        QVERIFY(start.Summary().startsWith(AnnasPoints() + " = "));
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
                                    << "Dieser Spielverlauf ist unlesbar:\ngames/x.txt: "
                                       "Keine Berechtigung";
        QTest::newRow("foreign") << "PK\x03\x04 not a record"
                                 << ""
                                 << "Dieser Spielverlauf ist unlesbar: Es ist kein "
                                    "Verlauf dieses Spiels.";
    }
    void whatCannotBeRead() {
        QFETCH(QString, text);
        QFETCH(QString, reason);
        QFETCH(QString, shown);
        Start start(play);
        start.shelf.Texts = {text};
        if (!reason.isEmpty())
            start.shelf.Reasons[0] = reason;
        start.Ready();
        start.OpenAndWait();
        QCOMPARE(start.Summary(), shown);
        QCOMPARE(start.List()->Count(), 0);
        QVERIFY(start.Chart()->Figures().isEmpty());
    }

    // The last game's record could not be kept: the window says so, and shows the game
    // before it as what it is.
    void lastRecordLost() {
        Start start(play);
        start.shelf.Texts = {GameRecordText()};
        start.shelf.Lost = "games/x.txt: Kein Platz mehr auf dem Datenträger";
        start.Ready();
        start.OpenAndWait();
        QVERIFY2(start.Summary().startsWith("Das letzte Spiel konnte nicht aufgezeichnet werden: "
                                            "games/x.txt: Kein Platz mehr auf dem Datenträger\n"
                                            "Hier das Spiel davor.\n\n" +
                                            AnnasPoints()),
                 qPrintable(start.Summary()));
        start.shelf.Texts.clear();
        start.Key(Qt::Key_Escape);
        start.OpenAndWait();
        QCOMPARE(start.Summary(), QStringLiteral("Das letzte Spiel konnte nicht aufgezeichnet "
                                                 "werden:\ngames/x.txt: Kein Platz mehr auf dem "
                                                 "Datenträger"));
    }

    // A damaged record: the lines that can be read are valued, the rest are counted; the
    // game cannot be played through, so no points are named and no seat is told apart.
    void damagedRecord() {
        Start start(play);
        QString text = GameRecordText();
        text.replace(text.indexOf("\n1 -1"), 5, "\n1 -7"); // the person's first decision
        start.shelf.Texts = {text};
        start.Ready();
        start.OpenAndWait();
        QVERIFY2(start.Summary().startsWith("Anna: −"), qPrintable(start.Summary()));
        QVERIFY2(start.Summary().endsWith("\n\nEine Zeile des Verlaufs war unlesbar."),
                 qPrintable(start.Summary()));
        QVERIFY(start.Chart()->Figures().contains("nicht zu Ende gespielt"));
        QVERIFY(start.List()->Count() > 0);
    }

    // A finished game's record in which the person's last turns are missing: the seat could
    // not finish. Its course stops where its record does; the other seats are told apart.
    void seatThatCouldNotFinish() {
        Start start(play);
        const GameRecord whole = ReadRecord(GameRecordText()).Record;
        GameRecord cut = whole;
        cut.Decisions.erase(std::remove_if(cut.Decisions.begin(), cut.Decisions.end(),
                                           [](const RecordedDecision& d) {
                                               return d.Seat == 1 && d.Situation.Round >= 12;
                                           }),
                            cut.Decisions.end());
        QVERIFY(cut.Decisions.size() < whole.Decisions.size());
        QVERIFY(cut.Finished);
        start.shelf.Texts = {RecordText(cut)};
        start.Ready();
        start.OpenAndWait();
        const QStringList lines = start.Summary().split("\n\n");
        QVERIFY2(lines[0].startsWith("Anna: ") && lines[0].endsWith("nicht zu Ende gespielt"),
                 qPrintable(lines[0]));
        const QStringList figures = start.Chart()->Figures().split('\n');
        QVERIFY2(figures[0].contains(", zuletzt nach Runde 11 ") &&
                     !figures[0].contains("nach Runde 12") &&
                     figures[0].endsWith(", nicht zu Ende gespielt"),
                 qPrintable(figures[0]));
    }

    // The player's history on a page of its own: V shows it, read from the kept records, G
    // the game's analysis again; its list takes the arrows there, and the decisions do not
    // move under it.
    void historyPage() {
        Start start(play);
        start.shelf.Texts = {GameRecordText(7, 0, "Anna"), GameRecordText(8, 0, "Bea"),
                             QStringLiteral("no record at all")};
        start.Ready();
        start.OpenAndWait();
        auto* page = start.Find<HistoryView>("pnlHistory");
        QVERIFY(page && !page->isVisible());
        const int decision = start.List()->Selected();
        start.Key(Qt::Key_V);
        QVERIFY(page->isVisible() && !start.Find("pnlGame")->isVisible());
        QTRY_VERIFY(page->Message().isEmpty());
        QCOMPARE(page->Selected(), 0);
        start.Key(Qt::Key_Down);
        QCOMPARE(page->Selected(), 1);
        QCOMPARE(start.List()->Selected(), decision);
        QVERIFY(page->ShownName(1).startsWith(QLatin1String("Bea")));
        start.Key(Qt::Key_G);
        QVERIFY(!page->isVisible() && start.Find("pnlGame")->isVisible());
        start.Release("sbtHistoryPage");
        QVERIFY(page->isVisible());
        // A game kept while the window stood is in the history the next time it opens.
        start.shelf.Texts.prepend(GameRecordText(9, 0, "Cem"));
        start.Key(Qt::Key_Escape);
        start.OpenAndWait(); // opens on the game's analysis
        QVERIFY(start.Find("pnlGame")->isVisible() && !page->isVisible());
        start.Key(Qt::Key_V);
        QTRY_VERIFY(page->ShownName(2).startsWith(QLatin1String("Cem")));
    }

    // F1 shows the rules over the analysis; closing them leaves the analysis standing, with
    // its keys.
    void rulesOverTheAnalysis() {
        Start start(play);
        start.Ready();
        start.OpenAndWait();
        start.Key(Qt::Key_F1);
        auto* rules = start.Window()->findChild<RulesWindow*>();
        QVERIFY(rules && rules->isVisible());
        Start::KeyTo(rules, Qt::Key_Escape);
        QVERIFY(!rules->isVisible());
        QVERIFY(start.Window()->isVisible());
        start.Key(Qt::Key_V);
        QVERIFY(start.Find("pnlHistory")->isVisible());
    }

    // The window keeps the focus, so a screen reader is told what shows: the game and each
    // seat's points as the analysis opens, then every decision selected.
    void toldToAScreenReader() {
        QStringList told;
        Accessibility::SetAnnouncementListener(
            [&told](QWidget*, const QString& text) { told << text; });
        const auto stop = qScopeGuard([] { Accessibility::SetAnnouncementListener({}); });
        Start start(play);
        start.shelf.Texts = {GameRecordText()};
        start.Ready();
        start.OpenAndWait();
        QVERIFY2(told.size() >= 2, qPrintable(told.join('|')));
        QVERIFY2(told[0].startsWith(start.GameTitle() + ". Anna: "), qPrintable(told[0]));
        QCOMPARE(told.last(), start.List()->SelectedWords());
        const QString first = told.last();
        start.Key(Qt::Key_Down);
        QCOMPARE(told.last(), start.List()->SelectedWords());
        QVERIFY(told.last() != first);
    }
};

QUOBBLE_TEST_MAIN(tst_AnalysisWindow)
#include "tst_analysiswindow.moc"
