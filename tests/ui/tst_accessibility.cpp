#include "fakes.h"
#include "gametable.h"
#include "gametestmain.h"
#include "memorystorage.h"
#include "uifakes.h"

#include "accessibility.h"
#include "game.h"
#include "gamewindow.h"
#include "highscores.h"
#include "random.h"
#include "startwindow.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTest>

// What a screen reader reads: the German names, roles and states of the controls, and the
// announcements the table sends as it changes.
class tst_Accessibility : public QObject {
    Q_OBJECT

    // Every announcement of a game window, in order.
    static QStringList& Heard() {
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

    static QAccessibleInterface* Of(QWidget* widget) {
        return QAccessible::queryAccessibleInterface(widget);
    }
    static QString Name(QWidget* widget) { return Of(widget)->text(QAccessible::Name); }

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::German));
        QApplication::setQuitOnLastWindowClosed(false);
        Accessibility::SetAnnouncementListener([](QWidget* window, const QString& text) {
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
