#include "gametable.h"
#include "gametestmain.h"
#include "starttable.h"

#include "windowdrag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>

// A drag on a window's background moves the window; a press on a control, a press that
// does not move and any other button leave it where it stands.
class tst_WindowDrag : public QObject {
    Q_OBJECT

    // What the window system is asked: how often to move the window, and its answer.
    struct SystemMoves {
        int Asked = 0;
        bool Takes = false;
        void Attach(QWidget* window) {
            auto* drag = window->findChild<WindowDrag*>(QStringLiteral("windowDrag"));
            if (!drag)
                qFatal("the window %s cannot be dragged", qPrintable(window->objectName()));
            drag->SetSystemMove([this](QWindow*) {
                ++Asked;
                return Takes;
            });
        }
    };

    // The pointer as the window system delivers it: pressed at `from` (the window's own
    // coordinates) on the widget there, moved by each step while held, released.
    static void Drag(QWidget* window, QPoint from, const QList<QPoint>& steps,
                     Qt::MouseButton button = Qt::LeftButton, bool release = true) {
        QWidget* target = window->childAt(from);
        if (!target)
            target = window;
        QPoint global = window->mapToGlobal(from);
        const auto send = [&](QEvent::Type type, Qt::MouseButton changed, Qt::MouseButtons held) {
            QMouseEvent event(type, target->mapFromGlobal(QPointF(global)), QPointF(global),
                              changed, held, Qt::NoModifier);
            QApplication::sendEvent(target, &event);
        };
        send(QEvent::MouseButtonPress, button, button);
        for (QPoint step : steps) {
            global += step;
            send(QEvent::MouseMove, Qt::NoButton, button);
        }
        if (release)
            send(QEvent::MouseButtonRelease, button, Qt::NoButton);
    }
    static QPoint CentreOf(QWidget* window, const char* name) {
        QWidget* widget = window->findChild<QWidget*>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget->mapTo(window, widget->rect().center());
    }

private slots:
    // What counts as background: the pictures, the panel, the captions and totals; never a
    // control, whatever the window.
    void backgroundAndControls_data() {
        QTest::addColumn<bool>("gameWindow");
        QTest::addColumn<QString>("at");
        QTest::addColumn<bool>("background");
        QTest::newRow("game: title picture") << true << "Image3" << true;
        QTest::newRow("game: a row caption") << true << "Label2" << true;
        QTest::newRow("game: a total") << true << "lblP1AllT" << true;
        QTest::newRow("game: the throws left") << true << "lblChances" << true;
        QTest::newRow("game: Würfeln") << true << "sbtDice" << false;
        QTest::newRow("game: Spiel beenden") << true << "sbtEnd" << false;
        QTest::newRow("game: a die") << true << "imgD3" << false;
        QTest::newRow("game: a score cell") << true << "lblP2Chance" << false;
        QTest::newRow("start: the picture") << false << "imgBack" << true;
        QTest::newRow("start: Neues Spiel") << false << "sbtNew" << false;
        QTest::newRow("start: Beenden") << false << "sbtEnd" << false;
    }
    void backgroundAndControls() {
        QFETCH(bool, gameWindow);
        QFETCH(QString, at);
        QFETCH(bool, background);
        GameTable game;
        StartTable start;
        QWidget* window = gameWindow ? static_cast<QWidget*>(&game.window) : start.start.get();
        QPoint point = CentreOf(window, at.toLatin1().constData());
        if (at == QLatin1String("imgBack"))
            point = QPoint(20, 20); // clear of the menu, which stands on the picture
        QCOMPARE(WindowDrag::OnBackground(window, point), background);
    }

    // The window system moves the window once the pointer has gone the drag distance; the
    // game moves it itself where the window system does not take the move.
    void dragOnTheBackground_data() {
        QTest::addColumn<bool>("gameWindow");
        QTest::addColumn<bool>("systemTakes");
        QTest::newRow("game window, by the window system") << true << true;
        QTest::newRow("game window, following the pointer") << true << false;
        QTest::newRow("start window, by the window system") << false << true;
        QTest::newRow("start window, following the pointer") << false << false;
    }
    void dragOnTheBackground() {
        QFETCH(bool, gameWindow);
        QFETCH(bool, systemTakes);
        GameTable game;
        StartTable start;
        QWidget* window = gameWindow ? static_cast<QWidget*>(&game.window) : start.start.get();
        window->move(100, 80);
        QCoreApplication::processEvents();
        const QPoint before = window->pos();
        SystemMoves moves;
        moves.Takes = systemTakes;
        moves.Attach(window);
        const QPoint from = gameWindow ? CentreOf(window, "Image3") : QPoint(20, 20);
        const int distance = QApplication::startDragDistance();
        Drag(window, from, {QPoint(distance - 1, 0), QPoint(1, 0), QPoint(29, 25), QPoint(0, 5)});
        QCOMPARE(moves.Asked, 1);
        QCOMPARE(window->pos(), systemTakes ? before : before + QPoint(distance + 29, 30));
    }

    // Nothing moves: a click on the background, a press that stays within the drag distance,
    // the right button (the advice, the review), and a drag that begins on a control, which
    // still acts as that control does.
    void noDrag_data() {
        QTest::addColumn<QString>("at");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("step");
        const int under = QApplication::startDragDistance() - 1;
        QTest::newRow("a click on the background") << "Image3" << int(Qt::LeftButton) << 0;
        QTest::newRow("within the drag distance") << "Image3" << int(Qt::LeftButton) << under;
        QTest::newRow("the right button") << "Image3" << int(Qt::RightButton) << 40;
        QTest::newRow("the middle button") << "Image3" << int(Qt::MiddleButton) << 40;
        QTest::newRow("from Würfeln") << "sbtDice" << int(Qt::LeftButton) << 40;
        QTest::newRow("from a die") << "imgD1" << int(Qt::LeftButton) << 40;
    }
    void noDrag() {
        QFETCH(QString, at);
        QFETCH(int, button);
        QFETCH(int, step);
        GameTable game;
        game.window.move(100, 80);
        QCoreApplication::processEvents();
        const QPoint before = game.window.pos();
        SystemMoves moves;
        moves.Attach(&game.window);
        Drag(&game.window, CentreOf(&game.window, at.toLatin1().constData()),
             {QPoint(step, 0), QPoint(-step, 0)}, Qt::MouseButton(button));
        QCOMPARE(moves.Asked, 0);
        QCOMPARE(game.window.pos(), before);
    }

    // A window system that moved the window may keep the release to itself: the next press
    // starts afresh, a control's click acts, and a click on the background moves nothing.
    void aMoveWithoutItsRelease() {
        GameTable game;
        SystemMoves moves;
        moves.Takes = true;
        moves.Attach(&game.window);
        Drag(&game.window, CentreOf(&game.window, "Image3"), {QPoint(40, 0)}, Qt::LeftButton,
             false);
        QCOMPARE(moves.Asked, 1);
        game.Throw({1, 2, 3, 4, 5});
        QCOMPARE(game.game.ThrowsLeft(), 2);
        const QPoint before = game.window.pos();
        Drag(&game.window, CentreOf(&game.window, "Image3"), {});
        QCOMPARE(moves.Asked, 1);
        QCOMPARE(game.window.pos(), before);
    }
};

QUOBBLE_TEST_MAIN(tst_WindowDrag)
#include "tst_windowdrag.moc"
