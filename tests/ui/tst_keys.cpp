#include "fakes.h"
#include "gametable.h"
#include "gametestmain.h"
#include "starttable.h"
#include "uifakes.h"

#include "advicesource.h"
#include "dialogs.h"
#include "game.h"
#include "gamewindow.h"
#include "keyboardmarks.h"
#include "random.h"
#include "shape.h"
#include "startwindow.h"
#include "wording.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <future>
#include <stdexcept>

// Keys as the keyboard sends them: through the window system to the window that has the
// focus, which hands them to its focused control.
namespace Keys {

inline QString TextOf(int key) {
    if (key == Qt::Key_Return)
        return QStringLiteral("\r");
    if (key == Qt::Key_Escape)
        return QStringLiteral("\x1b");
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        return QString(QChar(key)).toLower();
    return {};
}

// The keyboard's clock: each key comes a little after the one before, as a person types.
inline quint64 Later(quint64 step) {
    static quint64 clock = 1000000;
    return clock += step;
}

inline void Send(QWindow* handle, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                 bool repeat, quint64 at) {
    QKeyEvent event(type, key, modifiers, TextOf(key), repeat);
    event.setTimestamp(at);
    QCoreApplication::sendEvent(handle, &event);
}

// One press and release; a key held down sends `repeats` more of both, marked as repeats.
inline void Tap(QWidget* window, int key, Qt::KeyboardModifiers modifiers = {}, int repeats = 0) {
    QWindow* handle = window->window()->windowHandle();
    Q_ASSERT(handle);
    Send(handle, QEvent::KeyPress, key, modifiers, false, Later(100));
    for (int k = 0; k < repeats; ++k) {
        const quint64 at = Later(30);
        Send(handle, QEvent::KeyRelease, key, modifiers, true, at);
        Send(handle, QEvent::KeyPress, key, modifiers, true, at);
    }
    Send(handle, QEvent::KeyRelease, key, modifiers, false, Later(20));
}

// A key pressed while the program is busy: it waits until the program reads its input
// again.
inline void Queue(QWidget* window, int key) {
    QWindow* handle = window->window()->windowHandle();
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        QCoreApplication::postEvent(handle, new QKeyEvent(type, key, Qt::NoModifier, TextOf(key)));
}

} // namespace Keys

// A screen reader's bridge: takes each key from the window system and sends a copy, with
// no time of its own, when told (once the screen reader has had a look at it).
struct HoldingBridge : QObject {
    std::vector<std::pair<QPointer<QObject>, QKeyEvent*>> held;
    ~HoldingBridge() override {
        for (auto& [target, key] : held)
            delete key;
    }
    bool eventFilter(QObject* target, QEvent* event) override {
        if (!event->spontaneous() ||
            (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        held.push_back({target, new QKeyEvent(key->type(), key->key(), key->modifiers(),
                                              key->text(), key->isAutoRepeat())});
        return true;
    }
    // A key pressed and released, as the window system sends it.
    void Press(QWidget& window, int key) {
        QWindow* handle = window.windowHandle();
        QTest::simulateEvent(handle, true, key, Qt::NoModifier, Keys::TextOf(key), false);
        QTest::simulateEvent(handle, false, key, Qt::NoModifier, Keys::TextOf(key), false);
    }
    QList<int> HeldPresses() const {
        QList<int> keys;
        for (const auto& [target, key] : held)
            if (key->type() == QEvent::KeyPress)
                keys << key->key();
        return keys;
    }
    void Release() {
        for (auto& [target, key] : std::exchange(held, {}))
            QCoreApplication::postEvent(target.data(), key);
        QCoreApplication::processEvents();
    }
};

// The game played from the keyboard: Space throws, 1 to 5 hold, Up and Down select a cell
// that a click could write, Return writes it, Escape asks to end the game, "?" shows the
// best move. Keys act where a click would, once, and never out of turn.
class tst_Keys : public QObject {
    Q_OBJECT

    struct Table : GameTable {
        bool Active = false; // the window system made the window active, as it does on screen

        explicit Table(const char* kinds = "HHHH")
            : GameTable(kinds, false) {
            KeyboardMarks::Instance().Hide();
            game.SetView(&window);
            window.show();
            window.activateWindow();
            Active = QTest::qWaitForWindowActive(&window);
            game.NewGame();
        }
        ~Table() { QToolTip::hideText(); }
        void Key(int key, int repeats = 0) { Keys::Tap(&window, key, {}, repeats); }
        void Throw(std::vector<int> steps) {
            random.Script(steps);
            Key(Qt::Key_Space);
        }
        QRect Mark() const {
            const QWidget* mark = Find("selectionMark");
            return mark->isVisible() ? mark->geometry() : QRect();
        }
        // Every seat has written all but Chance: the game ends after four more turns.
        void NearTheEnd() {
            for (int seat = 1; seat <= SeatCount; ++seat) {
                for (int category = 1; category < Category::Chance; ++category)
                    Edit(game)->Sheets[seat].Category(category) = category <= 6 ? 3 * category : 0;
                game.ShowPlayerColumn(seat);
            }
            Edit(game)->Round = 13;
        }
    };

    // The start window with its panels, and the game windows it opens.
    struct Start : StartTable {
        bool Active = false;

        Start() {
            KeyboardMarks::Instance().Hide();
            start->activateWindow();
            Active = QTest::qWaitForWindowActive(start.get());
        }
        // A key for the window that shows: the game's while a game runs.
        void Key(int key, Qt::KeyboardModifiers modifiers = {}) {
            QWidget* window = start->frmGame() ? static_cast<QWidget*>(start->frmGame())
                                               : static_cast<QWidget*>(start.get());
            Keys::Tap(window, key, modifiers);
        }
        QString Focus() const {
            QWidget* focus = start->focusWidget();
            return focus ? focus->objectName() : QString();
        }
        // Whether a flat button shows its frame: its top line light.
        bool Framed(const QString& name) const {
            return Find(name)->grab().toImage().pixelColor(5, 0) == QColor(255, 255, 255);
        }
        QRect Mark() const {
            const QWidget* mark = Find("focusMark");
            return mark->isVisible() ? mark->geometry() : QRect();
        }
    };

    static QString TipText() { return QToolTip::isVisible() ? QToolTip::text() : QString(); }

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::German));
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void menuByKeys() {
        Start app;
        QVERIFY(app.Active); // the marks belong to the active window
        QSignalSpy end(app.start.get(), &TfrmStart::endRequested);
        QVERIFY(!app.Framed("sbtNew")); // nothing marked before a key
        app.Key(Qt::Key_Down);          // the first key marks "Neues Spiel"
        QCOMPARE(app.Focus(), QStringLiteral("sbtNew"));
        QTRY_VERIFY(app.Framed("sbtNew")); // once the window system has activated it
        app.Key(Qt::Key_Down);
        QCOMPARE(app.Focus(), QStringLiteral("sbtHighscore"));
        QVERIFY(app.Framed("sbtHighscore"));
        QVERIFY(!app.Framed("sbtNew"));
        app.Key(Qt::Key_Tab);
        QCOMPARE(app.Focus(), QStringLiteral("sbtEnd"));
        app.Key(Qt::Key_Down);
        QCOMPARE(app.Focus(), QStringLiteral("sbtNew")); // round the menu
        app.Key(Qt::Key_Up);
        QCOMPARE(app.Focus(), QStringLiteral("sbtEnd"));
        app.Key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(app.Focus(), QStringLiteral("sbtHighscore"));
        app.Key(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(app.Focus(), QStringLiteral("sbtNew"));

        // The mouse takes the mark away; the next key starts again at "Neues Spiel".
        app.Key(Qt::Key_Up);
        QTest::mouseMove(app.start->windowHandle(), QPoint(20, 20)); // over no button
        QVERIFY(!KeyboardMarks::Instance().Shown());
        QVERIFY(!app.Framed("sbtEnd"));
        app.Key(Qt::Key_Tab);
        QCOMPARE(app.Focus(), QStringLiteral("sbtNew"));

        app.Key(Qt::Key_Up);
        app.Key(Qt::Key_Escape); // not a key of the menu
        QCOMPARE(end.count(), 0);
        app.Key(Qt::Key_Space);
        QCOMPARE(end.count(), 1);
    }

    void newGamePanelByKeys() {
        Start app;
        app.Key(Qt::Key_Return); // the focus starts on "Neues Spiel"
        QVERIFY(app.Find("pnlNewGame")->isVisible());
        QCOMPARE(app.Focus(), QStringLiteral("edtName1"));
        QCOMPARE(app.Mark(), QRect(48, 80, 201, 21)); // the name field's frame
        // Reading order; the names of computer seats are left out.
        const QStringList order{"shpP2", "shpP3", "shpP4", "sbtCancel", "sbtOK", "edtName1"};
        for (const QString& name : order) {
            app.Key(Qt::Key_Tab);
            QCOMPARE(app.Focus(), name);
        }
        app.Key(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(app.Focus(), QStringLiteral("sbtOK"));
        app.Key(Qt::Key_Down); // the arrows are the menu's
        QCOMPARE(app.Focus(), QStringLiteral("sbtOK"));

        for (int k = 0; k < 4; ++k)
            app.Key(Qt::Key_Tab); // edtName1, shpP2, shpP3, shpP4
        QCOMPARE(app.Focus(), QStringLiteral("shpP4"));
        QCOMPARE(app.Mark(), QRect(18, 166, 17, 17)); // around the box
        app.Key(Qt::Key_Space);
        QCOMPARE(app.Find<Shape>("shpP4")->CurrentFill(), Shape::Fill::CrossHatch);
        QVERIFY(app.game.Players()[4].Human);
        app.Key(Qt::Key_Tab);
        QCOMPARE(app.Focus(), QStringLiteral("edtName4"));
        auto* name = app.Find<QLineEdit>("edtName4");
        QCOMPARE(name->selectedText(), QStringLiteral("Spieler 4")); // typing replaces it
        QTest::keyClicks(name, "Anna Maria");
        QCOMPARE(name->text(), QStringLiteral("Anna Maria")); // Space types a blank here

        // Escape is "Abbrechen"; the panel opens again with its defaults.
        app.Key(Qt::Key_Escape);
        QVERIFY(!app.Find("pnlNewGame")->isVisible());
        QCOMPARE(app.Focus(), QStringLiteral("sbtNew"));
        app.Key(Qt::Key_Space);
        QCOMPARE(app.Find<QLineEdit>("edtName4")->text(), QStringLiteral("Spieler 4"));
        QVERIFY(!app.game.Players()[4].Human);

        // Return is "OK", with its check.
        app.Find<QLineEdit>("edtName1")->clear();
        app.Key(Qt::Key_Return);
        QCOMPARE(app.dialogs.Shown, QStringList{"missing name"});
        QVERIFY(app.Find("pnlNewGame")->isVisible());
        QTest::keyClicks(app.Find("edtName1"), "Bert");
        app.Key(Qt::Key_Return);
        QVERIFY(app.start->frmGame());
        QCOMPARE(app.game.Players()[1].Name, QStringLiteral("Bert"));
        QVERIFY(!app.start->isVisible());
    }

    // Opened by the mouse, the panel marks nothing; Return is "OK" all the same.
    void panelOpenedByTheMouse() {
        Start app;
        QTest::mouseClick(app.Find("sbtNew"), Qt::LeftButton);
        QVERIFY(app.Find("pnlNewGame")->isVisible());
        QCOMPARE(app.Mark(), QRect());
        QVERIFY(!app.Find("edtName1")->hasFocus());
        app.Key(Qt::Key_Space); // lands on nothing: the menu button under the panel stays
        QVERIFY(app.Find("pnlNewGame")->isVisible());
        app.Key(Qt::Key_Tab);
        QCOMPARE(app.Focus(), QStringLiteral("edtName1"));
        app.Key(Qt::Key_Return);
        QVERIFY(app.start->frmGame());
    }

    void highscorePanelByKeys() {
        Start app;
        app.table.AddHighscore(187, QStringLiteral("Anna"));
        app.Key(Qt::Key_Down);
        app.Key(Qt::Key_Down);
        app.Key(Qt::Key_Return);
        QVERIFY(app.Find("pnlHighscore")->isVisible());
        QCOMPARE(app.Focus(), QStringLiteral("SpeedButton1")); // "OK", never "löschen"
        app.Key(Qt::Key_Return);
        QVERIFY(!app.Find("pnlHighscore")->isVisible());
        QCOMPARE(app.Focus(), QStringLiteral("sbtHighscore"));
        app.Key(Qt::Key_Space);
        app.Key(Qt::Key_Escape);
        QVERIFY(!app.Find("pnlHighscore")->isVisible());
        QCOMPARE(app.table.HScore[1].Name, QStringLiteral("Anna"));

        // "Highscore löschen" only with its own focus, by Space or Return.
        app.Key(Qt::Key_Return);
        app.Key(Qt::Key_Tab);
        QCOMPARE(app.Focus(), QStringLiteral("SpeedButton2"));
        QVERIFY(app.Framed("SpeedButton2"));
        app.Key(Qt::Key_Space);
        QVERIFY(app.Find("pnlHighscore")->isVisible());
        QCOMPARE(app.table.HScore[1].Name, QStringLiteral("Quobble"));
        QCOMPARE(app.Find<QLabel>("lblH1")->text(), QStringLiteral("Quobble"));
    }

    // Regression: while the review showed, keys acted on the menu hidden under it (Down,
    // Down, Return opened the high-score panel; one Down more and Return quit), and Escape
    // did not close it. The analysis takes every key, also one that reaches the start window
    // under it; Escape and Return close it, the focus goes back where it was, and the menu's
    // keys act again.
    void analysisTakesTheKeys_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("closer");
        QTest::newRow("Down, Down, Return")
            << QList<int>{Qt::Key_Down, Qt::Key_Down} << int(Qt::Key_Return);
        QTest::newRow("Down three times, Return")
            << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down} << int(Qt::Key_Return);
        QTest::newRow("Tab, Space, Up, Escape")
            << QList<int>{Qt::Key_Tab, Qt::Key_Space, Qt::Key_Up} << int(Qt::Key_Escape);
        QTest::newRow("after menu keys, Down, Enter")
            << QList<int>{Qt::Key_Down} << int(Qt::Key_Enter);
    }
    void analysisTakesTheKeys() {
        QFETCH(QList<int>, keys);
        QFETCH(int, closer);
        Start app;
        QSignalSpy end(app.start.get(), &TfrmStart::endRequested);
        if (QTest::currentDataTag() == QByteArray("after menu keys, Down, Enter")) {
            app.Key(Qt::Key_Down);
            app.Key(Qt::Key_Down); // the focus on "Highscore", marked
        }
        const QString focusBefore = app.Focus();
        QTest::mousePress(app.Find("imgBack"), Qt::RightButton, {}, QPoint(20, 300));
        QWidget* review = app.Find("frmAnalysis");
        QVERIFY(review->isVisible());
        // Each key to the start window under it (where the window system would not send it)
        // and to the analysis itself.
        for (int key : keys) {
            app.Key(key);
            Keys::Tap(review, key);
            QVERIFY(review->isVisible());
        }
        QVERIFY(!app.Find("pnlHighscore")->isVisible());
        QVERIFY(!app.Find("pnlNewGame")->isVisible());
        QCOMPARE(end.count(), 0);
        Keys::Tap(review, closer);
        QVERIFY(!review->isVisible());
        QVERIFY(!app.Find("pnlHighscore")->isVisible());
        QCOMPARE(end.count(), 0);
        QCOMPARE(app.Focus(), focusBefore);
        // The menu's keys act again; the right click was the mouse, so they start afresh.
        app.Key(Qt::Key_Down);
        QCOMPARE(app.Focus(), QStringLiteral("sbtNew"));
        app.Key(Qt::Key_Down);
        QCOMPARE(app.Focus(), QStringLiteral("sbtHighscore"));
    }

    // F1 opens the rules over either window; while they stand, no key reaches the window
    // under them, and Escape, Return or a click closes them.
    void rulesByF1_data() {
        QTest::addColumn<bool>("inGame");
        QTest::addColumn<QString>("close"); // "Escape", "Return" or "click"
        QTest::newRow("start window, Escape") << false << "Escape";
        QTest::newRow("start window, click") << false << "click";
        QTest::newRow("game window, Return") << true << "Return";
        QTest::newRow("game window, click") << true << "click";
    }
    void rulesByF1() {
        QFETCH(bool, inGame);
        QFETCH(QString, close);
        Start app;
        QSignalSpy end(app.start.get(), &TfrmStart::endRequested);
        if (inGame) {
            app.Key(Qt::Key_Return); // "Neues Spiel"
            app.Key(Qt::Key_Return); // "OK"
            QVERIFY(app.start->frmGame());
        }
        QWidget* under = inGame ? static_cast<QWidget*>(app.start->frmGame()) : app.start.get();
        app.Key(Qt::Key_F1);
        QPointer<QWidget> rules = under->findChild<QWidget*>(QStringLiteral("frmRules"));
        QVERIFY(rules && rules->isVisible() && rules->isWindow());
        QVERIFY(rules->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(QApplication::activeModalWidget(), rules.data());
        // What it says: every category, and the keys.
        QStringList texts;
        for (const QLabel* label : rules->findChildren<QLabel*>())
            texts << label->text();
        const QString all = texts.join('\n');
        for (int category = 1; category <= CategoryCount; ++category)
            if (category == Category::One || category >= Category::Six) // "1er bis 6er"
                QVERIFY2(all.contains(Unbroken(CategoryCaption(category))),
                         qPrintable(CategoryCaption(category)));
        QVERIFY(all.contains(QStringLiteral("F1")));
        // Keys meant for the window under it land on the rules.
        for (int key : {Qt::Key_Space, Qt::Key_Down, Qt::Key_Tab})
            Keys::Tap(rules, key);
        QVERIFY(rules);
        if (inGame) {
            QCOMPARE(app.game.ThrowsLeft(), 3);
            QCOMPARE(app.start->frmGame()->SelectedCategory(), 0);
        } else {
            QVERIFY(!app.Find("pnlNewGame")->isVisible());
        }
        if (close == "click") {
            QTest::mouseClick(rules, Qt::LeftButton, {}, QPoint(40, 40));
        } else {
            Keys::Tap(rules, close == "Escape" ? Qt::Key_Escape : Qt::Key_Return);
        }
        QTRY_VERIFY(!rules); // closed and gone
        QCOMPARE(end.count(), 0);
        if (inGame) {
            QCOMPARE(app.dialogs.Shown, QStringList()); // Escape or Return reached no table
            app.Key(Qt::Key_Space);
            QCOMPARE(app.game.ThrowsLeft(), 2);
        }
    }

    // One person against three computer seats, from the menu to the high-score table,
    // with no mouse at all.
    void wholeGameByKeys() {
        Start app;
        app.Key(Qt::Key_Return); // "Neues Spiel"
        app.Key(Qt::Key_Return); // "OK"
        QPointer<TfrmGame> window = app.start->frmGame();
        QVERIFY(window);
        int turns = 0;
        while (app.start->frmGame() && turns < 20) {
            while (app.start->frmGame() && app.start->frmGame()->ComputerTurnPending())
                QCoreApplication::processEvents();
            if (!app.start->frmGame())
                break;
            ++turns;
            app.Key(Qt::Key_Space);
            app.Key(Qt::Key_Down);
            app.Key(Qt::Key_Return);
        }
        QCOMPARE(turns, 13);
        QVERIFY(app.start->isVisible());
        QCOMPARE(app.dialogs.Shown.size(), 1);
        QVERIFY(app.dialogs.Shown.first().startsWith("winner "));
        QCOMPARE(app.table.HScore[1].Name, QStringLiteral("Spieler 1"));
        QCOMPARE(app.table.HScore[1].Score, app.game.Sheets()[1][Cell::Points]);
        // Back on the start window, the keys go on there, from "Neues Spiel".
        QCOMPARE(app.Focus(), QStringLiteral("sbtNew"));
        QTRY_VERIFY(app.Framed("sbtNew")); // once the window system has activated it
        app.Key(Qt::Key_Down);
        QCOMPARE(app.Focus(), QStringLiteral("sbtHighscore"));
    }

    void aTurnByKeys() {
        Table table;
        QVERIFY(table.Active);
        // Before the first throw neither a die nor a cell takes anything.
        table.Key(Qt::Key_1);
        table.Key(Qt::Key_Down);
        table.Key(Qt::Key_Return);
        QCOMPARE(table.window.SelectedCategory(), 0);
        QCOMPARE(table.Mark(), QRect());
        QCOMPARE(table.game.ThrowsLeft(), 3);
        QCOMPARE(DiceString(table.game), QStringLiteral("00000"));

        table.Throw({2, 2, 2, 5, 5});
        QCOMPARE(table.game.ThrowsLeft(), 2);
        table.Key(Qt::Key_2);
        table.Key(Qt::Key_4);
        table.Key(Qt::Key_2);
        QVERIFY(!table.game.Dice()[2].Held);
        QVERIFY(table.game.Dice()[4].Held);

        // The selection runs over the cells a click would write, round the column.
        Edit(table.game)->Sheets[1].Category(Category::Chance) = 20;
        Edit(table.game)->Sheets[1].Category(Category::One) = 0;
        table.Key(Qt::Key_Down);
        QCOMPARE(table.window.SelectedCategory(), int(Category::Two));
        // Around the cell's box, in the strips between the boxes.
        QCOMPARE(table.Mark(), QRect(105, 66, 33, 17));
        QCOMPARE(TipText(), QStringLiteral("2er: Jetzt eintragen: 6 Punkte")); // named
        table.Key(Qt::Key_Up);
        QCOMPARE(table.window.SelectedCategory(), int(Category::Quobble)); // past the top
        QCOMPARE(TipText(), QStringLiteral("Quobble: Jetzt eintragen: 0 Punkte"));
        table.Key(Qt::Key_Up);
        QCOMPARE(table.window.SelectedCategory(), int(Category::BigStreet));
        table.Key(Qt::Key_Down, 2); // held down: moves on with each repeat
        QCOMPARE(table.window.SelectedCategory(), int(Category::Three));
        table.Key(Qt::Key_Up, 3);
        QCOMPARE(table.window.SelectedCategory(), int(Category::SmallStreet));
        table.Key(Qt::Key_Up);
        QCOMPARE(table.window.SelectedCategory(), int(Category::FullHouse));

        table.Key(Qt::Key_Return);
        QCOMPARE(table.game.Sheets()[1].Category(Category::FullHouse), 25);
        QCOMPARE(table.game.CurrPlayer(), 2);
        QCOMPARE(table.window.SelectedCategory(), 0); // a new turn selects nothing
        QCOMPARE(table.Mark(), QRect());
        table.Throw({1, 1, 1, 1, 1});
        table.Key(Qt::Key_Down);
        QCOMPARE(table.Mark(), QRect(145, 46, 33, 17)); // seat 2's column
    }

    // The cell of a Quobble at 50 is among those a click would write.
    void selectionTakesAQuobbleAtFifty() {
        Table table;
        for (int category = 1; category <= CategoryCount; ++category)
            Edit(table.game)->Sheets[1].Category(category) = 0;
        Edit(table.game)->Sheets[1].Category(Category::Quobble) = 50;
        table.Throw({1, 2, 3, 4, 6});
        table.Key(Qt::Key_Down);
        QCOMPARE(table.window.SelectedCategory(), int(Category::Quobble));
        QCOMPARE(TipText(), QStringLiteral("Quobble: Zug ohne Eintrag – bleibt bei 50 Punkten"));
        table.Key(Qt::Key_Return);
        QCOMPARE(table.game.Sheets()[1].Category(Category::Quobble), 50);
        QCOMPARE(table.game.CurrPlayer(), 2);
    }

    void throwsOnlyWhileAClickWould() {
        Table table;
        table.Throw({1, 1, 1, 1, 1});
        table.Throw({1, 1, 1, 1, 1});
        table.Throw({1, 1, 1, 1, 1});
        QCOMPARE(table.game.ThrowsLeft(), 0);
        table.Key(Qt::Key_Space);
        QCOMPARE(table.random.Overruns, 0);
        table.Key(Qt::Key_5); // a hold still toggles, as a click does
        QVERIFY(table.game.Dice()[5].Held);
    }

    void heldKeyActsOnce_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Space throws once") << int(Qt::Key_Space);
        QTest::newRow("a digit toggles once") << int(Qt::Key_3);
        QTest::newRow("Escape asks once") << int(Qt::Key_Escape);
    }
    // A key held down sends repeats: none of them acts again.
    void heldKeyActsOnce() {
        QFETCH(int, key);
        Table table;
        if (key != Qt::Key_Space)
            table.Throw({2, 2, 2, 5, 5});
        table.random.Script({1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
        table.Key(key, 3);
        switch (key) {
        case Qt::Key_Space:
            QCOMPARE(table.game.ThrowsLeft(), 2);
            break;
        case Qt::Key_3:
            QVERIFY(table.game.Dice()[3].Held);
            break;
        default:
            QCOMPARE(table.dialogs.Shown, QStringList{"abandon?"});
        }
    }

    // Regression: under X a held key came as releases and presses of the same moment, not
    // marked as repeats, and Space held down threw all three throws at once.
    void heldKeyUnmarkedByTheWindowSystem() {
        Table table;
        QWindow* handle = table.window.windowHandle();
        const quint64 start = Keys::Later(10000);
        auto send = [&](QEvent::Type type, quint64 at) {
            Keys::Send(handle, type, Qt::Key_Space, Qt::NoModifier, false, start + at);
        };
        table.random.Script({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
        send(QEvent::KeyPress, 1000);
        for (quint64 at : {1500, 1540, 1580}) {
            send(QEvent::KeyRelease, at);
            send(QEvent::KeyPress, at);
        }
        send(QEvent::KeyRelease, 1600);
        QCOMPARE(table.game.ThrowsLeft(), 2);
        // Two presses of their own throw twice.
        send(QEvent::KeyPress, 2000);
        send(QEvent::KeyRelease, 2050);
        QCOMPARE(table.game.ThrowsLeft(), 1);
    }

    void heldKeysOnAMessage_data() {
        QTest::addColumn<bool>("winner");     // the winner message, else the abandon question
        QTest::addColumn<bool>("downBefore"); // Return was down when the box opened
        QTest::newRow("winner, Return held from the last write") << true << true;
        QTest::newRow("winner, Return held down on it") << true << false;
        QTest::newRow("abandon, Return held from before") << false << true;
        QTest::newRow("abandon, Return held down on it") << false << false;
    }
    // Regression: a Return held down on the winner message did not close it, while the
    // abandon question closed on one. Every box keeps one rule: a key already down when
    // it opened answers nothing until let go and pressed again; a key pressed while the box
    // stands answers at its first press, held or not, and its repeats answer nothing more.
    void heldKeysOnAMessage() {
        QFETCH(bool, winner);
        QFETCH(bool, downBefore);
        GameTable table;
        QWindow* game = table.window.windowHandle();
        const quint64 start = Keys::Later(10000);
        if (downBefore)
            Keys::Send(game, QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, false, start);
        QStringList seen; // what the box did at each step
        bool answer = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QPointer<QMessageBox> open(box);
            QApplication::setActiveWindow(box); // as the window system makes a new box
            QWindow* handle = box->windowHandle();
            auto standing = [&] { return open && open->isVisible(); };
            // Once the box has closed, the keys go to the game window again.
            auto send = [&](QEvent::Type type, bool repeat, quint64 at) {
                Keys::Send(standing() ? handle : game, type, Qt::Key_Return, Qt::NoModifier, repeat,
                           start + at);
            };
            auto note = [&](const char* step) {
                seen << QStringLiteral("%1 %2").arg(QLatin1String(step),
                                                    standing() ? QStringLiteral("open")
                                                               : QStringLiteral("closed"));
            };
            if (!downBefore)
                send(QEvent::KeyPress, false, 100); // pressed on the box
            note("press");
            for (quint64 at : {700, 730, 760}) { // the key repeats, marked and unmarked
                send(QEvent::KeyRelease, true, at);
                send(QEvent::KeyPress, true, at);
                send(QEvent::KeyPress, false, at + 5);
            }
            note("repeats");
            send(QEvent::KeyRelease, false, 900);
            note("release");
            send(QEvent::KeyPress, false, 2000); // pressed again
            send(QEvent::KeyRelease, false, 2050);
            note("again");
            if (standing())
                open->reject();
        });
        MessageBoxDialogs dialogs;
        if (winner)
            dialogs.ShowWinner(&table.window, QStringLiteral("Spieler 1 hat gewonnen."));
        else
            answer = dialogs.AskAbandon(&table.window);
        const QStringList expected =
            downBefore
                ? QStringList{"press open", "repeats open", "release open", "again closed"}
                : QStringList{"press closed", "repeats closed", "release closed", "again closed"};
        QCOMPARE(seen, expected);
        if (!winner)
            QVERIFY(answer); // Return answers "Ja"
    }

    // Regression: with a screen reader's bridge on, keys pressed while the game waited for
    // the computer were held back by the bridge and delivered as copies after the
    // computer's turn, where they acted for the next person.
    void keysHeldBackByABridge() {
        HoldingBridge bridge;
        qApp->installEventFilter(&bridge);
        Table table("HCHH");
        table.window.SetComputerDelay(3600 * 1000);
        table.random.Script({1, 2, 3, 4, 6});
        bridge.Press(table.window, Qt::Key_Space);
        bridge.Press(table.window, Qt::Key_Up);
        bridge.Press(table.window, Qt::Key_Return);
        bridge.Release();
        QCOMPARE(table.game.CurrPlayer(), 2);      // keys through the bridge act
        bridge.Press(table.window, Qt::Key_Space); // while the game waits for the computer
        bridge.Press(table.window, Qt::Key_Escape);
        table.random.Script({1, 2, 3, 4, 6});
        table.window.SetComputerDelay(0);
        QTRY_COMPARE(table.game.CurrPlayer(), 3);
        bridge.Release();
        QCOMPARE(table.game.ThrowsLeft(), 3);
        QCOMPARE(table.dialogs.Shown, QStringList());
        table.random.Script({2, 2, 2, 2, 2});
        bridge.Press(table.window, Qt::Key_Space); // seat 3's own key
        bridge.Release();
        QCOMPARE(DiceString(table.game), QStringLiteral("22222"));
        qApp->removeEventFilter(&bridge);
    }

    // Regression: keys pressed while the computer played acted in the next person's turn
    // when a screen reader's bridge held them and sent its copies late, or when it came up
    // during the game ahead of every other watcher. Keys the window had straight away must
    // not be taken for the originals of later copies.
    void keysReadAfterAComputerTurnDoNotActInTheNext() {
        Table table("HCHH");
        HoldingBridge bridge;                 // comes up once the game runs
        table.random.Script({1, 2, 3, 4, 6}); // seat 2's small street, written at once
        table.window.SetComputerDelay(3600 * 1000);
        bridge.Press(table.window, Qt::Key_Space); // no bridge yet: the window has them
        bridge.Press(table.window, Qt::Key_2);
        bridge.Press(table.window, Qt::Key_1);
        bridge.Press(table.window, Qt::Key_Up);
        bridge.Press(table.window, Qt::Key_Return);
        table.pacer.Hold = true;
        table.window.SetComputerDelay(0);
        QTRY_VERIFY(table.pacer.Waiting()); // in the computer's pause
        qApp->installEventFilter(&bridge);
        bridge.Press(table.window, Qt::Key_Space);
        bridge.Press(table.window, Qt::Key_2);
        table.pacer.Finish();
        QCOMPARE(table.game.CurrPlayer(), 3);
        QCOMPARE(bridge.HeldPresses(), QList<int>({Qt::Key_Space, Qt::Key_2}));
        bridge.Release(); // the copies come in seat 3's turn
        QCOMPARE(table.game.ThrowsLeft(), 3);
        table.random.Script({2, 2, 2, 2, 2});
        bridge.Press(table.window, Qt::Key_Space); // seat 3's own keys act
        bridge.Press(table.window, Qt::Key_1);
        bridge.Release();
        QCOMPARE(table.game.ThrowsLeft(), 2);
        QCOMPARE(DiceString(table.game), QStringLiteral("22222"));
        QVERIFY(table.game.Dice()[1].Held);
        qApp->removeEventFilter(&bridge);
    }

    void escapeAsksBeforeEnding() {
        Table table;
        QSignalSpy handBack(&table.window, &TfrmGame::returnToStart);
        table.Key(Qt::Key_Escape);
        QCOMPARE(table.dialogs.Shown, QStringList{"abandon?"});
        QCOMPARE(handBack.count(), 0);
        table.dialogs.AbandonAnswer = true;
        table.Key(Qt::Key_Escape);
        QCOMPARE(handBack.count(), 1);
    }

    // Keys during a computer's turn, and during the wait before it, are dropped as clicks
    // are: also those the window system holds until the turn is over.
    void keysOutOfTurnAreDropped() {
        Table table("HCHH");
        table.window.SetComputerDelay(3600 * 1000); // the computer waits until let go
        table.Throw({1, 2, 3, 4, 6});
        table.Key(Qt::Key_Up); // Chance
        table.Key(Qt::Key_Return);
        QCOMPARE(table.game.CurrPlayer(), 2);
        QVERIFY(table.window.ComputerTurnPending());
        for (int key : {Qt::Key_Space, Qt::Key_1, Qt::Key_Down, Qt::Key_Return, Qt::Key_Escape})
            table.Key(key);
        QCOMPARE(table.dialogs.Shown, QStringList());
        QCOMPARE(table.game.ThrowsLeft(), 3);

        table.pacer.Hold = true;
        table.random.Script({1, 2, 3, 4, 6}); // the computer writes its street at once
        table.random.Script({3, 3, 3, 3, 3}); // what a throw after its turn would draw
        table.window.SetComputerDelay(0);
        QTRY_VERIFY(table.pacer.Waiting()); // in the computer's pause
        for (int key : {Qt::Key_Space, Qt::Key_Down, Qt::Key_Return, Qt::Key_Escape})
            Keys::Queue(&table.window, key);
        QCoreApplication::processEvents();
        table.pacer.Finish();
        QCOMPARE(table.game.CurrPlayer(), 3);
        QCoreApplication::processEvents();
        QCOMPARE(table.dialogs.Shown, QStringList());
        QCOMPARE(table.game.ThrowsLeft(), 3);
        QCOMPARE(DiceString(table.game), QStringLiteral("00000"));
        QCOMPARE(table.window.SelectedCategory(), 0);
        table.Key(Qt::Key_Space); // seat 3's own key acts
        QCOMPARE(DiceString(table.game), QStringLiteral("33333"));
    }

    // Regression of the game's end: once the winner is named, keys pressed during the
    // pause after the message are dropped, never acted on by the table.
    void keysAfterTheWinnerAreDropped() {
        Table table;
        QSignalSpy handBack(&table.window, &TfrmGame::returnToStart);
        table.NearTheEnd();
        for (int seat = 1; seat <= SeatCount; ++seat) {
            table.Throw({6, 6, 6, 6, 6});
            table.Key(Qt::Key_Down); // Chance, the one cell left
            table.pacer.Hold = seat == SeatCount;
            table.Key(Qt::Key_Return);
        }
        QCOMPARE(table.game.Round(), int(RoundGameOver));
        QVERIFY(table.pacer.Waiting());           // the pause after the winner message
        const int reseeds = table.random.Reseeds; // every press of "Würfeln" reseeds
        for (int key : {Qt::Key_Space, Qt::Key_1, Qt::Key_Return, Qt::Key_Escape})
            table.Key(key);
        QCOMPARE(handBack.count(), 0);
        table.pacer.Continue();
        QCOMPARE(handBack.count(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(table.dialogs.Shown.size(), 1);
        QVERIFY(table.dialogs.Shown.first().startsWith("winner "));
        QCOMPARE(table.random.Reseeds, reseeds);
        QCOMPARE(handBack.count(), 1);
    }

    // The mouse takes over at once: the mark goes, and so does the selection, so a later
    // Return writes only what is still shown.
    void mouseTakesTheMarksAway() {
        Table table;
        table.Throw({2, 2, 2, 5, 5});
        table.Key(Qt::Key_Down);
        QVERIFY(table.Mark().isValid());
        QVERIFY(KeyboardMarks::Instance().Shown());
        QTest::mouseClick(table.Find("imgD2"), Qt::LeftButton);
        QVERIFY(table.game.Dice()[2].Held);
        QVERIFY(!KeyboardMarks::Instance().Shown());
        QCOMPARE(table.Mark(), QRect());
        QCOMPARE(table.window.SelectedCategory(), 0);
        table.Key(Qt::Key_Return);
        QCOMPARE(table.game.CurrPlayer(), 1);
        // Keys and clicks mixed: each acts once, in the order they came.
        table.Key(Qt::Key_2);
        QVERIFY(!table.game.Dice()[2].Held);
        QTest::mouseClick(table.Find("imgD2"), Qt::LeftButton);
        table.Key(Qt::Key_Space);
        QVERIFY(table.game.Dice()[2].Held);
        QCOMPARE(table.game.ThrowsLeft(), 1);
        QTest::mouseClick(table.Find("lblP1Six"), Qt::LeftButton);
        QCOMPARE(table.game.CurrPlayer(), 2);
    }

    // Regression: the selected cell differed from the others by a one-pixel shift. The mark
    // is a white cap on the cell's box: a white ring in the strips round the box, the box's
    // own frame, and a white ground on which the cell writes in black. Nothing else changes,
    // and once the selection goes the cell is as it was.
    void selectionIsAWhiteCap() {
        Table table;
        for (int category = 1; category < Category::Quobble; ++category)
            Edit(table.game)->Sheets[1].Category(category) = 0;
        Edit(table.game)->Sheets[1].Category(Category::Quobble) = 50;
        Edit(table.game)->Sheets[1].Category(Category::Chance) = 20;
        table.game.ShowPlayerColumn(1);
        table.Throw({2, 2, 2, 5, 5});
        const QImage before = table.window.grab().toImage();
        table.Key(Qt::Key_Down); // the Quobble at 50, the one cell a click would write
        QCOMPARE(table.window.SelectedCategory(), int(Category::Quobble));
        const QRect mark = table.Mark();
        const QImage shot = table.window.grab().toImage();
        const QColor white(255, 255, 255);
        const QRect ground = mark.adjusted(2, 2, -2, -2);
        int black = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QColor now = shot.pixelColor(x, y);
                const bool ring =
                    mark.contains(x, y) && !mark.adjusted(1, 1, -1, -1).contains(x, y);
                if (ring)
                    QCOMPARE(now, white);
                else if (ground.contains(x, y) && now != white)
                    black += now == QColor(0, 0, 0);
                else if (!ground.contains(x, y)) // outside the mark, and the box's frame inside it
                    QVERIFY2(shot.pixel(x, y) == before.pixel(x, y),
                             qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
        }
        QVERIFY(black > 10); // "50" in black
        QCOMPARE(shot.pixelColor(ground.topLeft()), white);
        QCOMPARE(shot.pixelColor(ground.bottomRight()), white);
        QVERIFY(before.pixelColor(ground.topLeft()) != white);       // a black box before
        QTest::mouseMove(table.window.windowHandle(), QPoint(5, 5)); // the mouse takes over
        QCOMPARE(table.window.SelectedCategory(), 0);
        QCOMPARE(table.window.grab().toImage(), before);
    }

    // "?" shows what a right click shows.
    void questionMarkShowsTheBestMove() {
        std::promise<void> finish; // the table fails once the test lets it
        std::shared_future<void> finished = finish.get_future().share();
        AdviceSource failing(
            [finished](const std::atomic<bool>&) -> std::unique_ptr<const Adviser> {
                finished.wait();
                throw std::runtime_error("no table");
            });
        Table table;
        table.window.SetAdviceSource(failing);
        table.Throw({2, 2, 2, 5, 5});
        Keys::Tap(&table.window, Qt::Key_Question, Qt::ShiftModifier);
        QCOMPARE(TipText(), QStringLiteral("Bester Zug wird berechnet …"));
        QSignalSpy ready(&failing, &AdviceSource::ready);
        finish.set_value();
        QVERIFY(ready.wait());
        Keys::Tap(&table.window, Qt::Key_Question, Qt::ShiftModifier);
        QCOMPARE(TipText(), QStringLiteral("Bester Zug: kann nicht berechnet werden"));
        QCOMPARE(table.game.ThrowsLeft(), 2); // it changes nothing
    }

    // Regression: letting go of Shift before the "?" key showed nothing, as the key's
    // release then reads "/"; so did a quick Shift+"/" typed by a tool.
    void questionMarkReleasedAfterShift() {
        std::promise<void> finish;
        std::shared_future<void> finished = finish.get_future().share();
        AdviceSource waiting(
            [finished](const std::atomic<bool>&) -> std::unique_ptr<const Adviser> {
                finished.wait();
                return nullptr;
            });
        Table table;
        table.window.SetAdviceSource(waiting);
        table.Throw({2, 2, 2, 5, 5});
        QWindow* handle = table.window.windowHandle();
        // Shift and the "/" key of the board, as X numbers them.
        const auto send = [&](QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                              const QString& text) {
            const quint32 scanCode = key == Qt::Key_Shift ? 50 : 61;
            QKeyEvent event(type, key, modifiers, scanCode, 0, 0, text);
            event.setTimestamp(Keys::Later(40));
            QCoreApplication::sendEvent(handle, &event);
        };
        const auto release = qScopeGuard([&] {
            finish.set_value();
            waiting.Wait();
        });
        send(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, {});
        send(QEvent::KeyPress, Qt::Key_Question, Qt::ShiftModifier, "?");
        send(QEvent::KeyRelease, Qt::Key_Shift, {}, {});
        QCOMPARE(TipText(), QString());
        send(QEvent::KeyRelease, Qt::Key_Slash, {}, "/");
        QCOMPARE(TipText(), QStringLiteral("Bester Zug wird berechnet …"));
    }
};

QUOBBLE_TEST_MAIN(tst_Keys)
#include "tst_keys.moc"
