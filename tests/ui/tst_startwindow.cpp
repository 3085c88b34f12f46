#include "fakes.h"
#include "gametestmain.h"
#include "memorystorage.h"
#include "sheetchecks.h"
#include "starttable.h"
#include "uifakes.h"

#include "advicesource.h"
#include "analysiswindow.h"
#include "centerform.h"
#include "game.h"
#include "gamewindow.h"
#include "highscores.h"
#include "random.h"
#include "shape.h"
#include "startwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QToolTip>

// The start window, its two panels, and whole games played through the real windows.
class tst_StartWindow : public QObject {
    Q_OBJECT

    struct App : StartTable {
        void Release(const QString& name, Qt::MouseButton button = Qt::LeftButton) {
            QWidget* widget = Find(name);
            QTest::mousePress(widget, button);
            QTest::mouseRelease(widget, button);
        }
        // Opens the new-game panel, makes the listed seats persons and presses OK.
        void StartGame(const QList<int>& persons = {}) {
            Release("sbtNew");
            for (int seat : persons)
                Release(QStringLiteral("shpP%1").arg(seat));
            Release("sbtOK");
        }
        TfrmGame* GameWindow() const { return start->frmGame(); }
        void ClickInGame(const QString& name) {
            QTest::mouseClick(GameWindow()->findChild<QWidget*>(name), Qt::LeftButton);
        }
        // Lets the computer seats play until a person has the turn or the game is over.
        void RunComputerTurns() {
            while (GameWindow() && GameWindow()->ComputerTurnPending())
                QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // A person's turn: one throw and the first category the sheet takes.
        void PlayPersonTurn() {
            ClickInGame("sbtDice");
            const int seat = game.CurrPlayer();
            const char* const rows[] = {
                "Chance",     "One",       "Two",       "Three",       "Four",      "Five",   "Six",
                "ThreePasch", "FourPasch", "FullHouse", "SmallStreet", "BigStreet", "Quobble"};
            for (const char* row : rows) {
                if (game.CurrPlayer() != seat || !GameWindow())
                    return;
                ClickInGame(QStringLiteral("lblP%1%2").arg(seat).arg(QLatin1String(row)));
            }
        }
        // Plays a whole game from the first turn to the hand-back.
        void PlayToTheEnd() {
            for (int turns = 0; GameWindow() && turns < 100; ++turns) {
                RunComputerTurns();
                if (GameWindow())
                    PlayPersonTurn();
            }
            RunComputerTurns();
        }
    };

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::German));
        // Windows close and vanish throughout these tests. With Qt's default, the last one closing
        // would ask the application to quit, which would also spoil the counts of QuitWatch.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void centerPosition_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QPoint>("topLeft");
        QTest::newRow("start window") << QSize(1024, 768) << QSize(300, 400) << QPoint(362, 184);
        // (1024 - 521) / 2 = 251.5 gives 251, and (768 - 429) / 2 = 169.5 gives 169.
        QTest::newRow("game window, halves truncated")
            << QSize(1024, 768) << QSize(521, 429) << QPoint(251, 169);
        // (768 - 769) / 2 is -0.5 and must become 0: the half is cut towards zero. Rounding down,
        // as a right shift would, gives -1 and passes the other rows here.
        QTest::newRow("1 px taller than the screen")
            << QSize(1024, 768) << QSize(300, 769) << QPoint(362, 0);
        // A window taller than the screen is not pinned to the top edge: (768 - 818) / 2 = -25, so
        // it sticks out equally above and below.
        QTest::newRow("50 px taller than the screen")
            << QSize(1024, 768) << QSize(300, 818) << QPoint(362, -25);
    }
    void centerPosition() {
        QFETCH(QSize, screen);
        QFETCH(QSize, window);
        QFETCH(QPoint, topLeft);
        QCOMPARE(CenterPosition(screen, window), topLeft);
    }

    void startsCentredWithTheMenu() {
        App app;
        QCOMPARE(app.start->size(), QSize(300, 400));
        QVERIFY(app.start->windowFlags() & Qt::FramelessWindowHint);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // CenterPosition sees sizes alone, so the screen's own origin is added; on a desktop with
        // several screens the primary one need not start at (0, 0).
        QCOMPARE(app.start->pos(),
                 screen.topLeft() + CenterPosition(screen.size(), QSize(300, 400)));
        QCOMPARE(app.Find("sbtNew")->geometry(), QRect(100, 92, 117, 21));
        QCOMPARE(app.Find("sbtHighscore")->geometry(), QRect(100, 116, 117, 21));
        QCOMPARE(app.Find("sbtEnd")->geometry(), QRect(100, 140, 117, 21));
        QVERIFY(!app.Find("pnlNewGame")->isVisible());
        QVERIFY(!app.Find("pnlHighscore")->isVisible());
        QCOMPARE(app.storage.Texts(),
                 QStringList(10, QStringLiteral("000,Quobble"))); // loaded at start
    }

    void beendenEndsTheProgram() {
        App app;
        // The window reports the wish to end by a signal, which lets the test count it without the
        // process going away.
        QSignalSpy end(app.start.get(), &TfrmStart::endRequested);
        app.Release("sbtEnd", Qt::RightButton);
        QCOMPARE(end.count(), 1);
        app.start->close(); // the window system's close request means the same
        QCOMPARE(end.count(), 2);
    }

    void panelsCoverTheMenu() {
        App app;
        for (const char* opener : {"sbtNew", "sbtHighscore"}) {
            app.Release(opener);
            // childAt returns the topmost visible child. The point (150, 100) lies inside sbtNew,
            // which spans x 100 to 216 and y 92 to 112, so finding another widget there proves
            // that the panel covers the menu.
            const QWidget* hit = app.start->childAt(QPoint(150, 100));
            QVERIFY(hit && hit->objectName() != "sbtNew" && hit->objectName() != "sbtHighscore");
            app.Release(opener == QLatin1String("sbtNew") ? "sbtCancel" : "SpeedButton1");
            QCOMPARE(app.start->childAt(QPoint(150, 100))->objectName(), QStringLiteral("sbtNew"));
        }
    }

    // A pointer that rests on the start window's picture or on the game's dice tray gets a
    // tooltip naming the right click and the keys; the buttons and a covered picture none.
    // The windows themselves show nothing of it. (Nothing said that the review, the advice
    // or the keys exist.)
    void restingPointerTellsOfTheRightClickAndTheKeys() {
        App app;
        const QImage before = app.start->grab().toImage();
        const auto rest = [](QWidget* widget, QPoint at) {
            for (QWidget* shown : QApplication::topLevelWidgets())
                if (shown->objectName() == QLatin1String("qtooltip_label"))
                    shown->close(); // at once: hideText() waits a moment
            QHelpEvent event(QEvent::ToolTip, at, widget->mapToGlobal(at));
            QApplication::sendEvent(widget, &event);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        const QString picture = rest(app.Find("imgBack"), QPoint(40, 300));
        QVERIFY2(
            picture.startsWith(QStringLiteral("Rechtsklick oder A: Analyse des letzten Spiels")),
            qPrintable(picture));
        QVERIFY(picture.contains(QStringLiteral("Tasten: ")));
        QVERIFY(picture.contains(QStringLiteral("F1")));
        QCOMPARE(rest(app.Find("sbtNew"), QPoint(5, 5)), QString());
        QCOMPARE(app.start->grab().toImage(), before);
        app.Release("sbtHighscore"); // the panel covers the middle: the right click does nothing
        QCOMPARE(rest(app.Find("imgBack"), QPoint(5, 5)), QString());
        app.Release("SpeedButton1");

        app.StartGame();
        const QString tray = rest(app.GameWindow()->findChild<QWidget*>("Image2"), QPoint(5, 80));
        QVERIFY2(tray.startsWith(QStringLiteral("Rechtsklick oder ?: bester Zug")),
                 qPrintable(tray));
        QVERIFY(tray.contains(QStringLiteral("Leertaste würfelt")));
        QVERIFY(tray.contains(QStringLiteral("F1")));
        rest(app.GameWindow(), QPoint(1, 1)); // closes it
    }

    void newGamePanelDefaultsOnEveryOpening() {
        App app;
        app.Release("sbtNew");
        app.Release("shpP3");
        app.Find<QLineEdit>("edtName3")->setText(QStringLiteral("Bob"));
        app.Find<QLineEdit>("edtName1")->setText(QStringLiteral("Anna"));
        QVERIFY(app.game.Players()[3].Human);
        app.Release("sbtCancel");
        QVERIFY(!app.Find("pnlNewGame")->isVisible());

        app.Release("sbtNew");
        for (int seat = 1; seat <= SeatCount; ++seat) {
            auto* edit = app.Find<QLineEdit>(QStringLiteral("edtName%1").arg(seat));
            QCOMPARE(edit->text(), QStringLiteral("Spieler %1").arg(seat));
            QCOMPARE(edit->isEnabled(), seat == 1);
            QCOMPARE(app.game.Players()[seat].Human, seat == 1);
            QCOMPARE(app.Find<Shape>(QStringLiteral("shpP%1").arg(seat))->CurrentFill(),
                     seat == 1 ? Shape::Fill::CrossHatch : Shape::Fill::Empty);
        }
        QCOMPARE(app.Find("edtName2")->geometry(), QRect(52, 112, 193, 13));
        QCOMPARE(app.Find("shpP4")->geometry(), QRect(20, 168, 13, 13));
    }

    // Regression: a press taken off the button before its release still acted, so a
    // stray drag emptied the high-score table or ended the program.
    void menuButtonsActOnlyOnAReleaseOverThem_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<Qt::MouseButton>("mouse");
        QTest::newRow("Highscore löschen, left") << "SpeedButton2" << Qt::LeftButton;
        QTest::newRow("Highscore löschen, right") << "SpeedButton2" << Qt::RightButton;
        QTest::newRow("Beenden, left") << "sbtEnd" << Qt::LeftButton;
        QTest::newRow("Beenden, middle") << "sbtEnd" << Qt::MiddleButton;
    }
    void menuButtonsActOnlyOnAReleaseOverThem() {
        QFETCH(QString, button);
        QFETCH(Qt::MouseButton, mouse);
        App app;
        // A row that differs from the defaults makes a clearing visible; the untouched default
        // table would look the same before and after.
        app.table.AddHighscore(312, "Anna");
        QSignalSpy end(app.start.get(), &TfrmStart::endRequested);
        if (button == "SpeedButton2")
            app.Release("sbtHighscore");
        QWidget* widget = app.Find(button);
        QTest::mousePress(widget, mouse);
        // The point lies outside the widget, to the upper left. Move and release still go to the
        // same widget, as Qt does for a real mouse while a button is held, so the widget itself
        // has to notice that the release missed it.
        QTest::mouseMove(widget, QPoint(-20, -20));
        QTest::mouseRelease(widget, mouse, {}, QPoint(-20, -20));
        QCOMPARE(end.count(), 0);
        QCOMPARE(app.storage.Texts().at(0), QStringLiteral("312,Anna"));

        // Pressed and released over it, with any mouse button, it acts.
        app.Release(button, mouse);
        if (button == "SpeedButton2")
            QCOMPARE(app.storage.Texts().at(0), QStringLiteral("000,Quobble"));
        else
            QCOMPARE(end.count(), 1);
    }

    // Regression: a pasted line break was stored and drawn over the next row, and the
    // limit cut an emoji in half.
    void typedNamesAreFitted() {
        App app;
        app.Release("sbtNew");
        auto* edit = app.Find<QLineEdit>("edtName1");
        edit->clear();
        QGuiApplication::clipboard()->setText(QStringLiteral("Anna\nvon Bert\t"));
        edit->paste();
        QCOMPARE(edit->text(), QStringLiteral("Annavon Bert"));
        const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xB2");
        edit->setText(QString(27, QLatin1Char('a')));
        edit->end(false);
        for (int k = 0; k < 3; ++k) { // typed one after another, as an input method sends them
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, emoji);
            QApplication::sendEvent(edit, &press);
        }
        QCOMPARE(edit->text(), QString(27, QLatin1Char('a')) + emoji + emoji);
        app.Release("sbtOK");
        QCOMPARE(app.game.Players()[1].Name, QString(27, QLatin1Char('a')) + emoji + emoji);
    }

    void seatBoxesToggleWithAnyButton_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("left") << Qt::LeftButton;
        QTest::newRow("right") << Qt::RightButton;
        QTest::newRow("middle") << Qt::MiddleButton;
    }
    // Any button toggles a person's box; on a computer seat's box the right button opens the
    // seat's menu instead, and the box stays as it was.
    void seatBoxesToggleWithAnyButton() {
        QFETCH(Qt::MouseButton, button);
        const bool menu = button == Qt::RightButton;
        App app;
        app.Release("sbtNew");
        app.Release("shpP2", menu ? Qt::LeftButton : button);
        QVERIFY(app.game.Players()[2].Human);
        QVERIFY(app.Find("edtName2")->isEnabled());
        app.Release("shpP2", button);
        QVERIFY(!app.game.Players()[2].Human);
        QVERIFY(!app.Find("edtName2")->isEnabled());
        app.Release("shpP2", button);
        QCOMPARE(app.game.Players()[2].Human, !menu);
        QCOMPARE(app.Find("edtName2")->isEnabled(), !menu);
        auto* seatMenu = app.start->findChild<QWidget*>("mnuSeat");
        QCOMPARE(seatMenu && seatMenu->isVisible(), menu);
        if (seatMenu)
            seatMenu->close();
        app.Release("shpP1", button); // seat 1 is always a person
        QVERIFY(app.game.Players()[1].Human);
    }

    // An empty name is refused, even in a computer seat's disabled field.
    void emptyNameIsRefused() {
        App app;
        app.Release("sbtNew");
        app.Release("shpP4");
        app.Find<QLineEdit>("edtName4")->clear();
        app.Release("shpP4"); // back to the computer, the field now disabled and empty
        app.Release("sbtOK");
        QCOMPARE(app.dialogs.Shown, QStringList{"missing name"});
        QVERIFY(!app.GameWindow());
        QVERIFY(app.Find("pnlNewGame")->isVisible());

        app.Release("shpP4");
        app.Find<QLineEdit>("edtName4")->setText(QStringLiteral("   ")); // blanks are a name
        app.Release("sbtOK");
        QVERIFY(app.GameWindow());
        QCOMPARE(app.game.Players()[4].Name, QStringLiteral("   "));
        QVERIFY(!app.start->isVisible());
        QVERIFY(app.GameWindow()->isVisible());
    }

    void highscorePanelShowsTheTable() {
        App app;
        app.storage.Put({"312,Zoë", "045,<b>Bob</b>", "000,Quobble", "000,Quobble", "000,Quobble",
                         "000,Quobble", "000,Quobble", "000,Quobble", "000,Quobble",
                         "000,Quobble"});
        app.Release("sbtHighscore"); // every opening reads the store afresh
        QVERIFY(app.Find("pnlHighscore")->isVisible());
        QCOMPARE(app.Find<QLabel>("lblH1")->text(), QStringLiteral("Zoë"));
        QCOMPARE(app.Find<QLabel>("lblS1")->text(), QStringLiteral("312"));
        QCOMPARE(app.Find<QLabel>("lblH2")->text(), QStringLiteral("<b>Bob</b>"));
        // QLabel guesses the format by default and would show this name in bold without its tags.
        // Plain text shows it as stored.
        QCOMPARE(app.Find<QLabel>("lblH2")->textFormat(), Qt::PlainText);
        // The store pads scores to three digits and the panel shows the number: "045" becomes 45
        // and "000" becomes 0.
        QCOMPARE(app.Find<QLabel>("lblS2")->text(), QStringLiteral("45"));
        QCOMPARE(app.Find<QLabel>("lblS10")->text(), QStringLiteral("0"));
        for (int place = 1; place <= 10; ++place) {
            const QRect score = app.Find(QStringLiteral("lblS%1").arg(place))->geometry();
            // QRect::right() is left + width - 1, so 243 is the first column past the label. The
            // scores share this right edge whatever their width, while the names share the left
            // edge at 16.
            QCOMPARE(score.right() + 1, 243);
            // Rows are 16 px apart: place 1 starts at 60 and place 10 at 60 + 16 * 9 = 204.
            QCOMPARE(score.top(), 60 + 16 * (place - 1));
            QCOMPARE(app.Find(QStringLiteral("lblH%1").arg(place))->x(), 16);
        }

        app.Release("SpeedButton2"); // "Highscore löschen", no question asked
        QCOMPARE(app.Find<QLabel>("lblH1")->text(), QStringLiteral("Quobble"));
        QCOMPARE(app.storage.Texts(), QStringList(10, QStringLiteral("000,Quobble")));
        QVERIFY(app.dialogs.Shown.isEmpty());
    }

    // Regression: a clear whose defaults could not be stored said so, but the panel went
    // on showing the rows that were gone.
    void clearedPanelShowsTheClearedRowsWhenTheDefaultsFail() {
        App app;
        QStringList texts(10, QStringLiteral("000,Quobble"));
        texts[0] = "312,Anna";
        app.storage.Put(texts);
        app.Release("sbtHighscore");
        QCOMPARE(app.Find<QLabel>("lblH1")->text(), QStringLiteral("Anna"));
        // Switched on after the panel has opened, so that the opening succeeds and the failure
        // hits the clearing: the old rows are removed, then writing the defaults fails.
        app.storage.FailValueWrites = true;
        app.Release("SpeedButton2");
        QVERIFY(app.storage.Stored.empty()); // cleared
        QCOMPARE(app.dialogs.Shown.size(), 1);
        QVERIFY(app.Find("pnlHighscore")->isVisible());
        // The store is empty by now, so these default rows cannot have been read back from it.
        QCOMPARE(app.Find<QLabel>("lblH1")->text(), QStringLiteral("Quobble"));
        QCOMPARE(app.Find<QLabel>("lblS1")->text(), QStringLiteral("0"));
    }

    // Regression: rows kept what an earlier opening had put there, so entries emptied by
    // hand showed twice; a hand-edited name of any length shows at once, cut to fit.
    void highscorePanelShowsExactlyTheFile() {
        App app;
        QStringList texts(10, QStringLiteral("000,Quobble"));
        texts[0] = "312,Anna";
        texts[1] = "120,Bert";
        app.storage.Put(texts);
        app.Release("sbtHighscore");
        QCOMPARE(app.Find<QLabel>("lblH2")->text(), QStringLiteral("Bert"));
        app.Release("SpeedButton1");

        // Two of ten entries are emptied, which leaves the long one and seven defaults. They close
        // up to places 1 to 8, so the long name moves from third to first and places 9 and 10 must
        // be blank.
        texts[0] = texts[1] = QString();
        texts[2] = "200," + QString(1'000'000, QLatin1Char('x'));
        app.storage.Put(texts);
        app.Release("sbtHighscore");
        // 29 letters and the ellipsis make 30 characters in place of a million.
        QCOMPARE(app.Find<QLabel>("lblH1")->text(), QString(29, QLatin1Char('x')) + QChar(0x2026));
        QCOMPARE(app.Find<QLabel>("lblS1")->text(), QStringLiteral("200"));
        QCOMPARE(app.Find<QLabel>("lblH2")->text(), QStringLiteral("Quobble"));
        for (const char* row : {"lblH9", "lblS9", "lblH10", "lblS10"})
            QCOMPARE(app.Find<QLabel>(row)->text(), QString());
        // "200," adds 4 characters to the 1,000,000 of the name. The cut is for display and must
        // not be written back.
        QCOMPARE(app.storage.Texts().at(2).size(), 1'000'004); // stored as it was
    }

    // Regression: a long name without spaces (29 emoji, 24 "W") was drawn over its points.
    // Every name that is too wide is cut by the room its points leave, between graphemes.
    void highscoreNameIsCutToItsRow_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("cut");
        const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
        QTest::newRow("29 emoji") << QString(QStringLiteral("\U0001F600")).repeated(29) << true;
        QTest::newRow("24 wide letters") << QString(24, QLatin1Char('W')) << true;
        QTest::newRow("families joined by ZWJ") << family.repeated(10) << true;
        QTest::newRow("wide letters with spaces")
            << QStringLiteral("WWW WWW WWW WWW WWW WWW WWW W") << true;
        QTest::newRow("short with spaces") << QStringLiteral("Al Bo Cy") << false;
        QTest::newRow("short") << QStringLiteral("Anna") << false;
    }
    void highscoreNameIsCutToItsRow() {
        QFETCH(QString, name);
        QFETCH(bool, cut);
        App app;
        QStringList texts(10, QStringLiteral("000,Quobble"));
        texts[0] = "475,";
        app.storage.Put(texts);
        app.Release("sbtHighscore");
        auto* panel = app.Find("pnlHighscore");
        const QRect points = app.Find("lblS1")->geometry();
        const QImage withoutName = panel->grab(points).toImage();

        texts[0] = "475," + name;
        app.storage.Put(texts);
        app.Release("SpeedButton1");
        app.Release("sbtHighscore");
        auto* row = app.Find<QLabel>("lblH1");
        const QString shown = row->text();
        QCOMPARE(app.Find("lblS1")->geometry(), points);
        QCOMPARE(shown.endsWith(QChar(0x2026)), cut);
        if (cut) {
            // The cut leaves whole graphemes: it lies on a boundary of the name.
            const QString kept = shown.chopped(1);
            QVERIFY2(!kept.isEmpty() && name.startsWith(kept), qPrintable(shown));
            QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
            graphemes.setPosition(kept.size());
            QVERIFY2(graphemes.isAtBoundary(), qPrintable(shown));
        } else {
            QCOMPARE(shown, name);
        }
        QVERIFY(QFontMetrics(row->font()).horizontalAdvance(shown) <= points.left() - row->x());
        QVERIFY2(row->geometry().right() < points.left(),
                 qPrintable(QStringLiteral("name ends at %1, points begin at %2")
                                .arg(row->geometry().right())
                                .arg(points.left())));
        // Not a pixel of the name lies on the points.
        QCOMPARE(panel->grab(points).toImage(), withoutName);
        QVERIFY(row->accessibleName().contains(name));
    }

    // A damaged table is kept and reset, and the player is told once where the old one lies.
    void damagedTableIsToldOnce() {
        App app;
        QStringList texts(10, QStringLiteral("000,Quobble"));
        // The score "1x0" is not a number, which marks the table as damaged. An emptied entry does
        // not, as highscorePanelShowsExactlyTheFile shows.
        texts[3] = "1x0,kaputt";
        app.storage.Put(texts);
        app.Release("sbtHighscore");
        QCOMPARE(app.dialogs.Shown.size(), 1);
        QVERIFY2(app.dialogs.Shown[0].contains("zurückgesetzt") &&
                     app.dialogs.Shown[0].contains("Kopie 1"),
                 qPrintable(app.dialogs.Shown[0]));
        QVERIFY(app.Find("pnlHighscore")->isVisible());
        app.Release("SpeedButton1");
        // The first opening has already replaced the damaged rows, so this one finds a sound table
        // and adds no second message.
        app.Release("sbtHighscore");
        QCOMPARE(app.dialogs.Shown.size(), 1);
    }

    void storeErrorsAreShownAndTheWindowGoesOn() {
        App app;
        app.storage.Key = false;
        // An empty store makes the opening write the default rows, and that write is what fails.
        app.storage.Stored.clear();
        app.storage.FailWrites = true;
        app.Release("sbtHighscore");
        QCOMPARE(app.dialogs.Shown.size(), 1);
        QVERIFY(app.dialogs.Shown[0].startsWith("error "));
        QVERIFY(!app.Find("pnlHighscore")->isVisible());
        QVERIFY(app.start->isVisible());
    }

    // A store that fails as the window is made is told once the window stands on the
    // screen, in a box that belongs to it (before, the box would have no window to go with).
    void storeErrorAtTheStartIsToldOverTheShownWindow() {
        SeededRandomSource random{1};
        SilentPacer pacer;
        ScriptedDialogs dialogs;
        MemoryStorage storage;
        storage.Key = false;
        storage.Stored.clear();
        storage.FailWrites = true;
        HighscoreTable table{storage};
        Game game{random, pacer};
        TfrmStart start(game, table, dialogs);
        QCoreApplication::processEvents();
        QCOMPARE(dialogs.Shown, QStringList());
        start.show();
        QCoreApplication::processEvents();
        QCOMPARE(dialogs.Shown.size(), 1);
        QVERIFY(dialogs.Shown[0].startsWith("error "));
        QCOMPARE(dialogs.Parents[0].data(), &start);
        start.hide();
        start.show(); // told once
        QCoreApplication::processEvents();
        QCOMPARE(dialogs.Shown.size(), 1);
    }

    void wholeGameAgainstThreeComputers() {
        App app;
        QuitWatch quit;
        app.StartGame();
        QPointer<TfrmGame> window = app.GameWindow();
        QVERIFY(window);
        app.PlayToTheEnd();

        QCOMPARE(app.game.Round(), RoundGameOver);
        QVERIFY(window.isNull()); // the served window is gone, not piled up hidden
        QVERIFY(app.start->isVisible());
        QVERIFY(!app.Find("pnlNewGame")->isVisible());
        QCOMPARE(app.dialogs.Shown.size(), 1);
        QVERIFY(app.dialogs.Shown[0].startsWith("winner "));
        const int points = app.game.Sheets()[1][Cell::Points];
        QCOMPARE(app.sink.Entries, QStringList{QStringLiteral("%1,Spieler 1").arg(points)});
        // "Spieler 1" sorts after "Quobble", so even 0 points enter the default table.
        QVERIFY(app.storage.Texts().contains(HighscoreTable::EntryText(points, "Spieler 1")));
        QCOMPARE(quit.Count, 0);
    }

    // A game's end that finds the table damaged stores the result in a fresh table and says
    // where the old one was kept; one that cannot store lists the result.
    void gameEndTellsOfTheTable_data() {
        QTest::addColumn<bool>("failing");
        QTest::newRow("damaged table") << false;
        QTest::newRow("store failing") << true;
    }
    void gameEndTellsOfTheTable() {
        QFETCH(bool, failing);
        App app;
        app.StartGame();
        QStringList texts(10, QStringLiteral("000,Quobble"));
        texts[0] = "312,Anna";
        texts[5] = "kaputt";
        app.storage.Put(texts);
        app.storage.FailWrites = failing;
        app.PlayToTheEnd();

        // Told before the winner message: the result was stored the moment the game was won.
        QCOMPARE(app.dialogs.Shown.size(), 2);
        QVERIFY(app.dialogs.Shown[1].startsWith("winner "));
        const QString shown = app.dialogs.Shown[0];
        const int points = app.game.Sheets()[1][Cell::Points];
        if (failing) {
            QVERIFY2(shown.endsWith(
                         QStringLiteral("nicht gespeichert:\nSpieler 1: %1 Punkte").arg(points)),
                     qPrintable(shown));
            QCOMPARE(app.storage.Texts(), texts);
        } else {
            QVERIFY2(shown.contains("zurückgesetzt") && shown.contains("Kopie 1"),
                     qPrintable(shown));
            QCOMPARE(app.storage.DamagedCopies, QList<QStringList>{texts});
            QVERIFY(app.storage.Texts().contains(HighscoreTable::EntryText(points, "Spieler 1")));
        }
        QVERIFY(app.start->isVisible());
    }

    void fourPersonsEnterInSeatOrder() {
        App app;
        app.StartGame({2, 3, 4});
        app.PlayToTheEnd();
        QCOMPARE(app.sink.Entries.size(), 4);
        // The order is by seat and not by points; entry 0 belongs to seat 1.
        for (int seat = 1; seat <= SeatCount; ++seat)
            QVERIFY(app.sink.Entries[seat - 1].endsWith(QStringLiteral(",Spieler %1").arg(seat)));
        QCOMPARE(app.storage.Writes, 1 + 4); // the defaults at start, then a save per person
    }

    void abandonStoresNothingAndTheNextGameIsFresh() {
        App app;
        app.StartGame({2});
        app.PlayPersonTurn();
        app.ClickInGame("sbtDice");
        const int writes = app.storage.Writes;
        app.dialogs.AbandonAnswer = true;
        app.ClickInGame("sbtEnd");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!app.GameWindow());
        QVERIFY(app.start->isVisible());
        QCOMPARE(app.storage.Writes, writes);
        QVERIFY(app.sink.Entries.isEmpty());

        app.StartGame();
        QCOMPARE(app.game.Round(), 1);
        QCOMPARE(app.game.CurrPlayer(), 1);
        QCOMPARE(app.game.Sheets()[1].Category(Category::Chance), -1);
        QCOMPARE(app.GameWindow()->findChild<QLabel*>("lblP1Chance")->text(), QString());
    }

    // Many thousands of random presses and releases on whichever window shows, with the
    // boxes answered at random: the game keeps its rules and never loses its windows.
    void randomInputSoak() {
        App app;
        QuitWatch quit;
        SeededRandomSource chance(4711);
        app.dialogs.AbandonChooser = [&] { return chance.Below(20) == 0; };
        const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::LeftButton, Qt::LeftButton,
                                           Qt::RightButton, Qt::MiddleButton};
        int gamesEnded = 0;
        const int events = 12000;
        for (int event = 0; event < events; ++event) {
            TfrmGame* game = app.GameWindow();
            QWidget* window = game ? static_cast<QWidget*>(game) : app.start.get();
            // The analysis stands over the start window and takes its input while it shows.
            if (AnalysisWindow* analysis = app.start->frmAnalysis();
                analysis && analysis->isVisible())
                window = analysis;
            QPoint at(chance.Below(window->width()), chance.Below(window->height()));
            // A third of the presses land anywhere, a third on any control, and a third on
            // what moves a game on (the throw, the current column, the menu and OK), so
            // whole games get played and not only missed.
            QList<QWidget*> controls = window->findChildren<QWidget*>();
            if (chance.Below(3) == 0) {
                const int seat = app.game.CurrPlayer();
                controls = window->findChildren<QWidget*>(QRegularExpression(
                    QStringLiteral("^(sbtDice|sbtNew|sbtOK|sbtAnalysisOK|lblP%1.*)$").arg(seat)));
            }
            if (chance.Below(3) != 0 && !controls.isEmpty()) {
                QWidget* control = controls[chance.Below(int(controls.size()))];
                if (control->isVisible())
                    at = control->mapTo(window, control->rect().center());
            }
            const Qt::MouseButton button = buttons[chance.Below(5)];
            QTest::mousePress(window->windowHandle(), button, {}, at);
            QTest::mouseRelease(window->windowHandle(), button, {}, at);
            const int roundBefore = app.game.Round();

            const QString fault = InvariantFault(app);
            QVERIFY2(fault.isEmpty(),
                     qPrintable(QStringLiteral("event %1: %2").arg(event).arg(fault)));
            app.RunComputerTurns();
            QVERIFY2(InvariantFault(app).isEmpty(), qPrintable(InvariantFault(app)));
            if (app.game.Round() == RoundGameOver && roundBefore != RoundGameOver)
                ++gamesEnded;
        }
        QCOMPARE(quit.Count, 0);
        qInfo("%d random events, %d games played to the end", events, gamesEnded);
        QVERIFY(gamesEnded >= 2);
    }

private:
    // Counts the requests to quit the program.
    struct QuitWatch : QObject {
        int Count = 0;
        // A filter on the application object sees the events of the main thread's objects,
        // including the Quit event sent to the application.
        QuitWatch() { qApp->installEventFilter(this); }
        ~QuitWatch() override { qApp->removeEventFilter(this); }
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Quit)
                ++Count;
            // False passes the event on, so watching changes nothing.
            return false;
        }
    };

    static QString InvariantFault(const App& app) {
        const TfrmGame* game = app.GameWindow();
        const bool gameShown = game && game->isVisible();
        if (app.start->isVisible() == gameShown)
            return QStringLiteral("start window and game window both %1")
                .arg(gameShown ? "shown" : "hidden");
        if (game) {
            const int seat = app.game.CurrPlayer();
            const bool computerTurn = seat >= 1 && seat <= SeatCount &&
                                      !app.game.Players()[seat].Human &&
                                      app.game.Round() != RoundGameOver;
            if (game->ComputerTurnPending() != computerTurn)
                return QStringLiteral("computer turn pending %1 with seat %2")
                    .arg(game->ComputerTurnPending())
                    .arg(seat);
        }
        // Before the first game the sheets hold nothing to check.
        for (int p = 1; p <= SeatCount && app.game.Round() >= 1; ++p) {
            const QString fault = SheetFault(app.game.Sheets()[p], app.game.Sheets()[p]);
            if (!fault.isEmpty())
                return QStringLiteral("seat %1: %2").arg(p).arg(fault);
        }
        return {};
    }
};

QUOBBLE_TEST_MAIN(tst_StartWindow)
#include "tst_startwindow.moc"
