#include "fakes.h"
#include "gametable.h"
#include "gametestmain.h"
#include "memorystorage.h"
#include "uifakes.h"

#include "accessibility.h"
#include "game.h"
#include "gamewindow.h"
#include "highscores.h"
#include "keyboardmarks.h"
#include "random.h"
#include "startwindow.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>

// What a screen reader reads: the German names, roles and states of the controls, and the
// announcements the table sends as it changes.
class tst_Accessibility : public QObject {
    Q_OBJECT

    // Every announcement of a game window, in order.
    static QStringList& Heard() {
        // Static, because the listener captures nothing and outlives each single test.
        static QStringList heard;
        return heard;
    }

    struct Table : GameTable {
        explicit Table(const char* kinds = "HHHH")
            : GameTable(kinds, false) {
            Edit(game)->Players[1].Name = QStringLiteral("Anna");
            Begin();
        }
    };

    struct Start {
        SeededRandomSource random{1};
        SilentPacer pacer;
        ScriptedDialogs dialogs;
        MemoryStorage storage;
        HighscoreTable table{storage};
        Game game{random, pacer};
        TfrmStart window{game, table, dialogs};
        Start() { window.show(); }
        QWidget* Find(const QString& name) const {
            auto* widget = window.findChild<QWidget*>(name);
            if (!widget)
                qFatal("no control %s", qPrintable(name));
            return widget;
        }
    };

    // Counts the times a control is shown.
    struct ShowCounter : QObject {
        int shown = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Show)
                ++shown;
            return false;
        }
    };

    // The notifications that tell a window's news, and the one that shows the latest.
    static QList<QWidget*> NewsRing(QWidget* window) {
        return window->findChildren<QWidget*>(QLatin1String(Accessibility::NewsName));
    }
    static QWidget* News(QWidget* window) {
        QWidget* shown = nullptr;
        for (QWidget* news : NewsRing(window)) {
            if (news->isVisible()) {
                if (shown)
                    qFatal("two notifications show at once");
                shown = news;
            }
        }
        return shown;
    }
    // The rest of this pass of the event loop (before any timer of the game runs): later
    // news is a pass of its own.
    static void EndPass() { QCoreApplication::sendPostedEvents(); }

    static QStringList ChildNames(QWidget* widget) {
        QStringList names;
        QAccessibleInterface* parent = Of(widget);
        for (int i = 0; i < parent->childCount(); ++i)
            names << parent->child(i)->text(QAccessible::Name);
        return names;
    }

    // Qt owns the interface it returns, so callers must not delete it.
    static QAccessibleInterface* Of(QWidget* widget) {
        return QAccessible::queryAccessibleInterface(widget);
    }
    static QString Name(QWidget* widget) { return Of(widget)->text(QAccessible::Name); }

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::German));
        // Each test closes its window when it ends. Without this, closing the last one could ask
        // the application to quit while later tests still need the event loop.
        QApplication::setQuitOnLastWindowClosed(false);
        Accessibility::SetAnnouncementListener([](QWidget* window, const QString& text) {
            // Keeps only announcements sent for the widget named "pnlBack"; those of other widgets
            // are dropped.
            if (window->objectName() == QLatin1String("pnlBack"))
                Heard() << text;
        });
    }
    void init() { Heard().clear(); }

    void gameWindowNames() {
        Table table;
        QCOMPARE(Name(table.Find("imgD3")), QStringLiteral("Würfel 3: nicht geworfen"));
        QCOMPARE(Name(table.Find("lblP1FullHouse")), QStringLiteral("Anna, Full-House: offen"));
        QCOMPARE(Name(table.Find("lblP2Points")), QStringLiteral("Spieler 2, Punkte: 0"));
        QCOMPARE(Name(table.Find("lblP1AllT")), QStringLiteral("Anna, gesamt oben: 0"));
        QCOMPARE(Name(table.Find("lblPlayerName")), QStringLiteral("Spieler: Anna"));
        QCOMPARE(Name(table.Find("lblRoundNum")), QStringLiteral("Runde: 1"));
        QCOMPARE(Name(table.Find("lblChances")), QStringLiteral("Würfe: 3"));
        QCOMPARE(Name(table.Find("sbtDice")), QStringLiteral("Würfeln"));
        QCOMPARE(Name(table.Find("sbtEnd")), QStringLiteral("Spiel beenden"));
        QCOMPARE(Of(table.Find("sbtDice"))->role(), QAccessible::Button);
        QCOMPARE(Of(table.Find("lblP1FullHouse"))->role(), QAccessible::Button);
        QCOMPARE(Of(table.Find("lblP1Points"))->role(), QAccessible::StaticText);
        QCOMPARE(Of(table.Find("imgD2"))->role(), QAccessible::CheckBox);

        // Three twos and two fives make a full house, worth a fixed 25, whereas Chance would count
        // their sum, 16.
        table.Throw({2, 2, 2, 5, 5});
        table.Click("imgD2");
        QCOMPARE(Name(table.Find("imgD2")), QStringLiteral("Würfel 2: 2, gehalten"));
        QVERIFY(Of(table.Find("imgD2"))->state().checked);
        QVERIFY(!Of(table.Find("imgD5"))->state().checked);
        QCOMPARE(Name(table.Find("imgD5")), QStringLiteral("Würfel 5: 5"));
        // During the person's turn each open cell tells what a click would write now.
        QCOMPARE(Name(table.Find("lblP1FullHouse")),
                 QStringLiteral("Anna, Full-House: offen, jetzt 25 Punkte"));
        QCOMPARE(Name(table.Find("lblP2FullHouse")),
                 QStringLiteral("Spieler 2, Full-House: offen")); // not this seat's turn
        // Writing ends the offer: the name drops "offen, jetzt" and shows the plain value, and the
        // points rise from 0 to 25.
        table.Click("lblP1FullHouse");
        QCOMPARE(Name(table.Find("lblP1FullHouse")), QStringLiteral("Anna, Full-House: 25"));
        QCOMPARE(Name(table.Find("lblP1Points")), QStringLiteral("Anna, Punkte: 25"));
    }

    // A screen reader's "press" on a die or a cell acts as a click.
    void pressActsAsAClick() {
        Table table;
        table.Throw({2, 2, 2, 5, 5});
        QAccessibleActionInterface* die = Of(table.Find("imgD4"))->actionInterface();
        QVERIFY(die);
        die->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(table.game.Dice()[4].Held);
        Of(table.Find("lblP1Chance"))
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(table.game.Sheets()[1].Category(Category::Chance), 16);
    }

    void announcements() {
        Table table("HCHH");
        table.Throw({2, 2, 2, 5, 5});
        table.Click("imgD2");
        table.Click("imgD2");
        table.random.Script({2, 3, 4, 5, 6}); // the computer seat's throw: a big street
        table.Click("lblP1FullHouse");
        QTRY_COMPARE(table.game.CurrPlayer(), 3);
        const QStringList expected{
            "Runde 1: Anna ist am Zug",
            "Anna würfelt: 2, 2, 2, 5, 5. Würfe: 2",
            "Würfel 2: 2, gehalten",
            "Würfel 2: 2, frei",
            "Anna trägt Full-House ein: 25 Punkte",
            "Runde 1: Spieler 2 ist am Zug (Computer)",
            "Spieler 2 würfelt: 2, 3, 4, 5, 6. Würfe: 2",
            "Spieler 2 trägt große Straße ein: 40 Punkte",
            "Runde 1: Spieler 3 ist am Zug",
        };
        QCOMPARE(Heard(), expected);
    }

    // A computer seat's holds are told step by step; the release of its holds by its next
    // throw is no decision and is not told ("hält keinen Würfel" before every throw).
    void computerHoldsAreToldOnce() {
        Table table("HCHH");
        table.Throw({2, 2, 2, 5, 5});
        table.random.Script({1, 1, 3, 5, 6}); // 11356: the pair of 1s is kept
        table.random.Script({5, 3, 6});       // 11226: the higher pair, the 2s, is kept
        table.random.Script({3, 5, 6});       // 46226: Six takes the highest value
        table.Click("lblP1FullHouse");
        QTRY_COMPARE(table.game.CurrPlayer(), 3);
        const QStringList heard =
            Heard().mid(Heard().indexOf("Runde 1: Spieler 2 ist am Zug (Computer)"));
        const QStringList expected{
            "Runde 1: Spieler 2 ist am Zug (Computer)",
            "Spieler 2 würfelt: 1, 1, 3, 5, 6. Würfe: 2",
            "Spieler 2 hält 1, 1",
            "Spieler 2 würfelt: 1, 1, 2, 2, 6. Würfe: 1",
            "Spieler 2 hält 2, 2",
            "Spieler 2 würfelt: 4, 6, 2, 2, 6. Würfe: 0",
            "Spieler 2 trägt 6er ein: 12 Punkte",
            "Runde 1: Spieler 3 ist am Zug",
        };
        QCOMPARE(heard, expected);
    }

    void quobbleAtFifty() {
        Table table;
        Edit(table.game)->Sheets[1].Category(Category::Quobble) = 50;
        table.game.ShowPlayerColumn(1);
        table.Throw({1, 2, 3, 4, 6});
        QCOMPARE(Name(table.Find("lblP1Quobble")),
                 QStringLiteral("Anna, Quobble: 50, jetzt Zug ohne Eintrag"));
        table.Click("lblP1Quobble");
        QVERIFY(Heard().contains("Anna: Zug ohne Eintrag, Quobble bleibt bei 50 Punkten"));
    }

    void winnerIsAnnounced() {
        Table table;
        for (int seat = 1; seat <= SeatCount; ++seat) {
            for (int category = 1; category < Category::Chance; ++category)
                Edit(table.game)->Sheets[seat].Category(category) = 0;
        }
        Edit(table.game)->Round = 13;
        for (int seat = 1; seat <= SeatCount; ++seat) {
            table.Throw({6, 6, 6, 6, 6});
            table.Click(QStringLiteral("lblP%1Chance").arg(seat));
        }
        QCOMPARE(Heard().last(), QStringLiteral("Anna hat mit 30 Punkten das Spiel gewonnen."));
    }

    // A control that the keys give the focus says it takes the focus (a screen reader
    // speaks a focus only on such a control); one that only the mouse or a key of its own
    // works does not. Seat 1's box, always a person, offers no "press".
    void focusAndPress_data() {
        QTest::addColumn<bool>("gameWindow");
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("focusable");
        QTest::addColumn<bool>("pressable");
        QTest::newRow("score cell") << true << "lblP1FullHouse" << true << true;
        QTest::newRow("die (keys 1-5)") << true << "imgD3" << false << true;
        QTest::newRow("throw button (Space)") << true << "sbtDice" << false << true;
        QTest::newRow("total") << true << "lblP1Points" << false << false;
        QTest::newRow("seat 2's box") << false << "shpP2" << true << true;
        QTest::newRow("seat 1's box") << false << "shpP1" << false << false;
        QTest::newRow("menu button") << false << "sbtNew" << true << true;
    }
    void focusAndPress() {
        QFETCH(bool, gameWindow);
        QFETCH(QString, control);
        QFETCH(bool, focusable);
        QFETCH(bool, pressable);
        Table table;
        Start start;
        start.window.ShowNewGamePanel();
        QWidget* widget = gameWindow ? table.Find(control) : start.Find(control);
        QAccessibleInterface* face = Of(widget);
        QCOMPARE(bool(face->state().focusable), focusable);
        const QStringList actions =
            face->actionInterface() ? face->actionInterface()->actionNames() : QStringList();
        QCOMPARE(actions.contains(QAccessibleActionInterface::pressAction()), pressable);
    }

    // One row of the table is one object that reads the place, the name and the points;
    // the label that draws the points is not found on its own.
    void highscoreRowIsOneObject() {
        Start start;
        start.table.AddHighscore(187, QStringLiteral("Anna"));
        start.window.ShowHighscores();
        QStringList expected{QStringLiteral("Highscore"),
                             QStringLiteral("Platz 1: Anna, 187 Punkte")};
        for (int place = 2; place <= 10; ++place)
            expected << QStringLiteral("Platz %1: Quobble, 0 Punkte").arg(place);
        expected << QStringLiteral("Highscore löschen") << QStringLiteral("OK");
        QCOMPARE(ChildNames(start.Find(QStringLiteral("pnlHighscore"))), expected);
        QWidget* points = start.Find(QStringLiteral("lblS1"));
        QCOMPARE(Of(start.Find(QStringLiteral("pnlHighscore")))->indexOfChild(Of(points)), -1);
    }

    // The menu under an open panel is not read as showing; it is again once the panel goes.
    void menuUnderAPanelIsNotShowing() {
        Start start;
        const QStringList menu{"sbtNew", "sbtHighscore", "sbtEnd"};
        for (const QString& name : menu)
            QVERIFY2(!Of(start.Find(name))->state().invisible, qPrintable(name));
        start.window.ShowNewGamePanel();
        for (const QString& name : menu)
            QVERIFY2(Of(start.Find(name))->state().invisible, qPrintable(name));
        QVERIFY(!Of(start.Find(QStringLiteral("sbtOK")))->state().invisible);
        // The focus mark lies over seat 2's box when it has the focus, and lets it show.
        start.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&start.window));
        KeyboardMarks::Instance().Show();
        const auto hideMarks = qScopeGuard([] { KeyboardMarks::Instance().Hide(); });
        start.Find(QStringLiteral("shpP2"))->setFocus(Qt::TabFocusReason);
        QVERIFY(start.Find(QStringLiteral("focusMark"))->isVisible());
        QVERIFY(Of(start.Find(QStringLiteral("shpP2")))->state().focused);
        QVERIFY(!Of(start.Find(QStringLiteral("shpP2")))->state().invisible);
        Of(start.Find(QStringLiteral("sbtCancel")))
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(!start.Find(QStringLiteral("pnlNewGame"))->isVisible());
        for (const QString& name : menu)
            QVERIFY2(!Of(start.Find(name))->state().invisible, qPrintable(name));
        start.window.ShowHighscores();
        QVERIFY(Of(start.Find(QStringLiteral("sbtHighscore")))->state().invisible);
    }

    // Both windows are windows to a screen reader, and the game window's blank source of
    // the dice, outside what is seen, is not found in it.
    void windows() {
        Table table;
        Start start;
        QCOMPARE(Of(&table.window)->role(), QAccessible::Window);
        QCOMPARE(Of(&start.window)->role(), QAccessible::Window);
        QCOMPARE(Of(&table.window)->text(QAccessible::Name), QStringLiteral("Quobble"));
        QAccessibleInterface* window = Of(&table.window);
        QWidget* blank = table.Find(QStringLiteral("imgClear"));
        QCOMPARE(window->indexOfChild(Of(blank)), -1);
        QList<QObject*> found;
        for (int i = 0; i < window->childCount(); ++i)
            found << window->child(i)->object();
        QVERIFY(!found.contains(blank));
        QVERIFY(found.contains(table.Find(QStringLiteral("pnlBack"))));
    }

    void analysisWindowIsNamed() {
        Start start;
        start.window.ShowAnalysis();
        QWidget* window = start.Find(QStringLiteral("frmAnalysis"));
        QCOMPARE(Name(window), QStringLiteral("Analyse"));
        QCOMPARE(Of(window)->role(), QAccessible::Window);
    }

    // The news of one pass is one notification, shown at its first news, with the news as
    // its name; the later news of the pass joins it: a write and the next turn are read
    // together, a throw alone. The notifications take turns, so that one shown a little
    // earlier keeps its news for a screen reader that asks late; only the latest shows.
    void newsIsANotification() {
        Table table("HCHH");
        const QList<QWidget*> ring = NewsRing(&table.window);
        QVERIFY(ring.size() >= 2);
        ShowCounter counter;
        for (QWidget* news : ring) {
            QCOMPARE(Of(news)->role(), QAccessible::Notification);
            news->installEventFilter(&counter);
        }
        QWidget* first = News(&table.window);
        QVERIFY(first);
        QCOMPARE(Name(first), QStringLiteral("Runde 1: Anna ist am Zug."));
        EndPass();

        table.Throw({2, 2, 2, 5, 5});
        QCOMPARE(counter.shown, 1); // at once, before the pass is over
        QWidget* second = News(&table.window);
        QVERIFY(second != first);
        QCOMPARE(Name(second), QStringLiteral("Anna würfelt: 2, 2, 2, 5, 5. Würfe: 2."));
        QCOMPARE(Name(first), QStringLiteral("Runde 1: Anna ist am Zug."));
        EndPass();

        table.random.Script({2, 3, 4, 5, 6}); // the computer seat's throw: a big street
        table.Click("lblP1FullHouse");
        QCOMPARE(counter.shown, 2);
        QCOMPARE(Name(News(&table.window)),
                 QStringLiteral("Anna trägt Full-House ein: 25 Punkte. "
                                "Runde 1: Spieler 2 ist am Zug (Computer)."));
        EndPass();
        QTRY_COMPARE(table.game.CurrPlayer(), 3);
        QCOMPARE(counter.shown, 3);
        QCOMPARE(Name(News(&table.window)),
                 QStringLiteral("Spieler 2 würfelt: 2, 3, 4, 5, 6. Würfe: 2. "
                                "Spieler 2 trägt große Straße ein: 40 Punkte. "
                                "Runde 1: Spieler 3 ist am Zug."));
        EndPass();
        // Round the ring: the first notification tells again.
        for (int pass = 4; pass <= ring.size(); ++pass) {
            Accessibility::Announce(table.Find(QStringLiteral("pnlBack")),
                                    QStringLiteral("Nachricht %1").arg(pass));
            EndPass();
        }
        QCOMPARE(counter.shown, ring.size());
        QCOMPARE(News(&table.window), first);
        QCOMPARE(Name(first), QStringLiteral("Nachricht %1.").arg(ring.size()));
    }

    // The same news in two passes is told twice: a notification shows again.
    void sameNewsIsToldAgain() {
        Table table;
        EndPass();
        ShowCounter counter;
        for (QWidget* news : NewsRing(&table.window))
            news->installEventFilter(&counter);
        for (int pass = 1; pass <= 2; ++pass) {
            Accessibility::Announce(table.Find(QStringLiteral("pnlBack")),
                                    QStringLiteral("Anna hat mit 30 Punkten das Spiel gewonnen."));
            EndPass();
            QCOMPARE(counter.shown, pass);
            QCOMPARE(Name(News(&table.window)),
                     QStringLiteral("Anna hat mit 30 Punkten das Spiel gewonnen."));
        }
    }

    void startWindowNames() {
        SeededRandomSource random{1};
        SilentPacer pacer;
        ScriptedDialogs dialogs;
        MemoryStorage storage;
        HighscoreTable table{storage};
        Game game{random, pacer};
        table.AddHighscore(187, QStringLiteral("Anna"));
        TfrmStart start(game, table, dialogs);
        start.show();
        auto find = [&](const char* name) { return start.findChild<QWidget*>(name); };
        QCOMPARE(Name(find("sbtNew")), QStringLiteral("Neues Spiel"));
        QCOMPARE(Of(find("sbtNew"))->role(), QAccessible::Button);
        QCOMPARE(Name(find("sbtHighscore")), QStringLiteral("Highscore"));
        QCOMPARE(Name(find("sbtEnd")), QStringLiteral("Beenden"));

        start.ShowNewGamePanel();
        QCOMPARE(Name(find("edtName2")), QStringLiteral("Name von Spieler 2"));
        QCOMPARE(Of(find("edtName2"))->role(), QAccessible::EditableText);
        QVERIFY(Of(find("edtName2"))->state().disabled);
        QCOMPARE(Name(find("shpP2")), QStringLiteral("Spieler 2: Computer"));
        QCOMPARE(Of(find("shpP2"))->role(), QAccessible::CheckBox);
        QVERIFY(!Of(find("shpP2"))->state().checked);
        Of(find("shpP2"))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(Name(find("shpP2")), QStringLiteral("Spieler 2: Mensch"));
        QVERIFY(Of(find("shpP2"))->state().checked);
        QVERIFY(game.Players()[2].Human);
        QCOMPARE(Name(find("shpP1")), QStringLiteral("Spieler 1: Mensch"));
        QCOMPARE(Name(find("sbtOK")), QStringLiteral("OK"));
        QCOMPARE(Name(find("sbtCancel")), QStringLiteral("Abbrechen"));

        start.ShowHighscores();
        QCOMPARE(Name(find("lblH1")), QStringLiteral("Platz 1: Anna, 187 Punkte"));
        QCOMPARE(Name(find("lblH2")), QStringLiteral("Platz 2: Quobble, 0 Punkte"));
        QCOMPARE(Name(find("SpeedButton2")), QStringLiteral("Highscore löschen"));
    }
};

QUOBBLE_TEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
