#include "gametestmain.h"

#include "dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

// The real message boxes belong to the window that asks: a transient child of it, which a
// compositor keeps with that window (on Wayland a box without one stands anywhere).
class tst_Dialogs : public QObject {
    Q_OBJECT

private slots:
    void everyBoxBelongsToItsWindow_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("the winner") << 0;
        QTest::newRow("the abandon question") << 1;
        QTest::newRow("the missing name") << 2;
        QTest::newRow("an error") << 3;
    }
    void everyBoxBelongsToItsWindow() {
        QFETCH(int, kind);
        QWidget window;
        window.resize(300, 200);
        window.show();
        MessageBoxDialogs dialogs;
        QPointer<QWidget> parent;
        QWindow* transientParent = nullptr;
        QString text;
        bool answered = false;
        // Looked at and answered as soon as the box runs its own loop.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            parent = box->parentWidget();
            transientParent =
                box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
            text = box->text();
            answered = true;
            box->done(QMessageBox::Ok);
        });
        const std::function<void()> ask[] = {
            [&] { dialogs.ShowWinner(&window, QStringLiteral("Spieler 1 hat gewonnen!")); },
            [&] { dialogs.AskAbandon(&window); },
            [&] { dialogs.ShowMissingName(&window); },
            [&] { dialogs.ShowError(&window, QStringLiteral("Quobble.ini: kein Speicherplatz")); },
        };
        ask[kind]();
        QVERIFY2(answered, "no box came up");
        QVERIFY(!text.isEmpty());
        QCOMPARE(parent.data(), &window);
        QCOMPARE(transientParent, window.windowHandle());
    }
};

QUOBBLE_TEST_MAIN(tst_Dialogs)
#include "tst_dialogs.moc"
