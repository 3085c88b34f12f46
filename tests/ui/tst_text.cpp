#include "fakes.h"
#include "gametestmain.h"
#include "memorystorage.h"
#include "uifakes.h"

#include "game.h"
#include "gamewindow.h"
#include "highscores.h"
#include "layout.h"
#include "startwindow.h"

#include <QLabel>
#include <QTest>

// How both windows draw their text at a pixel ratio of 1: boxes of the font's line height
// with the text on their baseline, and stems in the pure text colour.
class tst_Text : public QObject {
    Q_OBJECT

    ScriptedRandom random;
    SilentPacer pacer;
    ScriptedDialogs dialogs;
    MemoryStorage storage;
    HighscoreTable table{storage};
    Game game{random, pacer};
    std::unique_ptr<TfrmGame> gameWindow;
    std::unique_ptr<TfrmStart> startWindow;

    // A control of the game window, or of the start window as "frmStart/<name>": both
    // windows have controls named "Label1" and on.
    QWidget* Find(const QString& name) const {
        QWidget* window = gameWindow.get();
        QString control = name;
        if (name.startsWith(QStringLiteral("frmStart/"))) {
            window = startWindow.get();
            control = name.mid(9);
        }
        auto* widget = window->findChild<QWidget*>(control);
        if (!widget)
            qFatal("no control %s", qPrintable(name));
        return widget;
    }

    // The rows of a window's grab that hold ink of the given colour inside a rectangle.
    static std::pair<int, int> InkRows(const QImage& image, QRect area, QRgb ink) {
        int top = -1, bottom = -1;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixel(x, y) == ink) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                }
        return {top, bottom};
    }

private slots:
    void initTestCase() {
        SeatPlayers(game, "HHHH");
        gameWindow = std::make_unique<TfrmGame>(game, dialogs);
        game.SetView(gameWindow.get());
        gameWindow->show();
        game.NewGame();
        startWindow = std::make_unique<TfrmStart>(game, table, dialogs);
        startWindow->show();
        startWindow->ShowNewGamePanel();
        startWindow->ShowHighscores();
    }

    // Each label in its box: 13 px high for 11-px text, 16 px for the 13-px headings. A
    // width of 0 is the width of the text, which the layout does not fix.
    void labelBoxes_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QRect>("box");
        QTest::newRow("row caption") << "Label9" << QRect(24, 188, 0, 13);
        QTest::newRow("score cell") << "lblP1Bonus" << QRect(108, 188, 29, 13);
        QTest::newRow("throws left") << "lblChances" << QRect(300, 388, 0, 13);
        QTest::newRow("player") << "lblPlayerName" << QRect(300, 71, 0, 13);
        QTest::newRow("M/C") << "frmStart/Label4" << QRect(16, 60, 23, 13);
        QTest::newRow("Name") << "frmStart/Label3" << QRect(48, 60, 32, 13);
        QTest::newRow("high-score name") << "frmStart/lblH3" << QRect(16, 92, 0, 13);
    }
    void labelBoxes() {
        QFETCH(QString, label);
        QFETCH(QRect, box);
        const QRect geometry = Find(label)->geometry();
        QCOMPARE(geometry.topLeft(), box.topLeft());
        QCOMPARE(geometry.height(), box.height());
        if (box.width() > 0)
            QCOMPARE(geometry.width(), box.width());
    }

    // The headings stand in the middle of their design boxes, which centres them on the
    // panel, and have the 13-px heading's line.
    void headings_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QRect>("box");
        QTest::newRow("Neues Spiel") << "frmStart/Label2" << QRect(92, 16, 73, 16);
        QTest::newRow("Highscore") << "frmStart/Label1" << QRect(98, 12, 64, 16);
    }
    void headings() {
        QFETCH(QString, label);
        QFETCH(QRect, box);
        auto* heading = static_cast<QLabel*>(Find(label));
        QCOMPARE(heading->y(), box.y());
        QCOMPARE(heading->height(), box.height());
        const qreal middle = heading->x() + heading->width() / 2.0;
        QVERIFY2(qAbs(middle - (box.x() + box.width() / 2.0)) <= 0.5,
                 qPrintable(QString::number(middle)));
        QVERIFY(heading->width() >= heading->fontMetrics().horizontalAdvance(heading->text()));
    }

    // White text has white stems and the captions the pure accent colour; a caption and
    // the digit of its row stand on one baseline, 11 px below their common top.
    void crispTextOnItsBaseline() {
        const QImage shot = gameWindow->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb white = qRgb(255, 255, 255);
        const QRgb accent = Layout::Accent.rgb();
        const auto throws = InkRows(shot, Find("lblChances")->geometry(), white);
        QVERIFY2(throws.first >= 0, "no pure white pixel in \"Würfe: 3\"");
        // Drawn bilevel: what is light at all is the text colour itself.
        const QRect area = Find("lblChances")->geometry();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (QColor(shot.pixel(x, y)).lightness() > 150)
                    QCOMPARE(shot.pixel(x, y), white);
        QCOMPARE(throws.second, 388 + 10); // the last row above the baseline
        const auto caption = InkRows(shot, Find("Label9")->geometry(), accent);
        QVERIFY2(caption.first >= 0, "no pixel of the accent colour in \"Bonus\"");
        const auto digit = InkRows(shot, Find("lblP1Bonus")->geometry(), white);
        QCOMPARE(caption.second, digit.second);
        QCOMPARE(caption.first, digit.first);

        const QImage panel =
            Find("frmStart/pnlNewGame")->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const auto bold = InkRows(panel, Find("frmStart/Label3")->geometry(), white);
        QCOMPARE(bold.second, 60 + 10);
        // "Spieler 1": the descender of its "p" reaches one row below the baseline.
        const auto typed = InkRows(panel, Find("frmStart/edtName1")->geometry(), white);
        QCOMPARE(typed.second, 84 + 11 + 1);
    }
};

QUOBBLE_TEST_MAIN(tst_Text)
#include "tst_text.moc"
