#include "fakes.h"
#include "gametable.h"
#include "gametestmain.h"
#include "memoryrecords.h"
#include "uifakes.h"

#include "advicesource.h"
#include "advicetip.h"
#include "fonts.h"
#include "game.h"
#include "gamewindow.h"
#include "layout.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QWindow>

#include <cerrno>
#include <cmath>
#include <future>

// The best move on a right click: only in a person's own turn, worked out off the GUI
// thread, shown in the game's font, and changing nothing on the table.
class tst_AdviceTip : public QObject {
    Q_OBJECT

    // A table of perfect play that answers from a script, and is "computed" only once the
    // test lets it finish.
    struct ScriptedTable {
        std::promise<void> finish;
        std::shared_future<void> finished = finish.get_future().share();
        std::vector<SeatSituation> asked; // read by the test once the source is ready
        std::vector<PerfectMove> moves;
        int builds = 0;

        AdviceSource::Builder Builder() {
            return [this](const std::atomic<bool>&) {
                ++builds;
                finished.wait();
                return std::make_unique<const Adviser>(
                    [this](const SeatSituation& situation) {
                        asked.push_back(situation);
                        return moves;
                    },
                    0);
            };
        }
    };

    struct Table : GameTable {
        Table(const char* kinds, AdviceSource& source)
            : GameTable(kinds, false) {
            window.SetAdviceSource(source);
            Begin();
            // The focus that the window takes once shown comes first: a tooltip closes when
            // its window takes the focus.
            QCoreApplication::processEvents();
        }
        // Null where there is no such control.
        QWidget* Find(const char* name) const { return window.findChild<QWidget*>(name); }
        // A right click on a control: the window system asks the control for its menu.
        void RightClick(const char* name) {
            QWidget* control = Find(name);
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 3),
                                    control->mapToGlobal(QPoint(3, 3)));
            QApplication::sendEvent(control, &event);
        }
    };

    // A stored table that answers from a script until the test makes it fail, or that
    // cannot be loaded at all.
    struct ScriptedStoredTable {
        std::vector<PerfectMove> moves;
        TableFault failure; // thrown by every question once failing
        bool failing = false;
        int asked = 0;

        AdviceSource::Loader Loader(TableFault loadFault = {}) {
            return [this, loadFault](TableFault& fault) -> std::unique_ptr<const Adviser> {
                if (loadFault.What != TableFault::Kind::None) {
                    fault = loadFault;
                    return nullptr;
                }
                return std::make_unique<const Adviser>(
                    [this](const SeatSituation&) {
                        ++asked;
                        if (failing)
                            throw PerfectPlay::ReadFailure(failure);
                        return moves;
                    },
                    0);
            };
        }
    };
    static TableFault FaultOf(TableFault::Kind kind, int code = 0) {
        TableFault fault;
        fault.What = kind;
        fault.SystemCode = code;
        fault.Text = "the test's cause";
        return fault;
    }

    // Asks the source and waits for its ready(): the table is there for the next request.
    static bool Computed(AdviceSource& source) {
        QSignalSpy ready(&source, &AdviceSource::ready);
        return !source.Request() && ready.wait() && source.Request();
    }

    static QLabel* TipLabel() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->inherits("QLabel") && widget->isVisible() &&
                widget->objectName() == QLatin1String("qtooltip_label"))
                return static_cast<QLabel*>(widget);
        return nullptr;
    }
    static QString TipText() { return QToolTip::isVisible() ? QToolTip::text() : QString(); }
    // The contrast of two colours as the web's accessibility guidelines measure it, 1 to 21.
    static double Contrast(const QColor& a, const QColor& b) {
        const auto luminance = [](const QColor& c) {
            const auto channel = [](double v) {
                return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
                   0.0722 * channel(c.blueF());
        };
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    }
    // "Hold dice 2, 3 and 5 and throw", worth 251.34: the sixes of the throw 1 6 6 2 6.
    static PerfectMove HoldSixes() {
        PerfectMove sixes;
        sixes.Action = PerfectMove::HoldAndThrow;
        sixes.Held[2] = sixes.Held[3] = sixes.Held[5] = true;
        sixes.Expected = 251.34;
        return sixes;
    }

    // Where the platform is first told to show each tooltip window: a platform that places
    // a popup once, as it shows (Wayland), keeps it there.
    struct FirstPlaces : QObject {
        QList<QRect> Shown; // the window's geometry as it was told to show, in order
        FirstPlaces() { qApp->installEventFilter(this); }
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Show && watched->isWindowType())
                for (QWidget* widget : QApplication::topLevelWidgets())
                    if (widget->windowHandle() == watched &&
                        widget->objectName() == QLatin1String("qtooltip_label"))
                        Shown << static_cast<QWindow*>(watched)->geometry();
            return false;
        }
    };

private slots:
    void cleanup() {
        if (QLabel* tip = TipLabel())
            tip->close();
    }

    void rightClickShowsTheBestMove() {
        ScriptedTable table;
        const PerfectMove sixes = HoldSixes();
        table.moves = {sixes};
        AdviceSource source(table.Builder());
        Table game("HCHH", source);
        game.random.Script({1, 6, 6, 2, 6});
        QTest::mouseClick(game.Find("sbtDice"), Qt::LeftButton);
        game.window.findChild<AdviceTip*>()->Follow(); // nothing shown yet: no description

        game.RightClick("imgD2");
        QCOMPARE(TipText(), QStringLiteral("Bester Zug wird berechnet …"));
        QVERIFY(source.Started());
        QCOMPARE(game.window.accessibleDescription(), TipText());

        QSignalSpy ready(&source, &AdviceSource::ready);
        table.finish.set_value();
        QVERIFY(ready.wait());
        game.RightClick("lblP3Chance"); // anywhere on the window
        const QString advice = QStringLiteral(
            "Bester Zug: 6, 6, 6 halten und würfeln – im Mittel 251,3\u00A0Punkte am "
            "Ende");
        QCOMPARE(TipText(), advice);
        QCOMPARE(TipLabel()->font().family(), Fonts::GameFont().family());
        QCOMPARE(TipLabel()->font().pixelSize(), Fonts::GameFont().pixelSize());
        QCOMPARE(game.window.accessibleDescription(), advice);
        QCOMPARE(table.builds, 1);
        // Asked twice, for the same situation: the answer put in place of "wird berechnet …"
        // once the table was ready, and the second click.
        QCOMPARE(table.asked.size(), std::size_t(2));
        QCOMPARE(table.asked[0].Dice, (std::array<int, 6>{0, 1, 6, 6, 2, 6}));
        QCOMPARE(table.asked[0].ThrowsLeft, 2);
        QCOMPARE(table.asked[1].Dice, table.asked[0].Dice);
        QCOMPARE(table.asked[1].ThrowsLeft, table.asked[0].ThrowsLeft);

        // Nothing changed on the table: the person still holds and writes.
        QCOMPARE(DiceString(game.game), QStringLiteral("16626"));
        for (int k = 1; k <= DiceCount; ++k)
            QVERIFY(!game.game.Dice()[k].Held);
        QCOMPARE(game.game.ThrowsLeft(), 2);
        QCOMPARE(game.game.CurrPlayer(), 1);

        TipLabel()->close(); // the tooltip goes: so does the description, once that is through
        QCOMPARE(game.window.accessibleDescription(), advice);
        QCoreApplication::processEvents();
        QCOMPARE(game.window.accessibleDescription(), QString());
    }

    // Through the window system the request comes with the right button's press, and a
    // tooltip closes on a mouse release: the advice must still stand after the release.
    void standsAfterTheButtonIsReleased() {
        ScriptedTable table;
        table.finish.set_value();
        table.moves = {PerfectMove{}};
        AdviceSource source(table.Builder());
        Table game("HHHH", source);
        QVERIFY(Computed(source));
        QWindow* window = game.window.windowHandle();
        const QPoint at = game.Find("imgD3")->mapTo(&game.window, QPoint(5, 5));
        QTest::mousePress(window, Qt::RightButton, {}, at);
        QTest::mouseRelease(window, Qt::RightButton, {}, at);
        QCoreApplication::processEvents();
        QCOMPARE(TipText(),
                 QStringLiteral("Bester Zug: würfeln – im Mittel 0,0\u00A0Punkte am Ende"));
        QCOMPARE(game.game.ThrowsLeft(), 3);
    }

    // Another seat's turn, a computer's above all, gets no advice and computes nothing; a
    // game whose players never ask spends nothing on it.
    void noAdviceOutsideAPersonsTurn() {
        ScriptedTable table;
        table.finish.set_value();
        AdviceSource source(table.Builder());
        Table game("HCHH", source);
        game.random.Script({1, 2, 3, 4, 6});
        QTest::mouseClick(game.Find("sbtDice"), Qt::LeftButton);
        QTest::mouseClick(game.Find("lblP1SmallStreet"), Qt::LeftButton);
        QCOMPARE(game.game.CurrPlayer(), 2); // the computer's, its turn still pending
        QVERIFY(game.window.ComputerTurnPending());
        game.RightClick("pnlBack");
        QCOMPARE(TipText(), QString());
        QVERIFY(!source.Started());
        QCOMPARE(game.window.accessibleDescription(), QString());
        QVERIFY(!AdviceSource::Shared().Started()); // no window ever started the real one
    }

    // The window may go while the table is computed: the computation finishes on its own
    // and the source releases it.
    void windowClosedWhileComputing() {
        ScriptedTable table;
        table.moves = {PerfectMove{}};
        AdviceSource source(table.Builder());
        {
            Table game("HHHH", source);
            game.RightClick("pnlBack");
            QCOMPARE(TipText(), QStringLiteral("Bester Zug wird berechnet …"));
            game.window.close();
        }
        QSignalSpy ready(&source, &AdviceSource::ready);
        table.finish.set_value();
        QVERIFY(ready.wait());
        QVERIFY(source.Request() != nullptr);
        QVERIFY(!source.Failed());
    }

    // The first request's "wird berechnet …" turns into the answer where it stands, with
    // no second click, while the tip is up.
    void answerInPlace() {
        ScriptedTable table;
        table.moves = {PerfectMove{}};
        table.moves[0].Action = PerfectMove::HoldAndThrow;
        table.moves[0].Expected = 240;
        AdviceSource source(table.Builder());
        Table game("HHHH", source);
        game.random.Script({1, 6, 6, 2, 6});
        QTest::mouseClick(game.Find("sbtDice"), Qt::LeftButton);
        game.RightClick("imgD2");
        auto* tip = game.window.findChild<AdviceTip*>();
        QCOMPARE(TipText(), AdviceNotReadyText());
        tip->Follow(); // still computing: the tip stays as it is
        QCOMPARE(TipText(), AdviceNotReadyText());
        QSignalSpy ready(&source, &AdviceSource::ready);
        table.finish.set_value();
        QVERIFY(ready.wait()); // nothing else asks: the signal alone brings the answer
        QCOMPARE(
            TipText(),
            QStringLiteral("Bester Zug: alle Würfel neu würfeln – im Mittel 240,0\u00A0Punkte am "
                           "Ende"));
        QCOMPARE(game.window.accessibleDescription(), TipText());
    }

    // A tip that went before the table was ready stays gone: the answer does not pop up
    // later, nothing is marked and nothing described.
    void answerAfterTheTipWentShowsNothing() {
        ScriptedTable table;
        table.moves = {HoldSixes()};
        AdviceSource source(table.Builder());
        Table game("HHHH", source);
        game.random.Script({1, 6, 6, 2, 6});
        QTest::mouseClick(game.Find("sbtDice"), Qt::LeftButton);
        game.RightClick("imgD2");
        QCOMPARE(TipText(), AdviceNotReadyText());
        TipLabel()->close();
        QSignalSpy ready(&source, &AdviceSource::ready);
        table.finish.set_value();
        QVERIFY(ready.wait());
        QCOMPARE(TipText(), QString());
        auto* tip = game.window.findChild<AdviceTip*>();
        QCOMPARE(tip->MarkedToHold(), 0u);
        QCOMPARE(game.window.accessibleDescription(), QString());
        QVERIFY(table.asked.empty()); // nobody asked the table for the gone tip
        game.RightClick("imgD2");     // the next click has the answer at once
        QVERIFY(TipText().startsWith(QStringLiteral("Bester Zug: 6, 6, 6 halten")));
        QCOMPARE(tip->MarkedToHold(), (1u << 2) | (1u << 3) | (1u << 5));
    }

    // A hold advice marks the dice to hold and the held dice to release, names the release,
    // and the marks go with the tip.
    void holdAdviceMarksTheTray() {
        ScriptedTable table;
        table.finish.set_value();
        const PerfectMove sixes = HoldSixes();
        table.moves = {sixes};
        AdviceSource source(table.Builder());
        Table game("HHHH", source);
        QVERIFY(Computed(source));
        game.random.Script({1, 6, 6, 2, 6});
        QTest::mouseClick(game.Find("sbtDice"), Qt::LeftButton);
        QTest::mouseClick(game.Find("imgD1"), Qt::LeftButton); // held, but not advised
        QTest::mouseClick(game.Find("imgD3"), Qt::LeftButton); // held and advised
        const QImage before = game.window.grab().toImage();
        game.RightClick("lblP1Chance");
        QCOMPARE(TipText(), QStringLiteral("Bester Zug: 6, 6, 6 halten, 1 freigeben und würfeln "
                                           "– im Mittel 251,3\u00A0Punkte am Ende"));
        auto* tip = game.window.findChild<AdviceTip*>();
        QCOMPARE(tip->MarkedToHold(), (1u << 2) | (1u << 3) | (1u << 5));
        QCOMPARE(tip->MarkedToRelease(), 1u << 1);
        const QImage marked = game.window.grab().toImage();
        // The frames stand round the dice: red round a free die to hold, the accent colour
        // round a held one to keep, white round a held one to release; the dice themselves
        // are as they were.
        const auto at = [&game](const char* die) {
            return game.Find(die)->mapTo(&game.window, QPoint(0, 0));
        };
        const qreal ratio = game.window.devicePixelRatioF();
        const auto pixel = [ratio](const QImage& image, QPoint at) {
            return image.pixelColor(int(at.x() * ratio), int(at.y() * ratio));
        };
        const QColor hold = pixel(marked, at("imgD2") + QPoint(-2, 10));
        const QColor keep = pixel(marked, at("imgD3") + QPoint(-2, 10));
        const QColor release = pixel(marked, at("imgD1") + QPoint(-2, 10));
        QCOMPARE(hold, QColor(246, 70, 60)); // the held die's red
        QCOMPARE(hold, pixel(marked, at("imgD5") + QPoint(31, 20)));
        QCOMPARE(keep, QColor(0, 137, 216));
        QCOMPARE(release, QColor(Qt::white));
        QCOMPARE(pixel(marked, at("imgD2") + QPoint(10, 10)),
                 pixel(before, at("imgD2") + QPoint(10, 10)));
        // Each mark stands out from the tray's stone around it as a graphic must (3:1).
        for (const QColor& mark : {hold, keep, release})
            for (const char* die : {"imgD1", "imgD2", "imgD3", "imgD5"})
                for (int y = 0; y < 30; y += 3)
                    QVERIFY2(Contrast(mark, pixel(before, at(die) + QPoint(-3, y))) >= 3.0,
                             qPrintable(mark.name() + " " + die));
        QVERIFY(game.Find("markD2")->isVisible());
        QVERIFY(!game.Find("markD4") || !game.Find("markD4")->isVisible());

        TipLabel()->close();
        QCoreApplication::processEvents(); // the tooltip's end reaches the tip
        QCOMPARE(tip->MarkedToHold(), 0u);
        QCOMPARE(game.window.grab().toImage(), before);
        // Nothing changed on the table.
        QVERIFY(game.game.Dice()[1].Held && game.game.Dice()[3].Held && !game.game.Dice()[2].Held);
    }

    // A write advice frames the cell to write in the current seat's column, in the accent
    // colour, as the dice are framed; the frame goes with the tip. (It marked no cell.)
    void writeAdviceMarksTheCell() {
        ScriptedTable table;
        table.finish.set_value();
        PerfectMove house;
        house.Action = PerfectMove::Write;
        house.Category = Category::FullHouse;
        house.Expected = 243.0;
        table.moves = {house};
        AdviceSource source(table.Builder());
        Table game("HHHH", source);
        QVERIFY(Computed(source));
        game.random.Script({2, 2, 2, 5, 5});
        QTest::mouseClick(game.Find("sbtDice"), Qt::LeftButton);
        const QImage before = game.window.grab().toImage();
        game.RightClick("imgD1");
        QVERIFY(TipText().startsWith(QStringLiteral("Bester Zug: Full-House eintragen")));
        auto* tip = game.window.findChild<AdviceTip*>();
        QCOMPARE(tip->MarkedToWrite(), int(Category::FullHouse));
        QCOMPARE(tip->MarkedToHold(), 0u);
        const QImage marked = game.window.grab().toImage();
        const qreal ratio = game.window.devicePixelRatioF();
        const auto pixel = [ratio](const QImage& image, QPoint at) {
            return image.pixelColor(int(at.x() * ratio), int(at.y() * ratio));
        };
        // The cell's box lies 2 px left of and 1 px above the cell; the frame 2 px round it,
        // on every side, and nothing of it in the next seat's column.
        const QPoint box = game.Find("lblP1FullHouse")->mapTo(&game.window, QPoint(-2, -1));
        const QColor accent(0, 137, 216);
        for (const QPoint edge : {QPoint(-2, 7), QPoint(32, 7), QPoint(15, -2), QPoint(15, 16)})
            QCOMPARE(pixel(marked, box + edge), accent);
        QCOMPARE(pixel(marked, box + QPoint(-1, 7)), pixel(before, box + QPoint(-1, 7)));
        const QPoint next = game.Find("lblP2FullHouse")->mapTo(&game.window, QPoint(-2, -1));
        QCOMPARE(pixel(marked, next + QPoint(-2, 7)), pixel(before, next + QPoint(-2, 7)));

        // A pointer resting on the tray meanwhile keeps the advice: the tray's own tooltip
        // waits until the advice has gone.
        QWidget* tray = game.Find("Image2");
        QHelpEvent rest(QEvent::ToolTip, QPoint(5, 80), tray->mapToGlobal(QPoint(5, 80)));
        QApplication::sendEvent(tray, &rest);
        QVERIFY(TipText().startsWith(QStringLiteral("Bester Zug: Full-House eintragen")));

        TipLabel()->close();
        QCoreApplication::processEvents();
        QCOMPARE(tip->MarkedToWrite(), 0);
        QCOMPARE(game.window.grab().toImage(), before);
    }

    // Once the person has decided something this turn, the tip says what it cost.
    void lastDecisionCost() {
        ScriptedTable table;
        table.finish.set_value();
        const PerfectMove sixes = HoldSixes();
        PerfectMove one = sixes;
        one.Held = {};
        one.Held[1] = true;
        one.Expected = 249.0;
        table.moves = {sixes, one};
        AdviceSource source(table.Builder());
        MemoryRecords records;
        Table game("HHHH", source);
        game.game.SetRecordSink(&records);
        game.game.NewGame();
        QVERIFY(Computed(source));
        game.random.Script({1, 6, 6, 2, 6});
        QTest::mouseClick(game.Find("sbtDice"), Qt::LeftButton);
        game.RightClick("pnlBack");
        QVERIFY(!TipText().contains('\n')); // nothing decided yet
        QTest::mouseClick(game.Find("imgD1"), Qt::LeftButton);
        game.random.Script({1, 1, 1, 1});
        QTest::mouseClick(game.Find("sbtDice"), Qt::LeftButton); // keeps the 1: 2.34 less
        game.RightClick("pnlBack");
        QCOMPARE(
            TipText().section('\n', 1),
            QStringLiteral("Ihr letzter Zug: 2,3\u00A0Punkte unter dem besten (6, 6, 6 halten)"));
    }

    // The tip stands under the tray, or above it when the screen is known to have no room
    // below; never on the tray or the sheet, wherever the click was, and never past a screen
    // the platform tells of. Where it does not, the tip stands under the window all the same,
    // against the window, for the compositor to keep on the screen. It is in its place as
    // it shows, and stays there.
    void tipPlacement_data() {
        QTest::addColumn<bool>("atTheBottom"); // the window touches the screen's bottom
        QTest::addColumn<bool>("placesKnown"); // the platform says where windows stand
        QTest::addColumn<QString>("clicked");
        QTest::newRow("under, a click on the sheet") << false << true << "lblP4Chance";
        QTest::newRow("under, a click on a die") << false << true << "imgD5";
        QTest::newRow("above, a click on the sheet") << true << true << "lblP1One";
        QTest::newRow("above, a click on a die") << true << true << "imgD1";
        QTest::newRow("no places, room below") << false << false << "lblP4Chance";
        QTest::newRow("no places, at the bottom") << true << false << "imgD1";
    }
    void tipPlacement() {
        QFETCH(bool, atTheBottom);
        QFETCH(bool, placesKnown);
        QFETCH(QString, clicked);
        ScriptedTable table;
        table.finish.set_value();
        const PerfectMove sixes = HoldSixes();
        table.moves = {sixes};
        AdviceSource source(table.Builder());
        Table game("HHHH", source);
        game.window.findChild<AdviceTip*>()->SetWindowPlacesKnown(placesKnown);
        const QRect room = game.window.screen()->availableGeometry();
        game.window.move(room.left() + 10,
                         atTheBottom ? room.bottom() + 1 - game.window.height() : room.top());
        QCoreApplication::processEvents();
        QVERIFY(Computed(source));
        game.random.Script({1, 6, 6, 2, 6});
        QTest::mouseClick(game.Find("sbtDice"), Qt::LeftButton);
        FirstPlaces first;
        game.RightClick(clicked.toLatin1().constData());
        QLabel* tip = TipLabel();
        QVERIFY(tip);
        const QRect tipRect = tip->geometry();
        const auto global = [&game](const char* name) {
            QWidget* widget = game.Find(name);
            return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
        };
        QCOMPARE(first.Shown, QList<QRect>{tipRect});
        // Unknown to the platform, the screen's bottom is no limit.
        QCOMPARE(room.contains(tipRect), placesKnown || !atTheBottom);
        QVERIFY(!tipRect.intersects(global("Image2"))); // the tray
        QVERIFY(!tipRect.intersects(global("Image1"))); // the sheet
        QCOMPARE(tipRect.right(), global("Image2").right());
        if (atTheBottom && placesKnown) {
            QCOMPARE(tipRect.bottom(), global("Image2").top() - 5);
            QVERIFY(game.window.geometry().contains(tipRect));
            QVERIFY(tipRect.left() >= global("Image2").left()); // broken to the tray's width
        } else {
            QCOMPARE(tipRect.top(), game.window.geometry().bottom() + 5);
        }
        QCOMPARE(tip->windowHandle()->transientParent(), game.window.windowHandle());
    }

    // Asked again while the tip is up (the key "?", or the answer in place of "wird berechnet
    // …"), the tip is shown afresh in its place, never moved once shown.
    void askedAgainTheTipShowsAfresh() {
        ScriptedTable table;
        table.moves = {HoldSixes()};
        AdviceSource source(table.Builder());
        Table game("HHHH", source);
        game.window.move(game.window.screen()->availableGeometry().topLeft());
        QCoreApplication::processEvents();
        game.random.Script({1, 6, 6, 2, 6});
        QTest::mouseClick(game.Find("sbtDice"), Qt::LeftButton);
        FirstPlaces first;
        game.RightClick("imgD1");
        QCOMPARE(TipText(), AdviceNotReadyText());
        const QRect computing = TipLabel()->geometry();
        table.finish.set_value();
        source.Wait();
        game.window.findChild<AdviceTip*>()->Follow();
        QVERIFY(TipText().startsWith(QStringLiteral("Bester Zug: 6, 6, 6 halten")));
        QLabel* tip = TipLabel();
        QCOMPARE(first.Shown.size(), 2);
        QCOMPARE(first.Shown[0], computing);
        QCOMPARE(first.Shown[1], tip->geometry());
        QCOMPARE(tip->geometry().right(), computing.right()); // the same place, a new width
        QCOMPARE(tip->geometry().top(), computing.top());
    }

    // The tip's place from the window, the tray, the tip's size and the screen's room (a
    // screen of 1024 x 768, where it is known).
    void placeFromTheRoom_data() {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QSize>("tip");
        QTest::addColumn<bool>("roomKnown");
        QTest::addColumn<bool>("above");
        QTest::addColumn<QPoint>("topLeft");
        const QSize size = Layout::GameWindowSize;
        const int trayEnd = Layout::TrayPos.x() + Layout::TraySize.width(); // past its right
        const int trayTop = Layout::TrayPos.y();
        const QSize line(300, 17);
        const int lowest = 768 - size.height() - 4 - line.height(); // the last top with room below
        QTest::newRow("room below") << QRect(QPoint(100, 100), size) << line << true << false
                                    << QPoint(100 + trayEnd - 300, 100 + size.height() + 4);
        QTest::newRow("just room below") << QRect(QPoint(100, lowest), size) << line << true
                                         << false << QPoint(100 + trayEnd - 300, 768 - 17);
        QTest::newRow("the room ends 1 px early")
            << QRect(QPoint(100, lowest + 1), size) << line << true << true
            << QPoint(100 + trayEnd - 300, lowest + 1 + trayTop - 4 - 17);
        QTest::newRow("the window past the screen's left")
            << QRect(QPoint(-400, 100), size) << line << true << false
            << QPoint(0, 100 + size.height() + 4);
        QTest::newRow("a tip wider than the screen")
            << QRect(QPoint(0, 100), size) << QSize(1100, 17) << true << false
            << QPoint(0, 100 + size.height() + 4);
        QTest::newRow("no room known: under the window")
            << QRect(QPoint(100, 100), size) << QSize(200, 30) << false << false
            << QPoint(100 + trayEnd - 200, 100 + size.height() + 4);
        QTest::newRow("no room known: under the window where it stands on no screen")
            << QRect(QPoint(-3000, 5000), size) << QSize(200, 30) << false << false
            << QPoint(-3000 + trayEnd - 200, 5000 + size.height() + 4);
        QTest::newRow("no room known: a tip wider than any screen, unclamped")
            << QRect(QPoint(0, 100), size) << QSize(1100, 17) << false << false
            << QPoint(trayEnd - 1100, 100 + size.height() + 4);
    }
    void placeFromTheRoom() {
        QFETCH(QRect, window);
        QFETCH(QSize, tip);
        QFETCH(bool, roomKnown);
        QFETCH(bool, above);
        QFETCH(QPoint, topLeft);
        const QRect tray(window.topLeft() + Layout::TrayPos, Layout::TraySize);
        std::optional<QRect> room;
        if (roomKnown)
            room = QRect(0, 0, 1024, 768);
        QCOMPARE(AdviceTipAboveTray(window, tip, room), above);
        QCOMPARE(AdviceTipTopLeft(window, tray, tip, room, above), topLeft);
    }

    // A stored table that cannot be used, from the start or once it fails under the game:
    // the tip says that the advice is computed and why, and answers in place once it is;
    // the stored table is not asked again.
    void storedTableNotUsedIsTold_data() {
        QTest::addColumn<bool>("failsLater");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("why");
        QTest::newRow("written over under the game")
            << true << int(TableFault::Kind::Changed) << 0
            << "Die Datei wurde während des Spiels verändert";
        QTest::newRow("a value outside the possible")
            << true << int(TableFault::Kind::Implausible) << 0
            << "Sie enthält einen Wert außerhalb des Möglichen";
        QTest::newRow("a read failing under the game") << true << int(TableFault::Kind::CannotRead)
                                                       << EIO << "Die Datei lässt sich nicht lesen";
        QTest::newRow("missing") << false << int(TableFault::Kind::CannotOpen) << ENOENT
                                 << "Die Datei fehlt";
        QTest::newRow("not to be opened") << false << int(TableFault::Kind::CannotOpen) << EACCES
                                          << "Der Zugriff auf die Datei ist verwehrt";
        QTest::newRow("damaged") << false << int(TableFault::Kind::Damaged) << 0
                                 << "Die Datei ist beschädigt";
        QTest::newRow("another version") << false << int(TableFault::Kind::OtherVersion) << 0
                                         << "Sie gehört zu einer anderen Version des Spiels";
    }
    void storedTableNotUsedIsTold() {
        QFETCH(bool, failsLater);
        QFETCH(int, kind);
        QFETCH(int, code);
        QFETCH(QString, why);
        ScriptedTable table;
        table.moves = {PerfectMove{}};
        table.moves[0].Action = PerfectMove::HoldAndThrow;
        table.moves[0].Expected = 240;
        ScriptedStoredTable stored;
        stored.moves = {HoldSixes()};
        stored.failure = FaultOf(TableFault::Kind(kind), code);
        AdviceSource source(table.Builder(),
                            stored.Loader(failsLater ? TableFault{} : stored.failure));
        Table game("HHHH", source);
        game.random.Script({1, 6, 6, 2, 6});
        QTest::mouseClick(game.Find("sbtDice"), Qt::LeftButton);
        auto* tip = game.window.findChild<AdviceTip*>();

        if (failsLater) {
            game.RightClick("imgD2");
            QVERIFY(TipText().startsWith(QStringLiteral("Bester Zug: 6, 6, 6 halten")));
            QVERIFY(stored.asked > 0);
            stored.failing = true;
        }
        const int asked = stored.asked;
        game.RightClick("imgD2");
        const QString computing = QStringLiteral(
            "Bester Zug wird berechnet …\nDie gespeicherte Tabelle des besten Spiels ist nicht "
            "verwendbar: %1.");
        QCOMPARE(TipText(), computing.arg(why));
        QCOMPARE(game.window.accessibleDescription(), TipText());
        QCOMPARE(tip->MarkedToHold(), 0u); // the stored table's hold is not shown
        QCOMPARE(stored.asked, asked + (failsLater ? 1 : 0));
        tip->Follow(); // still computing: the tip stays as it is
        QCOMPARE(TipText(), computing.arg(why));

        QSignalSpy ready(&source, &AdviceSource::ready);
        table.finish.set_value();
        QVERIFY(ready.wait());
        const QString answer = QStringLiteral(
            "Bester Zug: alle Würfel neu würfeln – im Mittel 240,0\u00A0Punkte am Ende");
        QCOMPARE(TipText(), answer);
        game.RightClick("pnlBack");
        QCOMPARE(TipText(), answer);
        QCOMPARE(stored.asked, asked + (failsLater ? 1 : 0));
        QCOMPARE(table.builds, 1);
    }

    // A table that cannot be computed (out of memory) leaves the game playable and says so.
    void failedComputation() {
        AdviceSource source([](const std::atomic<bool>&) -> std::unique_ptr<const Adviser> {
            throw std::bad_alloc();
        });
        Table game("HHHH", source);
        QSignalSpy ready(&source, &AdviceSource::ready);
        game.RightClick("pnlBack");
        QVERIFY(ready.wait());
        QVERIFY(source.Failed());
        QCOMPARE(TipText(), QStringLiteral("Bester Zug: kann nicht berechnet werden"));
        game.RightClick("pnlBack");
        QCOMPARE(TipText(), QStringLiteral("Bester Zug: kann nicht berechnet werden"));
    }
};

QUOBBLE_TEST_MAIN(tst_AdviceTip)
#include "tst_advicetip.moc"
