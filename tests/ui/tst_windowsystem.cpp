/*
 * Checks the rules for picking a Qt platform plugin, first as a calculation on values passed in,
 * then through the process's real environment variables. Most tests are table-driven: Qt Test runs
 * a slot once per row that its _data twin adds, and QFETCH reads the columns by name and type, so
 * the two must agree. The environment test alone changes process-wide state, and it puts that
 * state back before it judges the result. The last test reads a desktop entry from the source tree
 * rather than an installed copy.
 */
#include "windowsystem.h"

#include <QFile>
#include <QStringList>
#include <QTest>

// The platform the game asks for in each environment it may be started in, and the name
// the desktop knows its windows by.
class tst_WindowSystem : public QObject {
    Q_OBJECT

private slots:
    void chosenPlatform_data() {
        QTest::addColumn<QByteArray>("qpaPlatform");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<QByteArray>("chosen");
        // With only an X display the answer is the single plugin "xcb"; the next row adds a
        // Wayland display and expects "xcb;wayland", a list that Qt tries from left to right, so
        // X11 comes first and Wayland is the fallback.
        QTest::newRow("X11 session")
            << QByteArray() << QByteArray(":0") << QByteArray() << QByteArray("xcb");
        QTest::newRow("Wayland session with XWayland")
            << QByteArray() << QByteArray(":1") << QByteArray("wayland-0")
            << QByteArray("xcb;wayland");
        QTest::newRow("Wayland alone")
            << QByteArray() << QByteArray() << QByteArray("wayland-0") << QByteArray("wayland");
        QTest::newRow("neither: the toolkit's own choice")
            << QByteArray() << QByteArray() << QByteArray() << QByteArray();
        // An empty result means there is nothing to ask for: a platform already named by the user
        // wins even where the displays alone would give "xcb;wayland".
        QTest::newRow("the user's wayland over XWayland")
            << QByteArray("wayland") << QByteArray(":1") << QByteArray("wayland-0") << QByteArray();
        QTest::newRow("the user's xcb on Wayland alone")
            << QByteArray("xcb") << QByteArray() << QByteArray("wayland-0") << QByteArray();
        QTest::newRow("the user's offscreen")
            << QByteArray("offscreen") << QByteArray(":0") << QByteArray() << QByteArray();
    }
    void chosenPlatform() {
        QFETCH(QByteArray, qpaPlatform);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(QByteArray, chosen);
        QCOMPARE(WindowSystem::ChosenPlatform(qpaPlatform, display, waylandDisplay), chosen);
    }

    // The choice reaches the toolkit through the variable it reads as the application
    // object is made; a variable set but empty is no choice of the user's.
    void choosePlatformSetsTheVariable_data() {
        QTest::addColumn<QByteArray>("qpaPlatform");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("XWayland") << QByteArray() << QByteArray(":7") << QByteArray("wayland-7")
                                  << QByteArray("xcb;wayland");
        // QByteArray("") is empty but not null, and the test body relies on that difference: null
        // removes a variable, while this value leaves it set with no content.
        QTest::newRow("set but empty")
            << QByteArray("") << QByteArray() << QByteArray("w-1") << QByteArray("wayland");
        QTest::newRow("the user's, kept") << QByteArray("wayland") << QByteArray(":7")
                                          << QByteArray("wayland-7") << QByteArray("wayland");
    }
    void choosePlatformSetsTheVariable() {
        QFETCH(QByteArray, qpaPlatform);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(QByteArray, after);
        const QByteArray names[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
        const QByteArray values[] = {qpaPlatform, display, waylandDisplay};
        QByteArray saved[3];
        // Kept apart from the saved values so that a variable that was absent is removed again
        // afterwards instead of coming back as an empty one.
        bool wasSet[3];
        for (int i = 0; i < 3; ++i) {
            wasSet[i] = qEnvironmentVariableIsSet(names[i].constData());
            saved[i] = qgetenv(names[i].constData());
            if (values[i].isNull())
                qunsetenv(names[i].constData());
            else
                qputenv(names[i].constData(), values[i]);
        }
        WindowSystem::ChoosePlatform();
        // Read before the restoring loop overwrites it, and compared only after that loop: a
        // failing QCOMPARE returns from the function at once and would otherwise leave the changed
        // environment to later rows.
        const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
        for (int i = 0; i < 3; ++i) {
            if (wasSet[i])
                qputenv(names[i].constData(), saved[i]);
            else
                qunsetenv(names[i].constData());
        }
        QCOMPARE(chosen, after);
    }

    void knowsWindowPlaces_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("knows");
        QTest::newRow("xcb") << "xcb" << true;
        QTest::newRow("offscreen") << "offscreen" << true;
        QTest::newRow("wayland") << "wayland" << false;
        // A plugin name that merely starts with "wayland" must also give false, so an exact
        // comparison with "wayland" would fail this row.
        QTest::newRow("wayland-egl") << "wayland-egl" << false;
    }
    void knowsWindowPlaces() {
        QFETCH(QString, platform);
        QFETCH(bool, knows);
        QCOMPARE(WindowSystem::KnowsWindowPlaces(platform), knows);
    }

    // The name the windows give the desktop is the name of the entry the package installs,
    // and that entry starts the game.
    void desktopEntryCarriesTheWindowsName() {
        const QString path = QStringLiteral(QUOBBLE_SOURCE_DIR "/dist/%1.desktop")
                                 .arg(QString::fromLatin1(WindowSystem::DesktopEntryName));
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(path));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0), QStringLiteral("[Desktop Entry]"));
        // QStringList::contains matches whole lines, so an extra argument or a trailing space in
        // the entry fails the test.
        QVERIFY(lines.contains(QStringLiteral("Type=Application")));
        QVERIFY(lines.contains(QStringLiteral("Exec=/usr/games/quobble")));
    }
};

// Creates no application object, so these tests need no display and the changed variables cannot
// affect a running toolkit.
QTEST_APPLESS_MAIN(tst_WindowSystem)
#include "tst_windowsystem.moc"
