#include "fakes.h"
#include "gametable.h"
#include "uifakes.h"

#include "analysis.h"
#include "artwork.h"
#include "decisionlist.h"
#include "game.h"
#include "gameapplication.h"
#include "gamewindow.h"
#include "layout.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QTest>

// The game window on a screen of twice the density: the same layout at twice the pixels,
// every picture drawn at full resolution, the text still Tahoma.
class tst_HiDpi : public QObject {
    Q_OBJECT

    // A table at ratio 2 with a thrown die held, and its picture.
    struct Table : GameTable {
        QImage shot;

        Table() {
            random.Script({5, 1, 2, 3, 4});
            game.ThrowDice();
            game.ToggleHold(1);
            shot = window.grab().toImage();
        }
        // Die k as the screen shows it, in device pixels.
        QImage Die(int k) const {
            return shot.copy(QRect(Layout::DiePos(k) * 2, Layout::DieSize * 2));
        }
    };

private slots:
    void initTestCase() { QCOMPARE(qApp->devicePixelRatio(), 2.0); }

    void sameLayoutAtTwiceThePixels() {
        Table table;
        QCOMPARE(table.window.size(), Layout::GameWindowSize); // logical size unchanged
        QCOMPARE(table.shot.size(), Layout::GameWindowSize * 2);
    }

    // Each die on screen is its picture drawn at ratio 2, pixel for pixel: never a ratio-1
    // picture scaled up; and its bevel stays 2 logical pixels: 4 device pixels lighter at
    // the top edge, then the face.
    void diceDrawnAtFullResolution() {
        Table table;
        for (int k = 1; k <= DiceCount; ++k) {
            const TDie& die = table.game.Dice()[k];
            const QImage drawn = Artwork::DieFace(die.Value, die.Held, 2.0)
                                     .toImage()
                                     .convertToFormat(table.shot.format());
            const QImage onScreen = table.Die(k);
            QCOMPARE(onScreen, drawn);
            const QImage upscaled = Artwork::DieFace(die.Value, die.Held, 1.0)
                                        .toImage()
                                        .scaled(Layout::DieSize * 2)
                                        .convertToFormat(table.shot.format());
            QVERIFY(onScreen != upscaled);
        }
        const QImage die = table.Die(1);
        const QColor face = die.pixelColor(8, 50);
        for (int y = 0; y < 4; ++y)
            QVERIFY2(die.pixelColor(30, y).lightness() > face.lightness(),
                     qPrintable(QString::number(y)));
        QVERIFY(die.pixelColor(30, 4).rgb() != die.pixelColor(30, 3).rgb());
    }

    // The analysis' list draws each die of a decision as the game window does: its picture
    // at ratio 2, pixel for pixel, the die the move kept red.
    void analysisDiceAtFullResolution() {
        GameAnalysis analysis;
        analysis.Readable = true;
        analysis.Record.Players[1] = {QStringLiteral("Anna"), true};
        ReviewedDecision decision;
        decision.Decision.Seat = 1;
        decision.Decision.Situation.Dice = {0, 5, 1, 2, 3, 4};
        decision.Decision.Situation.ThrowsLeft = 2;
        HoldDecision hold;
        hold.Hold(1);
        decision.Decision.Move = TurnMove::Holding(hold);
        analysis.Review.Decisions = {decision};
        QWidget window;
        window.resize(700, 200);
        DecisionList list(&window);
        list.setGeometry(0, 0, 700, 200);
        window.show();
        list.SetDecisions(analysis, {0});
        const QImage shot = list.grab().toImage();
        QCOMPARE(shot.size(), QSize(1400, 400));
        for (int k = 1; k <= DiceCount; ++k) {
            const QRect box = DecisionList::DieBox(k);
            const QImage onScreen = shot.copy(QRect(box.topLeft() * 2, box.size() * 2));
            const QImage drawn =
                Artwork::DieFace(decision.Decision.Situation.Dice[std::size_t(k)], k == 1, 2.0)
                    .toImage()
                    .convertToFormat(shot.format());
            QCOMPARE(onScreen, drawn);
        }
    }

    // The text is still Tahoma and stays smooth: its edges have the shades between the
    // stems and the tray.
    void textStaysSmooth() {
        Table table;
        const auto* throws = table.window.findChild<QLabel*>("lblChances");
        const QFontInfo font(throws->font());
        QCOMPARE(font.family(), QStringLiteral("Tahoma"));
        const QRect area(throws->geometry().topLeft() * 2, throws->geometry().size() * 2);
        int shades = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor pixel = table.shot.pixelColor(x, y);
                shades +=
                    pixel.lightness() > 120 && pixel.lightness() < 230 && pixel.saturation() < 60;
            }
        QVERIFY2(shades > 20, qPrintable(QString::number(shades)));
    }

    // The keys' selection mark, a white cap on the cell's box: its ring and its ground are
    // whole device pixels, with the box's own frame between them unblended.
    void selectionMarkAtRatioTwo() {
        ScriptedRandom random;
        SilentPacer pacer;
        ScriptedDialogs dialogs;
        Game game(random, pacer);
        SeatPlayers(game, "HHHH");
        TfrmGame window(game, dialogs);
        game.SetView(&window);
        window.show();
        game.NewGame();
        random.Script({5, 1, 2, 3, 4});
        QTest::keyClick(&window, Qt::Key_Space);
        const QImage before = window.grab().toImage();
        QTest::keyClick(&window, Qt::Key_Down);
        const QWidget* mark = window.findChild<QWidget*>("selectionMark");
        QVERIFY(mark && mark->isVisible());
        const QRect r = mark->geometry();
        const QImage shot = window.grab().toImage();
        const QColor light(255, 255, 255);
        const int x = 2 * (r.left() + r.width() / 2);
        const int y = 2 * (r.top() + r.height() / 2);
        for (int d : {0, 1}) {
            QCOMPARE(shot.pixelColor(x, 2 * r.top() + d), light);
            QCOMPARE(shot.pixelColor(x, 2 * r.bottom() + d), light);
            QCOMPARE(shot.pixelColor(2 * r.left() + d, y), light);
            QCOMPARE(shot.pixelColor(2 * r.right() + d, y), light);
            // The box's frame (here the current seat's white marker) as it was.
            QCOMPARE(shot.pixelColor(x, 2 * (r.top() + 1) + d),
                     before.pixelColor(x, 2 * (r.top() + 1) + d));
            QCOMPARE(shot.pixelColor(2 * (r.left() + 1) + d, y),
                     before.pixelColor(2 * (r.left() + 1) + d, y));
            QCOMPARE(shot.pixelColor(2 * (r.left() + 2) + d, y), light); // the ground
            QVERIFY(before.pixelColor(2 * (r.left() + 2) + d, y) != light);
        }
        QVERIFY(shot.pixelColor(x, 2 * r.top() - 1) != light);
    }
};

int main(int argc, char* argv[]) {
    qputenv("QT_SCALE_FACTOR", "2");
    GameApplication app(argc, argv);
    tst_HiDpi test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_hidpi.moc"
