#include "fakes.h"
#include "gametable.h"
#include "gametestmain.h"
#include "memorychoices.h"
#include "starttable.h"
#include "uifakes.h"

#include "accessibility.h"
#include "advicesource.h"
#include "computerplayer.h"
#include "fonts.h"
#include "game.h"
#include "gamewindow.h"
#include "layout.h"
#include "levelmenu.h"
#include "levels.h"
#include "random.h"
#include "shape.h"
#include "startwindow.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <future>

Q_DECLARE_METATYPE(ComputerLevel)

// How strongly each computer seat plays and how fast the computer turns go by: the seat's
// menu on the new-game panel, its keys, the box's mark, the choices kept between games and
// runs, and each seat played at its level in the game window.
class tst_SeatLevels : public QObject {
    Q_OBJECT

    struct App : StartTable {
        MemoryChoices choices;

        void Release(const QString& name, Qt::MouseButton button = Qt::LeftButton) {
            QWidget* widget = Find(name);
            QTest::mousePress(widget, button);
            QTest::mouseRelease(widget, button);
        }
        LevelMenu* Menu() const { return start->findChild<LevelMenu*>("mnuSeat"); }
        bool MenuShown() const { return Menu() && Menu()->isVisible(); }
        Shape* Box(int seat) const { return Find<Shape>(QStringLiteral("shpP%1").arg(seat)); }
        // Opens the seat's menu by a right click and chooses the level.
        void ChooseLevel(int seat, ComputerLevel level) {
            Release(QStringLiteral("shpP%1").arg(seat), Qt::RightButton);
            QVERIFY(MenuShown());
            Menu()->LevelAction(level)->trigger();
            Menu()->close();
        }
        void ChoosePace(int seat, ComputerPace pace) {
            Release(QStringLiteral("shpP%1").arg(seat), Qt::RightButton);
            QVERIFY(MenuShown());
            Menu()->PaceAction(pace)->trigger();
            Menu()->close();
        }
    };

    static QString Name(QWidget* widget) {
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    }
    // The entries a player can choose, top to bottom.
    static QStringList Entries(const QMenu* menu) {
        QStringList texts;
        for (const QAction* action : menu->actions())
            if (action->isEnabled() && !action->isSeparator())
                texts << action->text();
        return texts;
    }
    static QString Checked(const QMenu* menu) {
        QStringList texts;
        for (const QAction* action : menu->actions())
            if (action->isChecked())
                texts << action->text();
        return texts.join(QLatin1Char('+'));
    }
    // Whether any pixel inside the box's outline has the accent colour.
    static bool AccentInside(const QImage& image) {
        for (int y = 2; y < image.height() - 2; ++y)
            for (int x = 2; x < image.width() - 2; ++x)
                if (QColor(image.pixel(x, y)) == Layout::Accent)
                    return true;
        return false;
    }
    static QImage Picture(QWidget* widget) { return widget->grab().toImage(); }

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::German));
        QApplication::setQuitOnLastWindowClosed(false);
    }

    // A right click on a computer seat's box opens its menu under the box, in the panel's
    // look, with the seat's level and the pace marked; the box stays the computer's.
    void rightClickOpensTheSeatsMenu() {
        App app;
        app.Release("sbtNew");
        app.Release("shpP3", Qt::RightButton);
        QVERIFY(app.MenuShown());
        LevelMenu* menu = app.Menu();
        QCOMPARE(menu->Seat(), 3);
        QCOMPARE(Entries(menu),
                 QStringList({"Einsteiger", "Normal", QStringLiteral("Könner"), "Meister", "normal",
                              "schnell", QStringLiteral("nur Einträge")}));
        QCOMPARE(Checked(menu), QStringLiteral("Normal+normal"));
        QCOMPARE(menu->activeAction(), menu->LevelAction(ComputerLevel::Normal));
        QCOMPARE(menu->pos(), app.Box(3)->mapToGlobal(QPoint(0, 14)));
        QCOMPARE(menu->font().family(), Fonts::GameFont().family());
        const QImage look = Picture(menu);
        QCOMPARE(QColor(look.pixel(0, 0)), Layout::Accent);                   // its frame
        QCOMPARE(QColor(look.pixel(look.width() / 2, 1)), QColor(Qt::black)); // its ground
        QVERIFY(!app.game.Players()[3].Human);
        QCOMPARE(app.Box(3)->CurrentFill(), Shape::Fill::Empty);
        QVERIFY(!app.Find("edtName3")->isEnabled());
    }

    // A person's box has no menu: the right button toggles it as any button does, and the
    // menu's keys do nothing on it.
    void personsBoxHasNoMenu_data() {
        QTest::addColumn<int>("key"); // 0: a right click
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("toggles");
        QTest::newRow("right click") << 0 << int(Qt::NoModifier) << true;
        QTest::newRow("menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier) << false;
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << false;
    }
    void personsBoxHasNoMenu() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, toggles);
        App app;
        app.Release("sbtNew");
        app.Release("shpP2");
        QVERIFY(app.game.Players()[2].Human);
        if (key == 0) {
            app.Release("shpP2", Qt::RightButton);
        } else {
            app.Box(2)->setFocus(Qt::TabFocusReason);
            QTest::keyClick(app.Box(2), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        }
        QVERIFY(!app.MenuShown());
        QCOMPARE(app.game.Players()[2].Human, !toggles);
        QVERIFY(app.Find("pnlNewGame")->isVisible());
    }

    // A chosen level shows as its letter in the accent colour inside the box, and a screen
    // reader hears it; the default level leaves the box exactly as designed.
    void chosenLevelMarksTheBox_data() {
        QTest::addColumn<ComputerLevel>("level");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("name");
        QTest::newRow("Einsteiger") << ComputerLevel::Einsteiger << "E"
                                    << "Spieler 3: Computer, Einsteiger";
        QTest::newRow("Könner") << ComputerLevel::Koenner << "K"
                                << QStringLiteral("Spieler 3: Computer, Könner");
        QTest::newRow("Meister") << ComputerLevel::Meister << "M"
                                 << "Spieler 3: Computer, Meister";
        QTest::newRow("Normal again") << ComputerLevel::Normal << ""
                                      << "Spieler 3: Computer";
    }
    void chosenLevelMarksTheBox() {
        QFETCH(ComputerLevel, level);
        QFETCH(QString, mark);
        QFETCH(QString, name);
        App app;
        app.start->SetChoicesStore(&app.choices);
        app.Release("sbtNew");
        const QImage plain = Picture(app.Box(3));
        QVERIFY(!AccentInside(plain));
        app.ChooseLevel(3, ComputerLevel::Meister); // some other level first
        app.ChooseLevel(3, level);
        QCOMPARE(app.Box(3)->Mark(), mark);
        QCOMPARE(Name(app.Box(3)), name);
        QCOMPARE(app.game.Players()[3].Level, level);
        QCOMPARE(app.start->Choices().Levels[3], level);
        QCOMPARE(app.choices.Stored.Levels[3], level);
        const QImage marked = Picture(app.Box(3));
        QCOMPARE(AccentInside(marked), !mark.isEmpty());
        QCOMPARE(marked == plain, mark.isEmpty());
        QCOMPARE(Picture(app.Box(4)), plain); // the other seats keep theirs
        // A person's box shows its hatch, whatever its seat plays at as the computer.
        app.Release("shpP3");
        QVERIFY(!AccentInside(Picture(app.Box(3))));
        QCOMPARE(Name(app.Box(3)), QStringLiteral("Spieler 3: Mensch"));
        QCOMPARE(app.game.Players()[3].Level, level);
    }

    // The keys reach the menu: the menu key or Shift+F10 on the focused box opens it at the
    // seat's level, the arrows move, Return chooses and Escape closes it with nothing chosen
    // (the panel stays open).
    void keysReachTheMenu_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QList<int>>("inMenu");
        QTest::addColumn<ComputerLevel>("chosen");
        const QList<int> down{Qt::Key_Down, Qt::Key_Return};
        const QList<int> up{Qt::Key_Up, Qt::Key_Return};
        const QList<int> escape{Qt::Key_Down, Qt::Key_Escape};
        QTest::newRow("menu key, down")
            << int(Qt::Key_Menu) << int(Qt::NoModifier) << down << ComputerLevel::Koenner;
        QTest::newRow("Shift+F10, up")
            << int(Qt::Key_F10) << int(Qt::ShiftModifier) << up << ComputerLevel::Einsteiger;
        QTest::newRow("menu key, escape")
            << int(Qt::Key_Menu) << int(Qt::NoModifier) << escape << ComputerLevel::Normal;
    }
    void keysReachTheMenu() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QList<int>, inMenu);
        QFETCH(ComputerLevel, chosen);
        App app;
        app.Release("sbtNew");
        app.start->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(app.start.get()));
        QTest::keyClick(app.start->windowHandle(), Qt::Key_Tab); // the first name field
        QTest::keyClick(app.start->windowHandle(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), app.Box(2));
        QTest::keyClick(app.start->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(app.MenuShown());
        QCOMPARE(app.Menu()->Seat(), 2);
        for (int step : inMenu)
            QTest::keyClick(app.start->windowHandle(), Qt::Key(step));
        QVERIFY(!app.MenuShown());
        QCOMPARE(app.game.Players()[2].Level, chosen);
        QVERIFY(!app.game.Players()[2].Human);
        QVERIFY(app.Find("pnlNewGame")->isVisible());
        QVERIFY(!app.start->frmGame());
    }

    // While the menu is open, a click on the seat box (or anywhere) only closes the menu, and
    // the keys go to the menu alone: the box is not toggled, no menu opens again, the panel
    // stays open.
    void theSeatBoxWaitsWhileTheMenuIsOpen_data() {
        QTest::addColumn<QString>("input"); // a button on a control, or a key
        QTest::addColumn<bool>("closes");   // whether the menu closes
        QTest::newRow("right click on the box") << "right shpP3" << true;
        QTest::newRow("left click on the box") << "left shpP3" << true;
        QTest::newRow("right click on another computer box") << "right shpP2" << true;
        QTest::newRow("left click on OK") << "left sbtOK" << true;
        QTest::newRow("space") << "key space" << false;
        QTest::newRow("return on the seat's level") << "key return" << true;
        QTest::newRow("escape") << "key escape" << true;
    }
    void theSeatBoxWaitsWhileTheMenuIsOpen() {
        QFETCH(QString, input);
        QFETCH(bool, closes);
        App app;
        app.Release("sbtNew");
        app.Release("shpP3", Qt::RightButton);
        QVERIFY(app.MenuShown());
        const QStringList parts = input.split(QLatin1Char(' '));
        QWindow* window = app.start->windowHandle();
        if (parts[0] == QLatin1String("key")) {
            const Qt::Key key = parts[1] == QLatin1String("space")    ? Qt::Key_Space
                                : parts[1] == QLatin1String("return") ? Qt::Key_Return
                                                                      : Qt::Key_Escape;
            QTest::keyClick(window, key);
        } else {
            const Qt::MouseButton button =
                parts[0] == QLatin1String("right") ? Qt::RightButton : Qt::LeftButton;
            QWidget* control = app.Find(parts[1]);
            const QPoint at = control->mapTo(app.start.get(), control->rect().center());
            QTest::mousePress(window, button, {}, at);
            QVERIFY(!app.MenuShown()); // the press closed it
            QTest::mouseRelease(window, button, {}, at);
        }
        QCOMPARE(app.MenuShown(), !closes);
        if (app.MenuShown())
            app.Menu()->close();
        for (int seat = 2; seat <= SeatCount; ++seat) {
            QVERIFY(!app.game.Players()[seat].Human);
            QCOMPARE(app.game.Players()[seat].Level, ComputerLevel::Normal);
        }
        QVERIFY(app.Find("pnlNewGame")->isVisible());
        QVERIFY(!app.start->frmGame());
        QVERIFY(app.dialogs.Shown.isEmpty());
        // The next click is the players' own again.
        app.Release("shpP3");
        QVERIFY(app.game.Players()[3].Human);
    }

    // The choices are read at the start, kept on every change, hold for each game and for the
    // next run; the pace is the game's from the start.
    void choicesAreKeptForTheNextGameAndRun() {
        MemoryChoices kept;
        kept.Stored.Levels[4] = ComputerLevel::Meister;
        kept.Stored.Pace = ComputerPace::Fast;
        App app;
        app.start->SetChoicesStore(&kept);
        QCOMPARE(kept.Loads, 1);
        QCOMPARE(app.game.Pace(), ComputerPace::Fast);
        app.Release("sbtNew");
        QCOMPARE(app.Box(4)->Mark(), QStringLiteral("M"));
        QCOMPARE(app.Box(2)->Mark(), QString());
        app.ChooseLevel(2, ComputerLevel::Einsteiger);
        app.ChoosePace(3, ComputerPace::FinalWriteOnly);
        QCOMPARE(kept.Saved.size(), std::size_t(2));
        QCOMPARE(kept.Saved.back().Levels[2], ComputerLevel::Einsteiger);
        QCOMPARE(kept.Saved.back().Levels[4], ComputerLevel::Meister);
        QCOMPARE(kept.Saved.back().Pace, ComputerPace::FinalWriteOnly);
        app.ChooseLevel(2, ComputerLevel::Einsteiger); // no change, nothing to save
        QCOMPARE(kept.Saved.size(), std::size_t(2));
        // Another opening of the panel resets names and kinds, not the levels.
        app.Release("sbtCancel");
        app.Release("sbtNew");
        QCOMPARE(app.Box(2)->Mark(), QStringLiteral("E"));
        app.Release("sbtOK");
        QVERIFY(app.start->frmGame());
        QCOMPARE(app.game.Players()[2].Level, ComputerLevel::Einsteiger);
        QCOMPARE(app.game.Players()[3].Level, ComputerLevel::Normal);
        QCOMPARE(app.game.Players()[4].Level, ComputerLevel::Meister);
        QCOMPARE(app.game.Pace(), ComputerPace::FinalWriteOnly);

        App nextRun;
        nextRun.start->SetChoicesStore(&kept);
        nextRun.Release("sbtNew");
        QCOMPARE(nextRun.Box(2)->Mark(), QStringLiteral("E"));
        QCOMPARE(Name(nextRun.Box(4)), QStringLiteral("Spieler 4: Computer, Meister"));
        QCOMPARE(nextRun.game.Pace(), ComputerPace::FinalWriteOnly);
        QVERIFY(nextRun.dialogs.Shown.isEmpty());
    }

    // A store that cannot be used is told as the table's troubles are, and the game goes on:
    // choices that cannot be kept hold for this run.
    void storeTroubleIsToldNeverFatal() {
        MemoryChoices broken;
        broken.Stored.Levels[2] = ComputerLevel::Koenner;
        broken.LoadNotice = QStringLiteral("Quobble-Einstellungen: beschädigt, beiseitegelegt");
        broken.SaveFailure = QStringLiteral("Quobble-Einstellungen: kein Speicherplatz");
        App app;
        app.start->SetChoicesStore(&broken);
        QCOMPARE(app.dialogs.Shown, QStringList({"error " + broken.LoadNotice}));
        app.Release("sbtNew");
        QCOMPARE(app.Box(2)->Mark(), QStringLiteral("K")); // what the store could give
        app.ChooseLevel(3, ComputerLevel::Einsteiger);
        QCOMPARE(app.dialogs.Shown.last(), "error " + broken.SaveFailure);
        QVERIFY(broken.Saved.empty());
        QCOMPARE(app.Box(3)->Mark(), QStringLiteral("E"));
        app.Release("sbtOK");
        QVERIFY(app.start->frmGame());
        QCOMPARE(app.game.Players()[3].Level, ComputerLevel::Einsteiger);
    }

    // Every seat plays at its own level through the game window, move for move as the
    // level's player does in the game alone; the default plays as the computer player
    // always has.
    void eachSeatPlaysAtItsLevel_data() {
        QTest::addColumn<QList<int>>("levels"); // seats 1..4, all computer seats
        QTest::addColumn<bool>("designed");     // compare with the computer player itself
        const auto n = int(ComputerLevel::Normal);
        QTest::newRow("all Normal, as the designed game") << QList<int>{n, n, n, n} << true;
        QTest::newRow("mixed") << QList<int>{int(ComputerLevel::Einsteiger), n,
                                             int(ComputerLevel::Koenner),
                                             int(ComputerLevel::Einsteiger)}
                               << false;
    }
    void eachSeatPlaysAtItsLevel() {
        QFETCH(QList<int>, levels);
        QFETCH(bool, designed);
        const std::uint64_t seed = 90125;

        SeededRandomSource random(seed);
        SilentPacer pacer;
        ScriptedDialogs dialogs;
        Game game(random, pacer);
        TfrmGame window(game, dialogs);
        for (int seat = 1; seat <= SeatCount; ++seat)
            game.SetPlayer(seat, {QStringLiteral("Spieler %1").arg(seat), false,
                                  ComputerLevel(levels[seat - 1])});
        window.SetComputerDelay(0);
        game.SetView(&window);
        window.show();
        game.NewGame();
        for (int turns = 0; window.ComputerTurnPending() && turns < 100000; ++turns)
            QCoreApplication::processEvents();
        QCOMPARE(game.Round(), RoundGameOver);

        SeededRandomSource alone(seed);
        SilentPacer alonePacer;
        Game reference(alone, alonePacer);
        std::array<std::unique_ptr<SeatPlayer>, SeatCount + 1> players;
        for (int seat = 1; seat <= SeatCount; ++seat) {
            reference.SetPlayer(seat, game.Players()[seat]);
            players[std::size_t(seat)] =
                designed ? std::make_unique<ComputerPlayer>()
                         : MakeLevelPlayer(ComputerLevel(levels[seat - 1]), nullptr);
        }
        reference.NewGame();
        while (reference.Round() <= LastRound)
            reference.PlayComputerTurn(*players[std::size_t(reference.CurrPlayer())]);
        for (int seat = 1; seat <= SeatCount; ++seat)
            QCOMPARE(game.Sheets()[seat], reference.Sheets()[seat]);
        QCOMPARE(alone.Below(1000000), random.Below(1000000)); // as many draws on both
    }

    // A Meister seat plays by the table of perfect play. When its turn comes before the
    // table is ready, the turn waits for it without a throw, the window taking no input, and
    // plays the table's moves once it is ready.
    void meisterWaitsForItsTable() {
        std::promise<void> finish;
        std::shared_future<void> finished = finish.get_future().share();
        std::vector<SeatSituation> asked;
        PerfectMove writeChance;
        writeChance.Action = PerfectMove::Write;
        writeChance.Category = Category::Chance;
        AdviceSource source([&](const std::atomic<bool>&) {
            finished.wait();
            return std::make_unique<const Adviser>(
                [&](const SeatSituation& situation) {
                    asked.push_back(situation);
                    return std::vector<PerfectMove>{writeChance};
                },
                0);
        });
        GameTable table("HCHH", false);
        Edit(table.game)->Players[2].Level = ComputerLevel::Meister;
        table.window.SetAdviceSource(source);
        table.Begin();
        table.Throw({1, 2, 3, 4, 6});
        table.Click("lblP1Chance");
        QCOMPARE(table.game.CurrPlayer(), 2);
        for (int pass = 0; pass < 10; ++pass)
            QCoreApplication::processEvents();
        QVERIFY(source.Started());
        QVERIFY(table.window.ComputerTurnPending());
        QVERIFY(!table.game.ComputerTurnRunning());
        QCOMPARE(table.game.ThrowsLeft(), 3);
        QCOMPARE(DiceString(table.game), QStringLiteral("00000"));
        table.Click("lblP2Chance"); // the table's input waits with the turn
        QCOMPARE(table.game.Sheets()[2].Category(Category::Chance), -1);

        table.random.Script({6, 6, 5, 5, 4});
        QSignalSpy ready(&source, &AdviceSource::ready);
        finish.set_value();
        QVERIFY(ready.wait());
        QCOMPARE(table.game.Sheets()[2].Category(Category::Chance), 26);
        QCOMPARE(table.game.CurrPlayer(), 3);
        QVERIFY(!table.window.ComputerTurnPending());
        QCOMPARE(asked.size(), std::size_t(1));
        QCOMPARE(asked[0].ThrowsLeft, 2);
        QCOMPARE(asked[0].Cells[Category::Chance], -1);
        QCOMPARE(table.random.Overruns, 0);
    }

    // A table that never comes (its computation failed), or a stored table that fails in
    // the turn: the seat's decisions are the default level's, and the game goes on.
    void meisterWithoutItsTablePlaysTheDefault_data() {
        QTest::addColumn<bool>("storedFails"); // false: no table can be computed
        QTest::newRow("computation failed") << false;
        QTest::newRow("stored table fails in the turn") << true;
    }
    void meisterWithoutItsTablePlaysTheDefault() {
        QFETCH(bool, storedFails);
        int storedAsked = 0;
        AdviceSource source(
            [](const std::atomic<bool>&) { return std::unique_ptr<const Adviser>(); },
            [&](TableFault& fault) -> std::unique_ptr<const Adviser> {
                if (!storedFails) {
                    fault.What = TableFault::Kind::CannotOpen;
                    return nullptr;
                }
                return std::make_unique<const Adviser>(
                    [&](const SeatSituation&) -> std::vector<PerfectMove> {
                        ++storedAsked;
                        TableFault changed;
                        changed.What = TableFault::Kind::Changed;
                        throw PerfectPlay::ReadFailure(changed);
                    },
                    0);
            });
        // 11356, keep the 1s, 11226, keep the 2s, 46226: the default writes 12 into Six.
        const std::vector<int> dice{1, 1, 3, 5, 6, 5, 3, 6, 3, 5, 6};
        GameTable table("HCHH", false);
        Edit(table.game)->Players[2].Level = ComputerLevel::Meister;
        table.window.SetAdviceSource(source);
        table.Begin();
        QSignalSpy ready(&source, &AdviceSource::ready);
        table.Throw({1, 2, 3, 4, 6});
        table.random.Script(dice);
        table.Click("lblP1Chance"); // seat 2's turn is armed
        for (int pass = 0; pass < 10; ++pass)
            QCoreApplication::processEvents();
        // The failed computation tells its end by ready(), which the seat waits for.
        if (!storedFails && ready.count() == 0)
            QVERIFY(ready.wait());
        for (int pass = 0; pass < 10; ++pass)
            QCoreApplication::processEvents();
        QCOMPARE(table.game.CurrPlayer(), 3);
        QCOMPARE(storedAsked, storedFails ? 1 : 0);
        QCOMPARE(source.StoredTableFault().What,
                 storedFails ? TableFault::Kind::Changed : TableFault::Kind::CannotOpen);

        ScriptedRandom random;
        SilentPacer pacer;
        Game alone(random, pacer);
        SeatPlayers(alone, "HCHH");
        alone.NewGame();
        Edit(alone)->CurrPlayer = 2;
        random.Script(dice);
        ComputerPlayer computer;
        alone.PlayComputerTurn(computer);
        QCOMPARE(table.game.Sheets()[2], alone.Sheets()[2]);
        QCOMPARE(table.game.Sheets()[2].Category(Category::Six), 12);
        QCOMPARE(table.random.Overruns, 0);
    }

    // The game window tells whose turn it is with the seat's level.
    void turnNewsNamesTheLevel_data() {
        QTest::addColumn<ComputerLevel>("level");
        QTest::addColumn<QString>("news");
        QTest::newRow("default") << ComputerLevel::Normal
                                 << "Runde 1: Spieler 2 ist am Zug (Computer)";
        QTest::newRow("Könner") << ComputerLevel::Koenner
                                << QStringLiteral(
                                       "Runde 1: Spieler 2 ist am Zug (Computer, Könner)");
    }
    void turnNewsNamesTheLevel() {
        QFETCH(ComputerLevel, level);
        QFETCH(QString, news);
        QStringList heard;
        Accessibility::SetAnnouncementListener(
            [&heard](QWidget*, const QString& text) { heard << text; });
        GameTable table("HCHH", false);
        Edit(table.game)->Players[2].Level = level;
        table.Begin();
        table.Throw({1, 2, 3, 4, 6});
        table.Click("lblP1Chance");
        Accessibility::SetAnnouncementListener({});
        QVERIFY2(heard.contains(news), qPrintable(heard.join(QLatin1Char('|'))));
    }
};

QUOBBLE_TEST_MAIN(tst_SeatLevels)
#include "tst_seatlevels.moc"
