#include "fakes.h"
#include "gametable.h"
#include "gametestmain.h"
#include "uifakes.h"

#include "flatbutton.h"
#include "game.h"
#include "gamewindow.h"
#include "layout.h"

#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

// The game window: where everything stands, what it shows, and what the clicks do.
class tst_GameWindow : public QObject {
    Q_OBJECT

    struct Table : GameTable {
        using GameTable::GameTable;
        QString Text(const QString& name) const { return Find<QLabel>(name)->text(); }
    };

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German)); }

    void layoutFollowsTheGrid() {
        Table table;
        QCOMPARE(table.window.size(), QSize(521, 429));
        QVERIFY(table.window.windowFlags() & Qt::FramelessWindowHint);
        const char* const cells[] = {
            "One",       "Two",     "Three",      "Four",      "Five",      "Six",
            "AllT",      "Bonus",   "ThreePasch", "FourPasch", "FullHouse", "SmallStreet",
            "BigStreet", "Quobble", "Chance",     "AllB",      "Points"};
        int expectedY = 48;
        for (int cell = 1; cell <= CellCount; ++cell) {
            if (cell == Cell::ThreePasch)
                expectedY += 8; // the wider gap after the bonus
            if (cell == Cell::Points)
                expectedY += 12; // and after the lower total
            for (int seat = 1; seat <= SeatCount; ++seat) {
                const auto* label =
                    table.Find(QStringLiteral("lblP%1%2").arg(seat).arg(cells[cell - 1]));
                QCOMPARE(label->geometry(), QRect(108 + 40 * (seat - 1), expectedY, 29, 13));
                const bool clickable = cell != Cell::AllT && cell != Cell::Bonus &&
                                       cell != Cell::AllB && cell != Cell::Points;
                QCOMPARE(label->cursor().shape(),
                         clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
            }
            const auto* caption = table.Find(QStringLiteral("Label%1").arg(cell + 1));
            QCOMPARE(caption->pos(), QPoint(24, expectedY));
            expectedY += 20;
        }
        for (int k = 1; k <= DiceCount; ++k)
            QCOMPARE(table.Find(QStringLiteral("imgD%1").arg(k))->geometry(),
                     QRect(300 + 40 * (k - 1), 344, 30, 30));
        QCOMPARE(table.Find("sbtDice")->geometry(), QRect(420, 384, 69, 21));
        QCOMPARE(table.Find("sbtEnd")->geometry(), QRect(296, 264, 197, 21));
        QCOMPARE(table.Find("Image1")->geometry(), QRect(12, 12, 261, 405));
        QCOMPARE(table.Find("Image3")->geometry(), QRect(284, 12, 221, 305));
        QCOMPARE(table.Find("Image2")->geometry(), QRect(284, 332, 221, 85));
        QCOMPARE(table.Find("lblChances")->pos(), QPoint(300, 388));
        QCOMPARE(table.Find("lblPlayerName")->pos(), QPoint(300, 71));
        const auto* round = table.Find("lblRoundNum");
        QCOMPARE(round->geometry().right() + 1, 488);
        QCOMPARE(round->y(), 71);
        QVERIFY(!table.window.rect().intersects(table.Find("imgClear")->geometry()));
    }

    // Raised outer and inner 1-px bevels: light on the top and left edges, shadow on the
    // bottom and right ones, reaching the window's last pixel.
    void backPanelBevels() {
        Table table;
        const QImage back = table.Find("pnlBack")->grab().toImage();
        QCOMPARE(back.size(), QSize(521, 429));
        const QColor light(255, 255, 255), shadow(128, 128, 128), black(0, 0, 0);
        for (int ring : {0, 1}) {
            QCOMPARE(back.pixelColor(ring, 200), light);
            QCOMPARE(back.pixelColor(200, ring), light);
            QCOMPARE(back.pixelColor(520 - ring, 200), shadow);
            QCOMPARE(back.pixelColor(5, 428 - ring), shadow);
        }
        QCOMPARE(back.pixelColor(2, 200), black);
        QCOMPARE(back.pixelColor(518, 200), black);
    }

    void newGameShowsEmptyColumns() {
        Table table;
        for (int seat = 1; seat <= SeatCount; ++seat) {
            QCOMPARE(table.Text(QStringLiteral("lblP%1Chance").arg(seat)), QString());
            QCOMPARE(table.Text(QStringLiteral("lblP%1Points").arg(seat)), QStringLiteral("0"));
            QCOMPARE(table.Text(QStringLiteral("lblP%1Bonus").arg(seat)), QStringLiteral("0"));
        }
        QCOMPARE(table.Text("lblChances"), QStringLiteral("Würfe: 3"));
        QCOMPARE(table.Text("lblPlayerName"), QStringLiteral("Spieler: Spieler 1"));
        QCOMPARE(table.Text("lblRoundNum"), QStringLiteral("Runde: 1"));
        QCOMPARE(table.Find("imgCurrPlayer1")->pos(), QPoint(106, 47));
        QCOMPARE(table.Find("imgCurrPlayer2")->pos(), QPoint(106, 215));
        for (int k = 1; k <= DiceCount; ++k)
            QVERIFY(table.Find<QLabel>(QStringLiteral("imgD%1").arg(k))->pixmap().isNull());
    }

    void columnAfterWrites() {
        Table table;
        Edit(table.game)->Sheets[1].Category(Category::Quobble) = 50;
        Edit(table.game)->Sheets[1].Category(Category::Three) = 0;
        Edit(table.game)->Sheets[1].Category(Category::Six) = 30;
        Edit(table.game)->Sheets[1].Category(Category::Five) = 25;
        Edit(table.game)->Sheets[1].Category(Category::Four) = 12;
        table.game.ShowPlayerColumn(1);
        QCOMPARE(table.Text("lblP1Three"), QStringLiteral("0")); // a written zero shows
        QCOMPARE(table.Text("lblP1One"), QString());
        QCOMPARE(table.Text("lblP1Quobble"), QStringLiteral("50"));
        QCOMPARE(table.Text("lblP1AllT"), QStringLiteral("67"));
        QCOMPARE(table.Text("lblP1Bonus"), QStringLiteral("35"));
        QCOMPARE(table.Text("lblP1AllB"), QStringLiteral("50"));
        QCOMPARE(table.Text("lblP1Points"), QStringLiteral("152"));

        table.Throw({6, 6, 6, 6, 6});
        table.Click("lblP1Quobble");
        QCOMPARE(table.Text("lblP1Quobble"), QStringLiteral("150"));
        QCOMPARE(table.Text("lblP1Points"), QStringLiteral("252"));
        QCOMPARE(table.Find("imgCurrPlayer1")->x(), 146); // the turn passed to seat 2
    }

    void makeUpRoundAndLongNames() {
        Table table;
        const QString longName(29, QChar('W'));
        Edit(table.game)->Players[2].Name = longName;
        Edit(table.game)->Round = 14;
        Edit(table.game)->Sheets[2].Category(Category::One) = -1;
        table.game.NextPlayer();
        QCOMPARE(table.Text("lblRoundNum"), QStringLiteral("Runde: 14"));
        QCOMPARE(table.Text("lblPlayerName"), QStringLiteral("Spieler: ") + longName);
        QCOMPARE(table.Find("lblRoundNum")->geometry().right() + 1, 488);
    }

    // A typed name is shown as typed, never as markup.
    void namesArePlainText() {
        Table table;
        Edit(table.game)->Players[2].Name = QStringLiteral("<img src=x>");
        table.game.NextPlayer();
        auto* label = table.Find<QLabel>("lblPlayerName");
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), QStringLiteral("Spieler: <img src=x>"));
    }

    void diePicturesFollowFaceAndHold() {
        Table table;
        table.Throw({1, 2, 3, 4, 6});
        auto colourAt = [&](int k) {
            auto* die = table.Find<QLabel>(QStringLiteral("imgD%1").arg(k));
            return die->grab().toImage().pixelColor(3, 28); // the face, clear of pips and bevel
        };
        table.Click("imgD2");
        QVERIFY(table.game.Dice()[2].Held);
        const QColor held = colourAt(2);
        const QColor free = colourAt(3);
        QVERIFY2(held.red() > 150 && held.green() < 80, qPrintable(held.name()));
        QVERIFY2(free.red() > 150 && free.green() > 150 && free.blue() > 120,
                 qPrintable(free.name()));
        table.Click("imgD2");
        QVERIFY(!table.game.Dice()[2].Held);
        QCOMPARE(colourAt(2), free);
    }

    // What a click does, by the state of the turn.
    void clicksByTurnState() {
        Table table;
        table.Click("imgD1"); // before the first throw: nothing
        QVERIFY(!table.game.Dice()[1].Held);
        table.Click("lblP1Chance"); // refused before the first throw
        QCOMPARE(table.game.CurrPlayer(), 1);

        table.Throw({2, 2, 2, 5, 5});
        table.Click("lblP2FullHouse"); // another seat's column: nothing
        QCOMPARE(table.game.Sheets()[2].Category(Category::FullHouse), -1);
        table.Click("lblP1Points"); // a total: nothing
        table.Click("imgD4");
        table.Throw({1, 1, 1, 1});
        table.Throw({1, 1, 1, 1});
        QCOMPARE(table.Text("lblChances"), QStringLiteral("Würfe: 0"));
        QCOMPARE(table.game.Dice()[4].Value, 5); // held through both throws
        table.Click("sbtDice");                  // no throw left: nothing
        QCOMPARE(table.random.Overruns, 0);
        table.Click("imgD4"); // still toggles
        QVERIFY(!table.game.Dice()[4].Held);

        table.Click("lblP1Five");
        QCOMPARE(table.game.CurrPlayer(), 2);
        QCOMPARE(table.Text("lblP1Five"), QStringLiteral("5"));
        table.Throw({1, 1, 1, 1, 1});
        table.Click("lblP2Five");
        QVERIFY(table.Text("lblP2Five").size() > 0);
        table.Throw({3, 3, 3, 3, 3});
        table.Click("lblP3Five");
        table.Throw({3, 3, 3, 3, 3});
        table.Click("lblP4Five");
        table.Throw({1, 1, 1, 1, 1});
        table.Click("lblP1Five"); // used already: the turn stays
        QCOMPARE(table.game.CurrPlayer(), 1);
    }

    // A game-window click is a left press and release inside the control.
    void clicksNeedALeftReleaseInside() {
        Table table;
        QWidget* dice = table.Find("sbtDice");
        QTest::mouseClick(dice, Qt::RightButton);
        QTest::mousePress(dice, Qt::LeftButton);
        QTest::mouseRelease(dice, Qt::LeftButton, {}, QPoint(-5, -5)); // let go outside
        QCOMPARE(table.game.ThrowsLeft(), 3);
        table.Throw({1, 2, 3, 4, 5});
        QTest::mouseClick(table.Find("imgD2"), Qt::RightButton);
        QVERIFY(!table.game.Dice()[2].Held);
        QTest::mouseClick(table.Find("lblP1Chance"), Qt::MiddleButton);
        QCOMPARE(table.game.CurrPlayer(), 1);
    }

    void abandonAsksFirst() {
        Table table;
        QSignalSpy handBack(&table.window, &TfrmGame::returnToStart);
        table.Throw({1, 2, 3, 4, 5});
        table.Click("sbtEnd");
        QCOMPARE(table.dialogs.Shown, QStringList{"abandon?"});
        QCOMPARE(handBack.count(), 0);
        QCOMPARE(DiceString(table.game), QStringLiteral("12345"));
        table.dialogs.AbandonAnswer = true;
        table.Click("sbtEnd");
        QCOMPARE(handBack.count(), 1);
    }

    // A close request from the window system asks like "Spiel beenden", and is ignored
    // while a computer seat plays.
    void closeRequest() {
        Table table("HCHH");
        QSignalSpy handBack(&table.window, &TfrmGame::returnToStart);
        table.window.close();
        QCOMPARE(table.dialogs.Shown, QStringList{"abandon?"});
        QVERIFY(table.window.isVisible());
        table.game.NextPlayer(); // seat 2, a computer seat
        table.window.close();
        QCOMPARE(table.dialogs.Shown.size(), 1);
        QVERIFY(table.window.isVisible());
        QCOMPARE(handBack.count(), 0);
    }

    void computerSeatsPlayOnTheTimer() {
        Table table("HCCH");
        table.Throw({1, 2, 3, 4, 6}); // a small street
        table.Click("lblP1Chance");
        QCOMPARE(table.game.CurrPlayer(), 2);
        QVERIFY(!table.Find("sbtDice")->isVisible());
        QVERIFY(!table.Find("sbtEnd")->isVisible());
        QVERIFY(table.window.ComputerTurnPending());
        // Each computer seat plays in its own timer event, never inside the one before. The
        // timer fires when the test says so, however busy the machine is.
        table.window.SetComputerDelay(3600 * 1000);
        auto* timer = table.window.findChild<QTimer*>("tmrComp");
        table.random.Script({1, 2, 3, 4, 6, 1, 2, 3, 4, 6}); // a street each
        QMetaObject::invokeMethod(timer, "timeout");
        QCOMPARE(table.game.CurrPlayer(), 3);
        QVERIFY(table.window.ComputerTurnPending());
        QMetaObject::invokeMethod(timer, "timeout");
        QCOMPARE(table.game.CurrPlayer(), 4);
        QVERIFY(!table.window.ComputerTurnPending());
        QVERIFY(table.Find("sbtDice")->isVisible());
        QVERIFY(table.Find("sbtEnd")->isVisible());
    }

    // Hovering an open category of the person whose turn it is tells what it would score.
    void scorePreviewTooltip() {
        Table table("HCHH");
        auto tip = [&](const char* name) {
            QWidget* cell = table.Find(name);
            QHelpEvent event(QEvent::ToolTip, QPoint(5, 5), cell->mapToGlobal(QPoint(5, 5)));
            QCoreApplication::sendEvent(cell, &event);
            return cell->toolTip();
        };
        QCOMPARE(tip("lblP1FullHouse"), QString()); // before the first throw
        table.Throw({2, 2, 2, 5, 5});
        QCOMPARE(tip("lblP1FullHouse"), QStringLiteral("Jetzt eintragen: 25 Punkte"));
        QCOMPARE(tip("lblP1One"), QStringLiteral("Jetzt eintragen: 0 Punkte"));
        QCOMPARE(tip("lblP2FullHouse"), QString()); // another seat's column
        Edit(table.game)->Sheets[1].Category(Category::Two) = 4;
        QCOMPARE(tip("lblP1Two"), QString()); // used already
        QCOMPARE(tip("lblP1Points"), QString());

        // Regression: a Quobble cell at 50 showed no tooltip with dice that are no five of a
        // kind, though a click there is taken and uses up the turn.
        Edit(table.game)->Sheets[1].Category(Category::Quobble) = 50;
        QCOMPARE(tip("lblP1Quobble"), QStringLiteral("Zug ohne Eintrag – bleibt bei 50 Punkten"));
        table.Throw({4, 4, 4, 1, 1}); // five sixes
        QCOMPARE(tip("lblP1Quobble"), QStringLiteral("Jetzt eintragen: 150 Punkte"));
        Edit(table.game)->Sheets[1].Category(Category::Quobble) = 0;
        QCOMPARE(tip("lblP1Quobble"), QString()); // crossed out: nothing to take
    }

    // Regression: clicks made while a computer seat played acted after its turn, when
    // "Würfeln" was back: seat 1 then stood at "Würfe: 2" without having thrown. Input
    // during a computer turn reaches the window in its pauses and acts on nothing.
    void clicksDuringAComputerTurnAreDropped() {
        Table table("HHHC");
        for (const char* cell : {"lblP1Six", "lblP2Six", "lblP3Six"}) {
            table.Throw({6, 6, 6, 6, 6});
            table.Click(cell);
        }
        QVERIFY(table.window.ComputerTurnPending()); // seat 4, the computer
        table.pacer.Hold = true;
        table.random.Script({1, 2, 3, 4, 6}); // the computer writes its small street at once
        QTRY_VERIFY(table.pacer.Waiting());   // in the pause after its throw
        // Counts the presses and releases that reach the controls before the window's
        // filter sees them.
        struct Counter : QObject {
            QSet<QObject*> Watched;
            int Delivered = 0;
            bool eventFilter(QObject* watched, QEvent* event) override {
                Delivered +=
                    Watched.contains(watched) && (event->type() == QEvent::MouseButtonPress ||
                                                  event->type() == QEvent::MouseButtonRelease);
                return false;
            }
        } counter;
        qApp->installEventFilter(&counter);
        auto postClick = [&](const char* name) {
            QWidget* control = table.Find(name);
            counter.Watched.insert(control);
            const QPointF at = control->rect().center();
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                QCoreApplication::postEvent(
                    control, new QMouseEvent(type, at, control->mapToGlobal(at), Qt::LeftButton,
                                             type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                              : Qt::NoButton,
                                             Qt::NoModifier));
        };
        postClick("sbtDice"); // hidden now, shown again for seat 1 after the turn
        postClick("lblP1Chance");
        postClick("sbtEnd");
        QCoreApplication::processEvents();
        QCOMPARE(counter.Delivered, 6);       // the clicks arrived during the pause
        table.random.Script({2, 2, 2, 2, 2}); // what a throw after the turn would draw
        table.pacer.Finish();
        QCOMPARE(table.game.CurrPlayer(), 1);
        QCoreApplication::processEvents();
        qApp->removeEventFilter(&counter);
        QCOMPARE(counter.Delivered, 6);               // nothing came again after the turn
        QCOMPARE(table.dialogs.Shown, QStringList()); // no abandon question
        QCOMPARE(table.game.Sheets()[4].Category(Category::SmallStreet), 30);
        QCOMPARE(table.game.ThrowsLeft(), 3);
        QCOMPARE(DiceString(table.game), QStringLiteral("00000"));
        QCOMPARE(table.game.Sheets()[1].Category(Category::Chance), -1);
        QCOMPARE(table.Text("lblChances"), QStringLiteral("Würfe: 3"));

        // After the turn a click acts as usual.
        table.pacer.Hold = false;
        table.Click("sbtDice");
        QCOMPARE(table.game.ThrowsLeft(), 2);
        QCOMPARE(DiceString(table.game), QStringLiteral("22222"));
    }

    // The real wiring: 100 ms from the hand-over to the computer's turn.
    void computerDelayIsOneHundredMilliseconds() {
        ScriptedRandom random;
        SilentPacer pacer;
        ScriptedDialogs dialogs;
        Game game(random, pacer);
        TfrmGame window(game, dialogs);
        const auto* timer = window.findChild<QTimer*>("tmrComp");
        QVERIFY(timer);
        QCOMPARE(timer->interval(), 100);
        QVERIFY(timer->isSingleShot());
        QVERIFY(!timer->isActive()); // nothing pending in a new window

        // The real wiring end to end: a person's write arms the timer, and the computer
        // seat plays when it fires.
        Edit(game)->Players[1] = {QStringLiteral("Anna"), true};
        Edit(game)->Players[2] = {QStringLiteral("Spieler 2"), false};
        Edit(game)->Players[3] = {QStringLiteral("Bert"), true};
        game.SetView(&window);
        window.show();
        game.NewGame();
        random.Script({1, 2, 3, 4, 6});
        game.ThrowDice();
        QVERIFY(game.PlaceScore(1, Category::SmallStreet));
        game.NextPlayer();
        QVERIFY(timer->isActive());
        QCOMPARE(game.CurrPlayer(), 2);
        random.Script({1, 2, 3, 4, 6});
        QTRY_COMPARE(game.CurrPlayer(), 3);
        QCOMPARE(game.Sheets()[2].Category(Category::SmallStreet), 30);
    }
};

QUOBBLE_TEST_MAIN(tst_GameWindow)
#include "tst_gamewindow.moc"
