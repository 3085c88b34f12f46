#include "fakes.h"
#include "gametestmain.h"
#include "secondcopy.h"
#include "uifakes.h"

#include "game.h"
#include "highscores.h"
#include "startwindow.h"
#include "storageerror.h"
#include "storethread.h"

#include <QEventLoop>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The start window while its table waits for a second copy of the game that holds the
// table's lock: the window takes clicks all through the wait, and the high-score panel
// opens once the table is read, or the players hear of the lock once the wait runs out.
class tst_StoreWait : public QObject {
    Q_OBJECT

private slots:
    void panelOpensOnceTheTableIsRead_data() {
        QTest::addColumn<bool>("letGo"); // whether the second copy lets go during the wait
        QTest::addColumn<int>("lockWait");
        QTest::newRow("second copy lets go") << true << 20000;
        QTest::newRow("wait runs out") << false << 200;
    }
    void panelOpensOnceTheTableIsRead() {
        QFETCH(bool, letGo);
        QFETCH(int, lockWait);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString iniPath = dir.filePath(QStringLiteral("Quobble/Quobble.ini"));
        BusyCountingStorage storage(iniPath);
        storage.SetLockWait(lockWait);
        SecondCopyLock other(storage.LockPath());
        QVERIFY(other.Held());
        QString refused;
        try {
            SettingsStorage now(iniPath);
            now.SetLockWait(0);
            now.LockTable();
        } catch (const StorageError& error) {
            refused = error.Message;
        }
        QVERIFY(!refused.isEmpty());

        StoreThread runner;
        HighscoreTable table(storage);
        table.SetRunner(&runner);
        ScriptedRandom random;
        SilentPacer pacer;
        ScriptedDialogs dialogs;
        Game game(random, pacer);
        // No table yet: the start-up load writes the defaults, under the lock.
        TfrmStart start(game, table, dialogs);
        start.show();
        const auto find = [&start](const char* name) {
            QWidget* control = start.findChild<QWidget*>(name);
            if (!control)
                qFatal("no control %s", name);
            return control;
        };
        const auto release = [&](const char* name) {
            QTest::mousePress(find(name), Qt::LeftButton);
            QTest::mouseRelease(find(name), Qt::LeftButton);
        };
        release("sbtHighscore");
        QVERIFY(!find("pnlHighscore")->isVisible());

        // While the store waits, a player opens the new-game panel and closes it again.
        int ticksWhileWaiting = 0;
        bool clickedDuringTheWait = false;
        QEventLoop loop;
        QTimer ticks;
        ticks.setInterval(10);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            if (!runner.Busy()) {
                loop.quit();
                return;
            }
            if (storage.Busy == 0 || !other.Held() || ++ticksWhileWaiting != 3)
                return;
            release("sbtNew");
            const bool opened = find("pnlNewGame")->isVisible();
            release("sbtCancel");
            clickedDuringTheWait = opened && !find("pnlNewGame")->isVisible() &&
                                   !find("pnlHighscore")->isVisible() && dialogs.Shown.isEmpty();
            if (letGo)
                other.Release();
        });
        ticks.start();
        QVERIFY(RunUntilQuit(loop));

        QVERIFY(ticksWhileWaiting >= 3);
        QVERIFY(clickedDuringTheWait);
        if (letGo) {
            QCOMPARE(storage.Busy.load(), 1); // the panel's load found the table repaired
            QCOMPARE(dialogs.Shown, QStringList());
            QVERIFY(find("pnlHighscore")->isVisible());
            QCOMPARE(static_cast<QLabel*>(find("lblH1"))->text(), QStringLiteral("Quobble"));
            QCOMPARE(static_cast<QLabel*>(find("lblS1"))->text(), QStringLiteral("0"));
        } else {
            // The start-up load and the panel's: each waited and was told.
            QCOMPARE(storage.Busy.load(), 2);
            QCOMPARE(dialogs.Shown, QStringList({"error " + refused, "error " + refused}));
            QVERIFY(!find("pnlHighscore")->isVisible());
            QVERIFY(!QFile::exists(iniPath));
        }
    }
};

QUOBBLE_TEST_MAIN(tst_StoreWait)
#include "tst_storewait.moc"
